#pragma once

#include <QSqlQuery>
#include <QStringList>
#include <QTemporaryDir>
#include <QTest>
#include <QVariant>

#include "app/data/tdm.h"
#include "platform/spreadsheet/workbook.h"

namespace importtest {

// A sheet whose rows, from a 1-based row on, hold the given texts from
// column A on; empty texts leave the cell out.
inline spreadsheet::Sheet sheetOf(const QList<QStringList>& rows, int firstRow = 1)
{
    spreadsheet::Sheet sheet;
    for (int r = 0; r < rows.size(); ++r) {
        for (int c = 0; c < rows[r].size(); ++c)
            sheet.setCellText(firstRow - 1 + r, c, rows[r][c]);
    }
    return sheet;
}

// A fresh data module in a folder of its own.
struct Database {
    QTemporaryDir dir;
    TDM dm{dir.path()};

    bool exec(const QString& sql)
    {
        QSqlQuery q(dm.Data->connection());
        if (!q.exec(sql)) {
            qWarning("%s: %s", qPrintable(sql), qPrintable(q.lastError().text()));
            return false;
        }
        return true;
    }
    QVariant value(const QString& sql)
    {
        QSqlQuery q(dm.Data->connection());
        if (!q.exec(sql) || !q.next())
            return QVariant();
        return q.value(0);
    }
    int count(const QString& table, const QString& where = QStringLiteral("1=1"))
    {
        return value(QStringLiteral("SELECT COUNT(*) FROM %1 WHERE %2").arg(table, where)).toInt();
    }
};

}  // namespace importtest
