/*
 * Turns a Workbook into a line stream and reads it back. writeCellStream escapes each sheet name
 * and cell text, checks every line against the size bounds, and sends the lines to the device in
 * chunks. When a bound is passed it ends the stream with a refusal line. CellStreamParser is fed
 * pieces of any size and joins them into whole lines. Its state stays Reading until an end line, a
 * refusal or a bad line settles it. takeSheets is meant to be called once the state is Complete.
 */
#include "platform/spreadsheet/cellstream.h"

#include <limits>

#include <QIODevice>

namespace spreadsheet {

namespace {

// Works on UTF-8 bytes: every byte of a multi-byte character is 0x80 or above, so only the four
// ASCII bytes can match. For example, "a<TAB>b" becomes the bytes a, backslash, t, b.
QByteArray escaped(const QString& text) {
    const QByteArray utf8 = text.toUtf8();
    QByteArray out;
    out.reserve(utf8.size());
    for (const char c : utf8) {
        switch (c) {
        case '\\':
            out += "\\\\";
            break;
        case '\t':
            out += "\\t";
            break;
        case '\n':
            out += "\\n";
            break;
        case '\r':
            out += "\\r";
            break;
        default:
            out += c;
        }
    }
    return out;
}

// The text of an escaped field; false for an escape this format never writes.
bool unescaped(QByteArrayView field, QString* text) {
    QByteArray utf8;
    utf8.reserve(field.size());
    for (qsizetype i = 0; i < field.size(); ++i) {
        const char c = field[i];
        if (c != '\\') {
            utf8 += c;
            continue;
        }
        // A backslash as the field's last byte is a cut escape.
        if (++i == field.size())
            return false;
        switch (field[i]) {
        case '\\':
            utf8 += '\\';
            break;
        case 't':
            utf8 += '\t';
            break;
        case 'n':
            utf8 += '\n';
            break;
        case 'r':
            utf8 += '\r';
            break;
        default:
            return false;
        }
    }
    *text = QString::fromUtf8(utf8);
    return true;
}

// Rejects fields that do not parse, such as an empty one, as well as negative values and values
// above int's range.
bool number(QByteArrayView field, int* value) {
    bool ok = false;
    const qlonglong n = field.toLongLong(&ok);
    if (!ok || n < 0 || n > std::numeric_limits<int>::max())
        return false;
    *value = int(n);
    return true;
}

} // namespace

bool writeCellStream(const Workbook& book, QIODevice* out) {
    QByteArray chunk;
    qint64 total = 0;
    // Counts each line before taking it, so the stream's counted lines never pass MaxStreamBytes.
    // The buffer is flushed once it passes 64 KiB, which keeps the held bytes small.
    const auto put = [&](const QByteArray& line) {
        total += line.size();
        if (total > MaxStreamBytes || line.size() > MaxStreamLine)
            return false;
        chunk += line;
        if (chunk.size() > 64 * 1024) {
            out->write(chunk);
            chunk.clear();
        }
        return true;
    };
    // Writes out what is buffered first, so the refusal follows the lines already taken. The
    // stream then ends with E and no K.
    const auto refuse = [&] {
        out->write(chunk);
        writeCellStreamRefusal(QStringLiteral("Excel dosyası okunamadı: %1\r"
                                              "Dosyadaki metinler bir okul listesi için fazla büyük; "
                                              "bozuk ya da zararlı bir dosya olabilir.")
                                   .arg(book.fileName()),
                               out);
        return false;
    };
    for (int s = 0; s < book.sheetCount(); ++s) {
        const Sheet* sheet = book.sheet(s);
        if (!put("S\t" + escaped(sheet->name()) + '\n'))
            return refuse();
        for (const Sheet::Cell& cell : sheet->cells()) {
            if (!put("C\t" + QByteArray::number(cell.row) + '\t' + QByteArray::number(cell.column) + '\t' +
                     escaped(cell.text) + '\n'))
                return refuse();
        }
    }
    // The end line goes in without put, so it is not counted against the bounds.
    chunk += "K\n";
    out->write(chunk);
    return true;
}

void writeCellStreamRefusal(const QString& reason, QIODevice* out) { out->write("E\t" + escaped(reason) + '\n'); }

CellStreamParser::State CellStreamParser::feed(QByteArrayView bytes) {
    // Once settled, only an empty piece leaves the state as it is.
    if (m_state != State::Reading) {
        if (!bytes.isEmpty())
            m_state = State::Broken;
        return m_state;
    }
    m_total += bytes.size();
    // The writer's counted lines stay within MaxStreamBytes, but the end or refusal line is not
    // counted, so one more line's length is allowed.
    if (m_total > MaxStreamBytes + MaxStreamLine) {
        m_state = State::Broken;
        return m_state;
    }
    while (!bytes.isEmpty() && m_state == State::Reading) {
        const qsizetype end = bytes.indexOf('\n');
        // No line end in this piece: the bytes wait in m_partial, and a line grown past
        // MaxStreamLine breaks the stream.
        if (end < 0) {
            m_partial += bytes;
            if (m_partial.size() > MaxStreamLine)
                m_state = State::Broken;
            break;
        }
        bool ok = true;
        if (m_partial.isEmpty()) {
            ok = line(bytes.first(end));
        } else {
            m_partial += bytes.first(end);
            ok = m_partial.size() <= MaxStreamLine && line(m_partial);
            m_partial.clear();
        }
        if (!ok)
            m_state = State::Broken;
        // Skips the line feed. The loop stops as soon as a line settles the state, leaving the
        // bytes after it for the check below.
        bytes = bytes.sliced(end + 1);
    }
    // Nothing may follow the last line.
    if (m_state != State::Reading && m_state != State::Broken && (!bytes.isEmpty() || !m_partial.isEmpty()))
        m_state = State::Broken;
    return m_state;
}

bool CellStreamParser::line(QByteArrayView line) {
    if (line == "K") {
        m_state = State::Complete;
        return true;
    }
    // Every other line is a one-letter tag and a tab.
    if (line.size() < 2 || line[1] != '\t')
        return false;
    const QByteArrayView rest = line.sliced(2);
    switch (line[0]) {
    case 'S': {
        QString name;
        if (!unescaped(rest, &name))
            return false;
        m_sheets.append(Sheet());
        m_sheets.last().setName(name);
        return true;
    }
    case 'C': {
        const qsizetype rowEnd = rest.indexOf('\t');
        // columnEnd counts from just after the row field. For "3<TAB>4<TAB>ab", rowEnd is 1 and
        // columnEnd is 1, so the column field is "4" and the text starts at 4.
        const qsizetype columnEnd = rowEnd < 0 ? -1 : rest.sliced(rowEnd + 1).indexOf('\t');
        int row = 0;
        int column = 0;
        QString text;
        // A cell before any sheet line is broken. The cell count runs over all sheets and is
        // capped at MaxWorkbookCells.
        if (m_sheets.isEmpty() || columnEnd < 0 || ++m_cells > MaxWorkbookCells || !number(rest.first(rowEnd), &row) ||
            !number(rest.sliced(rowEnd + 1, columnEnd), &column) ||
            !unescaped(rest.sliced(rowEnd + 1 + columnEnd + 1), &text))
            return false;
        // setCellText stores nothing for empty text.
        m_sheets.last().setCellText(row, column, text);
        return true;
    }
    case 'E':
        if (!unescaped(rest, &m_refusal))
            return false;
        // Anything read after this line turns the state to Broken.
        m_state = State::Refused;
        return true;
    default:
        return false;
    }
}

} // namespace spreadsheet
