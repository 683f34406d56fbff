#pragma once

#include <QCheckBox>

#include "platform/db/datasource.h"
#include "platform/widgets/fieldlink.h"

namespace widgets {

// A check box bound to a yes/no text field: ticked when the field holds
// "True" (any case), and a click writes exactly "True" or "False".
class DBCheckBox : public QCheckBox {
    Q_OBJECT
public:
    explicit DBCheckBox(QWidget* parent = nullptr);

    void bind(db::DataSource* source, const QString& fieldName);
    db::Field* field() const { return m_link.field(); }
    QString lastError() const { return m_link.lastError(); }

private:
    void reload();
    void onClicked(bool checked);

    FieldLink m_link;
};

} // namespace widgets
