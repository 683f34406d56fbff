#pragma once

#include "platform/capture/video_source.h"

#include <QList>

// Serves given images as video frames, for tests and benchmarks. It has one
// input; like a camera it must be connected and running before it delivers,
// and after a disconnect it keeps the last frame it delivered.
//
// The current image is the frame until the source advances: by advance(), or
// by itself after every readsPerImage() calls of newestFrame() while running
// (0, the default, never advances by itself). Past the last image the source
// does what whenExhausted() says.
class ImageSource : public VideoSource {
    Q_OBJECT

public:
    enum class WhenExhausted {
        RepeatLast, // the last image stays the frame
        GoEmpty,    // no frame any more
        StartOver,  // back to the first image
    };

    explicit ImageSource(const QList<QImage>& images = {}, QObject* parent = nullptr);

    // Appends an image; a null image is refused with an error text.
    bool addImage(const QImage& image);
    // Appends the image of a file; an unreadable file is refused with an error text.
    bool addFile(const QString& path);
    int imageCount() const;
    // Position of the current image; imageCount() once gone empty.
    int currentIndex() const;

    void setReadsPerImage(int reads);
    int readsPerImage() const;
    void setWhenExhausted(WhenExhausted behaviour);
    WhenExhausted whenExhausted() const;

    // Moves to the next image; false when there was no next one (the source
    // then repeats, goes empty or starts over). While running the new frame
    // is delivered at once.
    bool advance();
    // Back to the first image, the read count reset.
    void rewind();

    QStringList videoInputs() override;
    bool connectInput() override;
    void disconnectInput() override;
    bool isConnected() const override;
    bool run() override;
    bool isRunning() const override;
    QImage newestFrame() override;
    QImage previewFrame() const override;
    QDialog* createSettingsDialog(QWidget* parent = nullptr) override;

private:
    QImage currentImage() const;
    void deliver();
    void explainMissingFrame() const;

    QList<QImage> m_images;
    int m_index = 0;
    int m_readsHere = 0;
    int m_readsPerImage = 0;
    WhenExhausted m_whenExhausted = WhenExhausted::RepeatLast;
    bool m_connected = false;
    bool m_running = false;
    QImage m_delivered;
};
