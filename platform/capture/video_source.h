#pragma once

#include <QImage>
#include <QObject>
#include <QString>
#include <QStringList>

class QDialog;
class QWidget;

// A source of video frames as the reading windows use it: pick one of its
// inputs, connect, run, take the newest frame whenever it suits the caller,
// disconnect. Nothing here waits for a frame: a source that has none yet
// answers with a null image and says why in errorText().
class VideoSource : public QObject {
    Q_OBJECT

public:
    explicit VideoSource(QObject* parent = nullptr);

    // Names of the video inputs, in the order selectVideoInput() counts them.
    virtual QStringList videoInputs() = 0;

    // Chooses the input that the next connectInput() opens; -1 chooses none.
    // An index outside the list chooses none and returns false.
    bool selectVideoInput(int index);
    int selectedVideoInput() const;

    // Opens the chosen input; true at once when already connected.
    virtual bool connectInput() = 0;
    // Closes the input. The last frame it delivered stays available.
    virtual void disconnectInput() = 0;
    virtual bool isConnected() const = 0;

    // Starts the frame flow of a connected input.
    virtual bool run() = 0;
    virtual bool isRunning() const = 0;

    // The newest frame as an independent copy: a null image when there is
    // none, and errorText() then tells why. Reading it counts as one read
    // for a source that advances on reads.
    virtual QImage newestFrame() = 0;
    // The same frame without counting as a read, for live previews.
    virtual QImage previewFrame() const = 0;
    // Milliseconds since the newest frame arrived, for a source whose frames
    // age (a camera); -1 for one whose frame never ages (pictures, a folder)
    // or when there is no frame.
    virtual qint64 frameAge() const;

    // Empty after a successful step; otherwise the Turkish text of what failed.
    QString errorText() const;

    // A settings dialog for the chosen input, owned by the caller.
    virtual QDialog* createSettingsDialog(QWidget* parent = nullptr) = 0;
    // Shows the settings dialog modally and returns its result.
    int showSettings(QWidget* parent = nullptr);

signals:
    void newFrame();
    void errorOccurred(const QString& text);

protected:
    // Records a failure and signals it.
    void fail(const QString& text);
    void clearError();
    // For the frame getters, which report without signalling.
    void setErrorQuietly(const QString& text) const;

    // A dialog that only says there is nothing to set, with a close button.
    static QDialog* createNothingToSetDialog(const QString& text, QWidget* parent);

private:
    int m_selected = 0;
    mutable QString m_errorText;
};
