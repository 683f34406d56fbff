#pragma once

class QScrollArea;
class QWidget;

namespace widgets {

// Puts body into a scroll area, in body's place in its parent's layout (a
// box layout, stretch kept). A body designed larger than the room its
// window has then scrolls there, while the rest of the window (its bar with
// the close control) stays in sight. The body grows with the room beyond its
// least size.
QScrollArea* ScrollInPlace(QWidget* body);

} // namespace widgets
