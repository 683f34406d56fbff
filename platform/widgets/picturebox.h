#pragma once

#include <QByteArray>
#include <QFrame>
#include <QImage>

namespace widgets {

// A picture control. Pictures are turned upright by their EXIF orientation
// and reduced to at most 800 pixels on the longer side as they are decoded.
// It remembers, when the picture came from JPEG data (a .jpg file or a JPEG
// blob) that needed neither, those exact bytes, so the picture can be stored
// again without re-encoding.
class PictureBox : public QFrame {
    Q_OBJECT
public:
    // Stretch fills the box; Fit keeps the proportions, shrinking or growing
    // the picture into the box; both centre what they draw.
    enum class Scaling { Stretch, Fit, Center };

    explicit PictureBox(QWidget* parent = nullptr);

    Scaling scaling() const { return m_scaling; }
    void setScaling(Scaling scaling);

    bool isEmpty() const { return m_image.isNull(); }
    QImage image() const { return m_image; }
    // The original JPEG bytes; empty when the picture is not from JPEG data.
    QByteArray jpegSource() const { return m_jpeg; }
    bool isJpeg() const { return !m_jpeg.isEmpty(); }

    void clear();
    void setImage(const QImage& image);     // a bitmap: no JPEG bytes kept
    bool loadJpeg(const QByteArray& bytes); // false leaves the picture as it was
    // Loads any picture format Qt reads, told by the file's content. False
    // leaves the picture as it was, with the reason for the teacher in *error.
    bool loadFromFile(const QString& path, QString* error = nullptr);

    // The picture as JPEG bytes: the original bytes of a JPEG, else the
    // picture encoded at the default quality. Empty for an empty box; *ok is
    // false only when encoding failed.
    QByteArray toJpeg(bool* ok = nullptr) const;

    // Reads a picture file without showing it; false when it cannot be read.
    static bool readPictureFile(const QString& path, QImage* image, QByteArray* jpegBytes, QString* error = nullptr);

signals:
    void pictureChanged();
    void clicked();

protected:
    void paintEvent(QPaintEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;

private:
    QImage m_image;
    QByteArray m_jpeg;
    Scaling m_scaling = Scaling::Fit;
};

} // namespace widgets
