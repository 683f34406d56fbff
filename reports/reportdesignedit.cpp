/*
 * A read-only line edit with a trailing action drawn as three dots; triggering the action emits
 * buttonClicked, which report windows connect to their design-list step.
 */
#include "reports/reportdesignedit.h"

#include <QAction>
#include <QPainter>
#include <QPixmap>

namespace {
// A line edit shows its actions as icons: the button's three dots drawn.
QIcon dotsIcon() {
    QPixmap pixmap(16, 16);
    pixmap.fill(Qt::transparent);
    QPainter painter(&pixmap);
    painter.setPen(Qt::NoPen);
    painter.setBrush(Qt::black);
    // Three 2×2 squares at x 2, 7 and 12 on row 11 of the 16×16 pixmap.
    for (int x : {2, 7, 12})
        painter.drawRect(x, 11, 2, 2);
    return QIcon(pixmap);
}
} // namespace

ReportDesignEdit::ReportDesignEdit(QWidget* parent) : QLineEdit(parent) {
    setReadOnly(true);
    auto* button = new QAction(dotsIcon(), QStringLiteral("..."), this);
    button->setObjectName(QStringLiteral("RaporAdButton"));
    button->setToolTip(QStringLiteral("Rapor tasarımı için tıklayınız."));
    addAction(button, QLineEdit::TrailingPosition);
    connect(button, &QAction::triggered, this, &ReportDesignEdit::buttonClicked);
}
