/*
 * Keeps a plain-text editor tied to one field of a data source: a link change reloads it, and each
 * edit is written back. m_loading stops the editor's own reload from being written back.
 */
#include "sms/boundmemo.h"

BoundMemo::BoundMemo(QWidget* parent) : QPlainTextEdit(parent) {
    connect(&m_link, &widgets::FieldLink::changed, this, &BoundMemo::reload);
    connect(this, &QPlainTextEdit::textChanged, this, &BoundMemo::onTextChanged);
}

void BoundMemo::bind(db::DataSource* source, const QString& fieldName) {
    m_link.setFieldName(fieldName);
    m_link.setDataSource(source);
    reload();
}

void BoundMemo::reload() {
    const QString shown = m_link.hasRow() ? m_link.field()->AsString() : QString();
    if (shown == toPlainText())
        return;
    m_loading = true;
    setPlainText(shown);
    moveCursor(QTextCursor::End);
    m_loading = false;
}

void BoundMemo::onTextChanged() {
    if (m_loading || !m_link.field())
        return;
    const QString typed = toPlainText();
    const int size = m_link.field()->Size();
    // Text longer than a positive field size, or a failed write, is reverted to the stored value.
    if (size > 0 && typed.size() > size) {
        // Past the field's size nothing more is taken, as in a bound edit.
        reload();
        return;
    }
    if (!m_link.write(typed))
        reload();
}
