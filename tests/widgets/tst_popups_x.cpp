#include <QAbstractItemView>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <QTest>
#include <QVBoxLayout>

#include "platform/db/database.h"
#include "platform/db/table.h"
#include "platform/widgets/lookupcombo.h"
#include "platform/widgets/valuecombo.h"
#include "tests/common/xsession.h"

using namespace widgets;

namespace {

// The windows' road: choosing from one list (a lesson, a class) opens the
// next list (the exams) by itself. Both are shown in one window as the
// reading and report windows show them.
struct Fixture {
    QTemporaryDir dir;
    db::Database database;
    db::Table exams;
    QWidget window;
    ValueComboBox* plain = new ValueComboBox;
    LookupComboBox* lookup = new LookupComboBox;

    Fixture() {
        database.setFolder(dir.filePath("Data"));
        QVERIFY(database.Open());
        exams.setDatabase(&database);
        exams.setTableName("Snv");
        exams.setDefinitions({{"Kod", db::FieldType::String, 10, "Kod"}, {"Ad", db::FieldType::String, 20, "Ad"}});
        QVERIFY(exams.CreateTable());
        QSqlQuery q(database.connection());
        QVERIFY(q.exec("INSERT INTO Snv (Kod, Ad) VALUES ('D1', 'Deneme 1'), ('D2', 'Deneme 2'), ('Y1', 'Yazılı')"));
        QVERIFY(exams.Open());

        plain->addValueItems({"1. Sınıf", "2. Sınıf", "3. Sınıf"}, {"1", "2", "3"});
        lookup->setLookup(&exams, "Kod");
        lookup->setListColumns({GridColumn::chars("Kod", 6), GridColumn::chars("Ad", 20)});
        auto* layout = new QVBoxLayout(&window);
        layout->addWidget(plain);
        layout->addWidget(lookup);
        layout->addStretch();
        window.resize(360, 260);
        window.move(200, 150);
    }
};

} // namespace

class TestPopupsX : public QObject {
    Q_OBJECT
private slots:
    // Choosing from a plain list opened the next list from inside the
    // closing of the first. Under a window manager that second list came
    // up without the mouse, and the teacher's next click went to closing
    // it: the list seemed to need two clicks. Each way of reaching the
    // lookup list must open it at the first click, and a click on an item
    // must choose that item.
    void nextListOpensAtTheFirstClick_data() {
        QTest::addColumn<bool>("opensNext");
        QTest::addColumn<bool>("closeFirst");
        QTest::newRow("plain list opens the next") << true << false;
        QTest::newRow("opened next list closed with Escape") << true << true;
        QTest::newRow("plain list alone") << false << false;
    }
    void nextListOpensAtTheFirstClick() {
        QFETCH(bool, opensNext);
        QFETCH(bool, closeFirst);
        Fixture f;
        if (opensNext)
            connect(f.plain, &QComboBox::activated, f.lookup, [&] { f.lookup->showPopup(); });
        f.window.show();
        QVERIFY(QTest::qWaitForWindowActive(&f.window));
        XSession* x = XSession::current();

        for (int round = 0; round < 3; ++round) {
            QVERIFY(x->click(centreOf(f.plain)));
            QTRY_VERIFY(f.plain->view()->isVisible());
            QVERIFY(x->click(listItemPoint(f.plain, round)));
            QTRY_COMPARE(f.plain->currentIndex(), round);
            QTRY_VERIFY(!f.plain->view()->isVisible());
            QTest::qWait(300);
            if (opensNext) {
                QVERIFY2(f.lookup->view()->isVisible(), "the next list did not open");
                if (closeFirst) {
                    QVERIFY(x->key("Escape"));
                    QTRY_VERIFY(!f.lookup->view()->isVisible());
                } else {
                    // The list that opened by itself takes the click on its item.
                    QVERIFY(x->click(listItemPoint(f.lookup, 2)));
                    QTRY_COMPARE(f.lookup->currentText(), QString("Y1"));
                    QTRY_VERIFY(!f.lookup->view()->isVisible());
                    continue;
                }
            }
            QVERIFY(!f.lookup->view()->isVisible());
            QVERIFY(x->click(centreOf(f.lookup)));
            QTRY_VERIFY2(f.lookup->view()->isVisible(), qPrintable(QString("round %1").arg(round)));
            QVERIFY(x->click(listItemPoint(f.lookup, round % 2)));
            QTRY_COMPARE(f.lookup->currentIndex(), round % 2);
            QTRY_VERIFY(!f.lookup->view()->isVisible());
        }
    }
};

KALEVRA_XSESSION_MAIN(TestPopupsX)
#include "tst_popups_x.moc"
