// sheetread: reads answer-sheet images as the reading window of the chosen
// kind would with the student found, one JSON object per sheet and line
// (every page of a multi-page TIFF is a sheet), with why a sheet would not
// be stored.

#include "platform/capture/sheet_file.h"
#include "platform/imaging/picture_decoder.h"
#include "sheets/reader/pipeline.h"

#include <QCommandLineParser>
#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QGuiApplication>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QPainter>
#include <QPdfWriter>
#include <QTemporaryFile>
#include <QTextStream>

#include <algorithm>
#include <cstdio>
#include <memory>
#include <optional>

using namespace reader;

namespace {

// Only the exact lowercase names match; any other text, or none at all, gives no kind, and main
// then stops with exit code 2.
std::optional<SheetKind> kindFromText(const QString& text) {
    if (text == u"ktt")
        return SheetKind::KTT;
    if (text == u"sbs")
        return SheetKind::SBS;
    if (text == u"lgs")
        return SheetKind::LGS;
    return std::nullopt;
}

// The picture as a copier hands it over: a one-page PDF at the picture's
// own resolution (200 dpi when it gives none), drawn back as the reading
// folder draws a PDF page. Null, with *error set, when it cannot be.
QImage throughPdf(const QImage& picture, double* renderMs, QString* error) {
    // Dots per metre times 0.0254 metres per inch gives dpi; for example, 11811 dots/m becomes
    // about 300 dpi. A picture with no resolution stored falls back to 200.
    const double dpi = picture.dotsPerMeterX() > 0 ? picture.dotsPerMeterX() * 0.0254 : 200.0;
    // The temporary file is kept until the function returns, so its name stays valid while
    // SheetFile opens and draws it.
    QTemporaryFile pdf;
    if (!pdf.open()) {
        *error = pdf.errorString();
        return {};
    }
    {
        // The writer and painter sit in their own scope so that painting ends and the PDF is
        // written out before the file is closed and reopened for reading.
        QPdfWriter writer(&pdf);
        writer.setResolution(int(std::lround(dpi)));
        // The page size in inches is pixels divided by dpi, so the page holds the picture at its
        // own resolution; for example, 2480 x 3508 pixels at 300 dpi gives 8.27 x 11.69 inches.
        writer.setPageSize(QPageSize(QSizeF(picture.width() / dpi, picture.height() / dpi), QPageSize::Inch));
        writer.setPageMargins(QMarginsF());
        QPainter painter(&writer);
        // With no margins, the picture is scaled to the writer's whole page area in device pixels.
        painter.drawImage(QRect(0, 0, writer.width(), writer.height()), picture);
    }
    pdf.close();
    capture::SheetFile file;
    if (file.open(pdf.fileName()) != capture::SheetFile::Opened::Yes) {
        *error = file.openError();
        return {};
    }
    // Only drawing the page back is timed; writing the PDF is not counted in pdfRenderMs.
    QElapsedTimer clock;
    clock.start();
    const QImage page = file.page(0, error);
    *renderMs = clock.nsecsElapsed() / 1e6;
    return page;
}

// Builds the JSON object for one zero-based page of one file. A decoding, PDF or camera failure
// returns early with only file, page and error. Otherwise the head is read, then the body,
// optional PNGs are written, and the measures and texts are added. The page number is written
// one-based, and only for files of more than one page.
QJsonObject readPage(const QString& file, int page, int pages, SheetKind kind, const ReadSettings& settings,
                     const QString& saveDir, bool asPdf) {
    QJsonObject out{{QStringLiteral("file"), file}};
    if (pages > 1)
        out.insert(QStringLiteral("page"), page + 1);
    const imaging::DecodedPicture picture = imaging::DecodePictureFile(file, imaging::FrameLimits(), page);
    if (!picture.ok()) {
        out.insert(QStringLiteral("error"), picture.errorText);
        return out;
    }
    SheetTexts texts;
    // The pixel format a camera delivers; the decoder's own is part of decoding.
    QImage frame = picture.image.convertToFormat(QImage::Format_RGB32);
    if (asPdf) {
        QString error;
        double renderMs = 0;
        // A null result stays null after conversion, so the check below still sees a failed PDF.
        frame = throughPdf(picture.image, &renderMs, &error).convertToFormat(QImage::Format_RGB32);
        if (frame.isNull()) {
            out.insert(QStringLiteral("error"), error);
            return out;
        }
        out.insert(QStringLiteral("pdfRenderMs"), renderMs);
    }
    // readSheetBody continues from the head and texts filled here, so it must come after this call
    // and only when the camera did not fail.
    SheetHead head = readSheetHead(frame, kind, settings, texts);
    if (head.cameraFailure) {
        out.insert(QStringLiteral("error"), whyNotRead(head, kind));
        return out;
    }
    readSheetBody(head, kind, settings, texts);
    if (!saveDir.isEmpty()) {
        // Pages of one file get a -pN suffix so that their PNGs do not overwrite each other.
        QString base = saveDir + u'/' + QFileInfo(file).completeBaseName();
        if (pages > 1)
            base += QStringLiteral("-p%1").arg(page + 1);
        picture.image.save(base + QStringLiteral("-frame.png"));
        if (!head.working.isNull())
            head.working.save(base + QStringLiteral("-sheet.png"));
    }
    // A sheet is accepted when it would be stored: its frame taken and its
    // number read whole. Why not, otherwise.
    const QString why = whyNotRead(head, kind);
    // frameAccepted reflects only the frame, while accepted also needs the number read whole, so a
    // sheet can have frameAccepted true and accepted false.
    out.insert(QStringLiteral("accepted"), why.isEmpty());
    out.insert(QStringLiteral("frameAccepted"), head.accepted);
    if (!why.isEmpty())
        out.insert(QStringLiteral("refused"), why);
    out.insert(QStringLiteral("ratio"), head.ratio);
    out.insert(QStringLiteral("skew"), head.skew);
    out.insert(QStringLiteral("lineCover"), head.lineCover);
    out.insert(QStringLiteral("box"), QJsonArray{head.box.X1, head.box.Y1, head.box.X2, head.box.Y2});
    if (const std::optional<FrameQuad>& c = head.pictureCorners)
        out.insert(QStringLiteral("corners"),
                   QJsonArray{c->topLeft.x(), c->topLeft.y(), c->topRight.x(), c->topRight.y(), c->bottomLeft.x(),
                              c->bottomLeft.y(), c->bottomRight.x(), c->bottomRight.y()});
    out.insert(QStringLiteral("size"), QJsonArray{frame.width(), frame.height()});
    out.insert(QStringLiteral("coded"), head.coded);
    out.insert(QStringLiteral("SheetNumber"), texts.SheetNumber);
    out.insert(QStringLiteral("SheetBooklet"), texts.SheetBooklet);
    const SheetDoubts& d = texts.doubts;
    QJsonObject doubts;
    // Every field's text is written. Its flags go under doubts only when they contain a '?', so
    // doubts lists just the fields in question.
    auto field = [&](const char* name, const QString& text, const QString& flags) {
        out.insert(QLatin1String(name), text);
        if (flags.contains(u'?'))
            doubts.insert(QLatin1String(name), flags);
    };
    // KTT sheets have one answer string; SBS sheets have a session and five blocks; LGS sheets
    // have a session plus verbal and numerical parts.
    switch (kind) {
    case SheetKind::KTT:
        field("SheetAnswers", texts.SheetAnswers, d.SheetAnswers);
        break;
    case SheetKind::SBS:
        out.insert(QStringLiteral("SheetSession"), texts.SheetSession);
        field("SheetBlock1", texts.SheetBlock1, d.SheetBlock1);
        field("SheetBlock2", texts.SheetBlock2, d.SheetBlock2);
        field("SheetBlock3", texts.SheetBlock3, d.SheetBlock3);
        field("SheetBlock4", texts.SheetBlock4, d.SheetBlock4);
        field("SheetBlock5", texts.SheetBlock5, d.SheetBlock5);
        break;
    case SheetKind::LGS:
        out.insert(QStringLiteral("SheetSession"), texts.SheetSession);
        field("SheetVerbal", texts.SheetVerbal, d.SheetVerbal);
        field("SheetNumerical", texts.SheetNumerical, d.SheetNumerical);
        break;
    }
    // The booklet text was written without the field helper, so its doubt is checked here on its
    // own.
    if (d.SheetBooklet.contains(u'?'))
        doubts.insert(QStringLiteral("SheetBooklet"), d.SheetBooklet);
    if (!doubts.isEmpty())
        out.insert(QStringLiteral("doubts"), doubts);
    out.insert(QStringLiteral("ms"), QJsonObject{{QStringLiteral("cleanup"), head.times.cleanup},
                                                 {QStringLiteral("skew"), head.times.skew},
                                                 {QStringLiteral("frame"), head.times.frame},
                                                 {QStringLiteral("marks"), head.times.marks},
                                                 {QStringLiteral("total"), head.times.total}});
    return out;
}

} // namespace

