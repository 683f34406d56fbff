#pragma once

#include <QPair>
#include <QSqlError>
#include <QSqlQuery>
#include <QStringList>
#include <QTemporaryDir>
#include <QTest>
#include <QVariant>

#include <memory>

#include "schooldb/tdm.h"
#include "tests/common/sql.h"

// A fresh data module on a program folder of its own, with helpers that put
// rows in through its datasets and read the tables back with plain SQL.
struct DataModuleFixture {
    QTemporaryDir dir;
    std::unique_ptr<TDM> dm = std::make_unique<TDM>(dir.path());

    DataModuleFixture() { QVERIFY2(dm->lastError().isEmpty(), qPrintable(dm->lastError())); }

    using Values = QList<QPair<QString, QVariant>>;

    // Appends a row with the given field values and posts it.
    static void put(db::Dataset& table, const Values& values) {
        if (!table.Append())
            qFatal("append: %s", qPrintable(table.lastError()));
        set(table, values);
        if (!table.Post())
            qFatal("post: %s", qPrintable(table.lastError()));
    }

    static void set(db::Dataset& table, const Values& values) {
        for (const auto& [name, value] : values) {
            if (!table.FieldByName(name)->setValue(value))
                qFatal("%s: %s", qPrintable(name), qPrintable(table.lastError()));
        }
    }

    bool exec(const QString& sql) const {
        QSqlQuery q(dm->Data->connection());
        if (!q.exec(sql)) {
            qWarning("%s: %s", qPrintable(sql), qPrintable(q.lastError().text()));
            return false;
        }
        return true;
    }

    // The first column of the first row of a select; null when there is none.
    QVariant value(const QString& sql) const { return selectValue(dm->Data->connection(), sql); }

    // The first column of every row of a select, as texts.
    QStringList column(const QString& sql) const {
        QStringList values;
        QSqlQuery q(dm->Data->connection());
        q.exec(sql);
        while (q.next())
            values << q.value(0).toString();
        return values;
    }

    int count(const QString& table, const QString& where = QStringLiteral("1=1")) const {
        return value(QStringLiteral("SELECT COUNT(*) FROM %1 WHERE %2").arg(table, where)).toInt();
    }
};
