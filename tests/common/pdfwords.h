#pragma once
// The words of a PDF with their boxes, as `pdftotext -bbox` reads them back:
// what a printed page really shows, and where.

#include <QList>
#include <QProcess>
#include <QRectF>
#include <QString>
#include <QXmlStreamReader>

#include <cmath>

struct PdfWord {
    int page = 0; // from 0
    QString text;
    QRectF box; // points, from the page's top-left corner

    // The box of character `i`: the word's width shared out evenly, which is
    // exact for a fixed-pitch font.
    QRectF character(int i) const {
        const double pitch = box.width() / std::max<qsizetype>(1, text.size());
        return QRectF(box.left() + i * pitch, box.top(), pitch, box.height());
    }
    bool operator==(const PdfWord&) const = default;
};

// Every word of every page in reading order; empty with `error` set when
// pdftotext is missing or fails.
inline QList<PdfWord> pdfWords(const QString& path, QString* error) {
    QProcess p;
    p.start(QStringLiteral("pdftotext"), {QStringLiteral("-bbox"), path, QStringLiteral("-")});
    if (!p.waitForFinished(60000) || p.exitCode() != 0) {
        *error = QStringLiteral("pdftotext -bbox failed on %1: %2 %3")
                     .arg(path, p.errorString(), QString::fromUtf8(p.readAllStandardError()));
        return {};
    }
    QList<PdfWord> words;
    QXmlStreamReader xml(p.readAllStandardOutput());
    int page = -1;
    while (!xml.atEnd()) {
        if (xml.readNext() != QXmlStreamReader::StartElement)
            continue;
        if (xml.name() == QLatin1String("page")) {
            ++page;
        } else if (xml.name() == QLatin1String("word")) {
            const auto a = xml.attributes();
            const double x0 = a.value(QLatin1String("xMin")).toDouble(), y0 = a.value(QLatin1String("yMin")).toDouble();
            const double x1 = a.value(QLatin1String("xMax")).toDouble(), y1 = a.value(QLatin1String("yMax")).toDouble();
            words.append({page, xml.readElementText(), QRectF(QPointF(x0, y0), QPointF(x1, y1))});
        }
    }
    if (xml.hasError())
        *error = QStringLiteral("pdftotext -bbox gave no readable XML: %1").arg(xml.errorString());
    return words;
}
