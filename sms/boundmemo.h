#pragma once

#include <QPlainTextEdit>

#include "platform/db/datasource.h"
#include "platform/widgets/fieldlink.h"

// A memo bound to a text field of the current row: what the user types is
// written at once (the row goes into edit state), a text longer than the
// field is cut to its size, and the memo shows the field again whenever the
// row or the field changes.
class BoundMemo : public QPlainTextEdit {
    Q_OBJECT
public:
    explicit BoundMemo(QWidget* parent = nullptr);

    void bind(db::DataSource* source, const QString& fieldName);
    db::Field* field() const { return m_link.field(); }

private:
    void reload();
    void onTextChanged();

    widgets::FieldLink m_link;
    bool m_loading = false;
};
