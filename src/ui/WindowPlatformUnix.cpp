// The window's platform on Linux and other X11/Wayland desktops.
#include "WindowPlatform.h"

QByteArray ChosenPlatform(const QByteArray& userPlatform, const QByteArray& display) {
    if (!userPlatform.isEmpty() || display.isEmpty())
        return {};
    return QByteArrayLiteral("xcb;wayland");
}
