#pragma once

#include <QLineEdit>

#include "platform/db/datasource.h"
#include "platform/widgets/fieldlink.h"
#include "platform/widgets/textcase.h"

namespace widgets {

// A line edit bound to a field of the current row. Every change the user
// makes is written at once, putting the row into edit state; the edit shows
// the field again when the row or the data changes. Typed letters follow the
// forced case (Turkish rules); Enter moves the focus to the next control.
// String fields limit the length to their size; number fields accept digits
// only. Without a data source it is a plain edit with the same typing rules.
class DBEdit : public QLineEdit {
    Q_OBJECT
public:
    explicit DBEdit(QWidget* parent = nullptr);

    db::DataSource* dataSource() const { return m_link.dataSource(); }
    void setDataSource(db::DataSource* source) { m_link.setDataSource(source); }
    QString dataField() const { return m_link.fieldName(); }
    void setDataField(const QString& name) { m_link.setFieldName(name); }
    void bind(db::DataSource* source, const QString& fieldName);
    db::Field* field() const { return m_link.field(); }

    CharCase charCase() const { return m_charCase; }
    void setCharCase(CharCase charCase);
    bool enterMovesFocus() const { return m_enterMovesFocus; }
    void setEnterMovesFocus(bool on) { m_enterMovesFocus = on; }

    // The text is written into the field; false (with the dataset's reason in
    // lastError()) when the row could not take it.
    QString lastError() const { return m_link.lastError(); }

protected:
    void keyPressEvent(QKeyEvent* event) override;

private:
    void reload();
    void onTextEdited(const QString& text);

    FieldLink m_link;
    CharCase m_charCase = CharCase::Normal;
    bool m_enterMovesFocus = true;
    int m_validatedType = -1;
};

} // namespace widgets
