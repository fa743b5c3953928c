#include "WindowPlatform.h"

bool PlatformPlacesWindows(const QString& platformName) {
    // "wayland", "wayland-egl" and the like.
    return !platformName.startsWith(QLatin1String("wayland"));
}
