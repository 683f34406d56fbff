/*
 * Splits a camera's multipart picture stream into parts as its bytes arrive in chunks of any size.
 * feed appends to m_buffer and, when a boundary token is known, runs a three-state loop (Boundary,
 * Headers, Body); the loop consumes whole pieces from the buffer's front and returns true when it
 * needs more bytes. Without a token, pictures are cut between the start and end markers instead.
 * Each whole part goes through part(), which counts it and keeps it as the newest only if it
 * begins like a picture; takeNewest hands that over. Once broken() records an error, the buffer is
 * dropped and every later feed returns false.
 */
#include "platform/capture/mjpeg_parts.h"

#include <QList>

#include <algorithm>

namespace capture {

namespace {

// Room kept for a boundary that arrives in pieces.
constexpr qsizetype Slack = 256;
// Limit on the bytes held while waiting for a boundary line or for the blank line that ends a
// part's headers; a stream that stays above it is broken.
constexpr qsizetype MaxHeaderBytes = 64 * 1024;

QString tooLargeText() { return QStringLiteral("Telefon kamerasından gelen bir görüntü çok büyük (20 MB'tan fazla)."); }

} // namespace

// Takes the first parameter whose name matches case-insensitively. For example,
// multipart/x-mixed-replace; Boundary="--frame" gives --frame with the quotes removed, and the
// dashes are left for the constructor to strip.
QByteArray MjpegParts::boundaryOf(const QByteArray& contentType) {
    for (const QByteArray& parameter : contentType.split(';')) {
        const QByteArray trimmed = parameter.trimmed();
        if (!trimmed.toLower().startsWith("boundary="))
            continue;
        // mid(9) skips the nine characters of the parameter name and its equals sign.
        QByteArray value = trimmed.mid(9).trimmed();
        if (value.size() >= 2 && value.startsWith('"') && value.endsWith('"'))
            value = value.mid(1, value.size() - 2);
        return value;
    }
    return {};
}

bool MjpegParts::looksLikePicture(const QByteArray& bytes) {
    return bytes.startsWith("\xFF\xD8\xFF") || bytes.startsWith("\x89PNG\r\n\x1A\n") || bytes.startsWith("BM");
}

// Leading dashes are stripped so that a boundary given as --frame or as frame both match the line
// --frame; the dashes in the stream are skipped by findBoundary instead.
MjpegParts::MjpegParts(const QByteArray& boundary) : m_token(boundary) {
    while (m_token.startsWith('-'))
        m_token.remove(0, 1);
}

// After an error nothing more is buffered. An empty token, from a Content-Type without a boundary,
// chooses marker splitting for the whole stream.
bool MjpegParts::feed(const QByteArray& data) {
    if (!m_error.isEmpty())
        return false;
    m_buffer += data;
    return m_token.isEmpty() ? feedMarkers() : feedParts();
}

QByteArray MjpegParts::takeNewest() {
    QByteArray newest;
    // Swapping leaves m_newest empty, so the same picture is never returned twice.
    newest.swap(m_newest);
    return newest;
}

// Returns false so that callers can end with return broken(...).
bool MjpegParts::broken(const QString& why) {
    m_error = why;
    m_buffer.clear();
    return false;
}

void MjpegParts::part(const QByteArray& bytes) {
    ++m_parts;
    if (looksLikePicture(bytes))
        m_newest = bytes;
    else
        ++m_garbage;
}

// A match counts only when nothing but dashes lies between it and a line start; a token found
// inside picture bytes is skipped by searching again one byte further. The returned start includes
// those dashes. *after is -1 while the line's newline has not arrived, so the caller waits for
// more bytes.
qsizetype MjpegParts::findBoundary(qsizetype from, qsizetype* after) const {
    for (;;) {
        const qsizetype at = m_buffer.indexOf(m_token, from);
        if (at < 0)
            return -1;
        // A boundary line: dashes from the line's start, then the token.
        qsizetype start = at;
        while (start > 0 && m_buffer[start - 1] == '-')
            --start;
        if (start == 0 || m_buffer[start - 1] == '\n') {
            const qsizetype end = m_buffer.indexOf('\n', at + m_token.size());
            *after = end < 0 ? -1 : end + 1;
            return start;
        }
        from = at + 1;
    }
}

// Loops until a state lacks bytes (true) or a limit is passed (false); each case that consumes
// bytes changes the state and goes round again, so one feed can yield several parts.
bool MjpegParts::feedParts() {
    for (;;) {
        switch (m_state) {
        case State::Boundary: {
            qsizetype after = -1;
            const qsizetype at = findBoundary(0, &after);
            if (at < 0 || after < 0) {
                // What comes before the first boundary is no part.
                const qsizetype keep = at >= 0 ? m_buffer.size() - at : m_token.size() + Slack;
                if (m_buffer.size() > keep)
                    m_buffer.remove(0, m_buffer.size() - keep);
                if (m_buffer.size() > MaxHeaderBytes)
                    return broken(QStringLiteral("Telefon kamerasının görüntü akışı bozuk."));
                return true;
            }
            m_buffer.remove(0, after);
            m_state = State::Headers;
            m_length = -1;
            break;
        }
        case State::Headers: {
            qsizetype body = -1;
            // A part without headers begins with the blank line itself; otherwise the headers end
            // at the first empty line, either CRLF or bare LF.
            if (m_buffer.startsWith("\r\n"))
                body = 2;
            else if (m_buffer.startsWith("\n"))
                body = 1;
            else if (const qsizetype crlf = m_buffer.indexOf("\r\n\r\n"); crlf >= 0)
                body = crlf + 4;
            else if (const qsizetype lf = m_buffer.indexOf("\n\n"); lf >= 0)
                body = lf + 2;
            if (body < 0) {
                if (m_buffer.size() > MaxHeaderBytes)
                    return broken(QStringLiteral("Telefon kamerasının görüntü akışı bozuk."));
                return true;
            }
            // Each line still carries its trailing CR, which trimmed removes. A later
            // Content-Length overrides an earlier one, and an unreadable or negative value means
            // none.
            for (const QByteArray& line : m_buffer.left(body).split('\n')) {
                const qsizetype colon = line.indexOf(':');
                if (colon > 0 && line.left(colon).trimmed().toLower() == "content-length") {
                    bool ok = false;
                    const qint64 length = line.mid(colon + 1).trimmed().toLongLong(&ok);
                    m_length = ok && length >= 0 ? length : -1;
                }
            }
            // Checked before any body byte is read, so an oversized announced part is refused at
            // once.
            if (m_length > MaxPartBytes)
                return broken(tooLargeText());
            m_buffer.remove(0, body);
            m_state = State::Body;
            m_scanned = 0;
            break;
        }
        case State::Body: {
            // With a length, exactly that many bytes form the part whatever they contain; the
            // boundary after it is then found in Boundary state.
            if (m_length >= 0) {
                if (m_buffer.size() < m_length)
                    return true;
                part(m_buffer.left(m_length));
                m_buffer.remove(0, m_length);
                m_state = State::Boundary;
                break;
            }
            qsizetype after = -1;
            // Resumes from m_scanned so that a large body arriving in small pieces is not searched
            // from its start each time.
            const qsizetype at = findBoundary(m_scanned, &after);
            if (at < 0 || after < 0) {
                // Searched up to here; a boundary cut in two is found from
                // its start next time.
                m_scanned = at >= 0 ? at : std::max<qsizetype>(0, m_buffer.size() - m_token.size() - Slack);
                // The limit allows the bytes held back for a cut boundary on top of MaxPartBytes.
                if (m_buffer.size() > MaxPartBytes + m_token.size() + Slack)
                    return broken(tooLargeText());
                return true;
            }
            // The line break before the boundary's dashes belongs to the boundary, so a CRLF or LF
            // just before it is cut off the part.
            qsizetype end = at;
            if (end > 0 && m_buffer[end - 1] == '\n')
                --end;
            if (end > 0 && m_buffer[end - 1] == '\r')
                --end;
            if (end > MaxPartBytes)
                return broken(tooLargeText());
            part(m_buffer.left(end));
            m_buffer.remove(0, after);
            m_state = State::Headers;
            m_length = -1;
            break;
        }
        }
    }
}

// Each picture runs from a start marker to the first end marker after it, both included; bytes
// before a start marker are dropped.
bool MjpegParts::feedMarkers() {
    for (;;) {
        const qsizetype start = m_buffer.indexOf("\xFF\xD8");
        if (start < 0) {
            // Keep a last byte that may begin a start marker.
            if (m_buffer.size() > 1)
                m_buffer.remove(0, m_buffer.size() - 1);
            return true;
        }
        if (start > 0) {
            m_buffer.remove(0, start);
            m_scanned = 0;
        }
        // The search skips the two start-marker bytes and resumes one byte before where the last
        // search stopped, so an end marker split across two feeds is still found. For example,
        // after a 1000-byte buffer without an end marker, the next search starts at 999.
        const qsizetype end = m_buffer.indexOf("\xFF\xD9", std::max<qsizetype>(2, m_scanned - 1));
        if (end < 0) {
            m_scanned = m_buffer.size();
            if (m_buffer.size() > MaxPartBytes)
                return broken(tooLargeText());
            return true;
        }
        part(m_buffer.left(end + 2));
        m_buffer.remove(0, end + 2);
        m_scanned = 0;
    }
}

} // namespace capture
