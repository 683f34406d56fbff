#include "platform/spreadsheet/xlscells.h"

#include <functional>

#include <QByteArrayView>
#include <QSet>
#include <QtEndian>

#include "platform/spreadsheet/celltext.h"
#include "platform/spreadsheet/workbook.h"

namespace spreadsheet {

namespace {

// Bounds on what a hostile file can make the scan walk or hold.
constexpr qint64 MaxRecords = 20'000'000;
constexpr qint64 MaxCells = MaxWorkbookCells;
constexpr quint32 EndOfChain = 0xFFFFFFFE;

quint16 u16At(QByteArrayView d, qsizetype at) { return qFromLittleEndian<quint16>(d.data() + at); }
quint32 u32At(QByteArrayView d, qsizetype at) { return qFromLittleEndian<quint32>(d.data() + at); }

// Follows a chain of sectors through its allocation table, appending each
// sector's bytes; wanted < 0 reads the whole chain. A chain that leaves the
// table, meets a missing sector or comes back to a sector it passed is
// refused.
bool readChain(quint32 start, const QList<quint32>& table, qint64 wanted,
               const std::function<QByteArrayView(quint32)>& sector, QByteArray* out) {
    out->clear();
    QList<bool> visited(table.size(), false);
    for (quint32 id = start; id != EndOfChain; id = table[id]) {
        if (id >= quint32(table.size()) || visited[id])
            return false;
        visited[id] = true;
        const QByteArrayView bytes = sector(id);
        if (bytes.isEmpty())
            return false;
        out->append(bytes);
        if (wanted >= 0 && out->size() >= wanted) {
            out->truncate(wanted);
            return true;
        }
    }
    return wanted < 0 || out->size() >= wanted;
}

// The "Workbook" (or older "Book") stream of a compound file.
bool workbookStream(const QByteArray& data, QByteArray* stream) {
    static const QByteArray signature = QByteArray::fromHex("D0CF11E0A1B11AE1");
    if (data.size() < 512 || !data.startsWith(signature))
        return false;
    const quint16 shift = u16At(data, 0x1E);
    if ((shift != 9 && shift != 12) || u16At(data, 0x20) != 6)
        return false;
    const qsizetype sectorSize = qsizetype(1) << shift;
    const qsizetype sectorCount = data.size() / sectorSize - 1;
    if (sectorCount <= 0)
        return false;
    const auto sector = [&](quint32 id) -> QByteArrayView {
        const qint64 offset = (qint64(id) + 1) * sectorSize;
        if (id >= quint32(sectorCount) || offset + sectorSize > data.size())
            return {};
        return QByteArrayView(data).sliced(offset, sectorSize);
    };

    // The sectors that hold the allocation table: the first 109 named in the
    // header, the rest in a chain of further list sectors.
    const quint32 fatCount = u32At(data, 0x2C);
    if (fatCount == 0 || fatCount > quint32(sectorCount))
        return false;
    QList<quint32> fatSectors;
    for (quint32 i = 0; i < fatCount && i < 109; ++i)
        fatSectors << u32At(data, 0x4C + 4 * i);
    quint32 listSector = u32At(data, 0x44);
    QSet<quint32> seen;
    while (quint32(fatSectors.size()) < fatCount) {
        const QByteArrayView list = sector(listSector);
        if (list.isEmpty() || seen.contains(listSector))
            return false;
        seen.insert(listSector);
        const qsizetype perSector = sectorSize / 4 - 1;
        for (qsizetype i = 0; i < perSector && quint32(fatSectors.size()) < fatCount; ++i)
            fatSectors << u32At(list, 4 * i);
        listSector = u32At(list, 4 * perSector);
    }
    QList<quint32> fat;
    fat.reserve(qsizetype(fatCount) * (sectorSize / 4));
    for (quint32 id : fatSectors) {
        const QByteArrayView bytes = sector(id);
        if (bytes.isEmpty())
            return false;
        for (qsizetype i = 0; i + 4 <= bytes.size(); i += 4)
            fat << u32At(bytes, i);
    }

    QByteArray directory;
    if (!readChain(u32At(data, 0x30), fat, -1, sector, &directory) || directory.size() < 128)
        return false;
    qsizetype found = -1;
    for (qsizetype at = 0; at + 128 <= directory.size() && found < 0; at += 128) {
        const quint16 nameBytes = u16At(directory, at + 0x40);
        if (directory.at(at + 0x42) != 2 || nameBytes < 2 || nameBytes > 64)
            continue;
        const QString name =
            QString::fromUtf16(reinterpret_cast<const char16_t*>(directory.constData() + at), nameBytes / 2 - 1);
        if (name.compare(QLatin1String("Workbook"), Qt::CaseInsensitive) == 0 ||
            name.compare(QLatin1String("Book"), Qt::CaseInsensitive) == 0)
            found = at;
    }
    if (found < 0)
        return false;
    const quint32 start = u32At(directory, found + 0x74);
    const quint32 size = u32At(directory, found + 0x78);
    if (qint64(size) > data.size())
        return false;
    if (size >= u32At(data, 0x38))
        return readChain(start, fat, size, sector, stream);

    // A small stream lives in 64-byte pieces of the mini stream, which is
    // the root entry's own chain, allocated through the mini table.
    QByteArray miniTableBytes, miniStream;
    if (!readChain(u32At(data, 0x3C), fat, -1, sector, &miniTableBytes) ||
        !readChain(u32At(directory, 0x74), fat, u32At(directory, 0x78), sector, &miniStream))
        return false;
    QList<quint32> miniTable;
    for (qsizetype i = 0; i + 4 <= miniTableBytes.size(); i += 4)
        miniTable << u32At(miniTableBytes, i);
    const auto miniSector = [&](quint32 id) -> QByteArrayView {
        const qint64 offset = qint64(id) * 64;
        if (offset + 64 > miniStream.size())
            return {};
        return QByteArrayView(miniStream).sliced(offset, 64);
    };
    return readChain(start, miniTable, size, miniSector, stream);
}

// The text a spreadsheet program shows for a BIFF error code.
QString errorText(quint8 code) {
    switch (code) {
    case 0x00:
        return QStringLiteral("#NULL!");
    case 0x07:
        return QStringLiteral("#DIV/0!");
    case 0x0F:
        return QStringLiteral("#VALUE!");
    case 0x17:
        return QStringLiteral("#REF!");
    case 0x1D:
        return QStringLiteral("#NAME?");
    case 0x24:
        return QStringLiteral("#NUM!");
    default:
        return QStringLiteral("#N/A");
    }
}

// Walks the BIFF records of a stream; each record's type, body and the
// offset just past it. Stops on a record that runs past the stream end, and
// once the walks sharing *count have passed MaxRecords records: sheets of a
// hostile file may all point at one long sheet, and its records are counted
// each time.
class Records {
public:
    Records(const QByteArray& stream, qint64* count) : m_stream(stream), m_count(*count) {}
    bool next(qsizetype* at, quint16* type, QByteArrayView* body) {
        if (*at + 4 > m_stream.size() || ++m_count > MaxRecords)
            return false;
        *type = u16At(m_stream, *at);
        const quint16 length = u16At(m_stream, *at + 2);
        if (*at + 4 + length > m_stream.size())
            return false;
        *body = QByteArrayView(m_stream).sliced(*at + 4, length);
        *at += 4 + length;
        return true;
    }

private:
    const QByteArray& m_stream;
    qint64& m_count;
};

constexpr quint16 Bof = 0x0809, Eof = 0x000A, BoundSheet = 0x0085, Formula = 0x0006, StringRecord = 0x0207,
                  BoolErr = 0x0205, Continue = 0x003C, DateMode = 0x0022, Format = 0x041E, CellStyle = 0x00E0;

// What the workbook's globals say about showing a number: which cell
// styles show it as a date, and from which epoch.
struct NumberStyles {
    QList<bool> dates;
    bool epoch1904 = false;
    QString text(double value, quint16 style) const {
        return style < dates.size() && dates[style] ? serialDateText(value, epoch1904) : numberText(value);
    }
};

// The text of a STRING record, whose characters may run on into CONTINUE
// records; each of those starts again with the compressed/UTF-16 flag.
QString formulaString(QByteArrayView body, Records* records, qsizetype* at) {
    if (body.size() < 3)
        return QString();
    qsizetype left = u16At(body, 0);
    QString text;
    QByteArrayView part = body.sliced(2);
    while (true) {
        const bool wide = part.at(0) & 0x01;
        const qsizetype available = (part.size() - 1) / (wide ? 2 : 1);
        const qsizetype take = qMin(left, available);
        if (wide)
            text += QString::fromUtf16(reinterpret_cast<const char16_t*>(part.data() + 1), take);
        else
            text += QString::fromLatin1(part.data() + 1, take);
        left -= take;
        qsizetype peek = *at;
        quint16 type = 0;
        QByteArrayView more;
        if (left == 0 || !records->next(&peek, &type, &more) || type != Continue || more.isEmpty())
            return text;
        *at = peek;
        part = more;
    }
}

// Whether an older workbook's globals, from at on, list more sheets than
// any reader takes: freexl spends seconds on each thousand.
bool tooManySheets(Records& records, qsizetype at) {
    quint16 type = 0;
    QByteArrayView body;
    int sheets = 0;
    while (records.next(&at, &type, &body) && type != Eof) {
        if (type == BoundSheet && ++sheets > MaxWorkbookSheets)
            return true;
    }
    return false;
}

quint64 cellKey(QByteArrayView body) { return (quint64(u16At(body, 0)) << 32) | u16At(body, 2); }

// The formula and logical/error cells of one sheet's records, from its BOF
// to its EOF; charts embedded in the sheet are passed over.
bool scanSheet(const QByteArray& stream, qsizetype at, const NumberStyles& styles, QHash<quint64, QString>* cells,
               qint64* cellCount, qint64* recordCount) {
    Records records(stream, recordCount);
    quint16 type = 0;
    QByteArrayView body;
    if (!records.next(&at, &type, &body) || type != Bof)
        return false;
    int depth = 1;
    // The cell of a text formula whose STRING record is still to come.
    bool stringPending = false;
    quint64 pendingKey = 0;
    while (depth > 0) {
        if (!records.next(&at, &type, &body))
            return false;
        if (type == Bof) {
            ++depth;
            continue;
        }
        if (type == Eof) {
            --depth;
            continue;
        }
        if (depth != 1)
            continue;
        if ((type == Formula && body.size() >= 20) || (type == BoolErr && body.size() >= 8)) {
            if (++*cellCount > MaxCells)
                return false;
        }
        if (type == Formula && body.size() >= 20) {
            stringPending = false;
            const quint64 key = cellKey(body);
            if (u16At(body, 12) != 0xFFFF) {
                cells->insert(key, styles.text(qFromLittleEndian<double>(body.data() + 6), u16At(body, 4)));
                continue;
            }
            switch (quint8(body.at(6))) {
            case 0:
                stringPending = true;
                pendingKey = key;
                break;
            case 1:
                cells->insert(key, booleanText(body.at(8) != 0));
                break;
            case 2:
                cells->insert(key, errorText(quint8(body.at(8))));
                break;
            default:
                break;
            }
        } else if (type == StringRecord && stringPending) {
            cells->insert(pendingKey, formulaString(body, &records, &at));
            stringPending = false;
        } else if (type == BoolErr && body.size() >= 8) {
            const quint8 value = quint8(body.at(6));
            cells->insert(cellKey(body), body.at(7) ? errorText(value) : booleanText(value != 0));
        }
    }
    return true;
}

} // namespace

XlsScan scanXlsCells(const QByteArray& data, QList<XlsSheetCells>* sheets) {
    static const QByteArray signature = QByteArray::fromHex("D0CF11E0A1B11AE1");
    if (!data.startsWith(signature))
        return XlsScan::OtherKind;
    QByteArray stream;
    if (!workbookStream(data, &stream))
        return XlsScan::Damaged;
    qint64 recordCount = 0;
    Records records(stream, &recordCount);
    qsizetype at = 0;
    quint16 type = 0;
    QByteArrayView body;
    if (!records.next(&at, &type, &body) || type != Bof || body.size() < 2)
        return XlsScan::Damaged;
    // Only BIFF8 workbooks: older versions store their texts otherwise.
    if (u16At(body, 0) != 0x0600)
        return tooManySheets(records, at) ? XlsScan::TooLarge : XlsScan::OtherKind;
    QList<quint32> offsets;
    QList<XlsSheetCells> found;
    NumberStyles styles;
    QHash<int, bool> formatDates;
    QList<int> styleFormats;
    while (records.next(&at, &type, &body) && type != Eof) {
        if (type == DateMode && body.size() >= 2) {
            styles.epoch1904 = u16At(body, 0) == 1;
        } else if (type == Format && body.size() >= 5) {
            // freexl trusts a format's length and reads past the record.
            const qsizetype count = u16At(body, 2);
            const bool wide = body.at(4) & 0x01;
            if (5 + count * (wide ? 2 : 1) > body.size())
                return XlsScan::Damaged;
            const QString code = wide ? QString::fromUtf16(reinterpret_cast<const char16_t*>(body.data() + 5), count)
                                      : QString::fromLatin1(body.data() + 5, count);
            formatDates.insert(u16At(body, 0), isDateFormatCode(code));
        } else if (type == CellStyle && body.size() >= 4) {
            styleFormats << u16At(body, 2);
        }
        if (type != BoundSheet || body.size() < 8)
            continue;
        const qsizetype count = quint8(body.at(6));
        const bool wide = body.at(7) & 0x01;
        if (8 + count * (wide ? 2 : 1) > body.size())
            return XlsScan::Damaged;
        if (found.size() >= MaxWorkbookSheets)
            return XlsScan::TooLarge;
        XlsSheetCells sheet;
        sheet.name = wide ? QString::fromUtf16(reinterpret_cast<const char16_t*>(body.data() + 8), count)
                          : QString::fromLatin1(body.data() + 8, count);
        found << sheet;
        offsets << u32At(body, 0);
    }
    if (type != Eof)
        return XlsScan::Damaged;
    for (int format : styleFormats)
        styles.dates << formatDates.value(format, isBuiltInDateFormat(format));
    qint64 cellCount = 0;
    for (qsizetype i = 0; i < found.size(); ++i) {
        if (!scanSheet(stream, offsets[i], styles, &found[i].cells, &cellCount, &recordCount))
            return recordCount > MaxRecords || cellCount > MaxCells ? XlsScan::TooLarge : XlsScan::Damaged;
    }
    *sheets = found;
    return XlsScan::Scanned;
}

} // namespace spreadsheet
