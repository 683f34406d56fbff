#pragma once
// Fitting a text object's text into its rectangle, so that no value prints
// cut: a text that does not fit at its own size shrinks, half a point at a
// time, down to minimumFitPoints; a text that still does not fit is then
// wrapped at word boundaries at that size. A text that does not fit even so
// is reported as cut.

#include "platform/report/report_template.h"

namespace report {

constexpr double minimumFitPoints = 6.0;

struct TextFit {
    QFont font; // the font to print in
    bool wordWrap = false;
    bool fits = true;
};

// How `o` (a text object, its text already evaluated) prints within its
// geometry, rotation taken into account.
TextFit fitText(const ReportObject& o);

// Applies fitText to `o`: its font size and word wrap become the fitted
// ones. Gives false when the text does not fit even at the smallest size.
bool applyTextFit(ReportObject& o);

// Fixed-pitch texts of one band that are designed at one size, upright,
// left-aligned and start at one left edge are columns of characters meant to
// line up (a ruler of question numbers over the answers): after fitting, each
// such set prints at one size, the smallest that any of its texts was fitted
// to. `designed` holds each printed text with its designed point size.
void alignFixedPitchColumns(const QList<QPair<double, ReportObject*>>& designed);

} // namespace report
