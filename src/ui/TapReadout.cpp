#include "TapReadout.h"

#include "LocaleDecimal.h"
#include "TapStatistics.h"

#include <QStringList>

#include <cmath>

namespace {

QString BeatRangeLine(const TapStatistics& statistics) {
    const QString lowest = LocaleDecimal(statistics.LowestTempo(), 2);
    // Few and uneven taps leave the fast end open.
    if (std::isinf(statistics.HighestTempo()))
        return QStringLiteral("beat above %1 BPM (95 %)").arg(lowest);
    return QStringLiteral("beat between %1 and %2 BPM (95 %)")
        .arg(lowest, LocaleDecimal(statistics.HighestTempo(), 2));
}

// Why the tempo on the display can lie outside the range of the beat.
QString ShownTempoLine(const TapStatistics& statistics, int count) {
    if (statistics.Intervals() < count)
        return QStringLiteral("the shown tempo still counts the first interval several times");
    return QStringLiteral("the shown tempo is the plain mean of the intervals, the range weighs "
                          "every tap");
}

} // namespace

QString TapReadout(const TapStatistics& statistics, int count, double shownTempo) {
    QStringList lines;
    lines << QStringLiteral("%1 of %2 intervals measured").arg(statistics.Intervals()).arg(count);
    if (statistics.HasEstimate()) {
        lines << BeatRangeLine(statistics);
        if (shownTempo < statistics.LowestTempo() || shownTempo > statistics.HighestTempo())
            lines << ShownTempoLine(statistics, count);
        if (statistics.Drifting())
            lines << QStringLiteral("the taps may drift: the range allows for it");
        lines << QStringLiteral("taps off the beat by %1 ms")
                     .arg(LocaleDecimal(statistics.ScatterMs(), 1));
    } else {
        lines << QStringLiteral("tap on for an estimate");
    }
    // The figures stay with the tempo still shown until the new sequence measures its first
    // interval.
    if (statistics.SequenceEnded() && statistics.Intervals() > 0)
        lines << QStringLiteral("sequence ended: the next interval starts a new one");
    return lines.join(QLatin1Char('\n'));
}
