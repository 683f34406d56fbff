#pragma once

// The reading thresholds of the settings row (Ayar): what a new row gets,
// what a row whose value is NULL is given at start, and what the reader,
// sheetread and the reader benchmark use when no row says otherwise. Both
// count in shares of 121 of a bubble's inside, whatever size it is seen at.
namespace readingdefaults {

// A bubble is marked when its score is above MinOkuma.
inline constexpr int MinOkuma = 10;
// Two marks in a row whose scores lie less than Ciftark apart are a double
// mark. Two marks a pupil made whole lie within a third of the inside of
// each other even where the sheet is seen at a few pixels a bubble and the
// grid falls a pixel off; a mark beside a neighbour's overflow or an
// eraser's smudge lies more than half of it apart.
inline constexpr int Ciftark = 50;

} // namespace readingdefaults
