#pragma once

#include <QPoint>
#include <QSize>

// Brings a window that lies beyond the right or bottom edge of the primary screen back onto it,
// centring it along that axis only; a window past the left or top edge stays where it is.
// position is the outer frame's top-left corner, outerSize the size with the frame.
QPoint KeptOnScreen(QPoint position, QSize outerSize, QSize screenSize);
