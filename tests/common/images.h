#pragma once

#include <QBuffer>
#include <QByteArray>
#include <QColor>
#include <QImage>
#include <QImageWriter>
#include <QSize>
#include <QtEndian>

#include <iterator>

// A picture of one colour.
inline QImage filledImage(QSize size, const QColor& colour) {
    QImage image(size, QImage::Format_RGB32);
    image.fill(colour);
    return image;
}

// A picture of one colour, encoded in the given format ("png", "jpeg", "bmp"),
// at the writer's own quality unless one is given.
inline QByteArray encodedImage(const char* format, QSize size, const QColor& colour, int quality = -1) {
    const QImage image = filledImage(size, colour);
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    QImageWriter writer(&buffer, format);
    writer.setQuality(quality);
    writer.write(image);
    return bytes;
}

inline bool isJpeg(const QByteArray& bytes) { return bytes.startsWith("\xFF\xD8\xFF"); }

// A BMP header that claims the given size, with no pixels behind it.
inline QByteArray bmpHeaderClaiming(qint32 width, qint32 height) {
    QByteArray b(54, 0);
    b[0] = 'B';
    b[1] = 'M';
    qToLittleEndian<quint32>(54, b.data() + 10);
    qToLittleEndian<quint32>(40, b.data() + 14);
    qToLittleEndian<qint32>(width, b.data() + 18);
    qToLittleEndian<qint32>(height, b.data() + 22);
    qToLittleEndian<quint16>(1, b.data() + 26);
    qToLittleEndian<quint16>(24, b.data() + 28);
    return b;
}

// An uncompressed RGB TIFF with one page per picture, as a document scanner
// writes a stack of sheets into one file.
inline QByteArray multiPageTiff(const QList<QImage>& pages) {
    QByteArray out("II*\0\0\0\0\0", 8);
    const auto put16 = [&out](quint16 v) {
        char b[2];
        qToLittleEndian(v, b);
        out.append(b, 2);
    };
    const auto put32 = [&out](quint32 v) {
        char b[4];
        qToLittleEndian(v, b);
        out.append(b, 4);
    };
    const auto patch32 = [&out](qsizetype at, quint32 v) { qToLittleEndian(v, out.data() + at); };
    qsizetype nextLink = 4; // where the offset of the next page's directory goes
    for (const QImage& page : pages) {
        const QImage rgb = page.convertToFormat(QImage::Format_RGB888);
        const quint32 pixels = quint32(out.size());
        for (int y = 0; y < rgb.height(); ++y)
            out.append(reinterpret_cast<const char*>(rgb.constScanLine(y)), rgb.width() * 3);
        const quint32 bits = quint32(out.size());
        put16(8);
        put16(8);
        put16(8);
        if (out.size() % 2)
            out.append('\0');
        patch32(nextLink, quint32(out.size()));
        const struct {
            quint16 tag, type;
            quint32 count, value;
        } entries[] = {{256, 4, 1, quint32(rgb.width())},
                       {257, 4, 1, quint32(rgb.height())},
                       {258, 3, 3, bits},
                       {259, 3, 1, 1},
                       {262, 3, 1, 2},
                       {273, 4, 1, pixels},
                       {277, 3, 1, 3},
                       {278, 4, 1, quint32(rgb.height())},
                       {279, 4, 1, quint32(rgb.width() * rgb.height() * 3)},
                       {284, 3, 1, 1}};
        put16(quint16(std::size(entries)));
        for (const auto& e : entries) {
            put16(e.tag);
            put16(e.type);
            put32(e.count);
            if (e.type == 3 && e.count == 1) {
                put16(quint16(e.value));
                put16(0);
            } else {
                put32(e.value);
            }
        }
        nextLink = out.size();
        put32(0);
    }
    return out;
}

// A JPEG whose EXIF block asks for the given orientation (6: turn a quarter
// clockwise to show it upright).
inline QByteArray jpegWithOrientation(QSize stored, quint16 orientation) {
    const QByteArray plain = encodedImage("jpeg", stored, Qt::gray);
    QByteArray tiff("MM\0\x2a\0\0\0\x08", 8);
    auto be16 = [](quint16 v) {
        QByteArray b(2, 0);
        qToBigEndian(v, b.data());
        return b;
    };
    auto be32 = [](quint32 v) {
        QByteArray b(4, 0);
        qToBigEndian(v, b.data());
        return b;
    };
    tiff += be16(1) + be16(0x0112) + be16(3) + be32(1) + be16(orientation) + be16(0) + be32(0);
    const QByteArray payload = QByteArray("Exif\0\0", 6) + tiff;
    const QByteArray app1 = QByteArray("\xFF\xE1", 2) + be16(quint16(payload.size() + 2)) + payload;
    return plain.left(2) + app1 + plain.mid(2);
}
