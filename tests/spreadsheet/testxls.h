/*
 * Collects cells per sheet in memory and serializes nothing until write, which lays out the BIFF8
 * stream as the globals followed by each sheet's records and then wraps that stream in a compound
 * file. The globals are built twice: once with zero offsets to learn their length, then with each
 * sheet's real start. This works because a BOUNDSHEET record has the same size whatever offset it
 * carries. Text of plain cells goes through one shared string table that strings() builds in sheet
 * and cell order, and every sheet looks its indexes up in that same list. Two layouts are written:
 * a regular stream from sector 2, or, with setSmallStream, a mini stream that writeSmall chains in
 * 64-byte pieces.
 */
#pragma once

// Builds small .xls workbooks for tests: BIFF8 records of the sheets in a
// "Workbook" stream of a compound file with one FAT sector and one directory
// sector. Cells are shared strings (LABELSST), doubles (NUMBER), small
// integers (RK), formulas with a cached result (FORMULA, and STRING for a
// text result) or logical and error cells (BOOLERR).

#include <QByteArray>
#include <QFile>
#include <QList>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <QtEndian>

namespace testbook {

// Cells may be added in any order, and a cell set twice is written twice. Each write rebuilds
// everything from m_sheets.
class Xls {
public:
    // Returns the new sheet's index, counted from 0 in call order. The setters take this index and
    // do not check it, so it must come from addSheet.
    int addSheet(const QString& name) {
        m_sheets.append({name, {}});
        return int(m_sheets.size()) - 1;
    }
    // value: QString -> shared string, int -> RK integer, double -> NUMBER.
    void set(int sheet, int row, int column, const QVariant& value) {
        m_sheets[sheet].cells.append({row, column, value});
    }
    // How a number shows: general, a built-in date format (14) or the
    // workbook's own "dd.mm.yyyy" (164).
    enum class Style { General, Date, OwnDate };
    // A formula with its cached result: double -> number, QString ->
    // text, bool -> logical.
    void setFormula(int sheet, int row, int column, const QVariant& cached, Style style = Style::General) {
        // Only this setter keeps a style; set, setBoolean and the error setters always store
        // General.
        m_sheets[sheet].cells.append({row, column, cached, Kind::Formula, style});
    }
    // A formula whose cached result is the error of that BIFF code.
    void setFormulaError(int sheet, int row, int column, quint8 code) {
        // The code is kept in the QVariant and read back with toUInt when the record is written.
        m_sheets[sheet].cells.append({row, column, code, Kind::FormulaError});
    }
    void setBoolean(int sheet, int row, int column, bool value) {
        m_sheets[sheet].cells.append({row, column, value, Kind::Logical});
    }
    void setError(int sheet, int row, int column, quint8 code) {
        m_sheets[sheet].cells.append({row, column, code, Kind::Error});
    }

    // A workbook stream below 4096 bytes is stored in the mini stream, as
    // spreadsheet programs store a small workbook, rather than padded.
    void setSmallStream(bool small) { m_small = small; }

