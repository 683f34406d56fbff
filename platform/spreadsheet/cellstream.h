#pragma once

#include <QByteArray>
#include <QByteArrayView>
#include <QList>
#include <QString>

#include "platform/spreadsheet/workbook.h"

class QIODevice;

namespace spreadsheet {

// How the workbook helper (kalevra-workbook) hands a workbook to the
// program: one line of UTF-8 per sheet, cell or refusal, fields apart by
// tabs, with backslash, tab, line feed and carriage return escaped, and a
// last line that marks the workbook whole. Output cut short (the helper
// crashed or was stopped) never reads as a complete workbook.
//
//   S<TAB>sheet name
//   C<TAB>row<TAB>column<TAB>text     0-based, in the sheet above
//   E<TAB>reason                      the helper refused the file
//   K                                 the end of a complete workbook

// Bounds on what the program takes from the helper, so that no file can
// make the program itself hold more than a school's workbook ever needs.
inline constexpr qint64 MaxStreamBytes = 64 * 1024 * 1024;
inline constexpr int MaxStreamLine = 1024 * 1024;

// Writes the workbook's sheets and cells and the end line; false, having
// written a refusal in place of the end line, when the cells would run past
// MaxStreamBytes.
bool writeCellStream(const Workbook& book, QIODevice* out);
// Writes the helper's refusal.
void writeCellStreamRefusal(const QString& reason, QIODevice* out);

// Takes the helper's output as it comes, in pieces of any size.
class CellStreamParser {
public:
    enum class State {
        Reading,  // more is to come
        Complete, // the end line was read
        Refused,  // the helper gave its reason: refusal()
        Broken,   // not this format, too large, or something after the end
    };

    // Reads further bytes; the state after them.
    State feed(QByteArrayView bytes);
    State state() const { return m_state; }
    QString refusal() const { return m_refusal; }
    // The sheets read, taken once the stream is Complete.
    QList<Sheet> takeSheets() { return std::move(m_sheets); }

private:
    bool line(QByteArrayView line);

    State m_state = State::Reading;
    QByteArray m_partial; // a line not yet ended
    qint64 m_total = 0;
    qint64 m_cells = 0;
    QList<Sheet> m_sheets;
    QString m_refusal;
};

} // namespace spreadsheet
