/*
 * Builds the data module: one database plus every query, table and data source as its children,
 * each named after its component. Tables get their fields and indexes from the schema, and queries
 * get their SQL when querySchema knows their name. DataModuleCreate runs start-up in a fixed
 * order: open the folder, run column upgrades, widen lesson columns, add unique keys, open the
 * installed tables (created and seeded in one transaction in a new folder), create and seed any
 * missing later tables, add the kept sheets, then repair thresholds. Each failure is recorded
 * through stop, and the TSbsSnv signals fill in TEOG coefficients.
 */
#include "schooldb/tdm.h"

#include <QDir>

#include "schooldb/columnwidth.h"
#include "schooldb/keptsheets.h"
#include "schooldb/programplaces.h"
#include "schooldb/schema.h"
#include "schooldb/seed.h"
#include "schooldb/settingsrow.h"
#include "platform/db/sqltext.h"
#include "platform/db/transaction.h"

// The constructor sets this global and the destructor clears it only while it still points at that
// instance, so destroying an older module never clears a newer one.
TDM* DM = nullptr;

namespace {

// Column upgrades of older table files, one script per table. Every
// statement is a no-op on a current table.
const QList<QStringList>& upgradeScripts() {
    // Built once. Each inner list holds the lines of one statement for runScript, and the lists
    // run in this order.
    static const QList<QStringList> scripts = [] {
        // Every column entry but the last ends with a comma, so the lines form one ALTER whose
        // clauses are separated by commas.
        QStringList sbsSonuc{QStringLiteral("Alter Table SBSSonuc")};
        for (const char* column :
             {"DinSS Integer,", "DinD Integer,", "DinY Integer,", "DinN Float,", "DinCevap varchar(40),",
              "DinDCevap varchar(40),", "DinSonuc varchar(40),", "DinYuzde Float,", "TP Float,", "MP Float,",
              "FP Float,", "SP Float,", "ingP Float,", "DinP Float,", "ElleDuzeltildi varchar(5)"})
            sbsSonuc << QStringLiteral("Add Column IF NOT EXISTS ") + QString::fromLatin1(column);
        // runUpgrades stops at the first failure, so a failing ALTER on a missing SMSUSER also
        // skips the LgsSonuc script after it. That does no harm while both are made whole where
        // missing.
        return QList<QStringList>{
            // The image folder and the phone's address that the reading
            // windows read as a camera.
            {QStringLiteral("Alter Table Ayar"), QStringLiteral("Add Column IF NOT EXISTS ResimKlasoru varchar(255),"),
             QStringLiteral("Add Column IF NOT EXISTS KameraAdresi varchar(255)")},
            {QStringLiteral("Alter Table SnvSonuc"), QStringLiteral("Drop Column IF EXISTS VeliAdi")},
            // A result corrected by hand in the sheet view is marked so.
            {QStringLiteral("Alter Table SnvSonuc"),
             QStringLiteral("Add Column IF NOT EXISTS ElleDuzeltildi varchar(5)")},
            {QStringLiteral("Alter Table SBSFormul"), QStringLiteral("Add Column IF NOT EXISTS DinK Float,"),
             QStringLiteral("Add Column IF NOT EXISTS DinSS Integer")},
            {QStringLiteral("Alter Table SBSSnv"), QStringLiteral("Add Column IF NOT EXISTS DinA varchar(40),"),
             QStringLiteral("Add Column IF NOT EXISTS DinB varchar(40),"),
             QStringLiteral("Add Column IF NOT EXISTS DinK Float,"),
             QStringLiteral("Add Column IF NOT EXISTS TTK Float,"),
             QStringLiteral("Add Column IF NOT EXISTS TMK Float,"),
             QStringLiteral("Add Column IF NOT EXISTS TFK Float,"),
             QStringLiteral("Add Column IF NOT EXISTS TSK Float,"),
             QStringLiteral("Add Column IF NOT EXISTS TingK Float,"),
             QStringLiteral("Add Column IF NOT EXISTS TDK Float,"),
             QStringLiteral("Add Column IF NOT EXISTS DinSS Integer")},
            sbsSonuc,
            // The host of an SMS gateway that has moved. Last: on a new
            // database the table does not exist yet and is made with it.
            {QStringLiteral("Alter Table SMSUSER"), QStringLiteral("Add Column IF NOT EXISTS SUNUCU varchar(100)")},
            // A later table too, made whole where it is missing.
            {QStringLiteral("Alter Table LgsSonuc"),
             QStringLiteral("Add Column IF NOT EXISTS ElleDuzeltildi varchar(5)")},
        };
    }();
    return scripts;
}

// Each value is quoted as a string literal and the values are joined with commas, then tail and
// ");" close the row: {"5"} with tail ",100" gives head + the quoted 5 + ",100);".
QString insertValues(const QString& head, const QStringList& quoted, const QString& tail = {}) {
    QStringList values;
    for (const QString& v : quoted)
        values << db::quoteString(v);
    return head + values.join(',') + tail + QStringLiteral(");");
}

QStringList smsTemplateSeed() {
    // KTT, SBS and LGS share one message text whose brace-marked placeholders are stored as
    // written.
    const QString head = QStringLiteral("insert into SMSSABLON(MESAJTIP,ADI,MESAJ) values(");
    const QString message =
        QStringLiteral("Sayın Veli, Öğrencimiz {adsoyad} {sinav} sınavından {puanlar} puan almıştır");
    return {insertValues(head, {QStringLiteral("GENEL"), QStringLiteral("TOPLU SMS"), QString()}),
            insertValues(head, {QStringLiteral("KTT"), QStringLiteral("KTT"), message}),
            insertValues(head, {QStringLiteral("SBS"), QStringLiteral("SBS"), message}),
            insertValues(head, {QStringLiteral("LGS"), QStringLiteral("LGS"), message})};
}

QStringList lgsFormulSeed() {
    QStringList lines;
    // Seven rows, for Sinif 2 through 8. Only Sinif goes through quoting and the rest come as a
    // literal tail, so for i = 5 the line ends ...values('5',100,700,50,40,20,10,10,10,20,20);
    // with 5 quoted by quoteString.
    for (int i = 2; i <= 8; ++i)
        lines << insertValues(QStringLiteral("insert into LgsFormul(Sinif,Taban,MaxP,SozSS,SaySS,TurSS,SosSS,DinSS,"
                                             "ingSS,MatSS,Fenss) values("),
                              {QString::number(i)}, QStringLiteral(",100,700,50,40,20,10,10,10,20,20"));
    return lines;
}

// Seed files of the installed tables that ship with content.
struct InstalledSeed {
    const char* table;
    const char* file;
};
// Loaded in this order, after all installed tables are created and inside the same transaction.
constexpr InstalledSeed installedSeeds[] = {
    {"ilkod", "ilkod.csv"}, {"Brans", "brans.csv"}, {"SBSFormul", "sbsformul.csv"}};

} // namespace

