// The window's platform on Windows: Qt's own "windows" plugin, the only one a Windows desktop
// has. An X display named in the environment (as under Wine) changes nothing.
#include "WindowPlatform.h"

QByteArray ChosenPlatform(const QByteArray&, const QByteArray&) {
    return {};
}
