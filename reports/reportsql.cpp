/*
 * Builds the SQL of the report windows as lists of lines, each a clause that OpenWithLines adds to
 * a query in order. Text values pass through db::quoteString. Student numbers pass through
 * StudentNumberText, which parses them and prints them again, so only a parsed whole number
 * reaches the SQL. A choice left empty adds no line, and the order line comes from an index into a
 * fixed table. Helpers in the anonymous namespace build the shared head of each query and append
 * the number and order lines.
 */
#include "reports/reportsql.h"

#include "platform/db/ordering.h"
#include "platform/db/query.h"
#include "platform/db/sqltext.h"

namespace {

// A short alias that keeps the long concatenations readable.
QString q(const QString& value) { return db::quoteString(value); }

// The ok flag is dropped here; the window buttons that pass a number call CheckStudentNumber
// first.
QString number(const QString& text) {
    bool ok = false;
    return StudentNumberText(text, &ok);
}

QString resultTable(SeviyeKind kind) {
    // Only Sbs picks SbsSonuc; any other kind reads LgsSonuc.
    return kind == SeviyeKind::Sbs ? QStringLiteral("SbsSonuc") : QStringLiteral("LgsSonuc");
}

// The KTT exam lines shared by the list, the report card and the detail report.
QStringList kttExamLines(const KttReportChoices& c) {
    // Exam and lesson always filter, while class and branch filter only when typed. For example,
    // exam "D1", lesson "Mat", class "7" and an empty branch give three lines.
    QStringList lines{"Select * from SnvSonuc Where (Sinavkd=" + q(c.exam) + ")", "And (Ders =" + q(c.lesson) + ")"};
    if (!c.sinif.isEmpty())
        lines << "And (Sinif =" + q(c.sinif) + ")";
    if (!c.sube.isEmpty())
        lines << "And (Sube =" + q(c.sube) + ")";
    return lines;
}

// Takes the lines by value and returns the extended copy, so calls nest as in
// withOrder(withNumber(...)).
QStringList withNumber(QStringList lines, const QString& numara) {
    if (!numara.isEmpty())
        lines << "And (OgrNo =" + number(numara) + ")";
    return lines;
}

QStringList withOrder(QStringList lines, const QString& order) {
    // The order line is appended last, after every And line, because Order By has to follow the
    // Where conditions.
    if (!order.isEmpty())
        lines << order;
    return lines;
}

// The exam and class lines of the rank lists and the report card.
QStringList seviyeExamLines(SeviyeKind kind, const SeviyeReportChoices& c) {
    QStringList lines{"Select * from " + resultTable(kind) + " Where (Sinavkd=" + q(c.examText) +
                      ") and (Sinif=" + q(c.classValue) + ")"};
    if (!c.branchText.isEmpty())
        lines << "And (Sube =" + q(c.branchText) + ")";
    return lines;
}

} // namespace

QString StudentNumberText(const QString& text, bool* ok) {
    // Trimming first means " 0123 " is accepted and comes back as "123". Text that is empty or not
    // a whole number sets *ok false and gives an empty string. ok must not be null, since it is
    // dereferenced.
    const qlonglong value = text.trimmed().toLongLong(ok);
    return *ok ? QString::number(value) : QString();
}

namespace {

// Names are put in Turkish alphabetical order.
QString nameOrder(const QString& column) { return column + QStringLiteral(" COLLATE ") + db::TurkishCollation; }

} // namespace

QString KttOrderLine(int index) {
    // Built once. Indices 0–2 (number, first name, surname) sort ascending, and indices 3–5 (N,
    // Puan, Yuzde) sort descending. For example, index 4, the default of KttReportChoices, gives
    // "Order By Puan Desc".
    static const QStringList values{"OgrNo", nameOrder("ad"), nameOrder("Soyad"), "N", "Puan", "Yuzde"};
    // An index out of range, such as -1 from a combo with no current item, gives an empty string,
    // and withOrder then adds no line.
    if (index < 0 || index >= values.size())
        return {};
    return "Order By " + values.at(index) + (index >= 3 ? QStringLiteral(" Desc") : QString());
}

QStringList KttGnlListeSql(const KttReportChoices& c) { return withOrder(kttExamLines(c), KttOrderLine(c.order)); }

QStringList KttKarneSql(const KttReportChoices& c) {
    return withOrder(withNumber(kttExamLines(c), c.numara), KttOrderLine(c.order));
}

QStringList KttOgrTSSql(const KttReportChoices& c) {
    // "OgrNo >0" opens the Where clause so that every later filter can start with And. Exam and
    // lesson are not filtered, so every exam of the chosen students is listed.
    QStringList lines{QStringLiteral("Select * from SnvSonuc Where (OgrNo >0)")};
    // The typed number, not whatever student row happens to be current: a
    // number that is no item of the list must not show another student.
    if (!c.numara.isEmpty())
        lines << "and (OgrNo =" + number(c.numara) + ")";
    if (!c.sinif.isEmpty())
        lines << "And (Sinif =" + q(c.sinif) + ")";
    if (!c.sube.isEmpty())
        lines << "And (Sube =" + q(c.sube) + ")";
    lines << QStringLiteral("Order By OgrNo,Ders,SinavTar");
    return lines;
}

