#pragma once
// Data the report engine reads. The engine knows datasets only through this
// small cursor interface; the program adapts its own tables and queries to it
// and registers them under a user name in the application-wide list, where
// every template looks them up without regard to case.

#include <QHash>
#include <QList>
#include <QString>
#include <QStringList>
#include <QVariant>

namespace report {

class Dataset {
public:
    virtual ~Dataset();

    virtual QStringList fieldNames() const = 0;
    // The value of a field of the current row; blob fields come as QByteArray.
    // Field names are matched without regard to case; an unknown name gives
    // an invalid QVariant.
    virtual QVariant value(const QString& field) const = 0;

    // Walking the rows in the dataset's current filter and order.
    virtual void first() = 0;
    virtual void next() = 0;
    virtual bool atEnd() const = 0;
    virtual int rowCount() const = 0;

    // The current row as an opaque position, so a walk can put it back.
    virtual int position() const = 0;
    virtual void setPosition(int position) = 0;

    bool hasField(const QString& field) const;
    // The field name as the dataset spells it, or empty when it has none.
    QString fieldName(const QString& field) const;
};

// Rows held in memory: for tests, benchmarks and small windows' own data.
class MemoryDataset : public Dataset {
public:
    MemoryDataset() = default;
    explicit MemoryDataset(const QStringList& fields);

    void setFields(const QStringList& fields);
    void appendRow(const QVariantList& values);
    void clear();

    QStringList fieldNames() const override;
    QVariant value(const QString& field) const override;
    void first() override;
    void next() override;
    bool atEnd() const override;
    int rowCount() const override;
    int position() const override;
    void setPosition(int position) override;

private:
    QStringList m_fields;
    QHash<QString, int> m_index; // lower-case name -> column
    QList<QVariantList> m_rows;
    int m_current = 0;
};

// The application-wide list of report datasets by user name.
class Datasets {
public:
    static void add(const QString& userName, Dataset* dataset);
    static void remove(const QString& userName);
    static Dataset* find(const QString& userName);
    static QStringList names();
};

// Adds a dataset to the list for the lifetime of this handle.
class DatasetRegistration {
public:
    DatasetRegistration(const QString& userName, Dataset* dataset);
    ~DatasetRegistration();
    DatasetRegistration(const DatasetRegistration&) = delete;
    DatasetRegistration& operator=(const DatasetRegistration&) = delete;

private:
    QString m_name;
};

} // namespace report
