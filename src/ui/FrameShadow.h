#pragma once

#include <QMargins>
#include <QPoint>

// An X11 window manager reports its frame in _NET_FRAME_EXTENTS, from which Qt counts a
// window's outer corner (QWidget::pos(), QWindow::framePosition()). Most window managers also
// put that corner where the window asked to be. weston's, from version 14 on, counts an
// invisible shadow into the extents but puts the visible frame, inside the shadow, where the
// window asked: the corner that Qt then reports lies up and left of the one the window was
// placed by, by the shadow's width, and saving it would move the window by that much on every
// run.
//
// The shadow is learnt once, as the window is first shown: the corner the window asked for
// (requested) less the outer corner Qt reports after the window manager placed it
// (framePosition). It is believed only when the placing corner lies within the extents on both
// axes and short of the client area's top; otherwise the window manager put the window
// elsewhere (it kept it on a screen, say) or Qt has not yet heard where, and the shadow is taken
// as none, as it is under window managers that place by the outer corner.
QPoint FrameShadow(QPoint requested, QPoint framePosition, QMargins extents);
