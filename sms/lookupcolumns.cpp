/*
 * Builds each drop-down item's text from the lookup dataset instead of the model: initStyleOption
 * asks rowText for the row's fields, and it keeps the model's own text when that comes back empty.
 */
#include "sms/lookupcolumns.h"

LookupColumnsDelegate::LookupColumnsDelegate(db::Dataset* lookup, const QStringList& fields, QObject* parent)
    : QStyledItemDelegate(parent), m_lookup(lookup), m_fields(fields)
{
}

QString LookupColumnsDelegate::rowText(int row) const
{
    if (!m_lookup || row < 0 || row >= m_lookup->rowCount())
        return QString();
    QStringList texts;
    for (const QString& name : m_fields) {
        // A field name the dataset lacks is skipped rather than shown blank.
        if (const db::Field* field = m_lookup->field(name))
            texts << m_lookup->rowText(row, field->Index());
    }
    return texts.join(QStringLiteral("   "));
}

void LookupColumnsDelegate::initStyleOption(QStyleOptionViewItem* option, const QModelIndex& index) const
{
    QStyledItemDelegate::initStyleOption(option, index);
    const QString text = rowText(index.row());
    if (!text.isEmpty())
        option->text = text;
}
