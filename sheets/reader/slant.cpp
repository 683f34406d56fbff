#include "sheets/reader/slant.h"

#include <array>
#include <cmath>

namespace reader {

namespace {

using Vec = std::array<double, 3>;

Vec cross(const Vec& a, const Vec& b) {
    return {a[1] * b[2] - a[2] * b[1], a[2] * b[0] - a[0] * b[2], a[0] * b[1] - a[1] * b[0]};
}

double dot(const Vec& a, const Vec& b) { return a[0] * b[0] + a[1] * b[1] + a[2] * b[2]; }

} // namespace

double rectifiedRatio(const FrameQuad& corners, double pictureWidth) {
    // Each corner as a ray from the camera: its place from the sheet's
    // middle, over the focal length.
    const double focal = cameraFocalShare * pictureWidth;
    const QPointF middle = (corners.topLeft + corners.topRight + corners.bottomLeft + corners.bottomRight) / 4;
    auto ray = [&](QPointF p) { return Vec{(p.x() - middle.x()) / focal, (p.y() - middle.y()) / focal, 1}; };
    const Vec m1 = ray(corners.topLeft), m2 = ray(corners.topRight), m3 = ray(corners.bottomLeft),
              m4 = ray(corners.bottomRight);
    // In space the corners lie at depths d1..d4 along their rays, and those
    // of a rectangle (as of any parallelogram) obey d4 m4 = d2 m2 + d3 m3 -
    // d1 m1. That alone gives the depths k2, k3, k4 of the others over the
    // first; the rectangle's top and left sides are then k2 m2 - m1 and
    // k3 m3 - m1, both at the scale of d1.
    const Vec m14 = cross(m1, m4);
    const double over2 = dot(cross(m2, m4), m3), over3 = dot(cross(m3, m4), m2);
    if (over2 == 0 || over3 == 0 || focal <= 0)
        return 0;
    const double k2 = dot(m14, m3) / over2, k3 = dot(m14, m2) / over3, k4 = k2 + k3 - 1;
    if (!(k2 > 0 && k3 > 0 && k4 > 0))
        return 0;
    const Vec top{k2 * m2[0] - m1[0], k2 * m2[1] - m1[1], k2 - 1};
    const Vec left{k3 * m3[0] - m1[0], k3 * m3[1] - m1[1], k3 - 1};
    const double height = std::sqrt(dot(left, left));
    return height > 0 ? std::sqrt(dot(top, top)) / height : 0;
}

} // namespace reader
