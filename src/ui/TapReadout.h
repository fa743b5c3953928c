#pragma once

#include <QString>

class TapStatistics;

// The lines that tell the user how sure the shown tempo is: how many intervals it rests on,
// where the true beat lies, how far the taps stray from it. count: the averaging count.
QString TapReadout(const TapStatistics& statistics, int count);
