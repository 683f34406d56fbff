#pragma once

#include <QPointer>
#include <QStringList>
#include <QStyledItemDelegate>

#include "platform/db/dataset.h"

// Shows, in the drop-down list of a lookup combo, more columns of each row
// than the one the combo lists: item i is row i of the lookup dataset, shown
// as the given fields' texts one after another.
class LookupColumnsDelegate : public QStyledItemDelegate {
    Q_OBJECT
public:
    LookupColumnsDelegate(db::Dataset* lookup, const QStringList& fields, QObject* parent = nullptr);

    // The text item row shows.
    QString rowText(int row) const;

protected:
    void initStyleOption(QStyleOptionViewItem* option, const QModelIndex& index) const override;

private:
    QPointer<db::Dataset> m_lookup;
    QStringList m_fields;
};