// The data folder is derived once from the program folder; later calls to DataModuleCreate reuse
// it.
TDM::TDM(const QString& programFolder, QObject* parent, bool runStartUp)
    : QObject(parent), m_programFolder(programFolder), m_dataFolder(ProgramPlacesFor(programFolder).dataFolder) {
    setObjectName(QStringLiteral("DM"));
    DM = this;
    Data = new db::Database(this);
    Data->setObjectName(QStringLiteral("Data"));

    // Each query's object name is its key into querySchema; a name it does not know gets no SQL
    // text or field definitions.
    Query1 = makeQuery("Query1");
    QSube = makeQuery("QSube");
    Qilkod = makeQuery("Qilkod");
    QOgrenci = makeQuery("QOgrenci");
    QFrekans = makeQuery("QFrekans");
    QCompare = makeQuery("QCompare");

    // makeTable uses tableSchema's result without a check, so every table name given here must be
    // one the schema knows.
    TAyar = makeTable("TAyar", QStringLiteral("Ayar"));
    TDers = makeTable("TDers", QStringLiteral("Dersler"));
    Togrenci = makeTable("Togrenci", QStringLiteral("Ogrenci"), "IDXRef");
    TRapor = makeTable("TRapor", QStringLiteral("RAPOR"));
    Tilkod = makeTable("Tilkod", QStringLiteral("ilkod"));
    TBrans = makeTable("TBrans", QStringLiteral("Brans"));
    TSnvTanim = makeTable("TSnvTanim", QStringLiteral("SnvTanim"), "IDXSinavKD");
    TSnvSonuc = makeTable("TSnvSonuc", QStringLiteral("SnvSonuc"), "IDXRef");
    TFrekans = makeTable("TFrekans", QStringLiteral("Frekans"), "IDXFr");
    TSBSFormul = makeTable("TSBSFormul", QStringLiteral("SBSFormul"));
    TSbsSnv = makeTable("TSbsSnv", QStringLiteral("SbsSnv"));
    TSBSSonuc = makeTable("TSBSSonuc", QStringLiteral("SBSSonuc"));
    SMSSABLON = makeTable("SMSSABLON", QStringLiteral("SMSSABLON"));
    SMSUSER = makeTable("SMSUSER", QStringLiteral("SMSUSER"));
    TLgsSnv = makeTable("TLgsSnv", QStringLiteral("LgsSnv"));
    TLgsFormul = makeTable("TLgsFormul", QStringLiteral("LgsFormul"));
    TLgsSonuc = makeTable("TLgsSonuc", QStringLiteral("LgsSonuc"));

    // The data sources wrap datasets built above, so they must come after them.
    DTOgrenci = makeSource("DTOgrenci", Togrenci);
    DTSnvTanim = makeSource("DTSnvTanim", TSnvTanim);
    DTDers = makeSource("DTDers", TDers);
    DTSnvSonuc = makeSource("DTSnvSonuc", TSnvSonuc);
    DTAyar = makeSource("DTAyar", TAyar);
    DTSBSSonuc = makeSource("DTSBSSonuc", TSBSSonuc);
    DQuery1 = makeSource("DQuery1", Query1);
    DTRapor = makeSource("DTRapor", TRapor);
    DQOgrenci = makeSource("DQOgrenci", QOgrenci);
    DTSSMSUSER = makeSource("DTSSMSUSER", SMSUSER);
    DTSMSSABLON = makeSource("DTSMSSABLON", SMSSABLON);
    DSbsSnv = makeSource("DSbsSnv", TSbsSnv);
    DLgsSnv = makeSource("DLgsSnv", TLgsSnv);
    DLgsSonuc = makeSource("DLgsSonuc", TLgsSonuc);

    // These are connected before start-up runs, so signals the datasets emit while
    // DataModuleCreate opens them already reach the handlers.
    connect(TSbsSnv, &db::Dataset::afterInsert, this, &TDM::TSbsSnvAfterInsert);
    connect(TSbsSnv, &db::Dataset::afterScroll, this, &TDM::TSbsSnvAfterScroll);

    // With runStartUp false every component is built but nothing is opened until the caller runs
    // DataModuleCreate.
    if (runStartUp)
        DataModuleCreate();
}

