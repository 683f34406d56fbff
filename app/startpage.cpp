/*
 * Builds the start page's title, hint and a grid of seven rows, each made of a mark, a step button
 * and a state label. showRoad then refills the texts from a SchoolRoad. The buttons only emit
 * stepChosen, so opening windows is up to whatever connects to it. Row n of m_rows is grid row n-1
 * and RoadStep n, and showRoad relies on that order.
 */
#include "app/startpage.h"

#include <QGridLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

TStartPage::TStartPage(QWidget* parent) : QWidget(parent) {
    setObjectName(QStringLiteral("StartPage"));
    setAutoFillBackground(true);
    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(32, 24, 32, 24);
    auto* title = new QLabel(QStringLiteral("Başlarken"), this);
    title->setObjectName(QStringLiteral("StartTitle"));
    QFont big = title->font();
    big.setPointSizeF(big.pointSizeF() * 1.6);
    big.setBold(true);
    title->setFont(big);
    outer->addWidget(title);
    auto* hint = new QLabel(
        QStringLiteral(
            "İlk okumaya kadar yapılacaklar sırasıyla aşağıdadır. Bir adımı açmak için düğmesine tıklayınız."),
        this);
    hint->setObjectName(QStringLiteral("StartHint"));
    hint->setWordWrap(true);
    outer->addWidget(hint);

    auto* grid = new QGridLayout;
    grid->setHorizontalSpacing(12);
    grid->setVerticalSpacing(8);
    // n starts at 1 because the RoadStep values start at 1; grid rows start at 0.
    for (int n = 1; n <= RoadStepCount; ++n) {
        const auto step = RoadStep(n);
        Row row;
        row.mark = new QLabel(this);
        // The numbered object names (Step1Mark, Step1, Step1State, and so on) let each row's
        // widgets be found by name.
        row.mark->setObjectName(QStringLiteral("Step%1Mark").arg(n));
        row.button = new QPushButton(RoadStepCaption(step), this);
        row.button->setObjectName(QStringLiteral("Step%1").arg(n));
        row.button->setMinimumWidth(220);
        row.button->setStyleSheet(QStringLiteral("text-align: left; padding: 6px 10px;"));
        row.state = new QLabel(this);
        row.state->setObjectName(QStringLiteral("Step%1State").arg(n));
        // step is captured by value, so each button emits its own step.
        connect(row.button, &QPushButton::clicked, this, [this, step] { emit stepChosen(step); });
        grid->addWidget(row.mark, n - 1, 0);
        grid->addWidget(row.button, n - 1, 1);
        grid->addWidget(row.state, n - 1, 2);
        m_rows << row;
    }
    // Only the state column stretches, so long state texts take the spare width while the buttons
    // keep theirs.
    grid->setColumnStretch(2, 1);
    outer->addLayout(grid);
    outer->addStretch();
}

void TStartPage::showRoad(const SchoolRoad& road, int examKind, bool sheetsOpened) {
    // The next step is worked out once and then compared against every row.
    m_marked = NextRoadStep(road, examKind, sheetsOpened);
    for (int n = 1; n <= m_rows.size(); ++n) {
        const Row& row = m_rows[n - 1];
        const bool next = RoadStep(n) == m_marked;
        row.state->setText(RoadStepState(RoadStep(n), road, examKind));
        row.mark->setText(next ? QStringLiteral("Sıradaki adım ►") : QString());
        QFont font = row.button->font();
        // Bold is also cleared on every row that is not next, so a mark from an earlier call does
        // not stay bold.
        font.setBold(next);
        row.button->setFont(font);
        row.state->setFont(font);
    }
}
