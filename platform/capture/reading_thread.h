#pragma once

namespace capture {

// How far below the window thread a thread that reads sheets runs, in
// steps of the system's nice value: with every core reading, the window
// still gets the processor whenever it asks for it, so it repaints and
// answers a click at once.
constexpr int ReadingNiceSteps = 5;

// Lowers the calling thread, once, ReadingNiceSteps below where it ran; a
// thread already lowered stays where it is. What the system refuses leaves
// the thread as it was.
void runBelowWindowThread();

} // namespace capture
