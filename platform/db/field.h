#pragma once

#include <QByteArray>
#include <QDate>
#include <QString>
#include <QVariant>

#include "platform/db/fielddef.h"

namespace db {

class Dataset;

// One column of a dataset, read and written on the dataset's current row.
// Setters work only while the dataset edits or inserts a row; they return
// false and leave the reason in the dataset's lastError() otherwise.
class Field {
public:
    Field(Dataset* dataset, int index, const FieldDef& def);

    Dataset* DataSet() const { return m_dataset; }
    int Index() const { return m_index; }
    const FieldDef& def() const { return m_def; }
    QString FieldName() const { return m_def.name; }
    FieldType DataType() const { return m_def.type; }
    int Size() const { return m_def.type == FieldType::String ? m_def.effectiveSize() : 0; }
    QString DisplayLabel() const { return m_def.effectiveLabel(); }
    int DisplayWidth() const { return m_def.effectiveWidth(); }
    bool Visible() const { return !m_def.hidden; }
    QString DisplayFormat() const { return m_def.displayFormat; }
    // Grid presentation, changeable at run time.
    void setDisplayLabel(const QString& label) { m_def.label = label; }
    void setDisplayWidth(int width) { m_def.displayWidth = width; }
    void setVisible(bool visible) { m_def.hidden = !visible; }
    void setDisplayFormat(const QString& format) { m_def.displayFormat = format; }
    // False only for the stand-in that FieldByName returns for an unknown name.
    bool isValid() const { return m_dataset != nullptr && m_index >= 0; }

    QVariant Value() const;
    bool IsNull() const;
    QString AsString() const;
    int AsInteger() const;
    qint64 AsLargeInt() const;
    double AsFloat() const;
    long double AsExtended() const;
    QDate AsDate() const;
    bool AsBoolean() const; // "True" (any case) or a non-zero number
    QByteArray AsBytes() const;
    // The value as a grid shows it: dates dd.MM.yyyy, display format applied,
    // numbers with the system's decimal separator.
    QString DisplayText() const;
    // A stored value of this field as DisplayText shows it.
    QString displayTextOf(const QVariant& value) const;

    bool setValue(const QVariant& value);
    bool setAsString(const QString& value);
    bool setAsInteger(qint64 value);
    bool setAsFloat(double value);
    bool setAsExtended(long double value);
    bool setAsDate(const QDate& value);
    bool setAsBoolean(bool value); // writes "True"/"False" into string fields
    bool setAsBytes(const QByteArray& value);
    bool Clear();

    // Converts a value to this field's stored form (strings cut to size);
    // an invalid QVariant for a value that does not convert.
    QVariant normalized(const QVariant& value, bool* ok = nullptr) const;
    // Plain text of a stored value of this field.
    QString textOf(const QVariant& value) const;

private:
    Dataset* m_dataset;
    int m_index;
    FieldDef m_def;
};

// The one rule for showing a number with decimals, in grids and window labels
// alike: the given number of decimals (a half rounds away from zero) and the
// system's decimal separator.
QString decimalText(double value, int decimals);
// Formats a number for display by a pattern such as "0.000": as many decimals
// as the pattern has after its point, by decimalText.
QString formatNumber(double value, const QString& pattern);

} // namespace db
