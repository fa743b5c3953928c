#pragma once

#include <QFont>

// The program's face: Tahoma where the system has it, else DejaVu Sans Condensed, whose
// widths come closest, so texts laid out for Tahoma fit their places; fontconfig picks a sans
// face after those.
QFont TahomaFont(int pixelSize, bool bold = false);
