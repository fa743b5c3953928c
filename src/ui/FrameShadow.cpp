#include "FrameShadow.h"

QPoint FrameShadow(QPoint requested, QPoint framePosition, QMargins extents) {
    const QPoint shadow = requested - framePosition;
    // A visible frame has a title bar, so the placing corner never reaches the client area's top:
    // a corner there means Qt still holds the window's own request instead of where it went.
    const bool withinExtents = shadow.x() >= 0 && shadow.x() <= extents.left() && shadow.y() >= 0 &&
                               shadow.y() < extents.top();
    return withinExtents ? shadow : QPoint();
}
