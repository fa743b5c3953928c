#pragma once

#include <QMargins>
#include <QPoint>

#include <optional>

// An X11 window manager reports its frame in _NET_FRAME_EXTENTS, from which Qt counts a
// window's outer corner (QWidget::pos(), QWindow::framePosition()). Most window managers also
// put that corner where the window asked to be. weston's, from version 14 on, counts an
// invisible shadow into the extents but puts the visible frame, inside the shadow, where the
// window asked: the corner that Qt then reports lies up and left of the one the window was
// placed by, by the shadow's width, and saving it would move the window by that much on every
// run.
//
// The shadow is what lies between the corner the window asked for before it was first shown
// (requested) and the outer corner Qt reports once the window manager has placed it
// (framePosition). Returns nothing while that cannot be the window manager's placing: when the
// placing corner would lie outside the extents, or reach the client area's top, which a frame
// with a title bar never lets it. Qt then still holds the window's own request or a first place
// that the window manager gives before the real one (weston shows the window at the desktop's
// corner first), or the window manager put the window elsewhere.
std::optional<QPoint> FrameShadow(QPoint requested, QPoint framePosition, QMargins extents);
