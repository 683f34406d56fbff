/*
 * Serves a fixed list of images as a camera's frames. Images are converted to RGB32 as they are
 * added. m_index points at the current one, and deliver() copies it into m_delivered, which both
 * newestFrame() and previewFrame() return. When readsPerImage is above zero, each run of that many
 * newestFrame() reads advances to the next image. Past the last image, WhenExhausted decides
 * whether the last image repeats, the source goes empty, or it starts over.
 */
#include "platform/capture/image_source.h"

#include <QDir>
#include <QImageReader>

ImageSource::ImageSource(const QList<QImage>& images, QObject* parent) : VideoSource(parent) {
    for (const QImage& image : images)
        addImage(image);
}

bool ImageSource::addImage(const QImage& image) {
    if (image.isNull()) {
        fail(QStringLiteral("Boş görüntü eklenemez."));
        return false;
    }
    // Frames come in one format, as a camera's do.
    m_images.append(image.convertToFormat(QImage::Format_RGB32));
    clearError();
    return true;
}

bool ImageSource::addFile(const QString& path) {
    QImageReader reader(path);
    const QImage image = reader.read();
    if (image.isNull()) {
        fail(QStringLiteral("Görüntü dosyası okunamadı: ") + QDir::toNativeSeparators(path));
        return false;
    }
    return addImage(image);
}

int ImageSource::imageCount() const { return m_images.size(); }

int ImageSource::currentIndex() const { return m_index; }

void ImageSource::setReadsPerImage(int reads) {
    // A negative count clamps to 0, which turns off automatic advancing; the reads counted so far
    // restart.
    m_readsPerImage = qMax(0, reads);
    m_readsHere = 0;
}

int ImageSource::readsPerImage() const { return m_readsPerImage; }

void ImageSource::setWhenExhausted(WhenExhausted behaviour) { m_whenExhausted = behaviour; }

ImageSource::WhenExhausted ImageSource::whenExhausted() const { return m_whenExhausted; }

bool ImageSource::advance() {
    m_readsHere = 0;
    bool moved = false;
    // For example, with 3 images at index 2, GoEmpty sets index 3, so currentImage() is null. The
    // result is true only for a step within the list: repeating, going empty or wrapping to the
    // start give false. Once already empty, nothing changes.
    if (m_index + 1 < m_images.size()) {
        ++m_index;
        moved = true;
    } else if (m_index < m_images.size()) {
        switch (m_whenExhausted) {
        case WhenExhausted::RepeatLast:
            break;
        case WhenExhausted::GoEmpty:
            m_index = m_images.size();
            break;
        case WhenExhausted::StartOver:
            m_index = 0;
            break;
        }
    }
    // While stopped, m_delivered keeps the old frame until run() delivers again.
    if (m_running)
        deliver();
    return moved;
}

void ImageSource::rewind() {
    m_index = 0;
    m_readsHere = 0;
    if (m_running)
        deliver();
}

QStringList ImageSource::videoInputs() { return {QStringLiteral("Görüntü kaynağı")}; }

bool ImageSource::connectInput() {
    if (m_connected)
        return true;
    // The source has a single input, at index 0.
    if (selectedVideoInput() != 0) {
        fail(QStringLiteral("Seçilen görüntü kaynağı bulunamadı."));
        return false;
    }
    m_connected = true;
    clearError();
    return true;
}

void ImageSource::disconnectInput() {
    m_connected = false;
    m_running = false;
}

bool ImageSource::isConnected() const { return m_connected; }

bool ImageSource::run() {
    if (!m_connected) {
        fail(QStringLiteral("Görüntü kaynağı bağlı değil."));
        return false;
    }
    m_running = true;
    clearError();
    // Delivering at once gives the first read a frame without waiting for advance().
    deliver();
    return true;
}

bool ImageSource::isRunning() const { return m_running; }

QImage ImageSource::newestFrame() {
    // The frame is taken before counting the read. For example, with readsPerImage 2, reads 1 and
    // 2 return image 0 and read 3 returns image 1.
    const QImage frame = previewFrame();
    if (m_running && m_readsPerImage > 0 && ++m_readsHere >= m_readsPerImage)
        advance();
    return frame;
}

QImage ImageSource::previewFrame() const {
    if (m_delivered.isNull())
        explainMissingFrame();
    else
        setErrorQuietly(QString());
    return m_delivered;
}

QDialog* ImageSource::createSettingsDialog(QWidget* parent) {
    return createNothingToSetDialog(QStringLiteral("Bu görüntü kaynağında ayarlanacak bir şey yok."), parent);
}

// An index equal to the image count is the empty state left by GoEmpty.
QImage ImageSource::currentImage() const { return m_index < m_images.size() ? m_images.at(m_index) : QImage(); }

void ImageSource::deliver() {
    m_delivered = currentImage();
    if (!m_delivered.isNull())
        emit newFrame();
}

void ImageSource::explainMissingFrame() const {
    if (!m_running)
        setErrorQuietly(QStringLiteral("Görüntü kaynağı çalışmıyor."));
    else if (m_images.isEmpty())
        setErrorQuietly(QStringLiteral("Görüntü kaynağında görüntü yok."));
    else
        setErrorQuietly(QStringLiteral("Görüntü kaynağındaki görüntüler bitti."));
}
