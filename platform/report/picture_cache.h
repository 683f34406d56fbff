#pragma once
// Pictures a report prints, decoded at the size they print. A picture that
// every page repeats (the school's logo, the grade pictures) is decoded once
// and its pixels shared by every page; a photo costs its printed size, not
// its stored one.

#include <QByteArray>
#include <QImage>
#include <QList>
#include <QSizeF>

namespace report {

// Pictures are kept sharp enough for paper at this resolution.
inline constexpr double PictureDpi = 200;

// The largest size, in pixels, a picture printed in `box` (design units)
// is kept at.
QSize printPixels(const QSizeF& box);

class PictureCache {
public:
    // `bytes` decoded, turned upright, within printPixels(box); a null image
    // when they hold no picture. The last few pictures are remembered: the
    // same bytes for the same box give the same shared image.
    QImage picture(const QByteArray& bytes, const QSizeF& box);

private:
    struct Entry {
        QByteArray bytes;
        QSize size;
        QImage image;
    };
    QList<Entry> m_recent; // most recent first
};

} // namespace report
