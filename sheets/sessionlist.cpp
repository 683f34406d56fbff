/*
 * Shows the entries of a reading session in a table, newest first, with an undo cell drawn as a
 * button by a delegate. m_entries holds one entry per table row at the same index, so addEntry
 * prepends to both and every row number a signal carries indexes both. showEntry rebuilds a row's
 * cells from its entry. Column widths come from a cache of widest cell hints that
 * sizeHintForColumn fills lazily, showEntry widens, and clearEntries or a font or style change
 * empties.
 */
#include "sheets/sessionlist.h"

#include <QApplication>
#include <QEvent>
#include <QHeaderView>
#include <QPainter>
#include <QStyledItemDelegate>

namespace {

QStyle* styleOf(const QStyleOptionViewItem& option) {
    return option.widget ? option.widget->style() : QApplication::style();
}

// Draws the text of a "Geri Al" cell as a push button.
class UndoButtonDelegate : public QStyledItemDelegate {
public:
    using QStyledItemDelegate::QStyledItemDelegate;

    void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override {
        const QString text = index.data().toString();
        // Cells without text, which is every row that cannot be undone, draw as plain cells.
        if (text.isEmpty()) {
            QStyledItemDelegate::paint(painter, option, index);
            return;
        }
        QStyleOptionButton button;
        // Inset by 2 pixels on each side; undoButtonRect uses the same inset.
        button.rect = option.rect.adjusted(2, 2, -2, -2);
        button.text = text;
        button.state = QStyle::State_Enabled | QStyle::State_Raised;
        button.fontMetrics = option.fontMetrics;
        styleOf(option)->drawControl(QStyle::CE_PushButton, &button, painter, option.widget);
    }

    QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override {
        const QString text = index.data().toString();
        if (text.isEmpty())
            return QStyledItemDelegate::sizeHint(option, index);
        QStyleOptionButton button;
        button.text = text;
        button.fontMetrics = option.fontMetrics;
        const QSize content(option.fontMetrics.horizontalAdvance(text), option.fontMetrics.height());
        // The extra 4 by 4 pixels pay back the 2-pixel inset of paint on each side.
        return styleOf(option)->sizeFromContents(QStyle::CT_PushButton, &button, content, option.widget) + QSize(4, 4);
    }
};

} // namespace

QString sessionStateText(SessionEntry::State state) {
    switch (state) {
    case SessionEntry::State::New:
        return QStringLiteral("Yeni");
    case SessionEntry::State::Updated:
        return QStringLiteral("Güncellendi");
    case SessionEntry::State::Unchanged:
        return QStringLiteral("Değişmedi");
    case SessionEntry::State::NoStudent:
        return QStringLiteral("Öğrenci yok");
    case SessionEntry::State::Unreadable:
        return QStringLiteral("Okunamadı");
    case SessionEntry::State::Undone:
        return QStringLiteral("Geri alındı");
    case SessionEntry::State::Corrected:
        return QStringLiteral("Elle düzeltildi");
    }
    return {};
}

SessionList::SessionList(QWidget* parent) : QTableWidget(parent) {
    setColumnCount(ColumnCount);
    setHorizontalHeaderLabels({QStringLiteral("Saat"), QStringLiteral("No"), QStringLiteral("Ad Soyad"),
                               QStringLiteral("KT"), QStringLiteral("D"), QStringLiteral("Y"), QStringLiteral("B"),
                               QStringLiteral("Net"), QStringLiteral("Puan"), QStringLiteral("Önceki"),
                               QStringLiteral("Şüpheli"), QStringLiteral("Durum"), QString()});
    setEditTriggers(QAbstractItemView::NoEditTriggers);
    setSelectionBehavior(QAbstractItemView::SelectRows);
    setSelectionMode(QAbstractItemView::SingleSelection);
    setWordWrap(false);
    setTextElideMode(Qt::ElideNone);
    verticalHeader()->hide();
    // ResizeToContents makes the header ask sizeHintForColumn, which is where the width cache is
    // read.
    horizontalHeader()->setSectionResizeMode(QHeaderView::ResizeToContents);
    horizontalHeader()->setStretchLastSection(false);
    setItemDelegateForColumn(Undo, new UndoButtonDelegate(this));
    connect(this, &QTableWidget::cellDoubleClicked, this, [this](int row, int column) {
        // A double-click on an undoable entry's undo cell opens nothing, since the single click
        // there already asked for the undo; on any other cell it opens the entry.
        if (column != Undo || !m_entries.at(row).canUndo)
            emit entryOpened(row);
    });
    connect(this, &QTableWidget::cellClicked, this, [this](int row, int column) {
        if (column == Undo && m_entries.at(row).canUndo)
            emit undoRequested(row);
    });
}

