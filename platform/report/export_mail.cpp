/*
 * Builds an unsent e-mail message that carries the report as a PDF attachment. MailExporter::write
 * has the registered "pdf" exporter write into a temporary folder, reads the file back and hands
 * the bytes to mailMessage. mailMessage lays out the headers and two base64 MIME parts. headerText
 * and base64Lines keep header words and body lines within mail line limits.
 */
#include "platform/report/export_file.h"
#include "platform/report/export_formats.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QUrl>
#include <QUuid>

#include <algorithm>

namespace report {

namespace {

QString tr(const char* text) { return QCoreApplication::translate("report", text); }

// A header text outside ASCII as RFC 2047 encoded words. Folded, each word
// is short enough for a header line and never splits a letter; parameters
// in quotes take one word, as folding inside quotes is not allowed.
enum class Fold { Lines, None };
QByteArray headerText(const QString& text, Fold fold = Fold::Lines) {
    const QByteArray utf8 = text.toUtf8();
    // Pure ASCII without quotes or line breaks goes out unchanged; an empty text also counts as
    // plain and gives an empty header value.
    const bool plain = std::all_of(utf8.cbegin(), utf8.cend(),
                                   [](char c) { return uchar(c) < 0x80 && c != '"' && c != '\r' && c != '\n'; });
    if (plain)
        return utf8;
    if (fold == Fold::None)
        return "=?UTF-8?B?" + utf8.toBase64() + "?=";
    QList<QByteArray> words;
    QByteArray chunk;
    for (qsizetype i = 0; i < text.size();) {
        // A surrogate pair is taken as one letter, so no word ends between its halves.
        const qsizetype length = text[i].isHighSurrogate() && i + 1 < text.size() ? 2 : 1;
        const QByteArray letter = text.mid(i, length).toUtf8();
        i += length;
        // At most 39 bytes per word: their base64 is 52 characters, which with the 12 characters
        // of "=?UTF-8?B?" and "?=" makes a 64-character word.
        if (chunk.size() + letter.size() > 39) {
            words << "=?UTF-8?B?" + chunk.toBase64() + "?=";
            chunk.clear();
        }
        chunk += letter;
    }
    words << "=?UTF-8?B?" + chunk.toBase64() + "?=";
    // A CRLF followed by a space folds the header, so each word after the first sits on a
    // continuation line.
    return words.join("\r\n ");
}

// Base64 in lines of 76 characters, as MIME wants them.
QByteArray base64Lines(const QByteArray& data) {
    const QByteArray encoded = data.toBase64();
    QByteArray out;
    for (qsizetype i = 0; i < encoded.size(); i += 76)
        out += encoded.mid(i, 76) + "\r\n";
    return out;
}

} // namespace

QByteArray mailMessage(const QByteArray& pdf, const QString& attachmentName, const DocumentInfo& info) {
    // The boundary starts with "=_", which base64 text cannot contain because base64 has no
    // underscore, and a fresh UUID makes it differ per message.
    const QByteArray boundary = "=_kalevra_" + QUuid::createUuid().toByteArray(QUuid::Id128);
    // Without a title, the subject is the attachment name minus its last suffix, e.g. "Report.pdf"
    // gives "Report".
    const QString subject = info.title.isEmpty() ? QFileInfo(attachmentName).completeBaseName() : info.title;
    const QString body = tr("Rapor ekteki PDF dosyasındadır: %1").arg(attachmentName) + QLatin1Char('\n');
    QByteArray m;
    m += "MIME-Version: 1.0\r\n";
    m += "Date: " + QDateTime::currentDateTime().toString(Qt::RFC2822Date).toLatin1() + "\r\n";
    m += "Subject: " + headerText(subject) + "\r\n";
    if (!info.creator.isEmpty())
        m += "X-Mailer: " + headerText(info.creator) + "\r\n";
    // Mail programs open a message marked unsent as a draft to address and send.
    m += "X-Unsent: 1\r\n";
    m += "Content-Type: multipart/mixed;\r\n boundary=\"" + boundary + "\"\r\n\r\n";
    m += "--" + boundary + "\r\n";
    m += "Content-Type: text/plain; charset=UTF-8\r\nContent-Transfer-Encoding: base64\r\n\r\n";
    m += base64Lines(body.toUtf8());
    m += "--" + boundary + "\r\n";
    m += "Content-Type: application/pdf; name=\"" + headerText(attachmentName, Fold::None) + "\"\r\n";
    m += "Content-Transfer-Encoding: base64\r\n";
    // The quoted filename holds one encoded word for readers of that form. filename* repeats the
    // name percent-encoded as UTF-8 for readers that take that form instead.
    m += "Content-Disposition: attachment; filename=\"" + headerText(attachmentName, Fold::None) +
         "\"; filename*=UTF-8''" + QUrl::toPercentEncoding(attachmentName) + "\r\n\r\n";
    m += base64Lines(pdf);
    m += "--" + boundary + "--\r\n";
    return m;
}

QString MailExporter::title() const { return tr("E-posta iletisi (PDF ekli)"); }

bool MailExporter::write(const PreparedReport& report, const QString& path, QString* error) const {
    const Exporter* pdfExporter = Exporters::find(QStringLiteral("pdf"));
    QTemporaryDir folder;
    if (!pdfExporter || !folder.isValid()) {
        if (error)
            *error = cannotWriteMessage(path, folder.errorString());
        return false;
    }
    // The attachment is named after the target, so "out/Report.eml" yields "Report.pdf". The PDF
    // itself is written under a fixed name inside the temporary folder, which is removed with
    // `folder` when write returns.
    const QString attachment = QFileInfo(path).completeBaseName() + QStringLiteral(".pdf");
    const QString pdfPath = folder.filePath(QStringLiteral("report.pdf"));
    if (!pdfExporter->write(report, pdfPath, error))
        return false;
    QFile pdf(pdfPath);
    if (!pdf.open(QIODevice::ReadOnly)) {
        if (error)
            *error = cannotWriteMessage(path, pdf.errorString());
        return false;
    }
    return writeExportFile(path, mailMessage(pdf.readAll(), attachment, documentInfo()), error);
}

} // namespace report
