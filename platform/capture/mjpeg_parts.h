#pragma once

#include <QByteArray>
#include <QString>

namespace capture {

// The pictures of a camera's HTTP stream, as a phone app sends them: a
// "multipart/x-mixed-replace" body whose parts are JPEG pictures, one after
// another without end. Parts are split on the stream's boundary (by their
// Content-Length when they give one); a stream without a boundary is split
// on the JPEG start and end markers. A part is never allowed to grow past
// MaxPartBytes: a stream that sends one is broken.
class MjpegParts {
public:
    static constexpr qint64 MaxPartBytes = 20 * 1024 * 1024;

    // The boundary named by a Content-Type header; empty when it names none.
    static QByteArray boundaryOf(const QByteArray& contentType);
    // Whether bytes begin as a picture the program reads (JPEG, PNG, BMP).
    static bool looksLikePicture(const QByteArray& bytes);

    explicit MjpegParts(const QByteArray& boundary = {});

    // Takes the next bytes of the stream. False once the stream is broken
    // (a part over the limit, headers that never end); error() says why.
    bool feed(const QByteArray& data);
    // The newest whole part that looks like a picture since the last call;
    // empty when none came. Older ones are dropped: a camera shows what is
    // in front of it now.
    QByteArray takeNewest();
    // Parts seen whole, and those of them that were no picture.
    int partCount() const { return m_parts; }
    int garbageCount() const { return m_garbage; }
    QString error() const { return m_error; }

private:
    enum class State { Boundary, Headers, Body };

    bool feedParts();
    bool feedMarkers();
    void part(const QByteArray& bytes);
    // The position of the next boundary line in m_buffer at or after from,
    // and where the line after it starts; -1 when there is none yet.
    qsizetype findBoundary(qsizetype from, qsizetype* after) const;
    bool broken(const QString& why);

    QByteArray m_token; // the boundary without its leading dashes
    QByteArray m_buffer;
    State m_state = State::Boundary;
    qint64 m_length = -1;    // the part's announced length
    qsizetype m_scanned = 0; // bytes of a body already searched for the boundary
    QByteArray m_newest;
    int m_parts = 0;
    int m_garbage = 0;
    QString m_error;
};

} // namespace capture
