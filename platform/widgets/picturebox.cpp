/*
 * Holds a decoded picture together with, when it came from JPEG data that decoding left unchanged,
 * those exact JPEG bytes, and paints the picture into the frame's contents area according to the
 * scaling mode. Every loader replaces the image and the bytes together and then emits
 * pictureChanged. setImage drops the bytes, so a later toJpeg encodes the bitmap. toJpeg returns
 * the kept bytes first and otherwise encodes a copy flattened onto white.
 */
#include "platform/widgets/picturebox.h"

#include "platform/imaging/picture_decoder.h"

#include <QBuffer>
#include <QFile>
#include <QImageWriter>
#include <QMouseEvent>
#include <QPainter>

namespace widgets {

PictureBox::PictureBox(QWidget* parent) : QFrame(parent) {}

void PictureBox::setScaling(Scaling scaling) {
    m_scaling = scaling;
    update();
}

void PictureBox::clear() {
    // Returning early keeps an already empty box from emitting pictureChanged again.
    if (m_image.isNull() && m_jpeg.isEmpty())
        return;
    m_image = QImage();
    m_jpeg.clear();
    update();
    emit pictureChanged();
}

void PictureBox::setImage(const QImage& image) {
    m_image = image;
    m_jpeg.clear();
    update();
    emit pictureChanged();
}

bool PictureBox::loadJpeg(const QByteArray& bytes) {
    if (bytes.isEmpty())
        return false;
    // A stored phone photo is decoded at the size it is shown at, at most.
    const imaging::DecodedPicture picture = imaging::DecodePictureBytes(bytes, imaging::PhotoLimits(), "jpeg");
    if (!picture.ok())
        return false;
    m_image = picture.image;
    // Bytes are kept only when the decoder reports the picture unchanged and in JPEG format; a
    // turned or reduced picture, or data of another format, keeps none, so toJpeg encodes what is
    // actually shown.
    m_jpeg = picture.unchanged() && picture.format == "jpeg" ? bytes : QByteArray();
    update();
    emit pictureChanged();
    return true;
}

bool PictureBox::readPictureFile(const QString& path, QImage* image, QByteArray* jpegBytes, QString* error) {
    const imaging::DecodedPicture picture = imaging::DecodePictureFile(path, imaging::PhotoLimits());
    if (!picture.ok()) {
        if (error)
            *error = picture.errorText;
        return false;
    }
    *image = picture.image;
    // Cleared first so the caller's buffer never carries bytes of an earlier picture when this one
    // keeps none.
    jpegBytes->clear();
    // A JPEG that needs no turn and no reduction is kept byte for byte.
    if (picture.unchanged() && picture.format == "jpeg") {
        QFile file(path);
        // A failed open still returns true: the image is loaded, only the bytes stay empty, and
        // toJpeg then encodes the image.
        if (file.open(QIODevice::ReadOnly))
            *jpegBytes = file.readAll();
    }
    return true;
}

bool PictureBox::loadFromFile(const QString& path, QString* error) {
    QImage image;
    QByteArray jpeg;
    // Decoding into locals first means a failed read leaves m_image and m_jpeg untouched.
    if (!readPictureFile(path, &image, &jpeg, error))
        return false;
    m_image = image;
    m_jpeg = jpeg;
    update();
    emit pictureChanged();
    return true;
}

QByteArray PictureBox::toJpeg(bool* ok) const {
    if (ok)
        *ok = true;
    if (!m_jpeg.isEmpty())
        return m_jpeg;
    // An empty box yields an empty array with *ok still true, so callers tell "nothing to store"
    // from a failed encode by *ok alone.
    if (m_image.isNull())
        return QByteArray();
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    QImageWriter writer(&buffer, "jpeg");
    // JPEG has no alpha channel: flatten onto white like a printed page.
    QImage flat(m_image.size(), QImage::Format_RGB32);
    flat.fill(Qt::white);
    QPainter(&flat).drawImage(0, 0, m_image);
    if (!writer.write(flat)) {
        if (ok)
            *ok = false;
        return QByteArray();
    }
    return bytes;
}

void PictureBox::paintEvent(QPaintEvent* event) {
    QFrame::paintEvent(event);
    if (m_image.isNull())
        return;
    QPainter painter(this);
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    const QRect box = contentsRect();
    QSize size = m_image.size();
    // Example with a 400x300 picture in a 200x200 box: Stretch draws 200x200, Fit draws 200x150,
    // Center keeps 400x300 overhanging the box; Fit also enlarges, a 100x50 picture becoming
    // 200x100.
    switch (m_scaling) {
    case Scaling::Stretch:
        size = box.size();
        break;
    case Scaling::Fit:
        size.scale(box.size(), Qt::KeepAspectRatio);
        break;
    case Scaling::Center:
        break;
    }
    QRect target(QPoint(0, 0), size);
    // Centring the target on the box centre is what makes all three modes centred.
    target.moveCenter(box.center());
    painter.drawImage(target, m_image);
}

void PictureBox::mouseReleaseEvent(QMouseEvent* event) {
    QFrame::mouseReleaseEvent(event);
    // Only a release inside the widget counts, so a press dragged off the picture before release
    // does not click.
    if (event->button() == Qt::LeftButton && rect().contains(event->position().toPoint()))
        emit clicked();
}

} // namespace widgets