QStringList KttCompareSql(const KttReportChoices& c) {
    // Produces one averaged row per exam code, ordered by exam date. The lesson filter always
    // applies; class and branch apply only when typed.
    QStringList lines{"Select Sinavkd,SinavTar,SinavAd,Ders,Avg(SS)SoruSay,Avg(D)Dogru,Avg(Y)Yanlis,Avg(N)Net,"
                      "Avg(Puan)Puan from SnvSonuc Where (Ders=" +
                      q(c.lesson) + ")"};
    if (!c.sinif.isEmpty())
        lines << "And (Sinif =" + q(c.sinif) + ")";
    if (!c.sube.isEmpty())
        lines << "And (Sube =" + q(c.sube) + ")";
    lines << QStringLiteral("Group By sinavkd") << QStringLiteral("Order By SinavTar");
    return lines;
}

QStringList KttDetaySql(const KttReportChoices& c) {
    QStringList lines = withNumber(kttExamLines(c), c.numara);
    // Detail rows are further limited to the chosen booklet, before the order line.
    lines << "And (KT=" + q(c.booklet) + ")";
    return withOrder(lines, KttOrderLine(c.order));
}

QStringList KttFrekansSql(const KttReportChoices& c) {
    // The conditions here are not parenthesised, and no order line is added.
    QStringList lines{"Select * From snvSonuc Where Ders=" + q(c.lesson), " And SinavKd=" + q(c.exam)};
    if (!c.sinif.isEmpty())
        lines << "And (Sinif =" + q(c.sinif) + ")";
    if (!c.sube.isEmpty())
        lines << "And (Sube =" + q(c.sube) + ")";
    lines << "And (KT =" + q(c.booklet) + ")";
    return lines;
}

QString SeviyeOrderLine(SeviyeKind kind, int index) {
    // Not static, because the fourth column depends on the kind. Indices 0–2 sort ascending and
    // 3–4 descending; for example, Lgs with index 3 gives "Order By LgsPuan Desc".
    const QStringList values{"OgrNo", nameOrder("OgrAd"), nameOrder("OgrSoyad"),
                             kind == SeviyeKind::Sbs ? "SbsPuan" : "LgsPuan", "TopN"};
    if (index < 0 || index >= values.size())
        return {};
    return "Order By " + values.at(index) + (index >= 3 ? QStringLiteral(" Desc") : QString());
}

QStringList SeviyeListeSql(SeviyeKind kind, const SeviyeReportChoices& c) {
    return withOrder(seviyeExamLines(kind, c), SeviyeOrderLine(kind, c.order));
}

QStringList SeviyeKarneSql(SeviyeKind kind, const SeviyeReportChoices& c) {
    return withOrder(withNumber(seviyeExamLines(kind, c), c.numara), SeviyeOrderLine(kind, c.order));
}

QStringList SeviyeOgrTSSql(SeviyeKind kind, const SeviyeReportChoices& c) {
    QStringList lines{kind == SeviyeKind::Sbs ? QStringLiteral("Select * from SBSSonuc Where (OgrNo >0)")
                                              : QStringLiteral("Select * from LgsSonuc Where (OgrNo >0)")};
    // Whether the class line is added depends on the shown text, but the filter uses the item's
    // value.
    if (!c.classText.isEmpty())
        lines << "And (Sinif =" + q(c.classValue) + ")";
    if (!c.numara.isEmpty())
        lines << "And (Ogrno =" + number(c.numara) + ")";
    lines << QStringLiteral("Order By OgrNo,Sinavkd");
    return lines;
}

QStringList SeviyeSubeCompareSql(SeviyeKind kind, const SeviyeReportChoices& c) {
    QStringList lines;
    if (kind == SeviyeKind::Sbs)
        lines << QStringLiteral(
            "Select Sinavkd,Sinif,Sube,SinavTar,SinavAdi,Avg(TSS),Avg(TD),Avg(TY),Avg(TN),Avg(MSS),Avg(MD),Avg(MY),"
            "Avg(MN),Avg(FSS),Avg(FD),Avg(FY),Avg(FN),Avg(SSS),Avg(SD),Avg(SY),Avg(SN),Avg(ingSS),Avg(ingD),"
            "Avg(ingY),Avg(ingN),Avg(DinSS),Avg(DinD),Avg(DinY),Avg(DinN),Avg(TopSS),Avg(TopD),Avg(TopY),"
            "Avg(TopN),Avg(TP),Avg(MP),Avg(FP),Avg(SP),Avg(ingP),Avg(DinP),Avg(SbsPuan)Puan,Count(*)as SnvSay "
            "from SbsSonuc ");
    else
        lines << QStringLiteral(
            "Select Sinavkd,Sinif,Sube,SinavTar,SinavAdi,Avg(SozSS),Avg(SozD),Avg(SozY),Avg(SozN),Avg(SaySS),"
            "Avg(SayD),Avg(SayY),Avg(SayN),Avg(TopSS),Avg(TopD),Avg(TopY),Avg(TopN),Avg(SozP),Avg(SayP),"
            "Avg(LgsPuan)Puan,Count(*)as SnvSay from LgsSonuc ");
    // The class always filters. When an exam was picked from the list, its rows are grouped per
    // branch; otherwise every exam of the class is grouped by class and branch. examLookup is
    // empty when the typed text matches no list item.
    lines << "Where (Sinif=" + q(c.classValue) + ")";
    if (!c.examLookup.isEmpty())
        lines << "and (SinavKd=" + q(c.examLookup) + ")" << QStringLiteral("Group By sinavkd,Sube");
    else
        lines << QStringLiteral("Group By Sinif,Sube");
    return lines;
}

