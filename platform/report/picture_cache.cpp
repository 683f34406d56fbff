/*
 * Decodes report pictures at the pixel size they print at and remembers the last few results, most
 * recently used first. A picture repeated across pages is then decoded once.
 */
#include "platform/report/picture_cache.h"

#include "platform/imaging/picture_decoder.h"

#include <cmath>

namespace report {

namespace {
// A card holds a few pictures of its own between two of every card's.
constexpr int Remembered = 8;
} // namespace

// Scales design units (1/96 inch) to PictureDpi and rounds up, never going below one pixel: a 96
// by 48 unit box gives 200 by 100 pixels.
QSize printPixels(const QSizeF& box) {
    const double scale = PictureDpi / 96.0;
    return QSize(std::max(1, int(std::ceil(box.width() * scale))), std::max(1, int(std::ceil(box.height() * scale))));
}

QImage PictureCache::picture(const QByteArray& bytes, const QSizeF& box) {
    if (bytes.isEmpty())
        return {};
    const QSize size = printPixels(box);
    // A hit needs both the same pixel size and the same bytes. The entry moves to the front, so
    // the one dropped is always the least recently used.
    for (qsizetype i = 0; i < m_recent.size(); ++i) {
        if (m_recent[i].size == size && m_recent[i].bytes == bytes) {
            m_recent.move(i, 0);
            return m_recent.first().image;
        }
    }
    const imaging::DecodedPicture decoded =
        imaging::DecodePictureBytes(bytes, imaging::DecodeLimits{size.width(), 0, size.height()});
    // The new entry goes first and the list is cut back to Remembered entries.
    m_recent.prepend({bytes, size, decoded.image});
    if (m_recent.size() > Remembered)
        m_recent.removeLast();
    return decoded.image;
}

} // namespace report
