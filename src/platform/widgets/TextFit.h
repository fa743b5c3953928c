#pragma once

#include <QFont>
#include <QStringList>

#include <functional>

class QWidget;

// Texts laid out for Tahoma must keep their lines and their captions whole in whatever face
// the desktop gives, and the usual stand-ins are wider at the same pixel size. So a text keeps
// its designed size where it fits and otherwise steps down a pixel at a time until it does; it
// never grows past its designed size.

// The smallest size tried; below it a text is no longer readable, so it is taken even if it
// still does not fit.
constexpr int SmallestFittingPixelSize = 6;

// The largest size from `largest` down to `smallest` whose width, as widthAt tells it, is at
// most room; `smallest` when none is.
int LargestFittingSize(int largest, int smallest, qreal room,
                       const std::function<qreal(int)>& widthAt);

// font (sized in pixels) at the largest pixel size up to its own at which the widest of texts is
// at most room pixels wide, measured with that face's own metrics.
QFont FontFitting(const QFont& font, const QStringList& texts, qreal room);

// The width a control leaves its caption: a label's contents less its margins and indent, a
// push button's label area less the style's margin around a label, a check box's area beside
// its indicator; for any other control its contents.
qreal CaptionRoom(const QWidget* control);

// Gives control the font that fits the widest of texts, all it may ever show, into its caption
// room.
void FitCaption(QWidget* control, const QStringList& texts);
