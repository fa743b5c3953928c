#pragma once

#include <QFont>

// The face of every text in the program's windows: Tahoma where the system has it, else
// DejaVu Sans Condensed, whose widths come closest (the help text steps down only from 16 to
// 15 px to keep its lines); fontconfig picks a sans face after those. Whatever the face,
// TextFit.h keeps each text in its place.
QFont WindowFont(int pixelSize, bool bold = false);