void SessionList::addEntry(const SessionEntry& entry) {
    // Entry and row are added at index 0 together to keep both lists aligned.
    m_entries.prepend(entry);
    insertRow(0);
    showEntry(0);
    scrollToTop();
}

// row must be a valid index; the width cache only grows, so a shorter text leaves its column as
// wide as before.
void SessionList::replaceEntry(int row, const SessionEntry& entry) {
    m_entries[row] = entry;
    showEntry(row);
}

QList<int> SessionList::rowsOfResult(qint64 resultRef) const {
    QList<int> rows;
    for (int row = 0; row < entryCount(); ++row) {
        // A resultRef of 0 matches no entry, even entries whose resultRef is 0; rows come newest
        // first.
        if (resultRef != 0 && m_entries.at(row).resultRef == resultRef)
            rows << row;
    }
    return rows;
}

void SessionList::clearEntries() {
    m_entries.clear();
    m_widest.clear();
    setRowCount(0);
}

int SessionList::sizeHintForColumn(int column) const {
    if (column < 0 || column >= ColumnCount)
        return -1;
    // An empty cache means measure again: every column starts at 0 and takes the widest hint of
    // every row.
    if (m_widest.isEmpty()) {
        m_widest = QList<int>(ColumnCount, 0);
        for (int row = 0; row < rowCount(); ++row)
            measureRow(row);
    }
    // The grid line beside the cell, as the table counts it.
    return m_widest.at(column) + (showGrid() ? 1 : 0);
}

void SessionList::changeEvent(QEvent* event) {
    // Fonts and styles change the measured widths, so the cache is dropped.
    if (event->type() == QEvent::FontChange || event->type() == QEvent::StyleChange)
        m_widest.clear();
    QTableWidget::changeEvent(event);
}

void SessionList::measureRow(int row) const {
    QStyleOptionViewItem option;
    initViewItemOption(&option);
    for (int column = 0; column < ColumnCount; ++column) {
        const QModelIndex index = model()->index(row, column);
        // Each cell's own delegate sizes it, so the undo column is measured as a button.
        m_widest[column] = std::max(m_widest[column], itemDelegateForIndex(index)->sizeHint(option, index).width());
    }
}

QRect SessionList::undoButtonRect(int row) const {
    // An entry that cannot be undone has no button and gets an empty rect.
    if (!m_entries.at(row).canUndo)
        return {};
    return visualRect(model()->index(row, Undo)).adjusted(2, 2, -2, -2);
}

void SessionList::showEntry(int row) {
    const SessionEntry& e = m_entries.at(row);
    const bool scored = e.hasResult();
    // Entries without a result show blank counts, net and score instead of zeros.
    const auto number = [scored](int value) { return scored ? QString::number(value) : QString(); };
    // Texts follow the header's column order; the name cell carries the reason for an unreadable
    // sheet, and the undo cell has text only when canUndo, which is what makes the delegate draw a
    // button.
    const QStringList texts = {e.time.toString(QStringLiteral("HH:mm")),
                               e.number,
                               e.state == SessionEntry::State::Unreadable ? e.reason : e.name,
                               e.booklet,
                               number(e.right),
                               number(e.wrong),
                               number(e.blank),
                               scored ? e.net : QString(),
                               scored ? e.score : QString(),
                               e.previousScore,
                               e.doubtful > 0 ? QString::number(e.doubtful) : QString(),
                               sessionStateText(e.state),
                               e.canUndo ? QStringLiteral("Geri Al") : QString()};
    for (int column = 0; column < ColumnCount; ++column) {
        auto* cell = new QTableWidgetItem(texts.at(column));
        if (column != Name && column != State)
            cell->setTextAlignment(Qt::AlignCenter);
        setItem(row, column, cell);
    }
    // The number read for no student stands out, as in the labels above.
    if (e.state == SessionEntry::State::NoStudent || e.state == SessionEntry::State::Unreadable) {
        item(row, Number)->setForeground(Qt::red);
        item(row, State)->setForeground(Qt::red);
    }
    if (e.doubtful > 0) {
        item(row, Doubtful)->setForeground(QColor(0xb0, 0x60, 0x00));
        item(row, Doubtful)
            ->setToolTip(QStringLiteral("Okuyucunun eşiğe yakın okuduğu cevap sayısı: kâğıda bakmaya değer."));
    }
    if (e.canUndo)
        item(row, Undo)->setToolTip(
            QStringLiteral("Bu öğrencinin önceki sonucunu (puanı %1) geri koyar.").arg(e.previousScore));
    // Only when the cache exists; otherwise sizeHintForColumn measures every row when it next
    // builds it.
    if (!m_widest.isEmpty())
        measureRow(row);
}