    // Returns false when the stream would need more than one FAT sector, or when the file cannot
    // be opened or fully written.
    bool write(const QString& path) const {
        // This first pass only measures the globals. offsets[i] is where sheet i's BOF starts,
        // counted from the start of the stream.
        QByteArray stream = globals(QList<quint32>(m_sheets.size(), 0));
        QList<quint32> offsets;
        QByteArray bodies;
        for (const SheetData& sheet : m_sheets) {
            // Example: globals of 300 bytes and a first sheet of 120 bytes put sheet 0 at 300 and
            // sheet 1 at 420.
            offsets.append(quint32(stream.size() + bodies.size()));
            bodies += sheetRecords(sheet);
        }
        stream = globals(offsets) + bodies;
        // The small layout is used only below the 4096-byte cutoff; a larger stream falls through
        // to the regular layout even with setSmallStream.
        if (m_small && stream.size() < 4096)
            return writeSmall(path, stream);
        // A stream below 4096 bytes would belong in the mini stream.
        if (stream.size() < 4096)
            stream.append(QByteArray(4096 - stream.size(), '\0'));
        const quint32 streamSize = quint32(stream.size());
        // The stream is rounded up to whole 512-byte sectors: a padded 4096-byte stream takes 8
        // sectors, and 4100 bytes take 9.
        const int sectors = int((stream.size() + 511) / 512);
        stream.append(QByteArray(sectors * 512 - stream.size(), '\0'));
        // One FAT sector holds 128 entries, and it must also cover sector 0 (itself) and sector 1
        // (the directory). The stream may therefore use at most 126 sectors, 64512 bytes.
        if (sectors + 2 > 128)
            return false;

        // Special FAT values for a free sector, the end of a chain and a sector that holds the
        // FAT.
        const quint32 Free = 0xFFFFFFFF, End = 0xFFFFFFFE, FatSector = 0xFFFFFFFD;
        // Signature, then a 16-byte zero class id. The 109 DIFAT slots pad the header to exactly
        // 512 bytes, so sector n starts at file offset 512 + 512 n.
        QByteArray header = QByteArray::fromHex("D0CF11E0A1B11AE1") + QByteArray(16, '\0');
        // Minor version 0x3E, major version 3, the little-endian byte order mark, sector shift 9
        // (512-byte sectors), mini sector shift 6 (64-byte pieces), then six reserved bytes.
        header += u16(0x3E) + u16(3) + u16(0xFFFE) + u16(9) + u16(6) + QByteArray(6, '\0');
        // Directory sector count 0, one FAT sector, the directory at sector 1, transaction 0, mini
        // stream cutoff 4096, and no mini FAT or DIFAT sectors.
        header += u32(0) + u32(1) + u32(1) + u32(0) + u32(4096) + u32(End) + u32(0) + u32(End) + u32(0);
        header += u32(0); // the FAT is sector 0
        // Only the first of the 109 DIFAT slots is used.
        for (int i = 1; i < 109; ++i)
            header += u32(Free);

        // FAT entry i describes sector i: sector 0 is marked as FAT, and sector 1 ends the
        // one-sector directory chain.
        QByteArray fat = u32(FatSector) + u32(End); // sector 1: the directory
        // The stream occupies sectors 2 onward, each linking to the next. With 8 sectors, the
        // entries for sectors 2 to 8 hold 3 to 9, and sector 9 holds End.
        for (int i = 0; i < sectors; ++i)
            fat += u32(i + 1 < sectors ? quint32(3 + i) : End);
        // The unused entries are marked free so that the FAT fills one whole sector.
        while (fat.size() < 512)
            fat += u32(Free);

        // Four 128-byte entries fill the 512-byte directory sector. The root has no mini stream
        // (start End, size 0), and its child is entry 1, the Workbook stream at sector 2. That
        // entry's size is taken after the 4096-byte padding but before the sector padding. The two
        // unnamed entries are empty slots.
        QByteArray directory = entry(QStringLiteral("Root Entry"), 5, 1, End, 0) +
                               entry(QStringLiteral("Workbook"), 2, Free, 2, streamSize) +
                               entry(QString(), 0, Free, 0, 0) + entry(QString(), 0, Free, 0, 0);
        QFile file(path);
        if (!file.open(QIODevice::WriteOnly))
            return false;
        // Header, FAT, directory and stream follow one another, matching sector 0, sector 1 and
        // sectors 2 onward.
        const QByteArray all = header + fat + directory + stream;
        return file.write(all) == all.size();
    }

private:
    // Header, FAT (sector 0), directory (1), mini FAT (2), then the mini
    // stream: the root entry's chain of 64-byte pieces.
    bool writeSmall(const QString& path, QByteArray stream) const {
        const quint32 Free = 0xFFFFFFFF, End = 0xFFFFFFFE, FatSector = 0xFFFFFFFD;
        const quint32 streamSize = quint32(stream.size());
        // The stream is rounded up to 64-byte pieces; for example, a 450-byte stream takes 8
        // pieces, 512 bytes.
        const int pieces = int((stream.size() + 63) / 64);
        stream.append(QByteArray(pieces * 64 - stream.size(), '\0'));
        // miniSize, the root's size, covers whole pieces, while the Workbook entry keeps the exact
        // byte count.
        const quint32 miniSize = quint32(stream.size());
        // The mini stream itself lives in regular sectors, starting at sector 3.
        const int sectors = int((stream.size() + 511) / 512);
        stream.append(QByteArray(sectors * 512 - stream.size(), '\0'));

        QByteArray header = QByteArray::fromHex("D0CF11E0A1B11AE1") + QByteArray(16, '\0');
        header += u16(0x3E) + u16(3) + u16(0xFFFE) + u16(9) + u16(6) + QByteArray(6, '\0');
        // Unlike write, the mini FAT starts at sector 2 and has one sector.
        header += u32(0) + u32(1) + u32(1) + u32(0) + u32(4096) + u32(2) + u32(1) + u32(End) + u32(0);
        header += u32(0);
        for (int i = 1; i < 109; ++i)
            header += u32(Free);

        // Sectors 1 (directory) and 2 (mini FAT) are single-sector chains. The mini stream's chain
        // runs from sector 3, with entry 3+i pointing to 4+i.
        QByteArray fat = u32(FatSector) + u32(End) + u32(End);
        for (int i = 0; i < sectors; ++i)
            fat += u32(i + 1 < sectors ? quint32(4 + i) : End);
        while (fat.size() < 512)
            fat += u32(Free);
        QByteArray miniFat;
        // Mini FAT entry i links piece i to piece i+1. One 512-byte sector holds 128 entries, more
        // than the 64 pieces a stream below 4096 bytes can need.
        for (int i = 0; i < pieces; ++i)
            miniFat += u32(i + 1 < pieces ? quint32(i + 1) : End);
        while (miniFat.size() < 512)
            miniFat += u32(Free);

        // The root entry owns the mini stream (start sector 3, size miniSize), and the Workbook
        // entry's start 0 is piece 0 of that mini stream.
        QByteArray directory = entry(QStringLiteral("Root Entry"), 5, 1, 3, miniSize) +
                               entry(QStringLiteral("Workbook"), 2, Free, 0, streamSize) +
                               entry(QString(), 0, Free, 0, 0) + entry(QString(), 0, Free, 0, 0);
        QFile file(path);
        if (!file.open(QIODevice::WriteOnly))
            return false;
        const QByteArray all = header + fat + directory + miniFat + stream;
        return file.write(all) == all.size();
    }

