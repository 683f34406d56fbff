#pragma once

#include <functional>

#include <QStringList>

#include "platform/db/dataset.h"
#include "platform/db/sqltext.h"

namespace db {

// The SQL text of a query, kept as lines. Any change closes the query.
class SqlLines {
public:
    void clear();
    void add(const QString& line);
    void setText(const QString& text); // split on line breaks
    QString text() const;              // lines joined with line breaks
    int count() const { return int(m_lines.size()); }
    const QStringList& lines() const { return m_lines; }
    QString operator[](int i) const { return m_lines.value(i); }

private:
    friend class Query;
    void changed();
    QStringList m_lines;
    std::function<void()> m_onChange;
};

// A dataset over the rows of a select. Open runs the select; the rows are
// read-only. ExecSQL runs a script of statements in one transaction.
//
// Aggregate columns without an alias are named "Average Of X", "Sum Of X",
// "Minimum Of X", "Maximum Of X", "Count Of X". "Alter Table" statements may
// hold several comma-separated changes and "Add Column IF NOT EXISTS" /
// "Drop Column IF EXISTS", carried out after checking the table's columns.
class Query : public Dataset {
    Q_OBJECT
public:
    explicit Query(QObject* parent = nullptr);

    SqlLines& SQL() { return m_sql; }
    const SqlLines& SQL() const { return m_sql; }
    QString text() const { return m_sql.text(); }
    void setText(const QString& text) { m_sql.setText(text); }

    // Headings, widths and hidden flags of result columns known beforehand,
    // matched by name.
    void setDefinitions(const QList<FieldDef>& fields) { m_defs = fields; }
    const QList<FieldDef>& definitions() const { return m_defs; }

    // Runs the statements of the text; false with lastError() on the first
    // failing statement, and then nothing of the script is kept.
    bool ExecSQL();
    int RowsAffected() const { return m_rowsAffected; }

    bool canModify() const override { return false; }

protected:
    bool fetch(bool withDefs, QList<FieldDef>* defs, QList<Row>* rows, QString* error) override;

private:
    bool execStatement(const QString& statement, QString* error);
    bool execAlter(const AlterTable& alter, QString* error);

    SqlLines m_sql;
    QList<FieldDef> m_defs;
    int m_rowsAffected = 0;
};

} // namespace db
