#pragma once

#include <QByteArray>
#include <QString>

// On Windows Qt's own choice stands (WindowPlatformWindows.cpp). On Linux (WindowPlatformUnix.cpp):
// a native Wayland client can neither place its window nor keep it above others, so on a
// Wayland desktop the program runs on X11 (XWayland, present in every mainstream Wayland
// session) whenever an X display is named. Wayland stays behind it in Qt's list, so an X
// display that cannot be reached still leaves a window on Wayland instead of no program at all.
// A user's own QT_QPA_PLATFORM always wins.
// Returns the value to give QT_QPA_PLATFORM, or an empty text to leave Qt's own choice alone.
QByteArray ChosenPlatform(const QByteArray& userPlatform, const QByteArray& display);

// Whether the platform lets the program place its window and learn where it is; on Wayland the
// compositor alone knows.
bool PlatformPlacesWindows(const QString& platformName);