    // Plain cells are written by their value's type in sheetRecords; every other kind goes through
    // special.
    enum class Kind { Plain, Formula, FormulaError, Logical, Error };
    struct Cell {
        int row;
        int column;
        // Holds text, a number, a bool or an error code, depending on kind.
        QVariant value;
        Kind kind = Kind::Plain;
        Style style = Style::General;
    };
    struct SheetData {
        QString name;
        QList<Cell> cells;
    };

    // All multi-byte fields of the compound file and of BIFF8 are little-endian.
    static QByteArray u16(quint16 v) {
        QByteArray b(2, '\0');
        qToLittleEndian(v, b.data());
        return b;
    }
    static QByteArray u32(quint32 v) {
        QByteArray b(4, '\0');
        qToLittleEndian(v, b.data());
        return b;
    }
    static QByteArray f64(double v) {
        QByteArray b(8, '\0');
        qToLittleEndian(v, b.data());
        return b;
    }
    // Writes UTF-16 code units with no length and no terminator. A character outside the BMP
    // becomes two units, so lengths taken from QString::size() still match.
    static QByteArray utf16(const QString& s) {
        QByteArray b;
        for (QChar c : s)
            b += u16(c.unicode());
        return b;
    }
    // A BIFF record is a 16-bit type and a 16-bit data length, followed by the data.
    static QByteArray record(quint16 type, const QByteArray& data) {
        return u16(type) + u16(quint16(data.size())) + data;
    }
    static QByteArray bof(quint16 kind) {
        // The BIFF8 version is 0x0600. Kind 0x0005 opens the workbook globals and kind 0x0010
        // opens a worksheet.
        return record(0x0809, u16(0x0600) + u16(kind) + u16(0x0DBB) + u16(0x07CC) + u32(0) + u32(0x06));
    }
    // Collects the unique texts of plain string cells across all sheets, in first-seen order;
    // formula text goes in a STRING record instead. globals and sheetRecords each call this, and
    // indexOf on the result gives the LABELSST index, so both calls must see the same cells.
    QStringList strings() const {
        QStringList out;
        for (const SheetData& sheet : m_sheets) {
            for (const Cell& cell : sheet.cells) {
                if (cell.kind == Kind::Plain && cell.value.typeId() == QMetaType::QString &&
                    !out.contains(cell.value.toString()))
                    out << cell.value.toString();
            }
        }
        return out;
    }
    QByteArray globals(const QList<quint32>& offsets) const {
        // Code page 1200 marks the strings as UTF-16.
        QByteArray g = bof(0x0005) + record(0x0042, u16(1200));
        for (int i = 0; i < m_sheets.size(); ++i) {
            const QString& name = m_sheets[i].name;
            // BOUNDSHEET: the sheet's BOF offset in the stream, two zero option bytes, the name's
            // length in characters as one byte, flag 1 for uncompressed UTF-16, then the name. Its
            // size depends on the name only.
            g += record(0x0085, u32(offsets[i]) + QByteArray(2, '\0') + QByteArray(1, char(name.size())) +
                                    QByteArray(1, 1) + utf16(name));
        }
        // Cell styles 0-15 general, 16 the built-in date, 17 the own date;
        // written only when a cell shows a date.
        bool dated = false;
        for (const SheetData& sheet : m_sheets) {
            for (const Cell& cell : sheet.cells)
                dated = dated || cell.style != Style::General;
        }
        if (dated) {
            const QString code = QStringLiteral("dd.mm.yyyy");
            // FORMAT: index 164, the code's length in characters, flag 1, then the UTF-16 text.
            g += record(0x041E, u16(164) + u16(quint16(code.size())) + QByteArray(1, 1) + utf16(code));
            // Eighteen XF records so that indexes 16 and 17 exist. Bytes 2-3 of each hold the
            // format index (14 for XF 16, 164 for XF 17), and the rest is zero.
            for (int i = 0; i < 18; ++i)
                g += record(0x00E0, u16(0) + u16(i == 16 ? 14 : i == 17 ? 164 : 0) + QByteArray(16, '\0'));
        }
        const QStringList all = strings();
        // SST: the total and unique counts are equal because each text is stored once. Each entry
        // is a character count, flag 1 and the UTF-16 text, all in this one record.
        QByteArray sst = u32(quint32(all.size())) + u32(quint32(all.size()));
        for (const QString& s : all)
            sst += u16(quint16(s.size())) + QByteArray(1, 1) + utf16(s);
        // EOF closes the globals; the BOUNDSHEET offsets point past it to the sheet BOFs.
        return g + record(0x00FC, sst) + record(0x000A, {});
    }
    QByteArray sheetRecords(const SheetData& sheet) const {
        int lastRow = 0, lastColumn = 0;
        for (const Cell& cell : sheet.cells) {
            lastRow = qMax(lastRow, cell.row);
            lastColumn = qMax(lastColumn, cell.column);
        }
        // DIMENSIONS: the last row and column are exclusive, so cells reaching row 11 and column
        // 27 give 12 and 28. A sheet with no cells writes 0 and 0.
        QByteArray s = bof(0x0010) + record(0x0200, u32(0) + u32(sheet.cells.isEmpty() ? 0 : lastRow + 1) + u16(0) +
                                                        u16(sheet.cells.isEmpty() ? 0 : lastColumn + 1) + u16(0));
        const QStringList all = strings();
        for (const Cell& cell : sheet.cells) {
            // XF 15 is used for general cells, and 16 and 17 for the two date styles, which
            // globals writes only when some cell is dated.
            const quint16 style = cell.style == Style::Date ? 16 : cell.style == Style::OwnDate ? 17 : 15;
            // Every cell record starts with these 6 bytes: row, column and XF index.
            const QByteArray at = u16(quint16(cell.row)) + u16(quint16(cell.column)) + u16(style);
            if (cell.kind != Kind::Plain) {
                s += special(at, cell);
                continue;
            }
            switch (cell.value.typeId()) {
            case QMetaType::QString:
                // LABELSST carries the text's index in the shared table.
                s += record(0x00FD, at + u32(quint32(all.indexOf(cell.value.toString()))));
                break;
            case QMetaType::Int:
                // RK: the integer is shifted left two bits, and bit 1 is set to mark an integer
                // that is not scaled by 100; 1234 becomes 4938. Only values that fit in 30 signed
                // bits keep their value.
                s += record(0x027E, at + u32(quint32(cell.value.toInt()) << 2 | 2));
                break;
            default:
                s += record(0x0203, at + f64(cell.value.toDouble()));
            }
        }
        // Each sheet ends with its own EOF.
        return s + record(0x000A, {});
    }
    // A formula's record (with its STRING record for a text result), or a
    // BOOLERR record. The formula itself is the constant 1 (tInt).
    static QByteArray special(const QByteArray& at, const Cell& cell) {
        const QByteArray expression = QByteArray(1, 0x1E) + u16(1);
        const auto formula = [&](const QByteArray& result) {
            // FORMULA: the cell header, the 8-byte cached result, 2 option bytes, 4 zero bytes,
            // then the expression's length and tokens.
            return record(0x0006, at + result + u16(0) + u32(0) + u16(quint16(expression.size())) + expression);
        };
        // A result that is not a number: a type byte (0 text, 1 logical, 2 error), the value in
        // byte 2, and 0xFFFF in the last two bytes, which marks the 8 bytes as no double.
        const auto marked = [](quint8 type, quint8 value) {
            return QByteArray(1, char(type)) + QByteArray(1, '\0') + QByteArray(1, char(value)) + QByteArray(3, '\0') +
                   u16(0xFFFF);
        };
        switch (cell.kind) {
        case Kind::Formula:
            if (cell.value.typeId() == QMetaType::QString) {
                // A record holds at most 8224 bytes; a longer text runs on
                // into CONTINUE records, each starting with its own flag.
                const QString text = cell.value.toString();
                // 4110 characters fit after the STRING header's 3 bytes, and 4111 after each
                // CONTINUE's flag byte. A 10000-character text thus splits into 4110, 4111 and
                // 1779 characters across three records.
                const qsizetype first = (8224 - 3) / 2, later = (8224 - 1) / 2;
                QByteArray out = formula(marked(0, 0)) +
                                 record(0x0207, u16(quint16(text.size())) + QByteArray(1, 1) + utf16(text.left(first)));
                for (qsizetype at = first; at < text.size(); at += later)
                    out += record(0x003C, QByteArray(1, 1) + utf16(text.mid(at, later)));
                return out;
            }
            if (cell.value.typeId() == QMetaType::Bool)
                return formula(marked(1, cell.value.toBool() ? 1 : 0));
            return formula(f64(cell.value.toDouble()));
        case Kind::FormulaError:
            // The error code goes in the value byte; the tests read 0x07 back as #DIV/0!.
            return formula(marked(2, quint8(cell.value.toUInt())));
        case Kind::Logical:
            // BOOLERR: the value byte, then a flag, 0 for a logical and 1 for an error. The
            // default branch below takes the Error kind.
            return record(0x0205, at + QByteArray(1, cell.value.toBool() ? 1 : 0) + QByteArray(1, 0));
        default:
            return record(0x0205, at + QByteArray(1, char(cell.value.toUInt())) + QByteArray(1, 1));
        }
    }
    static QByteArray entry(const QString& name, quint8 type, quint32 child, quint32 start, quint32 size) {
        // The name is UTF-16 with a terminator, and the length field counts its bytes, 18 for
        // Workbook. An empty slot gets length 0 and colour 0.
        QByteArray n = name.isEmpty() ? QByteArray() : utf16(name) + u16(0);
        QByteArray e = n + QByteArray(64 - n.size(), '\0') + u16(quint16(n.size())) + QByteArray(1, char(type)) +
                       QByteArray(1, name.isEmpty() ? 0 : 1);
        // No left or right sibling, the given child, then a zero class id, state and timestamps.
        e += u32(0xFFFFFFFF) + u32(0xFFFFFFFF) + u32(child) + QByteArray(16, '\0') + u32(0) + QByteArray(16, '\0');
        // Start sector (or mini piece), size, and a zero high size word; the entry comes to 128
        // bytes.
        e += u32(start) + u32(size) + u32(0);
        return e;
    }

    QList<SheetData> m_sheets;
    // Set by setSmallStream; it matters only for streams under 4096 bytes.
    bool m_small = false;
};

} // namespace testbook
