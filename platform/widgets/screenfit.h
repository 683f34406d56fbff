#pragma once

#include <QSize>

class QWidget;

// Windows that fit a school's small screens (1024 x 768, 1366 x 768).
namespace widgets {

// `wanted`, cut to the available area of the screen `window` is on (or will
// open on), frame included: a window opened at this size fits the screen.
QSize FittingSize(const QWidget* window, const QSize& wanted);

// Keeps a top-level window on its screen whenever it shows or grows (a
// dialog that unfolds more options): it is moved back within the screen's
// available area and, when taller or wider than that, made as small as the
// area, as far as its layout allows.
void KeepOnScreen(QWidget* window);

} // namespace widgets
