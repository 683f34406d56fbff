// Prepares SBS-TEOG report cards with the school's logo and a photo on every
// card, for 300 and for 2,000 students; prints the time, the peak memory and
// the memory left once the preview closes. Targets for 2,000 cards: at most
// 10 s and 400 MB, and the memory given back after the preview.
//
// Each count runs in a process of its own, so that its peak is its own:
// `bench_report_cards` runs both, `bench_report_cards N` one.

#include "platform/report/print_fonts.h"
#include "platform/report/report.h"
#include "platform/report/report_dataset.h"
#include "reports/templates/builtintemplates.h"

#include <QApplication>
#include <QBuffer>
#include <QDate>
#include <QElapsedTimer>
#include <QFile>
#include <QImage>
#include <QPainter>
#include <QProcess>
#include <QRandomGenerator>
#include <QRegularExpression>
#include <QTextStream>

using namespace report;

namespace {

double memoryMb(const char* field) {
    QFile status(QStringLiteral("/proc/self/status"));
    if (!status.open(QIODevice::ReadOnly))
        return -1;
    const QRegularExpression line(QStringLiteral("%1:\\s+(\\d+) kB").arg(QLatin1String(field)));
    const auto m = line.match(QString::fromLatin1(status.readAll()));
    return m.hasMatch() ? m.captured(1).toDouble() / 1024.0 : -1;
}

// A picture as a school's database holds one: JPEG, at most 800 px on its
// longer side, with enough detail to compress like a photograph.
QByteArray jpeg(int width, int height, quint32 seed) {
    QImage image(width, height, QImage::Format_RGB32);
    QRandomGenerator random(seed);
    QPainter p(&image);
    QLinearGradient g(0, 0, width, height);
    g.setColorAt(0, QColor::fromHsv(int(seed * 37 % 360), 120, 220));
    g.setColorAt(1, QColor::fromHsv(int(seed * 91 % 360), 200, 90));
    p.fillRect(image.rect(), g);
    for (int i = 0; i < 400; ++i) {
        p.setBrush(QColor::fromRgb(random.generate()));
        p.setPen(Qt::NoPen);
        p.drawEllipse(QPointF(random.bounded(width), random.bounded(height)), random.bounded(4, 40),
                      random.bounded(4, 40));
    }
    p.end();
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "JPEG", 85);
    return bytes;
}

// The student table: every student's photo is a blob of its own, read when
// the card asks for it (as the program reads blobs from the database), made
// from one photograph with the student's number after its end.
class Students : public MemoryDataset {
public:
    Students(int count, QByteArray photo) : MemoryDataset({"OgrNo", "RESIMJPG"}), m_photo(std::move(photo)) {
        for (int i = 0; i < count; ++i)
            appendRow({1000 + i, {}});
    }
    QVariant value(const QString& field) const override {
        if (field.compare(QLatin1String("RESIMJPG"), Qt::CaseInsensitive) != 0)
            return MemoryDataset::value(field);
        return m_photo + QByteArray::number(position());
    }

private:
    QByteArray m_photo;
};

QStringList sbsFields() {
    QStringList f = {"OgrNo",    "OgrAd",    "OgrSoyad", "Sinif",   "Sube",     "SinavKd",
                     "Sinavadi", "SinavTar", "SBSPuan",  "GnlSira", "SubeSira", "KT"};
    for (const char* p : {"T", "M", "F", "S", "ing", "Din"})
        for (const char* s : {"SS", "D", "Y", "N", "P", "Cevap", "DCevap"})
            f << QString(p) + s;
    return f;
}

int measure(int cards) {
    const QStringList names = {"Şükrü Ömer", "Ayşegül", "İbrahim Halil", "Gülşen Çağla", "Abdurrahman"};
    const QStringList surnames = {"Çağlayanoğlu-İşcan", "Öztürk", "Karadağlı", "Yıldırımoğlu", "Şahin"};
    MemoryDataset sorgu(sbsFields());
    for (int i = 0; i < cards; ++i) {
        QVariantList row = {1000 + i,
                            names[i % names.size()],
                            surnames[i / names.size() % surnames.size()],
                            "8",
                            QString(QChar(u'A' + i / 36 % 8)),
                            "D1",
                            "1. Dönem 1. Tarama Sınavı",
                            QDate(2026, 12, 1),
                            300 + i % 200 + 0.456,
                            1 + i,
                            1 + i % 36,
                            "A"};
        for (int lesson = 0; lesson < 6; ++lesson)
            row << 20 << 12 << 5 << 10.75 << 53.75 << QString("ABCDaBCDAbcD ABCDABCD")
                << QString("ABCDABCDABCDABCDABCD");
        sorgu.appendRow(row);
    }
    Students students(cards, jpeg(600, 800, 7));
    QHash<QString, int> studentRow;
    for (int i = 0; i < cards; ++i)
        studentRow.insert(QString::number(1000 + i), i);
    MemoryDataset ayar({"Logo"});
    ayar.appendRow({jpeg(800, 220, 3)});
    DatasetRegistration a("Sorgu", &sorgu), b("Ogrenci Bilgileri", &students), c("ayar", &ayar);

    Report report;
    if (!templates::forKind(QStringLiteral("SBSKarne"), &report.content()))
        return 1;
    // The report module's photo handler: the student of the printed row.
    report.setBeforePrint([&](ReportObject& sender) {
        if (sender.name == QLatin1String("Picture1"))
            students.setPosition(studentRow.value(sorgu.value("OgrNo").toString(), students.position()));
    });
    loadPrintFonts();
    const double before = memoryMb("VmRSS");
    QElapsedTimer timer;
    timer.start();
    if (!report.prepare()) {
        QTextStream(stderr) << report.errorString() << "\n";
        return 1;
    }
    const qint64 elapsed = timer.elapsed();
    const int pages = report.prepared().pageCount();
    const double peak = memoryMb("VmHWM");
    const double open = memoryMb("VmRSS");
    // What the program does when the preview closes.
    report.releasePages();
    const double closed = memoryMb("VmRSS");
    QTextStream(stdout) << cards << " cards, " << pages << " pages: prepared in " << elapsed << " ms, peak "
                        << qRound(peak) << " MB (" << qRound(before) << " MB before), " << qRound(open)
                        << " MB while the preview is open, " << qRound(closed) << " MB after it closes\n";
    return 0;
}

} // namespace

int main(int argc, char** argv) {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    if (argc == 2)
        return measure(QString::fromLocal8Bit(argv[1]).toInt());
    for (const char* count : {"300", "2000"}) {
        QProcess child;
        child.setProcessChannelMode(QProcess::ForwardedChannels);
        child.start(QCoreApplication::applicationFilePath(), {QString::fromLatin1(count)});
        if (!child.waitForFinished(-1) || child.exitCode() != 0)
            return 1;
    }
    QTextStream(stdout) << "targets for 2000 cards: at most 10000 ms and 400 MB\n";
    return 0;
}
