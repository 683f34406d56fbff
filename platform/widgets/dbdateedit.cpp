/*
 * Keeps a line edit and a date field in step through a FieldLink. Link changes reload the text,
 * each edit writes once the text parses as a date, and leaving or pressing Enter checks what is
 * left.
 */
#include "platform/widgets/dbdateedit.h"

#include <QKeyEvent>
#include <QRegularExpressionValidator>

#include "platform/widgets/messages.h"

namespace widgets {

DBDateEdit::DBDateEdit(QWidget* parent) : QLineEdit(parent) {
    setPlaceholderText(QStringLiteral("gg.aa.yyyy"));
    // Only the shape is checked here, so partial input such as "5." or "05.03.20" is allowed while
    // typing; day and month ranges are left to parse.
    setValidator(new QRegularExpressionValidator(
        QRegularExpression(QStringLiteral("\\d{0,2}(\\.\\d{0,2}(\\.\\d{0,4})?)?")), this));
    connect(&m_link, &FieldLink::changed, this, &DBDateEdit::reload);
    connect(this, &QLineEdit::textEdited, this, &DBDateEdit::onTextEdited);
    connect(this, &QLineEdit::editingFinished, this, &DBDateEdit::onEditingFinished);
}

void DBDateEdit::bind(db::DataSource* source, const QString& fieldName) {
    m_link.setFieldName(fieldName);
    m_link.setDataSource(source);
}

QString DBDateEdit::format(const QDate& date) {
    return date.isValid() ? date.toString(QStringLiteral("dd.MM.yyyy")) : QString();
}

QDate DBDateEdit::parse(const QString& text) {
    const QString t = text.trimmed();
    // "5.3.2024" fails the strict form and is then read by d.M.yyyy.
    QDate d = QDate::fromString(t, QStringLiteral("dd.MM.yyyy"));
    if (!d.isValid())
        d = QDate::fromString(t, QStringLiteral("d.M.yyyy"));
    return d;
}

QDate DBDateEdit::date() const { return parse(text()); }

void DBDateEdit::setDate(const QDate& date) {
    setText(format(date));
    // setText does not emit textEdited, so the write is called by hand.
    onTextEdited(text());
}

void DBDateEdit::reload() {
    const db::Field* f = m_link.field();
    const QString shown = m_link.hasRow() ? format(f->AsDate()) : QString();
    if (shown != text())
        setText(shown);
}

void DBDateEdit::onTextEdited(const QString& typed) {
    if (!m_link.field())
        return;
    if (typed.trimmed().isEmpty())
        m_link.write(QVariant());
    else if (const QDate d = parse(typed); d.isValid())
        m_link.write(d);
}

void DBDateEdit::onEditingFinished() {
    // The message box takes the focus, which can emit editingFinished again; the flag stops a
    // second message.
    if (m_complaining || text().trimmed().isEmpty() || date().isValid())
        return;
    m_complaining = true;
    ShowMessage(this, tr("Lütfen tarihi gün.ay.yıl biçiminde giriniz (örnek: 05.03.2024)."), MessageKind::Warning);
    setFocus();
    m_complaining = false;
}

void DBDateEdit::keyPressEvent(QKeyEvent* event) {
    if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) {
        QLineEdit::keyPressEvent(event);
        // Enter leaves the edit only when it is empty or holds a valid date, so a bad date keeps
        // the focus.
        if (text().trimmed().isEmpty() || date().isValid())
            focusNextChild();
        event->accept();
        return;
    }
    QLineEdit::keyPressEvent(event);
}

} // namespace widgets
