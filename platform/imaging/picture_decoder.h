#pragma once

#include <QByteArray>
#include <QImage>
#include <QSize>
#include <QString>

class QIODevice;

namespace imaging {

// The one way pictures come into the program: photos, logos, camera frames
// and image files. A picture is turned upright by its EXIF orientation and,
// when it is larger than its use needs, decoded straight at the reduced size
// (a JPEG decoder scales while it decodes), so a phone photo or a 4K frame
// never costs its full size in memory.

// Pictures above this many pixels are refused as too large, whatever their use.
inline constexpr qint64 MaxPicturePixels = 100'000'000;
// Camera frames and sheet images are read at about this width.
inline constexpr int FrameWorkingWidth = 1280;
// Photos and logos are stored at most this long on their longer side.
inline constexpr int PhotoMaxSide = 800;

struct DecodeLimits {
    int maxWidth = 0;    // of the upright picture; 0 = any
    int maxLongSide = 0; // of the upright picture; 0 = any
    int maxHeight = 0;   // of the upright picture; 0 = any
};

inline DecodeLimits FrameLimits() { return {FrameWorkingWidth, 0}; }
inline DecodeLimits PhotoLimits() { return {0, PhotoMaxSide}; }

enum class DecodeStatus { Ok, NotFound, NotAPicture, Corrupt, TooLarge };

struct DecodedPicture {
    DecodeStatus status = DecodeStatus::NotAPicture;
    QImage image;        // upright, within the limits
    QByteArray format;   // as the content says: "jpeg", "png", ...
    QSize storedSize;    // as stored, before turning and reducing
    bool turned = false; // the EXIF orientation asked for a turn or a flip
    bool reduced = false;
    QString errorText; // Turkish, for the teacher; empty when Ok

    bool ok() const { return status == DecodeStatus::Ok; }
    // Nothing was changed: stored bytes of this format can be kept as they are.
    bool unchanged() const { return ok() && !turned && !reduced; }
};

// The upright size of a picture stored at `stored`, reduced to the limits
// (aspect kept, never enlarged).
QSize ReducedSize(QSize upright, DecodeLimits limits);

// page counts the pictures of a multi-page picture (a TIFF) from 0.
DecodedPicture DecodePicture(QIODevice* device, DecodeLimits limits, const QByteArray& formatHint = {}, int page = 0);
DecodedPicture DecodePictureBytes(const QByteArray& bytes, DecodeLimits limits, const QByteArray& formatHint = {});
DecodedPicture DecodePictureFile(const QString& path, DecodeLimits limits, int page = 0);
// The number of pictures a file holds: 1 for a single picture, the page
// count of a multi-page TIFF, 0 when it cannot be told.
int PictureFilePages(const QString& path);
// The same for a picture read from a device, from its current position.
int PicturePages(QIODevice* device);

} // namespace imaging
