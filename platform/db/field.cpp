/*
 * A Field reads and writes one column of its dataset's current row, converting between the stored
 * value and the text, number, date, boolean or byte form a caller asks for. Getters start from
 * Value(), which asks the dataset for the current row's value; setters hand a plain value to the
 * dataset's setCurrentValue. normalized() turns an input of any type into the field's type, and
 * AsDate reuses it through a temporary Date field. The free functions format a number with the
 * decimals a display pattern asks for.
 */
#include "platform/db/field.h"

#include <cmath>

#include <QLocale>

#include "platform/db/dataset.h"

namespace db {

Field::Field(Dataset* dataset, int index, const FieldDef& def) : m_dataset(dataset), m_index(index), m_def(def) {}

// A field for which isValid() is false reads as an empty variant rather than asking the dataset.
QVariant Field::Value() const { return isValid() ? m_dataset->currentValue(m_index) : QVariant(); }

// Asks rowValueIsNull so that a picture left in the database is not read just to test it.
bool Field::IsNull() const { return !isValid() || m_dataset->rowValueIsNull(m_dataset->currentIndex(), m_index); }

QString Field::textOf(const QVariant& v) const {
    if (v.isNull() || !v.isValid())
        return QString();
    switch (m_def.type) {
    case FieldType::Date:
        return v.toDate().toString(QStringLiteral("dd.MM.yyyy"));
    case FieldType::Float: {
        // A float kept as text is shown as typed; otherwise 15 significant digits, so 0.1 shows as
        // "0.1".
        if (v.typeId() == QMetaType::QString)
            return v.toString();
        return QString::number(v.toDouble(), 'g', 15);
    }
    case FieldType::Boolean:
        // Same words that setAsBoolean writes and AsBoolean accepts.
        return v.toBool() ? QStringLiteral("True") : QStringLiteral("False");
    case FieldType::Blob:
        return QString::fromUtf8(v.toByteArray());
    default:
        return v.toString();
    }
}

QString Field::AsString() const { return textOf(Value()); }

qint64 Field::AsLargeInt() const {
    const QVariant v = Value();
    if (v.isNull() || !v.isValid())
        return 0;
    // Floats round to the nearest integer, a half away from zero: 2.5 gives 3.
    if (m_def.type == FieldType::Float)
        return qint64(std::llround(v.toDouble()));
    bool ok = false;
    // Text is tried as an integer first; "12.7" fails that and is read as a double, then cut to
    // 12. Text that is no number gives 0.
    const qint64 i = v.toString().trimmed().toLongLong(&ok);
    if (ok)
        return i;
    return qint64(v.toString().trimmed().toDouble());
}

int Field::AsInteger() const { return int(AsLargeInt()); }

double Field::AsFloat() const {
    const QVariant v = Value();
    if (v.isNull() || !v.isValid())
        return 0.0;
    if (v.typeId() == QMetaType::QString)
        return v.toString().trimmed().replace(',', '.').toDouble();
    return v.toDouble();
}

long double Field::AsExtended() const { return static_cast<long double>(AsFloat()); }

QDate Field::AsDate() const {
    const QVariant v = Value();
    if (v.typeId() == QMetaType::QDate)
        return v.toDate();
    bool ok = false;
    // Other values go through a Date field's input rules, ISO text or day.month.year; text
    // matching neither gives an invalid QDate.
    const QVariant d = Field(nullptr, -1, FieldDef{m_def.name, FieldType::Date}).normalized(v, &ok);
    return ok ? d.toDate() : QDate();
}

bool Field::AsBoolean() const {
    const QVariant v = Value();
    if (v.isNull() || !v.isValid())
        return false;
    const QString s = v.toString().trimmed();
    if (s.compare(QStringLiteral("True"), Qt::CaseInsensitive) == 0)
        return true;
    bool ok = false;
    const double d = s.toDouble(&ok);
    return ok && d != 0.0;
}

QByteArray Field::AsBytes() const {
    const QVariant v = Value();
    // Anything else is taken as its text in UTF-8.
    if (v.typeId() == QMetaType::QByteArray)
        return v.toByteArray();
    return v.toString().toUtf8();
}

QString Field::DisplayText() const { return displayTextOf(Value()); }

QString Field::displayTextOf(const QVariant& v) const {
    // Only numeric types get number formatting; nulls and other types are shown as textOf gives
    // them.
    const bool number =
        m_def.type == FieldType::Float || m_def.type == FieldType::Integer || m_def.type == FieldType::SmallInt;
    if (v.isNull() || !v.isValid() || !number)
        return textOf(v);
    // The pattern sets the decimals: "0.00" shows 2.5 as 2 and 50 hundredths, with the locale's
    // decimal point.
    if (!m_def.displayFormat.isEmpty())
        return formatNumber(v.toDouble(), m_def.displayFormat);
    QString text = textOf(v);
    // Without a pattern the point from textOf becomes the locale's decimal point; a float held as
    // text is left as typed.
    if (m_def.type == FieldType::Float && v.typeId() != QMetaType::QString)
        text.replace(QLatin1Char('.'), QLocale().decimalPoint());
    return text;
}

QVariant Field::normalized(const QVariant& value, bool* ok) const {
    bool good = true;
    QVariant out;
    // An empty input is always accepted and stays null.
    if (value.isNull() || !value.isValid()) {
        if (ok)
            *ok = true;
        return QVariant();
    }
    switch (m_def.type) {
    case FieldType::String: {
        // Dates written into a string field become dd.MM.yyyy text; the text is then cut to
        // effectiveSize() characters.
        QString s = value.typeId() == QMetaType::QDate ? value.toDate().toString(QStringLiteral("dd.MM.yyyy"))
                                                       : value.toString();
        out = s.left(m_def.effectiveSize());
        break;
    }
    case FieldType::SmallInt:
    case FieldType::Integer:
    case FieldType::AutoInc: {
        // Doubles are rounded; other values are parsed as trimmed text, so "1.5" fails here and
        // gives an empty result.
        if (value.typeId() == QMetaType::Double) {
            out = qint64(std::llround(value.toDouble()));
        } else {
            const QString s = value.toString().trimmed();
            if (s.isEmpty())
                return QVariant();
            out = s.toLongLong(&good);
        }
        break;
    }
    case FieldType::Float: {
        if (value.typeId() == QMetaType::QString) {
            const QString s = value.toString().trimmed();
            if (s.isEmpty())
                return QVariant();
            // A comma in the text is read as the decimal point.
            out = QString(s).replace(',', '.').toDouble(&good);
        } else {
            out = value.toDouble(&good);
        }
        break;
    }
    case FieldType::Date: {
        if (value.typeId() == QMetaType::QDate || value.typeId() == QMetaType::QDateTime) {
            out = value.toDate();
        } else {
            const QString s = value.toString().trimmed();
            if (s.isEmpty())
                return QVariant();
            // ISO is tried on the first ten characters, so a trailing time part is ignored;
            // day.month.year with dots comes next.
            QDate d = QDate::fromString(s.left(10), Qt::ISODate);
            if (!d.isValid())
                d = QDate::fromString(s, QStringLiteral("d.M.yyyy"));
            good = d.isValid();
            out = d;
        }
        break;
    }
    case FieldType::Boolean: {
        const QString s = value.toString().trimmed();
        // A real bool is kept; "True"/"False" in any case; other text must parse as a number,
        // non-zero being true.
        if (value.typeId() == QMetaType::Bool)
            out = value.toBool();
        else if (s.compare(QStringLiteral("True"), Qt::CaseInsensitive) == 0)
            out = true;
        else if (s.compare(QStringLiteral("False"), Qt::CaseInsensitive) == 0)
            out = false;
        else
            out = s.toDouble(&good) != 0.0;
        break;
    }
    case FieldType::Blob:
        out = value.typeId() == QMetaType::QByteArray ? value.toByteArray() : value.toString().toUtf8();
        break;
    }
    if (ok)
        *ok = good;
    // A failed conversion also returns an empty variant, so only *ok tells a bad value from a
    // null.
    return good ? out : QVariant();
}

bool Field::setValue(const QVariant& value) {
    if (!isValid())
        return false;
    return m_dataset->setCurrentValue(m_index, value);
}

bool Field::setAsString(const QString& value) { return setValue(value); }

bool Field::setAsInteger(qint64 value) { return setValue(value); }

bool Field::setAsFloat(double value) { return setValue(value); }

// Narrowed to double, the widest type the dataset is handed.
bool Field::setAsExtended(long double value) { return setValue(double(value)); }

// An invalid date clears the field.
bool Field::setAsDate(const QDate& value) { return setValue(value.isValid() ? QVariant(value) : QVariant()); }

// Written as text, which normalized() reads back for Boolean fields.
bool Field::setAsBoolean(bool value) { return setValue(QString::fromLatin1(value ? "True" : "False")); }

bool Field::setAsBytes(const QByteArray& value) { return setValue(value); }

bool Field::Clear() { return setValue(QVariant()); }

QString decimalText(double value, int decimals) {
    // Fixed notation rounds the exact binary value, a half away from zero.
    QString text = QString::number(value, 'f', decimals);
    // With no decimals there is no point to replace.
    if (decimals > 0)
        text.replace(QLatin1Char('.'), QLocale().decimalPoint());
    return text;
}

QString formatNumber(double value, const QString& pattern) {
    // The decimals are the characters after the first '.': "#,##0.00" has size 8 and its dot at 5,
    // giving 2; a pattern with no dot gives 0.
    const int dot = pattern.indexOf('.');
    return decimalText(value, dot < 0 ? 0 : int(pattern.size() - dot - 1));
}

} // namespace db
