// The ranking lists and report cards on rows shaped like the report
// windows' selects.

#include "templatefixture.h"

#include <QtTest>

using namespace report;
using fixture::add;

class TstListsCards : public QObject {
    Q_OBJECT

private slots:
    void dump();
};

void TstListsCards::dump()
{
    fixture::Datasets d;
    d.sorgu.setFields(fixture::kttResultFields());
    add(d.sorgu, {{"OgrNo", 101}, {"Ad", "Ali"}, {"Soyad", "Kaya"}, {"Sinif", "5"}, {"Sube", "A"}, {"Ders", "Türkçe"},
                  {"SS", 20}, {"D", 15}, {"Y", 5}, {"N", 13.75}, {"Puan", 68.75}, {"Yuzde", 68.75}, {"KT", "A"},
                  {"Cevap", "ABcD"}, {"DCevap", "ABCD"}, {"Kontrol", "DDYD"}});
    for (const QString flag : {"GNLListe", "Karne"}) {
        Report r;
        QString error;
        QVERIFY2(fixture::run(r, flag, &error), qPrintable(error));
        qDebug().noquote() << fixture::allLines(r.prepared()).join("\n");
        for (auto &i : r.prepared().pages[0].items) qDebug() << i.object.name << i.object.geometry << i.object.text;
    }
}

QTEST_MAIN(TstListsCards)
#include "tst_lists_cards.moc"
