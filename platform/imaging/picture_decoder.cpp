/*
 * Decodes pictures from a device, a byte array or a file into an upright QImage that fits a
 * DecodeLimits. Each entry point ends in decodeWith, which refuses unreadable, corrupt or
 * oversized input before any pixels are read. When a limit applies, it asks the reader for the
 * reduced size directly, so the full image is never held. DecodePicture reads a second time by
 * content alone when a format hint led to a failure. ReducedSize holds the scaling arithmetic on
 * its own, for callers that need the target size without decoding.
 */
#include "platform/imaging/picture_decoder.h"

#include <QBuffer>
#include <QFile>
#include <QImageIOHandler>
#include <QImageReader>

#include <algorithm>

namespace imaging {

namespace {

// Tests only the quarter-turn bit; in Qt the 270-degree and mirrored-turn values contain it, so
// every transformation that swaps width and height is caught.
bool swapsSides(QImageIOHandler::Transformations t) { return t.testFlag(QImageIOHandler::TransformationRotate90); }

DecodedPicture failed(DecodeStatus status, const QString& text) {
    DecodedPicture out;
    out.status = status;
    out.errorText = text;
    return out;
}

// The checks run in order: page, readability, stored size, pixel count. Each failure returns
// before read(), so a refused picture costs no decoding.
DecodedPicture decodeWith(QImageReader& reader, DecodeLimits limits, int page = 0) {
    if (page > 0 && !reader.jumpToImage(page))
        return failed(DecodeStatus::NotFound, QStringLiteral("Resim okunamadı: dosyada %1. sayfa yok.").arg(page + 1));
    if (!reader.canRead())
        return failed(DecodeStatus::NotAPicture, QStringLiteral("Dosya bir resim değil."));
    const QSize stored = reader.size();
    if (!stored.isValid())
        return failed(DecodeStatus::Corrupt, QStringLiteral("Resim okunamadı: resim verisi bozuk."));
    // The product is taken in qint64, since two int sides can exceed the int range.
    if (qint64(stored.width()) * stored.height() > MaxPicturePixels)
        return failed(DecodeStatus::TooLarge,
                      QStringLiteral("Resim çok büyük (%1 x %2 piksel); en çok 100 megapiksellik resimler okunur.")
                          .arg(stored.width())
                          .arg(stored.height()));

    const QImageIOHandler::Transformations turn = reader.transformation();
    // Limits apply to the upright picture. A 4000x3000 photo with a quarter turn is judged as
    // 3000x4000.
    const QSize upright = swapsSides(turn) ? stored.transposed() : stored;
    const QSize target = ReducedSize(upright, limits);
    const bool reduce = target != upright;
    // The reader scales before it turns the image, so the target goes back to stored orientation.
    // With PhotoLimits the target 600x800 is set as 800x600.
    if (reduce)
        reader.setScaledSize(swapsSides(turn) ? target.transposed() : target);
    reader.setAutoTransform(true);

    DecodedPicture out;
    // The format is taken before read(), from what the reader detected in the content.
    out.format = reader.format();
    out.storedSize = stored;
    out.image = reader.read();
    if (out.image.isNull())
        return failed(DecodeStatus::Corrupt, QStringLiteral("Resim okunamadı: resim verisi bozuk."));
    out.status = DecodeStatus::Ok;
    out.turned = turn != QImageIOHandler::TransformationNone;
    out.reduced = reduce;
    return out;
}

} // namespace

// Takes the smallest ratio among the set limits, keeps the aspect and never enlarges. For example,
// 5000x100 with maxLongSide 800 gives scale 0.16 and 800x16.
QSize ReducedSize(QSize upright, DecodeLimits limits) {
    // An empty size would divide by zero, so it is returned as it is.
    if (upright.isEmpty())
        return upright;
    double scale = 1.0;
    if (limits.maxWidth > 0 && upright.width() > limits.maxWidth)
        scale = std::min(scale, double(limits.maxWidth) / upright.width());
    if (limits.maxHeight > 0 && upright.height() > limits.maxHeight)
        scale = std::min(scale, double(limits.maxHeight) / upright.height());
    const int longSide = std::max(upright.width(), upright.height());
    if (limits.maxLongSide > 0 && longSide > limits.maxLongSide)
        scale = std::min(scale, double(limits.maxLongSide) / longSide);
    if (scale >= 1.0)
        return upright;
    // Each side stays at least one pixel, so a thin strip never rounds to zero.
    return QSize(std::max(1, qRound(upright.width() * scale)), std::max(1, qRound(upright.height() * scale)));
}

DecodedPicture DecodePicture(QIODevice* device, DecodeLimits limits, const QByteArray& formatHint, int page) {
    // A page read uses content detection only and has no hinted retry.
    if (page > 0) {
        QImageReader reader(device);
        return decodeWith(reader, limits, page);
    }
    // The position is remembered so that the retry can read the same bytes again.
    const qint64 start = device->pos();
    QImageReader reader(device, formatHint);
    reader.setAutoDetectImageFormat(true);
    DecodedPicture out = decodeWith(reader, limits);
    // A TooLarge answer stands. A retry happens only when a hint was given and the device can seek
    // back.
    if (out.status != DecodeStatus::Ok && out.status != DecodeStatus::TooLarge && !formatHint.isEmpty() &&
        device->seek(start)) {
        // The name's extension lied about the content: let the content decide.
        QImageReader byContent(device);
        out = decodeWith(byContent, limits);
    }
    return out;
}

DecodedPicture DecodePictureBytes(const QByteArray& bytes, DecodeLimits limits, const QByteArray& formatHint) {
    // The buffer only has to outlive the call, because decoding finishes before DecodePicture
    // returns.
    QBuffer buffer;
    buffer.setData(bytes);
    buffer.open(QIODevice::ReadOnly);
    return DecodePicture(&buffer, limits, formatHint);
}

DecodedPicture DecodePictureFile(const QString& path, DecodeLimits limits, int page) {
    QFile file(path);
    // A missing file and one that cannot be opened both report NotFound, with different texts.
    if (!file.exists())
        return failed(DecodeStatus::NotFound, QStringLiteral("Resim okunamadı: dosya bulunamadı."));
    if (!file.open(QIODevice::ReadOnly))
        return failed(DecodeStatus::NotFound, QStringLiteral("Resim okunamadı: dosya açılamadı."));
    // No hint is passed, so the content alone decides the format.
    return DecodePicture(&file, limits, {}, page);
}

int PictureFilePages(const QString& path) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return 0;
    return PicturePages(&file);
}

int PicturePages(QIODevice* device) {
    QImageReader reader(device);
    if (!reader.canRead())
        return 0;
    // A readable picture counts as at least one page, even when the reader reports no count.
    return std::max(1, reader.imageCount());
}

} // namespace imaging
