#pragma once

#include <QSqlQuery>
#include <map>
#include <memory>

#include "platform/db/dataset.h"

namespace db {

// A dataset over one table. The caller gives the table's field and index
// definitions; the open dataset has the table's actual columns, in the order
// of the definitions (or of setFieldOrder), then any further columns.
class Table : public Dataset {
    Q_OBJECT
public:
    explicit Table(QObject* parent = nullptr);

    QString TableName() const { return m_tableName; }
    void setTableName(const QString& name); // only while closed

    const QList<FieldDef>& definitions() const { return m_defs; }
    void setDefinitions(const QList<FieldDef>& fields, const QList<IndexDef>& indexes = {});
    const QList<IndexDef>& indexDefinitions() const { return m_indexes; }
    // Order of the dataset's fields when it differs from the table's column order.
    void setFieldOrder(const QStringList& names) { m_fieldOrder = names; }

    // The named index orders the rows; an empty name orders by row id.
    QString IndexName() const { return m_indexName; }
    bool setIndexName(const QString& name);

    bool Exists() const;
    // Creates the table and its indexes from the definitions.
    bool CreateTable();

protected:
    bool fetch(bool withDefs, QList<FieldDef>* defs, QList<Row>* rows, QString* error) override;
    bool writeInsert(Row& row, QString* error) override;
    bool writeUpdate(const Row& before, const Row& after, QString* error) override;
    bool writeDelete(const Row& row, QString* error) override;
    bool refetch(qint64 id, Row* row, bool* inView, QString* error) override;
    bool readStored(qint64 id, Row* row, bool* exists, QString* error) override;
    QList<int> orderFields() const override;
    QVariant readBlob(qint64 id, int fieldIndex) const override;

private:
    QList<FieldDef> columnsToShow(QString* error) const;
    QStringList indexFieldNames() const;
    QString orderClause() const;
    // The columns read for a view: blobs only as their length, so that a
    // picture stays in the database until it is shown.
    static QString selectList(const QList<FieldDef>& shown);
    Row rowFrom(const QSqlQuery& q, const QList<FieldDef>& shown) const;
    // Reads the row with this id when it passes `filter` (none: any row).
    bool readRow(qint64 id, const QString& filter, Row* row, bool* found, QString* error);
    // A statement prepared once and kept while the database stays open: a
    // post reads its row back with a statement of a hundred columns, which
    // costs more to prepare than to run.
    QSqlQuery* prepared(const QString& sql, QString* error);
    void dropStatements() { m_statements.clear(); }

    QString m_tableName;
    QList<FieldDef> m_defs;
    QList<IndexDef> m_indexes;
    QStringList m_fieldOrder;
    QString m_indexName;
    std::map<QString, std::unique_ptr<QSqlQuery>> m_statements;
};

} // namespace db