// Chooses the application type, parses and checks the options, then writes one compact JSON line
// per page of each file. Any usage error returns 2.
int main(int argc, char* argv[]) {
    // A PDF is written and drawn with the GUI's painting, which needs no
    // screen: the tool runs the same in a terminal with none.
    const bool asPdf = std::any_of(argv + 1, argv + argc, [](const char* a) { return qstrcmp(a, "--as-pdf") == 0; });
    if (asPdf && !qEnvironmentVariableIsSet("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    // A GUI application is built only when PDFs are drawn; either kind is held through its
    // QCoreApplication base.
    std::unique_ptr<QCoreApplication> app(asPdf ? new QGuiApplication(argc, argv) : new QCoreApplication(argc, argv));
    QCoreApplication::setApplicationName(QStringLiteral("sheetread"));
    QCommandLineParser parser;
    parser.setApplicationDescription(
        QStringLiteral("Cevap kâğıdı resimlerini okur; her dosya için bir satır JSON yazar."));
    parser.addHelpOption();
    const QCommandLineOption kindOption(QStringLiteral("kind"), QStringLiteral("Sınav türü: ktt, sbs veya lgs."),
                                        QStringLiteral("tür"));
    // The defaults are those of a new settings row and of a newly opened
    // reading window.
    const ReadSettings defaults;
    // The default values appear in the help text and are also each option's default, so an option
    // left out yields the value of a new ReadSettings.
    const QString minText = QString::number(defaults.MinOkuma);
    const QString ciftText = QString::number(defaults.Ciftark);
    const QString contrastText = QString::number(defaults.contrast);
    const QCommandLineOption minOption(QStringLiteral("min-okuma"),
                                       QStringLiteral("Minimum okuma değeri (%1).").arg(minText), QStringLiteral("N"),
                                       minText);
    const QCommandLineOption ciftOption(QStringLiteral("ciftark"),
                                        QStringLiteral("Çift işaret fark değeri (%1).").arg(ciftText),
                                        QStringLiteral("N"), ciftText);
    const QCommandLineOption contrastOption(QStringLiteral("contrast"),
                                            QStringLiteral("Kontrast değeri (%1).").arg(contrastText),
                                            QStringLiteral("N"), contrastText);
    const QCommandLineOption dOption(QStringLiteral("dkaydir"),
                                     QStringLiteral("Sütunlara eklenen kaydırma, piksel (0)."), QStringLiteral("N"),
                                     QStringLiteral("0"));
    const QCommandLineOption yOption(QStringLiteral("ykaydir"),
                                     QStringLiteral("Satırlara eklenen kaydırma, piksel (0)."), QStringLiteral("N"),
                                     QStringLiteral("0"));
    const QCommandLineOption saveOption(
        QStringLiteral("save"),
        QStringLiteral("Her resmi ve okunan kâğıdı (örneklenen noktalar boyalı) bu klasöre PNG olarak yazar."),
        QStringLiteral("klasör"));
    const QCommandLineOption pdfOption(
        QStringLiteral("as-pdf"),
        QStringLiteral("Her resmi bir fotokopi makinesinin PDF sayfası olarak okur: resim kendi çözünürlüğünde tek "
                       "sayfalık bir PDF'e yazılır ve okuma klasörü gibi 200 dpi'da çizilir."));
    parser.addOptions({kindOption, minOption, ciftOption, contrastOption, dOption, yOption, saveOption, pdfOption});
    parser.addPositionalArgument(QStringLiteral("dosya"), QStringLiteral("Okunacak resimler."),
                                 QStringLiteral("DOSYA..."));
    parser.process(*app);

    QTextStream err(stderr);
    const std::optional<SheetKind> kind = kindFromText(parser.value(kindOption));
    if (!kind) {
        err << "Sınav türü --kind ile ktt, sbs veya lgs olarak verilmelidir.\n";
        return 2;
    }
    ReadSettings settings;
    // The references let the loop write each parsed value straight into settings. All four values
    // are checked before stopping, so every bad value is reported at once.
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
    // Contrast is parsed as a double, so it is checked apart from the integer options.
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

    const QString saveDir = parser.value(saveOption);
    // mkpath also succeeds when the folder already exists.
    if (!saveDir.isEmpty() && !QDir().mkpath(saveDir)) {
        err << "Klasör oluşturulamadı: " << saveDir << '\n';
        return 2;
    }

    QTextStream out(stdout);
    for (const QString& file : parser.positionalArguments()) {
        // Every page of a multi-page TIFF is a sheet of its own.
        const int pages = std::max(1, imaging::PictureFilePages(file));
        for (int page = 0; page < pages; ++page) {
            out << QJsonDocument(readPage(file, page, pages, *kind, settings, saveDir, asPdf))
                       .toJson(QJsonDocument::Compact)
                << '\n';
            // Flushing after each line lets a reader of stdout see each sheet as soon as it is
            // read.
            out.flush();
        }
    }
    return 0;
}
