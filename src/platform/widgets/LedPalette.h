#pragma once

#include <QColor>

// The colours of the LED look: the display, the bar meter under it and the beat-length box.
// The widgets start in them, and the main window sets them again where it places each control.
inline const QColor LedGreen(0xC4, 0xFA, 0x9C);    // background and unlit dots
inline const QColor NearBlack(0x22, 0x1B, 0x06);   // the meter's bar
inline const QColor SlateBlue(0x27, 0x36, 0x4E);   // the meter's frame
inline const QColor PercentGrey(0xAD, 0xAD, 0xAD); // the meter's percent text
