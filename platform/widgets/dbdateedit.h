#pragma once

#include <QDate>
#include <QLineEdit>

#include "platform/db/datasource.h"
#include "platform/widgets/fieldlink.h"

namespace widgets {

// A date typed and shown as "dd.mm.yyyy" (the short form "5.3.2024" is
// accepted too), bound to a date field. A complete valid date is written at
// once; an emptied edit empties the field. Leaving the edit with text that is
// no date shows a message and keeps the text so it can be corrected; the field
// keeps its last valid date.
class DBDateEdit : public QLineEdit {
    Q_OBJECT
public:
    explicit DBDateEdit(QWidget* parent = nullptr);

    void bind(db::DataSource* source, const QString& fieldName);
    db::Field* field() const { return m_link.field(); }

    QDate date() const;              // invalid when the text is empty or no date
    void setDate(const QDate& date); // shows and writes it

    static QString format(const QDate& date); // "05.03.2024", "" when invalid
    static QDate parse(const QString& text);  // "05.03.2024" or "5.3.2024"

protected:
    void keyPressEvent(QKeyEvent* event) override;

private:
    void reload();
    void onTextEdited(const QString& text);
    void onEditingFinished();

    FieldLink m_link;
    bool m_complaining = false;
};

} // namespace widgets
