/*
 * Shared behaviour of the video sources: remembering which input is chosen, keeping the last error
 * text, and showing a settings dialog that each source builds. fail() records and signals an
 * error, while setErrorQuietly() only records it, so const frame getters can report without
 * emitting.
 */
#include "platform/capture/video_source.h"

#include "platform/capture/camera_settings_dialog.h"

#include <QDialog>
#include <QLabel>
#include <QVBoxLayout>

VideoSource::VideoSource(QObject* parent) : QObject(parent) {}

// An index of -1 clears the choice and succeeds; any other out-of-range index also clears it but
// returns false. videoInputs() is asked afresh on each call.
bool VideoSource::selectVideoInput(int index) {
    if (index < 0 || index >= videoInputs().size()) {
        m_selected = -1;
        return index == -1;
    }
    m_selected = index;
    return true;
}

int VideoSource::selectedVideoInput() const { return m_selected; }

QString VideoSource::errorText() const { return m_errorText; }

qint64 VideoSource::frameAge() const { return -1; }

int VideoSource::showSettings(QWidget* parent) {
    QDialog* dialog = createSettingsDialog(parent);
    const int result = dialog->exec();
    delete dialog;
    return result;
}

void VideoSource::fail(const QString& text) {
    m_errorText = text;
    emit errorOccurred(text);
}

void VideoSource::clearError() { m_errorText.clear(); }

void VideoSource::setErrorQuietly(const QString& text) const { m_errorText = text; }

QDialog* VideoSource::createNothingToSetDialog(const QString& text, QWidget* parent) {
    auto* dialog = new QDialog(parent);
    auto* layout = new QVBoxLayout(dialog);
    auto* label = new QLabel(text, dialog);
    label->setObjectName(QStringLiteral("nothingToSetLabel"));
    label->setWordWrap(true);
    layout->addWidget(label);
    finishSettingsDialog(dialog, layout);
    return dialog;
}
