#pragma once

class QWidget;

// Keys sit under a ruler of digits, so a character's column gives its
// question number: the forms ask for Courier New there. Where that font is
// missing, this makes those controls fall back to another fixed-pitch font.
void KeepFixedPitch(QWidget* form);
