#include "TapReadout.h"

#include "LocaleDecimal.h"
#include "PhraseMemo.h"
#include "SpokenQuantity.h"
#include "TapStatistics.h"

#include <QCoreApplication>
#include <QStringList>

#include <cmath>

namespace {

QString BeatRangeLine(const TapStatistics& statistics, ReadoutForm form) {
    const bool spoken = form == ReadoutForm::Spoken;
    const auto number = [spoken](double tempo) {
        return spoken ? SpokenNumber(tempo, 2) : LocaleDecimal(tempo, 2);
    };
    const QString lowest = number(statistics.LowestTempo());
    // Few and uneven taps leave the fast end open.
    if (std::isinf(statistics.HighestTempo())) {
        if (spoken)
            //: The range of the true beat, open at its fast end; %1 is "94.2 beats per minute".
            //: The true beat lies in it with a probability of 95 percent.
            return QCoreApplication::translate("TapReadout", "beat above %1, 95 percent likely")
                .arg(BeatsPerMinuteInRange(lowest));
        //: As "beat above %1, 95 percent likely", written in the tooltip; %1 is a tempo.
        return QCoreApplication::translate("TapReadout", "beat above %1 BPM (95 % likely)")
            .arg(lowest);
    }
    const QString highest = number(statistics.HighestTempo());
    if (spoken)
        //: The range of the true beat; %1 is a tempo, %2 "96.81 beats per minute". The true
        //: beat lies in it with a probability of 95 percent.
        return QCoreApplication::translate("TapReadout",
                                           "beat between %1 and %2, 95 percent likely")
            .arg(lowest, BeatsPerMinuteInRange(highest));
    //: As "beat between %1 and %2, 95 percent likely", written in the tooltip; %1 and %2 are
    //: tempos.
    return QCoreApplication::translate("TapReadout", "beat between %1 and %2 BPM (95 % likely)")
        .arg(lowest, highest);
}

// How far the taps stray from the beat: their standard deviation.
QString ScatterLine(const TapStatistics& statistics, ReadoutForm form) {
    if (form == ReadoutForm::Spoken)
        //: The standard deviation of the taps from the beat; %1 is "3.5 milliseconds".
        return QCoreApplication::translate("TapReadout", "taps off the beat by %1 on average")
            .arg(Milliseconds(SpokenNumber(statistics.ScatterMs(), 1)));
    //: The standard deviation of the taps from the beat, written; %1 is a number of ms.
    return QCoreApplication::translate("TapReadout", "taps off the beat by %1 ms on average")
        .arg(LocaleDecimal(statistics.ScatterMs(), 1));
}

// Why the tempo on the display can lie outside the range of the beat.
QString ShownTempoLine(const TapStatistics& statistics, int count) {
    if (statistics.Intervals() < count)
        //: The shown tempo averages a full window of intervals, which at the start of a
        //: sequence holds the first interval in every place.
        return QCoreApplication::translate(
            "TapReadout", "the shown tempo still counts the first interval several times");
    //: Why the shown tempo can lie outside the range: the range weighs each tap, the shown
    //: tempo averages the per-interval tempos.
    return QCoreApplication::translate(
        "TapReadout",
        "the shown tempo is the plain mean of the intervals, the range weighs every tap");
}

} // namespace

QString TapReadout(const TapStatistics& statistics, int count, double shownTempo,
                   ReadoutForm form) {
    QStringList lines;
    // The pattern for each averaging count: its plural look-up would cost more than the rest.
    static PhraseMemo<int> counted;
    lines << counted
                 .phrase(count,
                         [count] {
                             //: %1 intervals measured of the averaging count %n.
                             return QCoreApplication::translate(
                                 "TapReadout", "%1 of %n intervals measured", nullptr, count);
                         })
                 .arg(statistics.Intervals());
    if (statistics.HasEstimate()) {
        lines << BeatRangeLine(statistics, form);
        if (shownTempo < statistics.LowestTempo() || shownTempo > statistics.HighestTempo())
            lines << ShownTempoLine(statistics, count);
        if (statistics.Drifting())
            //: The taps speed up or slow down; the range is widened for it.
            lines << QCoreApplication::translate("TapReadout",
                                                 "the taps may drift: the range allows for it");
        lines << ScatterLine(statistics, form);
    } else {
        //: Too few intervals for a range of the true beat yet.
        lines << QCoreApplication::translate("TapReadout", "tap on for an estimate of the tempo");
    }
    // The figures stay with the tempo still shown until the new sequence measures its first
    // interval.
    if (statistics.SequenceEnded() && statistics.Intervals() > 0)
        //: A pause or Res ended the taps; the figures are those of the ended sequence.
        lines << QCoreApplication::translate("TapReadout",
                                             "sequence ended: the next interval starts a new one");
    return lines.join(QLatin1Char('\n'));
}
