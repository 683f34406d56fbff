/*
 * Mirrors a text field into the check state through a FieldLink: link changes reload the box, and
 * clicks write text back.
 */
#include "platform/widgets/dbcheckbox.h"

namespace widgets {

DBCheckBox::DBCheckBox(QWidget* parent) : QCheckBox(parent) {
    connect(&m_link, &FieldLink::changed, this, &DBCheckBox::reload);
    connect(this, &QCheckBox::clicked, this, &DBCheckBox::onClicked);
}

void DBCheckBox::bind(db::DataSource* source, const QString& fieldName) {
    m_link.setFieldName(fieldName);
    m_link.setDataSource(source);
}

void DBCheckBox::reload() {
    // Spaces are trimmed, so " true " ticks it; any other text, empty included, clears it.
    const bool on = m_link.value().toString().trimmed().compare(QStringLiteral("True"), Qt::CaseInsensitive) == 0;
    if (on != isChecked())
        setChecked(on);
}

void DBCheckBox::onClicked(bool checked) {
    // A refused write reloads, undoing the click.
    if (!m_link.write(QString::fromLatin1(checked ? "True" : "False")))
        reload();
}

} // namespace widgets