TDM::~TDM() {
    if (DM == this)
        DM = nullptr;
}

db::Table* TDM::makeTable(const char* component, const QString& tableName, const char* indexName) {
    auto* table = new db::Table(this);
    table->setObjectName(QString::fromLatin1(component));
    table->setDatabase(Data);
    table->setTableName(tableName);
    const TableSchema* schema = tableSchema(tableName);
    // The field order is passed even when the schema leaves it empty.
    table->setDefinitions(schema->fields, schema->indexes);
    table->setFieldOrder(schema->fieldOrder);
    if (indexName)
        table->setIndexName(QString::fromLatin1(indexName));
    return table;
}

db::Query* TDM::makeQuery(const char* component) {
    auto* query = new db::Query(this);
    query->setObjectName(QString::fromLatin1(component));
    query->setDatabase(Data);
    if (const QuerySchema* schema = querySchema(query->objectName())) {
        query->setText(schema->sql);
        query->setDefinitions(schema->fields);
    }
    return query;
}

db::DataSource* TDM::makeSource(const char* component, db::Dataset* dataset) {
    auto* source = new db::DataSource(dataset, this);
    source->setObjectName(QString::fromLatin1(component));
    return source;
}

db::Table* TDM::tableByName(const QString& name) const {
    // Searching direct children only limits the lookup to components this module made. Names match
    // without regard to case, and the first match wins.
    for (db::Table* table : findChildren<db::Table*>(QString(), Qt::FindDirectChildrenOnly))
        if (table->TableName().compare(name, Qt::CaseInsensitive) == 0)
            return table;
    return nullptr;
}

// Returns false so a caller can end with return stop(...).
bool TDM::stop(const QString& error) {
    m_lastError = error;
    return false;
}

bool TDM::DataModuleCreate() {
    // Clearing the error and the set-aside list makes a repeated start report only its own
    // outcome.
    m_lastError.clear();
    m_setAside.clear();
    // The connection is closed first, so calling DataModuleCreate again reopens the folder from
    // scratch.
    Data->Close();
    Data->setFolder(dataFolder());
    if (!Data->Open())
        return stop(Data->lastError());
    // Upgrade failures do not stop start-up; the tables simply open with the columns they have.
    runUpgrades();
    widenLessonColumns(*Data);
    // Before any table opens, so no view shows a row that is set aside.
    m_setAside = addUniqueKeys(*Data);
    if (!openInstalledTables())
        return false;
    if (!openLaterTables())
        return false;
    // After the result tables, which the side table's triggers watch.
    if (const QString error = keptsheets::addKeptSheets(*Data); !error.isEmpty())
        return stop(error);
    // A threshold left NULL by an older program would read as 0; failing to
    // save the default only leaves it to the reading windows' own fallback.
    settleReadingThresholds(*TAyar);
    return true;
}

