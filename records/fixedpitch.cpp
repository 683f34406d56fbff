/*
 * Gives each control of a form that set Courier New on itself a list of fixed-pitch fallback
 * families.
 */
#include "records/fixedpitch.h"

#include <QFont>
#include <QWidget>

void KeepFixedPitch(QWidget* form) {
    const QString courier = QStringLiteral("Courier New");
    const QList<QWidget*> controls = form->findChildren<QWidget*>();
    for (QWidget* control : controls) {
        // WA_SetFont is set only on widgets whose font was set on them directly; inherited Courier
        // New is left alone.
        if (control->font().family() != courier || !control->testAttribute(Qt::WA_SetFont))
            continue;
        QFont font = control->font();
        font.setStyleHint(QFont::TypeWriter);
        font.setFamilies({courier, QStringLiteral("Liberation Mono"), QStringLiteral("DejaVu Sans Mono"),
                          QStringLiteral("monospace")});
        font.setFixedPitch(true);
        control->setFont(font);
    }
}
