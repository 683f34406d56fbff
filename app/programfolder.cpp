/*
 * Builds the program's Turkish texts about folder rights and an old database, and tests whether a
 * folder can be written. DatabaseFileIn joins a data folder with the database's default file name;
 * OldDatabaseNotice uses it for the old path it shows.
 */
#include "app/programfolder.h"

#include "platform/db/database.h"
#include "schooldb/programplaces.h"

#include <QDir>
#include <QStringList>
#include <QTemporaryFile>

bool ProgramFolderWritable(const QString& folder) {
    // QTemporaryFile replaces XXXXXX with random characters, so probes do not collide. open()
    // fails when the folder is missing or cannot be written.
    QTemporaryFile probe(QDir(folder).filePath(QStringLiteral(".yetki-XXXXXX")));
    // The file is removed again when probe goes out of scope.
    return probe.open();
}

QString RightsMessage() {
    // The lines are joined with '\r', not '\n'. The two empty strings put blank lines around a row
    // of 52 dashes.
    return QStringList{
        QStringLiteral("İşletim Sisteminizdeki Yetki Kısıtlaması Nedeniyle"),
        QStringLiteral("Programınız Doğru Çalışmayabilir"),
        QStringLiteral("Lütfen Programınızı Yönetici Olarak Çalıştırınız."),
        QString(),
        QString(52, QLatin1Char('-')),
        QString(),
        QStringLiteral("Duvivezoriv.exe üzerine sağ tıklayıp "),
        QStringLiteral("Özellikler >> Uyumluluk >> Bu programı yönetici olarak çalıştır"),
        QStringLiteral("seçeneğini işaretleyip Tamam butonuna tıklayınız."),
    }
        .join(QLatin1Char('\r'));
}

QString DataFolderRightsMessage(const QString& folder) {
    return QStringLiteral("Program, verilerinin klasörüne yazamıyor:\n%1\n\n"
                          "Lütfen bu klasörün size ait ve yazılabilir olduğunu denetleyiniz.")
        .arg(QDir::toNativeSeparators(folder));
}

QString DatabaseFileIn(const QString& dataFolder) {
    // Without this check, an empty folder name would give a bare file name relative to the working
    // directory.
    if (dataFolder.isEmpty())
        return {};
    return QDir(dataFolder).filePath(QString::fromLatin1(db::Database::DefaultFileName));
}

QString OldDatabaseNotice(const ProgramPlaces& places) {
    // Both paths are shown with native separators. An empty oldDataFolder leaves the first path
    // empty, because DatabaseFileIn returns empty for it.
    return QStringLiteral("Eski yerinde bir veritabanı bulundu:\n%1\n\n"
                          "Program verilerini artık şu klasörde tutuyor:\n%2\n\n"
                          "Eski veritabanına dokunulmadı; kayıtları yeni veritabanına aktarılmadı. "
                          "Eski kayıtlarla çalışmak için programı kapatıp eski veritabanı dosyasını "
                          "yeni klasöre kopyalayınız.")
        .arg(QDir::toNativeSeparators(DatabaseFileIn(places.oldDataFolder)),
             QDir::toNativeSeparators(places.dataFolder));
}
