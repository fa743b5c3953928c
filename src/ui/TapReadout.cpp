#include "TapReadout.h"

#include "LocaleDecimal.h"
#include "TapStatistics.h"

#include <QCoreApplication>
#include <QStringList>

#include <cmath>

namespace {

QString BeatRangeLine(const TapStatistics& statistics) {
    const QString lowest = LocaleDecimal(statistics.LowestTempo(), 2);
    // Below five taps the range holds 95 % only for independent errors, and a person who corrects
    // little is covered far less often (docs/tap-statistics.md): no share is claimed there.
    const QString share = statistics.AllowsForCarryOver() ? QStringLiteral(" (95 %)") : QString();
    // Few and uneven taps leave the fast end open.
    if (std::isinf(statistics.HighestTempo()))
        return QCoreApplication::translate("TapReadout", "beat above %1 BPM%2").arg(lowest, share);
    return QCoreApplication::translate("TapReadout", "beat between %1 and %2 BPM%3")
        .arg(lowest, LocaleDecimal(statistics.HighestTempo(), 2), share);
}

} // namespace

QString TapReadout(const TapStatistics& statistics, int count) {
    QStringList lines;
    lines << QCoreApplication::translate("TapReadout", "%1 of %2 intervals measured")
                 .arg(statistics.Intervals())
                 .arg(count);
    if (statistics.HasEstimate()) {
        lines << BeatRangeLine(statistics);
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
