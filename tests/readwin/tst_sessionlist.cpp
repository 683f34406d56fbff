// The reading session's list keeps every column as wide as its widest cell
// however long the session grows, and a sheet added to a long session costs
// no more than the first.

#include "sheets/sessionlist.h"

#include <QHeaderView>
#include <QStyledItemDelegate>
#include <QTest>

namespace {

// The delegate of the name column, counting the cells it measures.
class CountingDelegate : public QStyledItemDelegate {
public:
    using QStyledItemDelegate::QStyledItemDelegate;
    mutable int measured = 0;
    QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override {
        ++measured;
        return QStyledItemDelegate::sizeHint(option, index);
    }
};

SessionEntry student(const QString& number, const QString& name) {
    SessionEntry entry;
    entry.time = QTime(9, 30);
    entry.number = number;
    entry.name = name;
    entry.net = QStringLiteral("12,25");
    entry.score = QStringLiteral("61,25");
    return entry;
}

const QString LongName = QStringLiteral("Zeynep Nur Karaosmanoğlu Büyükçekmeceli");

} // namespace

class TestSessionList : public QObject {
    Q_OBJECT

private slots:
    // A long name read first is scrolled out of sight by three hundred
    // short ones and still sets its column's width; each sheet added
    // measures its own cells only; a larger font measures the list again.
    void columnsFitTheWidestCellAtTheCostOfOneRow() {
        SessionList list;
        auto* counting = new CountingDelegate(&list);
        list.setItemDelegateForColumn(SessionList::Name, counting);
        list.resize(700, 200);
        list.show();
        QVERIFY(QTest::qWaitForWindowExposed(&list));
        list.addEntry(student("42", LongName));
        for (int i = 0; i < 300; ++i)
            list.addEntry(student(QString::number(1000 + i), QStringLiteral("Ali Can")));
        QTest::qWait(20);
        const int longWidth = list.fontMetrics().horizontalAdvance(LongName);
        QVERIFY2(list.columnWidth(SessionList::Name) >= longWidth,
                 qPrintable(QStringLiteral("%1 < %2").arg(list.columnWidth(SessionList::Name)).arg(longWidth)));

        counting->measured = 0;
        list.addEntry(student("2000", QStringLiteral("Ece Su")));
        QTest::qWait(20);
        QVERIFY2(counting->measured <= 2, qPrintable(QString::number(counting->measured)));
        QCOMPARE(list.item(0, SessionList::Name)->text(), QStringLiteral("Ece Su"));

        QFont larger = list.font();
        larger.setPointSizeF(larger.pointSizeF() * 2);
        list.setFont(larger);
        QTest::qWait(20);
        QVERIFY(list.columnWidth(SessionList::Name) >= QFontMetrics(larger).horizontalAdvance(LongName));

        list.clearEntries();
        list.addEntry(student("7", QStringLiteral("Ece Su")));
        QTest::qWait(20);
        QVERIFY(list.columnWidth(SessionList::Name) < QFontMetrics(larger).horizontalAdvance(LongName));
    }
};

QTEST_MAIN(TestSessionList)
#include "tst_sessionlist.moc"
