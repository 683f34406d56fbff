/*
 * Gives stored values one ordering in C++ and adds Turkish text rules to SQLite connections.
 * compareValues ranks each value as empty, number, text or bytes and compares within a rank.
 * addTurkishRules takes the raw sqlite3 handle behind a Qt connection and registers a collation
 * built on text::turkishCompare and a one-argument function built on text::turkishFold. These are
 * per connection, so SQL that names them works only on connections that went through
 * addTurkishRules.
 */
#include "platform/db/ordering.h"

#include <sqlite3.h>

#include <QDate>
#include <QSqlDriver>

#include "platform/text/turkish.h"

namespace db {

namespace {

// The order of the enumerators is the order of the ranks, because compareValues compares ranks
// directly.
enum class Rank { Empty, Number, Text, Bytes };

Rank rankOf(const QVariant& v) {
    if (!v.isValid() || v.isNull())
        return Rank::Empty;
    switch (v.typeId()) {
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::LongLong:
    case QMetaType::ULongLong:
    case QMetaType::Double:
    // A bool ranks as a number, so true sits beside the integer 1.
    case QMetaType::Bool:
        return Rank::Number;
    case QMetaType::QByteArray:
        return Rank::Bytes;
    default:
        return Rank::Text;
    }
}

// Takes the sign of a double difference instead of casting it to int, which would turn a
// difference of 0.5 into 0.
int sign(double d) { return d < 0 ? -1 : (d > 0 ? 1 : 0); }

// SQLite passes texts with byte lengths and no terminating zero, so the lengths are what bound the
// UTF-8 decoding.
int collateTurkish(void*, int lengthA, const void* a, int lengthB, const void* b) {
    return text::turkishCompare(QString::fromUtf8(static_cast<const char*>(a), lengthA),
                                QString::fromUtf8(static_cast<const char*>(b), lengthB));
}

void foldText(sqlite3_context* context, int count, sqlite3_value** values) {
    // A NULL argument gives NULL, so a pattern tested against TRFOLD of a NULL column matches
    // nothing.
    if (count != 1 || sqlite3_value_type(values[0]) == SQLITE_NULL) {
        sqlite3_result_null(context);
        return;
    }
    const auto* chars = reinterpret_cast<const char*>(sqlite3_value_text(values[0]));
    const QByteArray folded = text::turkishFold(QString::fromUtf8(chars, sqlite3_value_bytes(values[0]))).toUtf8();
    // SQLITE_TRANSIENT makes SQLite copy the text, because `folded` is destroyed when the function
    // returns.
    sqlite3_result_text(context, folded.constData(), int(folded.size()), SQLITE_TRANSIENT);
}

} // namespace

int compareValues(const QVariant& a, const QVariant& b) {
    const Rank ra = rankOf(a);
    const Rank rb = rankOf(b);
    if (ra != rb)
        return ra < rb ? -1 : 1;
    switch (ra) {
    case Rank::Empty:
        return 0;
    case Rank::Number:
        // If either value is a double, both compare as doubles (2 against 2.5 gives -1). Otherwise
        // both compare as 64-bit integers, which keeps integers above 2^53 exact.
        if (a.typeId() == QMetaType::Double || b.typeId() == QMetaType::Double)
            return sign(a.toDouble() - b.toDouble());
        return a.toLongLong() < b.toLongLong() ? -1 : (a.toLongLong() > b.toLongLong() ? 1 : 0);
    case Rank::Bytes:
        return a.toByteArray().compare(b.toByteArray());
    case Rank::Text:
        break;
    }
    // Dates are stored as ISO texts and order as those.
    const auto textOf = [](const QVariant& v) {
        return v.typeId() == QMetaType::QDate ? v.toDate().toString(Qt::ISODate) : v.toString();
    };
    return textOf(a).compare(textOf(b));
}

bool addTurkishRules(const QSqlDatabase& connection) {
    const QVariant handle = connection.driver()->handle();
    // Qt's SQLite driver hands its connection out as a QVariant holding "sqlite3*". Any other
    // driver is turned down here.
    if (!handle.isValid() || qstrcmp(handle.typeName(), "sqlite3*") != 0)
        return false;
    sqlite3* sqlite = *static_cast<sqlite3* const*>(handle.data());
    if (!sqlite)
        return false;
    // Both registrations must succeed for true. If the collation registers but the function fails,
    // the result is false and the collation stays registered.
    return sqlite3_create_collation(sqlite, TurkishCollation, SQLITE_UTF8, nullptr, collateTurkish) == SQLITE_OK &&
           sqlite3_create_function(sqlite, FoldFunction, 1, SQLITE_UTF8 | SQLITE_DETERMINISTIC, nullptr, foldText,
                                   nullptr, nullptr) == SQLITE_OK;
}

} // namespace db
