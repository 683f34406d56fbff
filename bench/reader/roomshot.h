#pragma once

#include <QColor>
#include <QImage>
#include <QPointF>
#include <QSize>

// A picture of a sheet of paper taken in a real room: the paper (any
// picture of it) bent and tilted in space, seen through a camera's lens
// onto a desk, lit unevenly, with a glare spot, a thumb on its edge, lens
// and motion blur, noise and JPEG compression. For tests and benchmarks
// of the frame finding: the paper's own points can be followed into the
// picture.
namespace sheetimage {

enum class Desk { Plain, Wood, Checks, Bricks, Tiles };

struct RoomOptions {
    QSize size{1280, 720};
    // The paper's height, seen square on, as a share of the view's height.
    double sheetShare = 0.8;
    // The paper's centre moved from the view's centre, as shares of the
    // view's width and height.
    QPointF shift;
    double turn = 0;    // degrees in the picture's plane; positive: the sheet descends to the right
    double tilt = 0;    // degrees: the paper's top edge leans away from the camera
    double lean = 0;    // degrees: the paper's right edge leans away from the camera
    double focal = 0.9; // the lens's focal length as a share of the view's width
    // The paper bent like a cylinder: its edges lifted towards the camera by
    // this share of the paper's height, along its width (or along its
    // height when curlAcross is false).
    double curl = 0;
    bool curlAcross = true;
    Desk desk = Desk::Plain;
    QColor deskColour{150, 142, 130};
    // Light: a gradient from the view's left to its right edge, and a soft
    // band of shade (a hand or a head) darker by `shadow`.
    double lightFrom = 1.0;
    double lightTo = 1.0;
    double shadow = 0;
    // A glare spot: its centre as shares of the paper (0..1 across and
    // down), its radius as a share of the paper's height, its strength 0..1.
    QPointF glareAt{0.5, 0.5};
    double glareRadius = 0.08;
    double glare = 0;
    // A thumb holding the paper: where it rests as shares of the paper (on
    // or beside its frame line), and its length as a share of the paper's
    // height; none when thumbLength is 0.
    QPointF thumbAt{0.0, 0.5};
    double thumbLength = 0;
    double blur = 0.6;      // lens blur, Gaussian sigma in pixels
    double motion = 0;      // motion blur: length in pixels ...
    double motionAngle = 0; // ... and direction in degrees
    int noise = 3;          // Gaussian noise sigma per channel
    int jpegQuality = 0;    // 0: no compression
    quint32 seed = 1;
};

// The paper picture as the camera in the room shows it.
QImage roomShot(const QImage& paper, const RoomOptions& options);

// Where a point of the paper picture (its pixels) lies in roomShot's view.
QPointF roomPoint(QSize paper, const RoomOptions& options, QPointF point);

} // namespace sheetimage
