#include "WindowPlatform.h"

QByteArray ChosenPlatform(const QByteArray& userPlatform, const QByteArray& display) {
    if (!userPlatform.isEmpty() || display.isEmpty())
        return {};
    return QByteArrayLiteral("xcb;wayland");
}

bool PlatformPlacesWindows(const QString& platformName) {
    // "wayland", "wayland-egl" and the like.
    return !platformName.startsWith(QLatin1String("wayland"));
}