QStringList SeviyeSinavCompareSql(SeviyeKind kind, const SeviyeReportChoices& c) {
    QStringList lines;
    if (kind == SeviyeKind::Sbs)
        lines << QStringLiteral(
            "Select Sinavkd,SinavTar,SinavAdi,Avg(TSS),Avg(TD),Avg(TY),Avg(TN),Avg(MSS),Avg(MD),Avg(MY),Avg(MN),"
            "Avg(FSS),Avg(FD),Avg(FY),Avg(FN),Avg(SSS),Avg(SD),Avg(SY),Avg(SN),Avg(ingSS),Avg(ingD),Avg(ingY),"
            "Avg(ingN),Avg(TopSS),Avg(TopD),Avg(TopY),Avg(TopN),Avg(SbsPuan)Puan from SbsSonuc ");
    else
        lines << QStringLiteral(
            "Select Sinavkd,SinavTar,SinavAdi,Avg(SozSS),Avg(SozD),Avg(SozY),Avg(SozN),Avg(SaySS),Avg(SayD),"
            "Avg(SayY),Avg(SayN),Avg(TopSS),Avg(TopD),Avg(TopY),Avg(TopN),Avg(LgsPuan)Puan from LgsSonuc ");
    // Whichever filter comes first opens with Where, and the second one with And. With neither,
    // every exam row of the table is averaged.
    const bool classLine = !c.classText.isEmpty();
    if (classLine)
        lines << "Where (Sinif =" + q(c.classValue) + ")";
    if (!c.branchText.isEmpty())
        lines << (classLine ? "And (Sube =" : "Where (Sube =") + q(c.branchText) + ")";
    lines << QStringLiteral("Group By sinavkd");
    return lines;
}

QStringList SeviyeDetaySql(SeviyeKind kind, const SeviyeReportChoices& c) {
    const QString& L = c.lessonValue;
    const QString tail = kind == SeviyeKind::Sbs ? QStringLiteral("Yuzde as Yuzde,TopN,SbsPuan from Sbssonuc Where")
                                                 : QStringLiteral("Yuzde as Yuzde,TopN,LgsPuan from Lgssonuc Where");
    // The lesson value goes in as an unquoted prefix on column names, so the report sees the same
    // column names for any lesson. For example, L = "M" selects MCevap as Cevap, MD as D, MN as N
    // and MYuzde as Yuzde. L comes from the lesson item values set in the window's constructor.
    QStringList lines{"Select SinavKD,Sinavadi,OgrNo,OgrAd as Ad,OgrSoyad as Soyad,KT," + L + "Cevap as Cevap," + L +
                      "DCevap as DCevap," + L + "D as D," + L + "Y as Y," + L + "N as N, " + L + tail +
                      " (Sinavkd = " + q(c.examText) + ") and (Sinif=" + q(c.classValue) + ")"};
    if (!c.branchText.isEmpty())
        lines << "And (Sube =" + q(c.branchText) + ")";
    // The booklet line is added after the optional branch line and before the order line.
    lines << "And (KT=" + q(c.bookletText) + ")";
    return withOrder(lines, SeviyeOrderLine(kind, c.order));
}

QStringList SeviyeFrekansSql(SeviyeKind kind, const SeviyeReportChoices& c) {
    const QString table = kind == SeviyeKind::Sbs ? QStringLiteral("SBSSonuc") : QStringLiteral("LgsSonuc");
    // The same filters as seviyeExamLines, but with this query's own spelling of the table name
    // and no order line.
    QStringList lines{"Select * From " + table + " Where (SinavKd=" + q(c.examText) +
                      ") and (Sinif=" + q(c.classValue) + ")"};
    if (!c.branchText.isEmpty())
        lines << "And (Sube =" + q(c.branchText) + ")";
    return lines;
}

QStringList SubeListSql(const QString& classValue) {
    // One row per distinct class and branch pair among the students of the class.
    return {"Select Distinct(Sinif),Sube From Ogrenci Where (sinif=" + q(classValue) + ")"};
}

bool OpenWithLines(db::Query* query, const QStringList& lines, QString* error) {
    // The query is closed before its SQL is edited, and the lines are then added one at a time in
    // list order.
    query->Close();
    query->SQL().clear();
    for (const QString& line : lines)
        query->SQL().add(line);
    if (query->Open())
        return true;
    // error is optional; when it is null the reason is only available through the query.
    if (error)
        *error = query->lastError();
    return false;
}
