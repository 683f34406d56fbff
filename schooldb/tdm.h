#pragma once

#include <QObject>
#include <QString>

#include "platform/db/database.h"
#include "platform/db/datasource.h"
#include "platform/db/query.h"
#include "platform/db/table.h"
#include "schooldb/uniquekeys.h"

// The data module: the database in the data folder of the program folder's
// installation (ProgramPlacesFor) and every table, query and data source of
// the program. One instance, DM.
class TDM : public QObject {
    Q_OBJECT
public:
    // Builds the components and, unless told not to, runs DataModuleCreate.
    // Sets DM to this instance.
    explicit TDM(const QString& programFolder, QObject* parent = nullptr, bool runStartUp = true);
    ~TDM() override;

    // Start-up: opens the database folder, upgrades older tables, opens the
    // installed tables (creating and filling them in a new database) and
    // creates the later tables when missing. Stops at the first failing step
    // with the reason in lastError(); the tables not reached stay closed.
    bool DataModuleCreate();
    QString lastError() const { return m_lastError; }
    // What this start's upgrade set aside to make keys unique (empty on
    // every start but the one that merged), and the message telling it.
    const QList<SetAsideRows>& setAsideRows() const { return m_setAside; }

    QString programFolder() const { return m_programFolder; }
    QString dataFolder() const { return m_dataFolder; }

    // A table component by its table name, without regard to case.
    db::Table* tableByName(const QString& name) const;

    db::Database* Data;

    db::Query* Query1;
    db::Query* QSube;
    db::Query* Qilkod;
    db::Query* QOgrenci;
    db::Query* QFrekans;
    db::Query* QCompare;

    db::Table* TAyar;
    db::Table* TDers;
    db::Table* Togrenci;
    db::Table* TRapor;
    db::Table* Tilkod;
    db::Table* TBrans;
    db::Table* TSnvTanim;
    db::Table* TSnvSonuc;
    db::Table* TFrekans;
    db::Table* TSBSFormul;
    db::Table* TSbsSnv;
    db::Table* TSBSSonuc;
    db::Table* SMSSABLON;
    db::Table* SMSUSER;
    db::Table* TLgsSnv;
    db::Table* TLgsFormul;
    db::Table* TLgsSonuc;

    db::DataSource* DTOgrenci;
    db::DataSource* DTSnvTanim;
    db::DataSource* DTDers;
    db::DataSource* DTSnvSonuc;
    db::DataSource* DTAyar;
    db::DataSource* DTSBSSonuc;
    db::DataSource* DQuery1;
    db::DataSource* DTRapor;
    db::DataSource* DQOgrenci;
    db::DataSource* DTSSMSUSER;
    db::DataSource* DTSMSSABLON;
    db::DataSource* DSbsSnv;
    db::DataSource* DLgsSnv;
    db::DataSource* DLgsSonuc;

public slots:
    // A new SBS-TEOG exam gets the TEOG coefficients 4, 4, 4, 2, 2, 2.
    void TSbsSnvAfterInsert();
    // An SBS-TEOG exam without TEOG coefficients (TTK empty, 0 or negative)
    // gets them and is saved the moment it becomes current.
    void TSbsSnvAfterScroll();

private:
    db::Table* makeTable(const char* component, const QString& tableName, const char* indexName = nullptr);
    db::Query* makeQuery(const char* component);
    db::DataSource* makeSource(const char* component, db::Dataset* dataset);
    void runUpgrades();
    bool openInstalledTables();
    bool installTables();
    bool openLaterTables();
    bool runScript(const QStringList& lines, QString* error);
    bool stop(const QString& error);
    void setTeogDefaults();

    QString m_programFolder;
    QString m_dataFolder; // decided once, when the module is made
    QString m_lastError;
    QList<SetAsideRows> m_setAside;
};

extern TDM* DM;
