#include "sheets/ranking.h"

#include "platform/db/database.h"
#include "platform/db/query.h"
#include "platform/db/sqltext.h"
#include "platform/db/table.h"
#include "platform/db/transaction.h"
#include "sheets/scoring/ranking.h"

namespace ranking {

namespace {

struct KindNames {
    QString table;      // in the query's first line
    QString scoreField; // field and index of the score
    QString orderLine;
};

KindNames namesOf(ResultKind kind) {
    if (kind == ResultKind::Lgs)
        return {QStringLiteral("LgsSonuc"), QStringLiteral("LgsPuan"), QStringLiteral("Order BY Sinavkd,Sube,LgsPuan")};
    return {QStringLiteral("SbsSonuc"), QStringLiteral("SBSPuan"), QStringLiteral("Order BY Sinavkd,Sube,SbsPuan")};
}

bool setViewFilter(db::Table& results, const QString& filter) {
    return results.setFiltered(false) && results.setFilter(filter) && results.setFiltered(true);
}

// A rank field needs writing when it is empty or holds another number.
bool differs(db::Field* field, int rank) { return field->IsNull() || field->AsInteger() != rank; }

// Gives the row of `rank.key` its ranks; a row that has them already is
// left as it is.
bool writeRanks(db::Table& results, const scoring::RankResult& rank) {
    if (!results.Locate(QStringLiteral("Ref"), rank.key))
        return false;
    db::Field* general = results.FieldByName(QStringLiteral("GnlSira"));
    db::Field* branch = results.FieldByName(QStringLiteral("SubeSira"));
    if (!differs(general, rank.GnlSira) && !differs(branch, rank.SubeSira))
        return true;
    return results.Edit() && general->setAsInteger(rank.GnlSira) && branch->setAsInteger(rank.SubeSira) &&
           results.Post();
}

// Writes every rank in one transaction: a class is ranked whole or not at
// all, and the rows are written at once rather than one disk write each.
// Returns the reason of a failure, after which nothing of it is kept.
QString writeAllRanks(db::Table& results, const QList<scoring::RankResult>& ranks) {
    db::Transaction work(results.database());
    if (!work.begun())
        return work.error();
    for (const scoring::RankResult& rank : ranks) {
        if (!writeRanks(results, rank)) {
            const QString error = results.lastError();
            results.Cancel();
            return error.isEmpty() ? QStringLiteral("Sıra yazılamadı.") : error;
        }
    }
    if (!work.commit())
        return work.error();
    return QString();
}

} // namespace

RankCheck checkSelections(const QString& examCode, const QString& classValue) {
    const QString cls = classValue.trimmed();
    if (cls.isEmpty() || cls == QLatin1String("0"))
        return RankCheck::NoClass;
    if (examCode.trimmed().isEmpty())
        return RankCheck::NoExam;
    return RankCheck::Ok;
}

QString checkMessage(RankCheck check) {
    switch (check) {
    case RankCheck::NoClass:
        return QStringLiteral("Öncelikle Sınıf Seçiniz.");
    case RankCheck::NoExam:
        return QStringLiteral("Öncelikle Sınav Seçiniz.");
    case RankCheck::NoRows:
        return QStringLiteral("Bu Sınav ve Sınıf İçin Okunmuş Sonuç Bulunamadı.");
    case RankCheck::Ok:
        break;
    }
    return {};
}

QString completedMessage() {
    return QStringLiteral("Sınav Tamamlandı RAPORLAR Bölümünden Çıktılarınızı Alabilirsiniz.");
}

RankOutcome rankExam(db::Table& results, db::Query& query1, ResultKind kind, const QString& examCode,
                     const QString& classValue) {
    RankOutcome outcome;
    outcome.check = checkSelections(examCode, classValue);
    if (outcome.check != RankCheck::Ok)
        return outcome;
    const KindNames names = namesOf(kind);

    if (!setViewFilter(results, QStringLiteral("SinavKd =") + db::quoteString(examCode) +
                                    QStringLiteral(" And Sinif =") + db::quoteString(classValue)) ||
        !results.setIndexName(names.scoreField)) {
        outcome.error = results.lastError();
        return outcome;
    }
    if (results.IsEmpty()) {
        outcome.check = RankCheck::NoRows;
        return outcome;
    }

    QList<scoring::RankEntry> entries;
    results.First();
    while (!results.Eof()) {
        scoring::RankEntry entry;
        entry.key = results.FieldByName(QStringLiteral("Ref"))->AsLargeInt();
        entry.Sinif = results.FieldByName(QStringLiteral("Sinif"))->AsString();
        entry.Sube = results.FieldByName(QStringLiteral("Sube"))->AsString();
        entry.score = results.FieldByName(names.scoreField)->AsFloat();
        entries.append(entry);
        results.Next();
    }

    const QList<scoring::RankResult> ranks = scoring::rankResults(entries);
    outcome.error = writeAllRanks(results, ranks);
    if (!outcome.error.isEmpty()) {
        // The view still shows what the rolled-back writes put into it.
        results.Refresh();
        return outcome;
    }
    outcome.rows = int(ranks.size());
    results.First();

    // The report and SMS windows read the ranked rows from the scratch query.
    query1.Close();
    query1.SQL().clear();
    query1.SQL().add(QStringLiteral("Select * From ") + names.table + QStringLiteral(" Where (sinavkd=") +
                     db::quoteString(examCode) + QStringLiteral(")"));
    query1.SQL().add(QStringLiteral("And (Sinif=") + db::quoteString(classValue) + QStringLiteral(")"));
    query1.SQL().add(names.orderLine);
    if (!query1.Open()) {
        outcome.error = query1.lastError();
        return outcome;
    }
    query1.Last();
    return outcome;
}

} // namespace ranking
