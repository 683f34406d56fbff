#pragma once

#include "app/startroad.h"

#include <QWidget>

class QLabel;
class QPushButton;

// The road from an empty school to the first report, shown in the main
// window's MDI area while no working window is open: seven steps, each a
// button that opens its window, with its state from the database beside it
// and the step to take next marked.
class TStartPage : public QWidget {
    Q_OBJECT
public:
    explicit TStartPage(QWidget* parent = nullptr);

    // Shows the road: every state, and the mark on the next step.
    void showRoad(const SchoolRoad& road, int examKind, bool sheetsOpened);
    RoadStep markedStep() const { return m_marked; }

signals:
    void stepChosen(RoadStep step);

private:
    struct Row {
        QPushButton* button;
        QLabel* state;
        QLabel* mark;
    };
    QList<Row> m_rows;
    RoadStep m_marked = RoadStep::School;
};
