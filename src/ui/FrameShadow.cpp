#include "FrameShadow.h"

std::optional<QPoint> FrameShadow(QPoint requested, QPoint framePosition, QMargins extents) {
    const QPoint shadow = requested - framePosition;
    const bool withinExtents = shadow.x() >= 0 && shadow.x() <= extents.left() && shadow.y() >= 0 &&
                               shadow.y() < extents.top();
    // Placed by the outer corner, also where there is no frame at all.
    if (shadow.isNull() || withinExtents)
        return shadow;
    return std::nullopt;
}
