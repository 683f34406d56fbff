#pragma once

#include <QWidget>

#include <memory>

#include "platform/widgets/sharedfilters.h"

namespace Ui {
class TKTTSNVFRM;
}

// The KTT exam definitions: a list of the definitions, filtered by lesson,
// and a detail page with the answer keys of booklets A to D, the maximum
// point and the wrong-answer rule. A definition is deleted together with its
// KTT result rows.
class TKTTSNVFRM : public QWidget {
    Q_OBJECT
public:
    explicit TKTTSNVFRM(QWidget* parent = nullptr);
    ~TKTTSNVFRM() override;

    // Longest key a teacher may type into a key edit.
    static constexpr int KeyTypingLimit = 50;
    // Asked on saving when no lesson exists yet: where lessons are made, and
    // whether to open the lesson list now.
    static QString NoLessonQuestion();

public slots:
    void RzToolButton1Click(); // new definition
    void RzToolButton2Click(); // show and edit the current definition
    void RzToolButton3Click(); // delete the current definition with its results
    void RzToolButton4Click(); // lesson list
    void RzToolButton5Click(); // close
    void RzToolButton7Click(); // save
    void RzToolButton8Click(); // cancel
    void DersCloseUp();
    void DersExit();

protected:
    void closeEvent(QCloseEvent* event) override;

private:
    void layOut();
    // Saves the definition when its checks pass; false when one refused it.
    bool checkAndSave();
    void filterByLesson(QString (*filterOf)(const QString&));
    void showList();
    void showDetail();

    std::unique_ptr<Ui::TKTTSNVFRM> ui;
    widgets::SharedFilters m_filters;
};
