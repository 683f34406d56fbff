#pragma once

#include "platform/report/report.h"
#include "sheets/sheettemplates.h"

#include <QByteArray>
#include <QColor>
#include <QImage>
#include <QList>
#include <QPoint>
#include <QRectF>
#include <QString>
#include <QStringList>

#include <functional>

namespace sample {

// A sheet's cut paper held in front of a camera, before the lens: scaled
// so that its print (`print`, in the paper picture's pixels) fills `share`
// of the view's height or width, whichever is tighter, centred on a plain
// `background` and moved by `shift` pixels, turned by `angle` degrees
// (positive: descending to the right).
QImage heldBeforeCamera(const QImage& paper, QSizeF print, QSize view, double share, double angle, QPointF shift,
                        const QColor& background);

// What a student marked on a sheet.
struct SheetFilling {
    QString number;     // four characters: a digit, or a space for a column left blank
    QString booklet;    // one of the sheet's booklet letters, or empty
    QStringList blocks; // per printed block, one answer letter or a space per row
    // (block, row) of the answers marked only lightly, as a pupil who
    // hesitated leaves them: read as their letter, but flagged as doubtful.
    QList<QPoint> faint;
};

// Photographs of filled answer sheets of one kind, as a camera or a phone
// sees them: the program's own blank sheet, printed, marked in pencil, held
// a little turned before a plain background and softened by the lens, or
// laid on a scanner. Each picture is given as the JPEG file a camera or a
// scanner writes, and is read back as the reading windows read a file; a
// pose that does not read back exactly what was marked is not used.
class SheetPhotographer {
public:
    // The photos are view wide and high; the print fills most of it.
    explicit SheetPhotographer(sheets::SheetChoice choice, QSize view = {1280, 720});

    // False when the sheet could not be printed; errorString() says why.
    bool ok() const { return m_error.isEmpty(); }
    QString errorString() const { return m_error; }
    const sheets::SheetDescription& sheet() const { return m_sheet; }

    // A photo of the sheet so filled; empty when no pose reads back.
    QByteArray photo(const SheetFilling& filling) const;
    // The sheet so filled as a flatbed scanner gives it: the cut paper laid
    // in the corner of an A4 bed, at the scanner's resolution; empty when
    // no placing reads back.
    QByteArray scan(const SheetFilling& filling, int dpi) const;

private:
    QImage marked(const SheetFilling& filling, double faintRadius) const;
    // The first file `take` makes of the marked page that reads back, the
    // light marks drawn in each of their sizes in turn; empty when none.
    QByteArray firstReadable(const SheetFilling& filling, const std::function<QByteArray(const QImage&)>& take) const;
    QImage paper(const QImage& page) const;
    QImage posed(const QImage& page, double angle, QPointF shift) const;
    bool readsBack(const QImage& photo, const SheetFilling& filling) const;
    // The picture as a JPEG file, or empty when the file does not read back.
    QByteArray readableFile(const QImage& picture, const SheetFilling& filling) const;

    const sheets::SheetDescription& m_sheet;
    QSize m_view;
    QImage m_page;
    QRectF m_frame; // the first sheet's frame on the page, design units
    QString m_error;
};

} // namespace sample
