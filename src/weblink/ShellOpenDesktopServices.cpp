// The desktop's open service on Linux and other freedesktop systems: Qt's, which asks the
// desktop portal or xdg-open.
#include "ShellOpen.h"

#include <QDesktopServices>
#include <QUrl>

void ShellOpen(const QString& address) {
    // The browser's fate is the desktop's business: the result tells the user nothing useful.
    QDesktopServices::openUrl(QUrl(address));
}
