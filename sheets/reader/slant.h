#pragma once

#include "sheets/reader/frame.h"

// A held sheet's frame is a rectangle seen in perspective: its picture is
// a quadrilateral whose far sides are shorter and nearer together. The
// shape of the printed rectangle is found again from the four corners,
// given the camera: one with square pixels and a lens of cameraFocalShare
// of the picture's width (phones and webcams have 0.7 to 1.1), aimed at
// the sheet's middle, as whoever holds the sheet or the camera aims it
// (a picture may also have been cut, so its own middle says little). A
// sheet seen square on, or a scan, gives a parallelogram, whose shape
// does not depend on the lens or the aim; the further the sheet leans
// away, the more a wrong guess matters: at 20 to 25 degrees, a lens of 0.7
// or 1.1 taken for 0.9 makes the shape up to some 5 % narrower or wider,
// and so does a sheet far aside from the camera's axis.
namespace reader {

inline constexpr double cameraFocalShare = 0.9;

// The width / height of the rectangle whose picture is `corners` (pixels
// of a picture `pictureWidth` wide), its perspective undone. 0 when no
// rectangle in front of the camera looks like that (the corners are not
// those of a convex quadrilateral, or a corner would lie behind the
// camera).
double rectifiedRatio(const FrameQuad& corners, double pictureWidth);

} // namespace reader
