#pragma once

#include "sheets/reader/pipeline.h"

#include <QImage>

// One frame read whole, as a value: the reading windows read a frame with
// readSheet(), which touches no window and no database and so may run on
// any thread, and store what it gives on the window thread.
namespace reader {

struct SheetRead {
    // The frame, its acceptance and the pictures of the sheet: head.readCopy
    // is the straightened colour sheet cut to its frame (the picture a
    // result keeps), head.working the same with every sampled bubble painted,
    // head.corners the frame's inner corners in both.
    SheetHead head;
    // Set when the sheet was accepted: the number and session marker, and
    // the booklet and the answers, read whether or not the number belongs
    // to a student.
    SheetTexts texts;

    bool cameraFailure() const { return head.cameraFailure; }
    bool accepted() const { return head.accepted; }
};

// Reads a frame from the camera or a file as a sheet of the kind.
SheetRead readSheet(const QImage& frame, SheetKind kind, const ReadSettings& settings);

} // namespace reader
