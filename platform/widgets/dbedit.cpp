/*
 * Binds a line edit to any field through a FieldLink. On each reload it fits the validator and
 * length limit to the field's type and shows the value; each edit is cased, then written, with
 * empty text in non-text fields written as null.
 */
#include "platform/widgets/dbedit.h"

#include <QKeyEvent>
#include <QRegularExpressionValidator>

namespace widgets {

namespace {

QValidator* validatorFor(const db::Field* field, QObject* parent) {
    if (!field)
        return nullptr;
    switch (field->DataType()) {
    case db::FieldType::SmallInt:
    case db::FieldType::Integer:
    case db::FieldType::AutoInc:
        // Up to ten digits with an optional minus; the float pattern takes either "." or "," as
        // the decimal mark.
        return new QRegularExpressionValidator(QRegularExpression(QStringLiteral("-?\\d{0,10}")), parent);
    case db::FieldType::Float:
        return new QRegularExpressionValidator(QRegularExpression(QStringLiteral("-?\\d*([.,]\\d*)?")), parent);
    default:
        return nullptr;
    }
}

} // namespace

DBEdit::DBEdit(QWidget* parent) : QLineEdit(parent) {
    connect(&m_link, &FieldLink::changed, this, &DBEdit::reload);
    connect(this, &QLineEdit::textEdited, this, &DBEdit::onTextEdited);
}

void DBEdit::bind(db::DataSource* source, const QString& fieldName) {
    m_link.setFieldName(fieldName);
    m_link.setDataSource(source);
    reload();
}

void DBEdit::setCharCase(CharCase charCase) { m_charCase = charCase; }

void DBEdit::reload() {
    if (!m_link.dataSource())
        return;
    const db::Field* f = m_link.field();
    // -1 stands for no field, so the validator is rebuilt only when the field's type changes.
    const int type = f ? int(f->DataType()) : -1;
    if (type != m_validatedType) {
        m_validatedType = type;
        QValidator* old = const_cast<QValidator*>(validator());
        setValidator(validatorFor(f, this));
        // The old validator is deleted only after the new one is set, so the edit never holds a
        // freed one.
        delete old;
    }
    // 32767 is QLineEdit's own default limit, used for every field that is not a string.
    setMaxLength(f && f->DataType() == db::FieldType::String ? f->Size() : 32767);
    const QString shown =
        m_link.hasRow() ? (f->DataType() == db::FieldType::Date ? f->DisplayText() : f->AsString()) : QString();
    if (shown != text())
        setText(shown);
}

void DBEdit::onTextEdited(const QString& typed) {
    const QString cased = applyCase(typed, m_charCase);
    if (cased != typed) {
        const int pos = cursorPosition();
        // setText puts the cursor at the end, so it is put back where the user was typing.
        setText(cased);
        setCursorPosition(pos);
    }
    const db::Field* f = m_link.field();
    if (!f)
        return;
    const bool textField = f->DataType() == db::FieldType::String;
    // A half-typed number such as "-" does not convert yet: keep it shown.
    if (!m_link.write(cased.isEmpty() && !textField ? QVariant() : QVariant(cased)) && textField)
        reload();
}

void DBEdit::keyPressEvent(QKeyEvent* event) {
    if (m_enterMovesFocus && (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter)) {
        QLineEdit::keyPressEvent(event); // still emits returnPressed / editingFinished
        // Moves on even when the text is still incomplete for the field.
        focusNextChild();
        event->accept();
        return;
    }
    QLineEdit::keyPressEvent(event);
}

} // namespace widgets
