#include "platform/widgets/picturebox.h"

#include <QBuffer>
#include <QFile>
#include <QFileInfo>
#include <QImageReader>
#include <QImageWriter>
#include <QMouseEvent>
#include <QPainter>

namespace widgets {

namespace {

bool decode(const QByteArray& bytes, const QByteArray& formatHint, QImage* image, QByteArray* format) {
    QBuffer buffer;
    buffer.setData(bytes);
    buffer.open(QIODevice::ReadOnly);
    QImageReader reader(&buffer, formatHint);
    reader.setAutoDetectImageFormat(true);
    QImage out = reader.read();
    if (out.isNull() && !formatHint.isEmpty()) {
        // The extension lied about the content: let the content decide.
        buffer.seek(0);
        QImageReader byContent(&buffer);
        out = byContent.read();
        *format = byContent.format();
    } else {
        *format = reader.format();
    }
    if (out.isNull())
        return false;
    *image = out;
    return true;
}

} // namespace

PictureBox::PictureBox(QWidget* parent) : QFrame(parent) {}

void PictureBox::setScaling(Scaling scaling) {
    m_scaling = scaling;
    update();
}

void PictureBox::clear() {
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
    QImage image;
    QByteArray format;
    if (bytes.isEmpty() || !decode(bytes, "jpeg", &image, &format))
        return false;
    m_image = image;
    m_jpeg = format == "jpeg" ? bytes : QByteArray();
    update();
    emit pictureChanged();
    return true;
}

bool PictureBox::readPictureFile(const QString& path, QImage* image, QByteArray* jpegBytes) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return false;
    const QByteArray bytes = file.readAll();
    QByteArray hint = QFileInfo(path).suffix().toLower().toLatin1();
    if (hint == "jpg" || hint == "jpe" || hint == "jfif")
        hint = "jpeg";
    QByteArray format;
    if (!decode(bytes, hint, image, &format))
        return false;
    *jpegBytes = format == "jpeg" ? bytes : QByteArray();
    return true;
}

bool PictureBox::loadFromFile(const QString& path) {
    QImage image;
    QByteArray jpeg;
    if (!readPictureFile(path, &image, &jpeg))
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
    target.moveCenter(box.center());
    painter.drawImage(target, m_image);
}

void PictureBox::mouseReleaseEvent(QMouseEvent* event) {
    QFrame::mouseReleaseEvent(event);
    if (event->button() == Qt::LeftButton && rect().contains(event->position().toPoint()))
        emit clicked();
}

} // namespace widgets
