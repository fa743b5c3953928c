/*
 * Applies the edge rule in the file's coordinates, where the primary screen starts at 0,0, and
 * only then adds that screen's corner.
 */
#include "KeepOnScreen.h"

QPoint KeptOnScreen(QPoint position, QSize outerSize, QSize screenSize) {
    // Each term is halved on its own, as integers.
    if (position.x() > screenSize.width() - outerSize.width())
        position.setX(screenSize.width() / 2 - outerSize.width() / 2);
    // A window taller than the screen is centred too: 1100 on 1000 gives the limit -100, so y 0
    // becomes 500 - 550 = -50.
    if (position.y() > screenSize.height() - outerSize.height())
        position.setY(screenSize.height() / 2 - outerSize.height() / 2);
    return position;
}

QPoint FileToDesktop(QPoint filePosition, const QRect& primaryScreen) {
    return filePosition + primaryScreen.topLeft();
}

QPoint DesktopToFile(QPoint desktopPosition, const QRect& primaryScreen) {
    return desktopPosition - primaryScreen.topLeft();
}

QPoint KeptOnDesktop(QPoint filePosition, QSize outerSize, const QRect& primaryScreen) {
    return FileToDesktop(KeptOnScreen(filePosition, outerSize, primaryScreen.size()),
                         primaryScreen);
}
