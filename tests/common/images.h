#pragma once

#include <QBuffer>
#include <QByteArray>
#include <QColor>
#include <QImage>
#include <QImageWriter>
#include <QSize>
#include <QtEndian>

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
