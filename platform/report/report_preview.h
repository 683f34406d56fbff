#pragma once
// The modal preview of a prepared report: page navigation, zoom, find,
// printing on the default printer and the export menu.
//
// Controls (objectName): firstButton, previousButton, nextButton, lastButton,
// pageBox, pageCountLabel, zoomBox, findEdit, findButton, printButton,
// exportButton (menu of every registered exporter), closeButton, pageView.

#include "platform/report/prepared_report.h"

#include <QDialog>

class QComboBox;
class QLabel;
class QLineEdit;
class QScrollArea;
class QSpinBox;

namespace report {

class PreviewDialog : public QDialog {
    Q_OBJECT
public:
    explicit PreviewDialog(const PreparedReport& report, QWidget* parent = nullptr);
    ~PreviewDialog() override;

    int currentPage() const { return m_page; }
    double zoom() const { return m_zoom; }

public slots:
    void showPage(int index);
    void setZoom(double zoom);
    // Goes to the next page, after the current one and round again, whose
    // texts hold `text` (without regard to case); false when none does.
    bool find(const QString& text);
    bool exportTo(const QString& exporterId, const QString& path);
    void print();

private:
    void chooseExport(const QString& exporterId);
    void render();

    const PreparedReport& m_report;
    int m_page = 0;
    double m_zoom = 1.0;
    QSpinBox* m_pageBox;
    QLabel* m_pageCount;
    QComboBox* m_zoomBox;
    QLineEdit* m_findEdit;
    QScrollArea* m_scroll;
    QLabel* m_view;
};

} // namespace report
