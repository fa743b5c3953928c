#pragma once

#include <QString>

class TapStatistics;

// Written for the tooltip (short units, two decimals as on the display), or spoken for the
// screen reader (units as words, no trailing zeros).
enum class ReadoutForm { Written, Spoken };

// The lines that tell the user how sure the shown tempo is: how many intervals it rests on,
// where the true beat lies (and whether the taps drift, which widens it), how far the taps stray
// from it, and why the shown tempo lies outside the range when it does, in the user's language.
// count: the averaging count; shownTempo: the tempo on the display.
QString TapReadout(const TapStatistics& statistics, int count, double shownTempo,
                   ReadoutForm form = ReadoutForm::Written);
