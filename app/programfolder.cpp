#include "app/programfolder.h"

#include <QDir>
#include <QStringList>
#include <QTemporaryFile>

bool ProgramFolderWritable(const QString& folder) {
    QTemporaryFile probe(QDir(folder).filePath(QStringLiteral(".yetki-XXXXXX")));
    // The file is removed again when probe goes out of scope.
    return probe.open();
}

QString RightsMessage() {
    return QStringList{
        QStringLiteral("İşletim Sistemizdeki Yetki Kısıtlaması Nedeniyle"),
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
