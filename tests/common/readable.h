#pragma once

#include <QAbstractButton>
#include <QFontMetrics>
#include <QLabel>
#include <QScrollArea>
#include <QStyle>
#include <QStringList>
#include <QWidget>

#include <algorithm>

// The texts of a window that the teacher cannot read whole, each named by
// its control: a text wider than its label or button ("clipped"), a control
// reaching out of the window or out of the content of the scroll area it
// lies in ("outside"), or one that a later visible
// sibling lies over ("covered by ..."). Empty when every text is readable.
inline QStringList unreadableTexts(QWidget* window) {
    QStringList faults;
    const QList<QWidget*> controls = window->findChildren<QWidget*>();
    for (QWidget* control : controls) {
        if (!control->isVisibleTo(window))
            continue;
        QString text;
        int margins = 0;
        Qt::Alignment alignment = Qt::AlignCenter;
        if (auto* label = qobject_cast<QLabel*>(control)) {
            if (label->wordWrap() || label->textFormat() == Qt::RichText)
                continue;
            text = label->text();
            margins = 2 * (label->frameWidth() + label->margin());
            alignment = label->alignment();
        } else if (auto* button = qobject_cast<QAbstractButton*>(control)) {
            text = button->text();
            margins = 8;
        } else {
            continue;
        }
        if (text.trimmed().isEmpty())
            continue;
        const QFontMetrics metrics(control->font());
        int needed = 0;
        const QStringList lines = text.remove(QLatin1Char('&')).split(QLatin1Char('\n'));
        for (const QString& line : lines)
            needed = std::max(needed, metrics.horizontalAdvance(line));
        const QString name = control->objectName();
        if (needed + margins > control->width())
            faults << name + QStringLiteral(" clipped (%1 of %2)").arg(needed + margins).arg(control->width());
        // Within a scroll area a control only needs to lie on the content the
        // area scrolls over.
        QWidget* room = window;
        for (QWidget* p = control->parentWidget(); p && p != window; p = p->parentWidget()) {
            if (auto* scroll =
                    qobject_cast<QScrollArea*>(p->parentWidget() ? p->parentWidget()->parentWidget() : nullptr);
                scroll && scroll->widget() == p) {
                room = p;
                break;
            }
        }
        const QRect inRoom(control->mapTo(room, QPoint(0, 0)), control->size());
        if (!room->rect().contains(inRoom))
            faults << name + QStringLiteral(" outside");
        const QWidget* parent = control->parentWidget();
        if (!parent)
            continue;
        // Where the text itself lies, in the parent's terms.
        const QRect textArea =
            QStyle::alignedRect(Qt::LeftToRight, alignment,
                                QSize(std::min(needed, control->width()),
                                      std::min(int(lines.size()) * metrics.height(), control->height())),
                                control->rect())
                .translated(control->pos());
        const QObjectList siblings = parent->children();
        for (qsizetype i = siblings.indexOf(control) + 1; i < siblings.size(); ++i) {
            auto* sibling = qobject_cast<QWidget*>(siblings.at(i));
            if (sibling && sibling->isVisibleTo(window) && !sibling->isWindow() &&
                sibling->geometry().intersects(textArea))
                faults << name + QStringLiteral(" covered by ") + sibling->objectName();
        }
    }
    return faults;
}
