#include "app/appupdate.h"

#include "app/makerserver.h"
#include "app/updatefrm.h"
#include "app/versionfile.h"
#include "platform/net/reachability.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QProcess>
#include <QRegularExpression>

namespace {

// Section -> key -> value, names in lower case; the first of a repeated
// section or key wins.
using IniSections = QHash<QString, QHash<QString, QString>>;

QString Unquoted(const QString& value) {
    if (value.size() >= 2 && ((value.startsWith(QLatin1Char('"')) && value.endsWith(QLatin1Char('"'))) ||
                              (value.startsWith(QLatin1Char('\'')) && value.endsWith(QLatin1Char('\'')))))
        return value.mid(1, value.size() - 2);
    return value;
}

IniSections ParseIni(const QByteArray& bytes) {
    QString text = QString::fromUtf8(bytes);
    if (text.startsWith(QChar(0xFEFF)))
        text.remove(0, 1);
    text.replace(QLatin1String("\r\n"), QLatin1String("\n"));
    text.replace(QLatin1Char('\r'), QLatin1Char('\n'));

    IniSections sections;
    QHash<QString, QString>* current = nullptr;
    for (const QString& raw : text.split(QLatin1Char('\n'))) {
        const QString line = raw.trimmed();
        if (line.isEmpty() || line.startsWith(QLatin1Char(';')))
            continue;
        if (line.startsWith(QLatin1Char('['))) {
            const int end = line.indexOf(QLatin1Char(']'));
            const QString name = line.mid(1, end < 0 ? -1 : end - 1).trimmed().toLower();
            // A repeated section is not read again.
            current = sections.contains(name) ? nullptr : &sections[name];
            continue;
        }
        const int equals = line.indexOf(QLatin1Char('='));
        if (!current || equals <= 0)
            continue;
        const QString key = line.left(equals).trimmed().toLower();
        if (!current->contains(key))
            current->insert(key, Unquoted(line.mid(equals + 1).trimmed()));
    }
    return sections;
}

QString IniValue(const IniSections& sections, const QString& section, const QString& key) {
    return sections.value(section.toLower()).value(key.toLower());
}

ProgramStarter& starter() {
    static ProgramStarter value;
    return value;
}

} // namespace

UpdateInfo ParseUpdateInfo(const QByteArray& text) {
    const IniSections ini = ParseIni(text);
    UpdateInfo info;
    qint32 version = 0;
    if (ParseVersionInteger(IniValue(ini, QStringLiteral("Update"), QStringLiteral("Versiyon")), &version))
        info.YeniVersiyon = version;
    info.SiteRoot = IniValue(ini, QStringLiteral("Update"), QStringLiteral("SiteRoot"));
    info.AnaProgramUrl = IniValue(ini, QStringLiteral("APP"), QStringLiteral("AnaProgram"));
    for (int i = 1; i <= 400; ++i) {
        const QString entry = IniValue(ini, QStringLiteral("Files"), QStringLiteral("Dosya%1").arg(i)).trimmed();
        if (!entry.isEmpty())
            info.Dosyalar << entry;
    }
    return info;
}

UpdateInfo ReadUpdateInfo(const QString& path) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return UpdateInfo();
    return ParseUpdateInfo(file.readAll());
}

QString ParseField(const QString& text, QChar separator, int n) {
    if (n < 1)
        return {};
    const QStringList fields = text.split(separator);
    if (n > fields.size())
        return {};
    if (n < fields.size())
        return fields.at(n - 1);
    const QString last = fields.last();
    const int cr = last.indexOf(QLatin1Char('\r'));
    return cr < 0 ? last : last.left(cr);
}

QString LocalPathInFolder(const QString& folder, const QString& localName) {
    QString name = localName.trimmed();
    name.replace(QLatin1Char('\\'), QLatin1Char('/'));
    static const QRegularExpression drive(QStringLiteral("^[A-Za-z]:"));
    if (name.isEmpty() || name.startsWith(QLatin1Char('/')) || drive.match(name).hasMatch())
        return {};
    const QStringList parts = name.split(QLatin1Char('/'), Qt::SkipEmptyParts);
    if (parts.isEmpty() || parts.contains(QStringLiteral("..")))
        return {};
    const QString root = QDir::cleanPath(QDir(folder).absolutePath());
    const QString path = QDir::cleanPath(root + QLatin1Char('/') + parts.join(QLatin1Char('/')));
    if (!path.startsWith(root + QLatin1Char('/')))
        return {};
    return path;
}

QString PercentText(qint64 value, qint64 maximum) {
    if (maximum <= 0 || value > maximum)
        return {};
    const qint64 percent = qRound64(double(value) * 100.0 / double(maximum));
    return QStringLiteral("%1 %").arg(percent, 2, 10, QLatin1Char('0'));
}

QString ProgressText(qint64 total, qint64 received, const QLocale& locale) {
    return QStringLiteral("Yükleniyor: %1 >> %2 Kb")
        .arg(locale.toString(double(total) / 1024.0, 'f', 2), locale.toString(double(received) / 1024.0, 'f', 2));
}

QString VersionFileUrl() { return MakerServerUrl(QStringLiteral("/kalevra/rezavoduve.xml")); }

QString RunningProgramFile(const QString& folder) {
    return QDir(folder).absoluteFilePath(QFileInfo(QCoreApplication::applicationFilePath()).fileName());
}

QString BackupPathOf(const QString& programFile) {
    const QFileInfo info(programFile);
    const QString suffix = info.suffix();
    const QString base = suffix.isEmpty() ? programFile : programFile.left(programFile.size() - suffix.size() - 1);
    return base + QStringLiteral(".BAK");
}

QString ReplaceProgramFile(const QString& programFile, const QString& newFile) {
    const QString backup = BackupPathOf(programFile);
    const QFile::Permissions permissions = QFile::permissions(programFile);
    if (QFile::exists(backup) && !QFile::remove(backup))
        return QStringLiteral("Eski yedek silinemedi: %1").arg(QDir::toNativeSeparators(backup));
    if (!QFile::rename(programFile, backup))
        return QStringLiteral("Program dosyası yedeklenemedi: %1").arg(QDir::toNativeSeparators(programFile));
    if (!QFile::rename(newFile, programFile)) {
        QFile::rename(backup, programFile);
        return QStringLiteral("Yeni program dosyası yerine konamadı: %1").arg(QDir::toNativeSeparators(newFile));
    }
    QFile::setPermissions(programFile, permissions);
    // The old program stays as the .BAK until the next update removes it.
    return {};
}

void SetProgramStarter(ProgramStarter value) { starter() = std::move(value); }

bool StartInstalledProgram(const QString& program) {
    if (starter())
        return starter()(program);
    return QProcess::startDetached(program, {}, QDir::currentPath());
}

bool RunAppUpdate(QWidget* owner, qint32 installedVersion, const QString& programFile) {
    if (!net::MayBeOnline())
        return false;
    TUpdateFrm dialog(owner);
    dialog.SetProgramFile(programFile);
    dialog.EskiVersiyon = installedVersion;
    dialog.AUrl = VersionFileUrl();
    if (dialog.GetUpdateEp())
        dialog.exec();
    return dialog.Installed();
}
