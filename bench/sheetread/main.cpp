// sheetread: reads answer-sheet images as the reading window of the chosen
// kind would with the student found, one JSON object per file and line.

#include "sheets/reader/pipeline.h"

#include <QCommandLineParser>
#include <QCoreApplication>
#include <QImageReader>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTextStream>

#include <cstdio>
#include <optional>

using namespace reader;

namespace {

std::optional<SheetKind> kindFromText(const QString& text) {
    if (text == u"ktt")
        return SheetKind::KTT;
    if (text == u"sbs")
        return SheetKind::SBS;
    if (text == u"lgs")
        return SheetKind::LGS;
    return std::nullopt;
}

QString readerError(QImageReader::ImageReaderError error) {
    switch (error) {
    case QImageReader::FileNotFoundError:
        return QStringLiteral("Resim okunamadı: dosya bulunamadı.");
    case QImageReader::UnsupportedFormatError:
        return QStringLiteral("Resim okunamadı: resim biçimi tanınmıyor.");
    case QImageReader::InvalidDataError:
        return QStringLiteral("Resim okunamadı: resim verisi bozuk.");
    case QImageReader::DeviceError:
        return QStringLiteral("Resim okunamadı: dosya açılamadı.");
    default:
        return QStringLiteral("Resim okunamadı.");
    }
}

QJsonObject readFile(const QString& file, SheetKind kind, const ReadSettings& settings) {
    QJsonObject out{{QStringLiteral("file"), file}};
    QImageReader imageReader(file);
    const QImage frame = imageReader.read();
    if (frame.isNull()) {
        out.insert(QStringLiteral("error"), readerError(imageReader.error()));
        return out;
    }
    SheetTexts texts;
    SheetHead head = readSheetHead(frame, kind, settings, texts);
    if (head.cameraFailure) {
        out.insert(QStringLiteral("error"), QStringLiteral("Resimde kullanılabilir görüntü yok."));
        return out;
    }
    readSheetBody(head, kind, settings, texts);
    out.insert(QStringLiteral("accepted"), head.accepted);
    out.insert(QStringLiteral("ratio"), head.ratio);
    out.insert(QStringLiteral("skew"), head.skew);
    out.insert(QStringLiteral("box"), QJsonArray{head.box.X1, head.box.Y1, head.box.X2, head.box.Y2});
    out.insert(QStringLiteral("SheetNumber"), texts.SheetNumber);
    out.insert(QStringLiteral("SheetBooklet"), texts.SheetBooklet);
    switch (kind) {
    case SheetKind::KTT:
        out.insert(QStringLiteral("SheetAnswers"), texts.SheetAnswers);
        break;
    case SheetKind::SBS:
        out.insert(QStringLiteral("SheetSession"), texts.SheetSession);
        out.insert(QStringLiteral("SheetBlock1"), texts.SheetBlock1);
        out.insert(QStringLiteral("SheetBlock2"), texts.SheetBlock2);
        out.insert(QStringLiteral("SheetBlock3"), texts.SheetBlock3);
        out.insert(QStringLiteral("SheetBlock4"), texts.SheetBlock4);
        out.insert(QStringLiteral("SheetBlock5"), texts.SheetBlock5);
        break;
    case SheetKind::LGS:
        out.insert(QStringLiteral("SheetSession"), texts.SheetSession);
        out.insert(QStringLiteral("SheetVerbal"), texts.SheetVerbal);
        out.insert(QStringLiteral("SheetNumerical"), texts.SheetNumerical);
        break;
    }
    out.insert(QStringLiteral("ms"), QJsonObject{{QStringLiteral("cleanup"), head.times.cleanup},
                                                 {QStringLiteral("skew"), head.times.skew},
                                                 {QStringLiteral("frame"), head.times.frame},
                                                 {QStringLiteral("marks"), head.times.marks},
                                                 {QStringLiteral("total"), head.times.total}});
    return out;
}

} // namespace

int main(int argc, char* argv[]) {
    QCoreApplication app(argc, argv);
    QCoreApplication::setApplicationName(QStringLiteral("sheetread"));
    QCommandLineParser parser;
    parser.setApplicationDescription(
        QStringLiteral("Cevap kâğıdı resimlerini okur; her dosya için bir satır JSON yazar."));
    parser.addHelpOption();
    const QCommandLineOption kindOption(QStringLiteral("kind"), QStringLiteral("Sınav türü: ktt, sbs veya lgs."),
                                        QStringLiteral("tür"));
    const QCommandLineOption minOption(QStringLiteral("min-okuma"), QStringLiteral("Minimum okuma değeri (10)."),
                                       QStringLiteral("N"), QStringLiteral("10"));
    const QCommandLineOption ciftOption(QStringLiteral("ciftark"), QStringLiteral("Çift işaret fark değeri (3)."),
                                        QStringLiteral("N"), QStringLiteral("3"));
    const QCommandLineOption contrastOption(QStringLiteral("contrast"), QStringLiteral("Kontrast değeri (20)."),
                                            QStringLiteral("N"), QStringLiteral("20"));
    const QCommandLineOption dOption(QStringLiteral("dkaydir"),
                                     QStringLiteral("Sütunlara eklenen kaydırma, piksel (0)."), QStringLiteral("N"),
                                     QStringLiteral("0"));
    const QCommandLineOption yOption(QStringLiteral("ykaydir"),
                                     QStringLiteral("Satırlara eklenen kaydırma, piksel (0)."), QStringLiteral("N"),
                                     QStringLiteral("0"));
    parser.addOptions({kindOption, minOption, ciftOption, contrastOption, dOption, yOption});
    parser.addPositionalArgument(QStringLiteral("dosya"), QStringLiteral("Okunacak resimler."),
                                 QStringLiteral("DOSYA..."));
    parser.process(app);

    QTextStream err(stderr);
    const std::optional<SheetKind> kind = kindFromText(parser.value(kindOption));
    if (!kind) {
        err << "Sınav türü --kind ile ktt, sbs veya lgs olarak verilmelidir.\n";
        return 2;
    }
    ReadSettings settings;
    struct IntOption {
        const QCommandLineOption& option;
        int& target;
    };
    bool ok = true;
    for (const IntOption& o : {IntOption{minOption, settings.MinOkuma}, IntOption{ciftOption, settings.Ciftark},
                               IntOption{dOption, settings.DKaydir}, IntOption{yOption, settings.YKaydir}}) {
        bool valid = false;
        o.target = parser.value(o.option).toInt(&valid);
        if (!valid) {
            err << "--" << o.option.names().first() << " bir tam sayı olmalıdır.\n";
            ok = false;
        }
    }
    bool validContrast = false;
    settings.contrast = parser.value(contrastOption).toDouble(&validContrast);
    if (!validContrast) {
        err << "--contrast bir sayı olmalıdır.\n";
        ok = false;
    }
    if (!ok)
        return 2;
    if (parser.positionalArguments().isEmpty()) {
        err << "Okunacak en az bir resim dosyası verilmelidir.\n";
        return 2;
    }

    QTextStream out(stdout);
    for (const QString& file : parser.positionalArguments()) {
        out << QJsonDocument(readFile(file, *kind, settings)).toJson(QJsonDocument::Compact) << '\n';
        out.flush();
    }
    return 0;
}
