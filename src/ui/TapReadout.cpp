#include "TapReadout.h"

#include "LocaleDecimal.h"
#include "TapStatistics.h"

#include <QCoreApplication>
#include <QStringList>

#include <cmath>

namespace {

QString BeatRangeLine(const TapStatistics& statistics) {
    const QString lowest = LocaleDecimal(statistics.LowestTempo(), 2);
    // Few and uneven taps leave the fast end open.
    if (std::isinf(statistics.HighestTempo()))
        return QCoreApplication::translate("TapReadout", "beat above %1 BPM (95 %)").arg(lowest);
    return QCoreApplication::translate("TapReadout", "beat between %1 and %2 BPM (95 %)")
        .arg(lowest, LocaleDecimal(statistics.HighestTempo(), 2));
}

// Why the tempo on the display can lie outside the range of the beat.
QString ShownTempoLine(const TapStatistics& statistics, int count) {
    if (statistics.Intervals() < count)
        return QCoreApplication::translate(
            "TapReadout", "the shown tempo still counts the first interval several times");
    return QCoreApplication::translate(
        "TapReadout",
        "the shown tempo is the plain mean of the intervals, the range weighs every tap");
}

} // namespace

QString TapReadout(const TapStatistics& statistics, int count, double shownTempo) {
    QStringList lines;
    lines << QCoreApplication::translate("TapReadout", "%1 of %2 intervals measured")
                 .arg(statistics.Intervals())
                 .arg(count);
    if (statistics.HasEstimate()) {
        lines << BeatRangeLine(statistics);
        if (shownTempo < statistics.LowestTempo() || shownTempo > statistics.HighestTempo())
            lines << ShownTempoLine(statistics, count);
        if (statistics.Drifting())
            lines << QCoreApplication::translate("TapReadout",
                                                 "the taps may drift: the range allows for it");
        lines << QCoreApplication::translate("TapReadout", "taps off the beat by %1 ms")
                     .arg(LocaleDecimal(statistics.ScatterMs(), 1));
    } else {
        lines << QCoreApplication::translate("TapReadout", "tap on for an estimate");
    }
    // The figures stay with the tempo still shown until the new sequence measures its first
    // interval.
    if (statistics.SequenceEnded() && statistics.Intervals() > 0)
        lines << QCoreApplication::translate("TapReadout",
                                             "sequence ended: the next interval starts a new one");
    return lines.join(QLatin1Char('\n'));
}
