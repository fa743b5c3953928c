#pragma once

#include <QPoint>
#include <QRect>
#include <QSize>

// tap.ini keeps the window's place relative to the top-left corner of the primary screen, which
// is negative on a monitor left of or above it. Qt places windows on the virtual desktop, whose
// origin is the top-left corner of all monitors together and may lie on another monitor.
// position is always the outer frame's top-left corner, outerSize the size with the frame.

// Brings a window that lies beyond the right or bottom edge of the primary screen back onto it,
// centring it along that axis only; a window past the left or top edge stays where it is.
// Works in tap.ini's coordinates.
QPoint KeptOnScreen(QPoint position, QSize outerSize, QSize screenSize);

// Between tap.ini's coordinates and the desktop's, through the primary screen's geometry on the
// desktop.
QPoint FileToDesktop(QPoint filePosition, const QRect& primaryScreen);
QPoint DesktopToFile(QPoint desktopPosition, const QRect& primaryScreen);

// The keep-on-screen rule for a place read from tap.ini; the result is on the desktop.
QPoint KeptOnDesktop(QPoint filePosition, QSize outerSize, const QRect& primaryScreen);
