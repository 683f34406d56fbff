// The student window over 2,000 students, 1,000 of them with a stored
// 3.5 MB phone photo: peak memory with the window open and browsed, and the
// time of "Kaydet" on a changed student.

#include <QApplication>
#include <QBuffer>
#include <QElapsedTimer>
#include <QImage>
#include <QProcess>
#include <QRandomGenerator>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <QTextStream>

#include <algorithm>
#include <vector>

#include "bench/schooldata/benchdata.h"
#include "platform/db/table.h"
#include "platform/db/transaction.h"
#include "records/ogrfrm.h"
#include "schooldb/tdm.h"

namespace {

// A phone picture of about 3.5 MB: 4000 x 3000 pixels of coloured noise.
QByteArray phonePhoto() {
    QImage image(4000, 3000, QImage::Format_RGB32);
    QRandomGenerator random(7);
    for (int y = 0; y < image.height(); ++y) {
        auto* line = reinterpret_cast<quint32*>(image.scanLine(y));
        for (int x = 0; x < image.width(); ++x)
            line[x] =
                0xff000000u | (random.generate() & 0x3f3f3fu) | ((x * 255 / 4000) << 16) | ((y * 255 / 3000) << 8);
    }
    // The quality whose file comes nearest to 3.5 MB.
    QByteArray best;
    for (int quality = 100; quality >= 50; quality -= 5) {
        QByteArray bytes;
        QBuffer buffer(&bytes);
        buffer.open(QIODevice::WriteOnly);
        image.save(&buffer, "JPEG", quality);
        if (best.isEmpty() || qAbs(bytes.size() - 3'500'000) < qAbs(best.size() - 3'500'000))
            best = bytes;
    }
    return best;
}

void fill(TDM& dm, const QByteArray& photo) {
    db::Transaction work(dm.Data);
    QSqlQuery q(dm.Data->connection());
    q.prepare(
        QStringLiteral("INSERT INTO Ogrenci (OgrNo, Ad, Soyad, Sinif, Sube, RESIMJPG) VALUES (?, ?, ?, ?, ?, ?)"));
    for (int i = 1; i <= 2000; ++i) {
        q.addBindValue(i);
        q.addBindValue(QStringLiteral("ÖĞRENCİ %1").arg(i));
        q.addBindValue(QStringLiteral("SOYADI"));
        q.addBindValue(QString::number(5 + i % 4));
        q.addBindValue(QString(QChar(u'A' + i % 5)));
        q.addBindValue(i % 2 ? QVariant(photo) : QVariant(QMetaType(QMetaType::QByteArray)));
        if (!q.exec())
            qFatal("insert: %s", qPrintable(dm.Data->lastError()));
    }
    if (!work.commit())
        qFatal("commit: %s", qPrintable(work.error()));
}

} // namespace

int main(int argc, char** argv) {
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    QTextStream out(stdout);
    const QStringList args = QApplication::arguments();
    // --write DIR writes the database only; --measure DIR runs the program on
    // it. With no arguments both run, the program as a process of its own so
    // that its peak memory is its own.
    const QString mode = args.value(1);
    if (mode != QLatin1String("--measure")) {
        QTemporaryDir temporary;
        const QString folder = mode == QLatin1String("--write") ? args.value(2) : temporary.path();
        {
            TDM writer(folder);
            const QByteArray photo = phonePhoto();
            fill(writer, photo);
            out << "2,000 students, 1,000 with a photo of " << QString::number(photo.size() / 1e6, 'f', 2) << " MB\n";
        }
        out.flush();
        if (mode == QLatin1String("--write"))
            return 0;
        QProcess program;
        program.setProcessChannelMode(QProcess::ForwardedChannels);
        program.start(QApplication::applicationFilePath(), {QStringLiteral("--measure"), folder});
        program.waitForFinished(-1);
        return program.exitCode();
    }

    QElapsedTimer timer;
    timer.start();
    TDM dm(args[2]);
    if (!dm.lastError().isEmpty())
        qFatal("%s", qPrintable(dm.lastError()));
    TOgrFrm window;
    window.resize(1366, 768);
    window.show();
    QApplication::processEvents();
    out << "start and student window open: " << QString::number(benchdata::ms(timer), 'f', 0) << " ms\n";

    // Browse the list as a teacher would: the first hundred students, each
    // photo shown in turn.
    db::Table* students = dm.Togrenci;
    timer.restart();
    for (students->First(); students->RecNo() < 100; students->Next())
        QApplication::processEvents();
    out << "100 students shown in turn: " << QString::number(benchdata::ms(timer), 'f', 0) << " ms\n";

    std::vector<double> saves;
    for (int i = 0; i < 20; ++i) {
        students->setRecNo(1 + i * 97);
        window.SpeedButton2Click(); // "Değiştir"
        students->FieldByName(QStringLiteral("Soyad"))->setAsString(QStringLiteral("DEĞİŞTİ %1").arg(i));
        timer.restart();
        window.RzBitBtn1Click(); // "Kaydet"
        QApplication::processEvents();
        saves.push_back(benchdata::ms(timer));
    }
    std::sort(saves.begin(), saves.end());
    out << "\"Kaydet\" (target <= 50 ms): median " << QString::number(saves[saves.size() / 2], 'f', 1) << " ms, worst "
        << QString::number(saves.back(), 'f', 1) << " ms\n";
    out << "peak memory of the program (target < 200 MB): " << QString::number(benchdata::peakRssMb(), 'f', 0)
        << " MB\n";
    return 0;
}
