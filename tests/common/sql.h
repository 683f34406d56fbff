#pragma once

#include <QSqlDatabase>
#include <QSqlQuery>
#include <QString>
#include <QVariant>

// The first column of the first row of a select; null when the select fails
// or finds nothing.
inline QVariant selectValue(const QSqlDatabase& connection, const QString& sql) {
    QSqlQuery q(connection);
    if (!q.exec(sql) || !q.next())
        return QVariant();
    return q.value(0);
}
