#pragma once

#include <QList>
#include <QString>
#include <QTableWidget>
#include <QTime>

#include <memory>

namespace keptsheet {
struct Kept;
}

// One sheet of a reading session as the session list shows it.
struct SessionEntry {
    enum class State {
        New,        // a new result
        Updated,    // a stored result replaced; previousScore holds its score
        Unchanged,  // read again with the answers already stored: nothing changed
        NoStudent,  // the number read is not among the chosen students
        Unreadable, // a file of the folder that gave no sheet
        Undone,     // an update taken back: the previous result is stored again
        Corrected,  // corrected by hand in the sheet view
    };

    State state = State::New;
    QTime time;
    QString number;
    QString name;
    QString booklet;
    int right = 0;
    int wrong = 0;
    int blank = 0;
    // Texts as the window's labels show them.
    QString net;
    QString score;
    QString previousScore;
    // Answers the reader read close to a threshold: worth a look.
    int doubtful = 0;
    // The stored result row the sheet went to; 0 when none.
    qint64 resultRef = 0;
    // Why a file gave no sheet, or the file's name.
    QString reason;
    // Everything read from the sheet, to know the same sheet read again.
    QString sheetKey;
    // The replaced result is kept and can be put back ("Geri Al").
    bool canUndo = false;
    // A sheet of no student, kept until the teacher gives it its number.
    std::shared_ptr<const keptsheet::Kept> kept;

    bool hasResult() const { return state != State::NoStudent && state != State::Unreadable; }
};

// "Yeni", "Güncellendi", ...
QString sessionStateText(SessionEntry::State state);

// The sheets read since Başla, the newest at the top: time, number, name,
// booklet, right, wrong and blank counts, net, score, the answers read close
// to a threshold and what became of the sheet. Every column is as wide as
// its longest text. A replaced result has a "Geri Al" button in its last
// cell that asks for the previous result back.
class SessionList : public QTableWidget {
    Q_OBJECT

public:
    enum Column {
        Time,
        Number,
        Name,
        Booklet,
        Right,
        Wrong,
        Blank,
        Net,
        Score,
        Previous,
        Doubtful,
        State,
        Undo,
        ColumnCount
    };

    explicit SessionList(QWidget* parent = nullptr);

    // Adds a sheet at the top.
    void addEntry(const SessionEntry& entry);
    // Shows a row's entry again after it changed (a hand correction, an undo).
    void replaceEntry(int row, const SessionEntry& entry);
    const SessionEntry& entry(int row) const { return m_entries.at(row); }
    int entryCount() const { return int(m_entries.size()); }
    // The newest entry; null when the list is empty.
    const SessionEntry* newest() const { return m_entries.isEmpty() ? nullptr : &m_entries.first(); }
    // The rows whose result is the given result row, newest first.
    QList<int> rowsOfResult(qint64 resultRef) const;
    void clearEntries();

    // Where the row's "Geri Al" button is drawn, in the viewport; empty
    // when the row has none.
    QRect undoButtonRect(int row) const;

    // The width of the column's widest cell. Each cell is measured once,
    // when it is shown, so a sheet added costs the same in a session of a
    // thousand sheets as in the first; a change of font or style measures
    // the whole list again.
    int sizeHintForColumn(int column) const override;

protected:
    void changeEvent(QEvent* event) override;

signals:
    // A row double-clicked: the teacher wants to see the sheet.
    void entryOpened(int row);
    void undoRequested(int row);

private:
    void showEntry(int row);
    void measureRow(int row) const;

    // Newest first, as the rows.
    QList<SessionEntry> m_entries;
    // The widest cell of each column so far; empty when the list is to be
    // measured whole.
    mutable QList<int> m_widest;
};