bool TDM::runScript(const QStringList& lines, QString* error) {
    // Query1 is shared: closing it before and after means no earlier text or result is mixed with
    // the script, and none is left open.
    Query1->Close();
    Query1->SQL().clear();
    for (const QString& line : lines)
        Query1->SQL().add(line);
    const bool ok = Query1->ExecSQL();
    if (!ok)
        *error = Query1->lastError();
    Query1->Close();
    return ok;
}

void TDM::runUpgrades() {
    // The first script that fails ends the upgrade; its error is not shown and
    // the tables keep the columns they have. Each script is one transaction, so
    // a failing script changes nothing.
    QString ignored;
    // A failed script ends the loop; its error goes nowhere.
    for (const QStringList& script : upgradeScripts())
        if (!runScript(script, &ignored))
            break;
}

bool TDM::installTables() {
    QString error;
    // Every table creation and every seed shares this transaction, which is committed only after
    // the last seed.
    db::Transaction work(Data);
    if (!work.begun())
        return stop(work.error());
    for (const TableSchema& schema : installedTables()) {
        db::Table* table = tableByName(schema.name);
        // tableByName finds each installed table, because the constructor made one component per
        // schema entry.
        if (!table->CreateTable())
            return stop(table->lastError());
    }
    for (const InstalledSeed& seed : installedSeeds) {
        if (!seedTable(Data, QString::fromLatin1(seed.table), QString::fromLatin1(seed.file), &error))
            return stop(error);
    }
    if (!work.commit())
        return stop(work.error());
    return true;
}

bool TDM::openInstalledTables() {
    // A folder without any of the installed tables is a new installation:
    // the tables are made from the schema and filled from the installed data.
    bool any = false;
    // A single existing installed table is enough to skip installation. A folder that holds only
    // some of them is not completed here, and the missing ones fail at Open below.
    for (const TableSchema& schema : installedTables())
        any = any || Data->tableExists(schema.name);
    if (!any && !installTables())
        return false;
    for (const TableSchema& schema : installedTables()) {
        db::Table* table = tableByName(schema.name);
        if (!table->Open())
            return stop(table->lastError());
    }
    return true;
}

bool TDM::openLaterTables() {
    for (const TableSchema& schema : laterTables()) {
        db::Table* table = tableByName(schema.name);
        if (!table->Exists()) {
            // Creation and seeding form one step: a table whose seeding
            // failed is not left behind empty, so the next start tries again.
            db::Transaction work(Data);
            if (!work.begun())
                return stop(work.error());
            QString error;
            bool ok = table->CreateTable();
            if (!ok)
                error = table->lastError();
            // Only SMSSABLON and TLgsFormul get rows; the other later tables are created empty.
            if (ok && table == SMSSABLON)
                ok = runScript(smsTemplateSeed(), &error);
            if (ok && table == TLgsFormul)
                ok = runScript(lgsFormulSeed(), &error);
            if (!ok)
                return stop(error);
            if (!work.commit())
                return stop(work.error());
        }
        if (!table->Open())
            return stop(table->lastError());
    }
    return true;
}

void TDM::setTeogDefaults() {
    // The values are written to the current record, so TSbsSnv must already be in insert or edit
    // state.
    TSbsSnv->FieldByName(QStringLiteral("TTK"))->setAsFloat(4);
    TSbsSnv->FieldByName(QStringLiteral("TMK"))->setAsFloat(4);
    TSbsSnv->FieldByName(QStringLiteral("TFK"))->setAsFloat(4);
    TSbsSnv->FieldByName(QStringLiteral("TSK"))->setAsFloat(2);
    TSbsSnv->FieldByName(QStringLiteral("TDK"))->setAsFloat(2);
    TSbsSnv->FieldByName(QStringLiteral("TingK"))->setAsFloat(2);
}

void TDM::TSbsSnvAfterInsert() { setTeogDefaults(); }

void TDM::TSbsSnvAfterScroll() {
    // An empty table has no row to repair, and a row being inserted already got its values from
    // TSbsSnvAfterInsert.
    if (TSbsSnv->IsEmpty() || TSbsSnv->state() == db::Dataset::State::Insert)
        return;
    // A row with no TTK field is left alone. With TTK 0 the row gets 4, 4, 4, 2, 2, 2 and is
    // posted, while a row with TTK 4 is untouched.
    const db::Field* ttk = TSbsSnv->field(QStringLiteral("TTK"));
    if (!ttk || ttk->AsFloat() > 0)
        return;
    // If Edit is refused the row stays as it is; the result of Post is not checked.
    if (!TSbsSnv->Edit())
        return;
    setTeogDefaults();
    TSbsSnv->Post();
}
