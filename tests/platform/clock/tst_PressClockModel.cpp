// A model of a real Windows PC's clocks fed through the program's own stamping (PressStamper,
// through its call table) and TapClock into the engine: the tick count in steps of the default
// system tick, 15.625 ms, the performance counter at 10 MHz, presses at human intervals with a
// random phase against the tick. "Before" is the program as it was: a press stamped with its
// message's time, and the tick count as TapClock's monotonic clock. It runs on every platform,
// since nothing of it is Windows's but the clocks it models.
#include "MsPerDay.h"
#include "PressClocks.h"
#include "TTapEngine.h"
#include "TapClock.h"

#include <QTest>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <random>
#include <vector>

namespace {

constexpr double NsPerMs = 1e6;
constexpr double RealTickNs = 15.625 * NsPerMs;
constexpr std::uint32_t Space = 0x20;
constexpr std::uint32_t LeftButton = 0x10001;

// The clocks of a PC at the true time nowNs since its start.
struct PcClocks {
    double nowNs = 0.0;
    double tickPhaseNs = 0.0;   // where the clock interrupts fall
    std::uint32_t tickBase = 0; // the tick count at the start: near 2^32 to cross its wrap
    double wallOffsetNs = 0.0;  // the time of day at the start
    double tickNs = RealTickNs; // the clock interrupts' period
    bool exactMessages = false; // message times to the millisecond of the press (Wine)

    std::int64_t CounterAt(double ns) const { return static_cast<std::int64_t>(ns / 100.0); }
    // The tick count: the whole milliseconds of the last clock interrupt.
    std::uint64_t Tick64At(double ns) const {
        const double interrupts = std::floor((ns + tickPhaseNs) / tickNs);
        return tickBase + static_cast<std::uint64_t>(std::floor(interrupts * tickNs / NsPerMs));
    }
    std::int64_t WallNsOfDay() const {
        return static_cast<std::int64_t>(std::fmod(nowNs + wallOffsetNs, MsPerDay * NsPerMs));
    }
    // Each reading of the tick count takes 50 microseconds: the step is found to that.
    PressClockCalls Calls() {
        return {[this] { return CounterAt(nowNs); }, 10'000'000,
                [this] {
                    nowNs += 50'000.0;
                    return static_cast<std::uint32_t>(Tick64At(nowNs));
                },
                [this] { return WallNsOfDay(); }, exactMessages};
    }
    // The message time of a press, in the tick count's base.
    std::uint32_t MessageTimeOf(double pressNs) const {
        if (exactMessages)
            return static_cast<std::uint32_t>(tickBase +
                                              std::floor((pressNs + tickPhaseNs) / NsPerMs));
        return static_cast<std::uint32_t>(Tick64At(pressNs));
    }
    // The clocks the program read before: the tick count as the monotonic clock.
    ClockSource TickSource() {
        return [this] {
            return ClockReading{static_cast<std::int64_t>(Tick64At(nowNs)) * 1'000'000,
                                WallNsOfDay()};
        };
    }
};

enum class Stamping { Before, After };

// What held a press up: nothing, the window's thread alone, or the whole process.
enum class Held { No, WindowThread, Process };

struct Press {
    double atNs;
    Held held = Held::No;
    bool touch = false;
};

constexpr double HeldNs = 200 * NsPerMs;
constexpr double ArrivalNs = 0.05 * NsPerMs; // the stamping thread at a high priority
constexpr double TakenNs = 1.5 * NsPerMs;    // the window's thread takes the message
constexpr double HandledNs = 0.5 * NsPerMs;  // and handles its event

// Taps presses through the stamping and the clock into an engine of the given count; returns
// each tap's time of day in ms less its press's, and leaves the tempo in engine.
std::vector<std::int64_t> TapThrough(PcClocks& pc, const std::vector<Press>& presses,
                                     Stamping stamping, TTapEngine& engine,
                                     double lateArrivalNs = 0.0) {
    PressStamper stamper(pc.Calls());
    const PressClockCalls calls = pc.Calls();
    TapClock clock(stamping == Stamping::After
                       ? ClockSource([calls] { return ReadPressClocks(calls); })
                       : pc.TickSource());
    // The stamping thread finds the tick count's step when it starts, a while before the taps.
    pc.nowNs = presses.front().atNs - 900 * NsPerMs;
    stamper.FindStep();
    std::vector<std::int64_t> errors;
    for (const Press& press : presses) {
        const std::uint32_t messageTime = pc.MessageTimeOf(press.atNs);
        const double freeAtNs = press.atNs + (press.held == Held::No ? 0.0 : HeldNs);
        const double arrivalNs =
            (press.held == Held::Process ? freeAtNs : press.atNs) + ArrivalNs + lateArrivalNs;
        std::uint64_t stamp = messageTime;
        if (stamping == Stamping::After && !press.touch) {
            pc.nowNs = arrivalNs;
            stamper.Arrived(Space, messageTime);
        }
        pc.nowNs = std::max(freeAtNs, arrivalNs) + TakenNs;
        if (stamping == Stamping::After)
            stamp = press.touch ? stamper.Pointer(pc.CounterAt(press.atNs), messageTime)
                                : stamper.Taken(Space, messageTime);
        pc.nowNs += HandledNs;
        const TapClock::TapTime time = clock.TapAt(stamp);
        if (time.startsSequence)
            engine.Reset();
        engine.TapAt(TimeOfDayFromMs(time.timeOfDayMs));
        const double pressMs =
            std::fmod(press.atNs + pc.wallOffsetNs, MsPerDay * NsPerMs) / NsPerMs;
        errors.push_back(time.timeOfDayMs - static_cast<std::int64_t>(std::floor(pressMs)));
    }
    return errors;
}

} // namespace

Q_DECLARE_METATYPE(Held)

class TestPressClockModel : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void stampsAreThePresses_data();
    void stampsAreThePresses();
    void tempoAgainstTheExactPresses_data();
    void tempoAgainstTheExactPresses();
    void messagesTakeTheirOwnArrivals_data();
    void messagesTakeTheirOwnArrivals();
};

namespace {

constexpr int Sequences = 400;
constexpr int Presses = 9;
constexpr int Odd = 5; // the press that is held up, crosses a tick or is a touch

// Presses of a person tapping at 60-200 BPM with 12 ms of jitter, from a random moment.
std::vector<Press> HumanPresses(std::mt19937_64& random, int count) {
    std::uniform_real_distribution<double> bpm(60.0, 200.0);
    std::uniform_real_distribution<double> start(1e3, 1e6);
    std::normal_distribution<double> jitter(0.0, 12.0);
    const double beatMs = 60000.0 / bpm(random);
    const double startMs = start(random);
    std::vector<Press> presses;
    for (int n = 0; n < count; ++n)
        presses.push_back({(startMs + n * beatMs + jitter(random)) * NsPerMs});
    return presses;
}

PcClocks RandomPc(std::mt19937_64& random, std::uint32_t tickBase, double tickMs = 15.625,
                  bool exactMessages = false) {
    PcClocks pc;
    pc.exactMessages = exactMessages;
    pc.tickNs = tickMs * NsPerMs;
    pc.tickPhaseNs = std::uniform_real_distribution<double>(0.0, pc.tickNs)(random);
    pc.tickBase = tickBase;
    // Half a millisecond over whole ones: the time of day's own rounding stays out of the figures.
    pc.wallOffsetNs = (std::uniform_int_distribution<int>(0, 86'000'000)(random) + 0.5) * NsPerMs;
    return pc;
}

} // namespace

void TestPressClockModel::stampsAreThePresses_data() {
    QTest::addColumn<Held>("held");
    QTest::addColumn<bool>("crossesTick");
    QTest::addColumn<bool>("touch");
    QTest::addColumn<quint32>("tickBase");
    QTest::addColumn<double>("tickMs");
    QTest::addColumn<double>("lateArrivalMs"); // every raw input this late
    QTest::addColumn<bool>("exactMessages");

    QTest::newRow("quiet") << Held::No << false << false << 5'000'000u << 15.625 << 0.0 << false;
    QTest::newRow("window's thread busy 200 ms before a press")
        << Held::WindowThread << false << false << 5'000'000u << 15.625 << 0.0 << false;
    QTest::newRow("whole process stalled 200 ms before a press")
        << Held::Process << false << false << 5'000'000u << 15.625 << 0.0 << false;
    QTest::newRow("a press 0.02 ms before the tick count steps")
        << Held::No << true << false << 5'000'000u << 15.625 << 0.0 << false;
    QTest::newRow("the tick count wraps after 49.7 days during the taps")
        << Held::No << false << false << 4'294'966'000u << 15.625 << 0.0 << false;
    QTest::newRow("a touch tap among key taps")
        << Held::No << false << true << 5'000'000u << 15.625 << 0.0 << false;
    // Wine's: its window's thread reads the input from the X server, so the raw input comes no
    // sooner than the message; its tick count steps by 1 ms.
    QTest::newRow("a tick of 1 ms, raw input 12 ms late")
        << Held::No << false << false << 5'000'000u << 1.0 << 12.0 << false;
    QTest::newRow("a tick of 1 ms, raw input 12 ms late, the window's thread busy")
        << Held::WindowThread << false << false << 5'000'000u << 1.0 << 12.0 << false;
    // Wine's too, with the program idle: its tick count moves only when its server wakes, every
    // 16 ms, while the message times are the X server's stamps of the presses.
    QTest::newRow("message times exact, the tick count moving by 16 ms, raw input 12 ms late")
        << Held::No << false << false << 5'000'000u << 16.0 << 12.0 << true;
    QTest::newRow("message times exact, the tick count moving by 16 ms, the window's thread busy")
        << Held::WindowThread << false << false << 5'000'000u << 16.0 << 12.0 << true;
}

// Every tap's time is its press's within 1 ms where the process could run, and within one tick
// (17 ms: 16 and the tick count's own rounding) where it could not; the taps before stood a tick
// off when quiet.
void TestPressClockModel::stampsAreThePresses() {
    QFETCH(Held, held);
    QFETCH(bool, crossesTick);
    QFETCH(bool, touch);
    QFETCH(quint32, tickBase);
    QFETCH(double, tickMs);
    QFETCH(double, lateArrivalMs);
    QFETCH(bool, exactMessages);

    std::mt19937_64 random(33);
    std::int64_t worstBefore = 0;
    std::int64_t worstAfter = 0;
    std::int64_t worstOdd = 0;
    for (int sequence = 0; sequence < Sequences; ++sequence) {
        PcClocks pc = RandomPc(random, tickBase, tickMs, exactMessages);
        std::vector<Press> presses = HumanPresses(random, Presses);
        presses[Odd].held = held;
        presses[Odd].touch = touch;
        if (crossesTick) {
            const double interrupt = std::ceil((presses[Odd].atNs + pc.tickPhaseNs) / pc.tickNs);
            presses[Odd].atNs = interrupt * pc.tickNs - pc.tickPhaseNs - 0.02 * NsPerMs;
        }
        TTapEngine before;
        before.SetTapParam(8);
        for (const std::int64_t error : TapThrough(pc, presses, Stamping::Before, before))
            worstBefore = std::max(worstBefore, std::abs(error));
        TTapEngine after;
        after.SetTapParam(8);
        const std::vector<std::int64_t> errors =
            TapThrough(pc, presses, Stamping::After, after, lateArrivalMs * NsPerMs);
        for (int n = 0; n < Presses; ++n) {
            const std::int64_t error = std::abs(errors[n]);
            (n == Odd ? worstOdd : worstAfter) = std::max(n == Odd ? worstOdd : worstAfter, error);
        }
        // Every press was stamped: one sequence of eight measured intervals.
        QCOMPARE(after.Countdown(), 0);
    }
    qInfo("%s: worst tap time off its press: before %lld ms, after %lld ms (the odd press %lld ms)",
          QTest::currentDataTag(), static_cast<long long>(worstBefore),
          static_cast<long long>(worstAfter), static_cast<long long>(worstOdd));
    QVERIFY2(worstAfter <= 1, "a press stamped more than 1 ms off");
    QVERIFY2(worstOdd <= (held == Held::Process ? PressStamper::MaxSpanMs : 1),
             "the odd press stamped too far off");
    // With a real PC's tick, stamped with the message's time, quiet taps missed by more.
    if (tickMs > 1.0 && !exactMessages)
        QVERIFY2(worstBefore > 1, "the message times alone were exact: no tick in the model");
}

namespace {

struct Spread {
    double median;
    double p95;
    double worst;
};

Spread SpreadOf(std::vector<double> values) {
    std::sort(values.begin(), values.end());
    const auto at = [&values](double share) {
        return values[static_cast<std::size_t>(share * (values.size() - 1))];
    };
    return {at(0.5), at(0.95), values.back()};
}

// The tempo of the presses themselves, averaged as the program averages the intervals.
double ExactTempo(const std::vector<Press>& presses) {
    double sum = 0.0;
    for (std::size_t n = 1; n < presses.size(); ++n)
        sum += 60000.0 * NsPerMs / (presses[n].atNs - presses[n - 1].atNs);
    return sum / static_cast<double>(presses.size() - 1);
}

// How far a tempo can lie off when each interval is off by less than a millisecond.
double OneMsBound(const std::vector<Press>& presses) {
    double sum = 0.0;
    for (std::size_t n = 1; n < presses.size(); ++n) {
        const double ms = (presses[n].atNs - presses[n - 1].atNs) / NsPerMs;
        sum += 60000.0 / (ms - 1.0) - 60000.0 / ms;
    }
    return sum / static_cast<double>(presses.size() - 1);
}

} // namespace

void TestPressClockModel::tempoAgainstTheExactPresses_data() {
    QTest::addColumn<int>("count");

    QTest::newRow("count 2") << 2;
    QTest::newRow("count 6") << 6;
    QTest::newRow("count 16") << 16;
}

// People tapping at 60-200 BPM on a quiet PC: the tempo shown after count + 1 taps against the
// tempo of the presses themselves, in BPM.
void TestPressClockModel::tempoAgainstTheExactPresses() {
    QFETCH(int, count);

    constexpr int People = 20000;
    std::mt19937_64 random(36 + count);
    std::vector<double> before;
    std::vector<double> after;
    int beyondOneMsBefore = 0;
    for (int person = 0; person < People; ++person) {
        PcClocks pc = RandomPc(random, 5'000'000u);
        const std::vector<Press> presses = HumanPresses(random, count + 1);
        const double exact = ExactTempo(presses);
        const double bound = OneMsBound(presses) + 1e-9;
        for (const Stamping stamping : {Stamping::Before, Stamping::After}) {
            TTapEngine engine;
            engine.SetTapParam(count);
            TapThrough(pc, presses, stamping, engine);
            const double off = std::fabs(engine.Tempo() - exact);
            if (stamping == Stamping::Before) {
                before.push_back(off);
                beyondOneMsBefore += off > bound;
            } else {
                after.push_back(off);
                QVERIFY2(off <= bound, qPrintable(QStringLiteral("%1 BPM off, more than 1 ms in an "
                                                                 "interval gives")
                                                      .arg(off)));
            }
        }
    }
    const Spread was = SpreadOf(before);
    const Spread is = SpreadOf(after);
    qInfo("count %d, BPM off the presses' tempo (median / 95th percentile / worst): before %.2f / "
          "%.2f / %.2f, after %.2f / %.2f / %.2f",
          count, was.median, was.p95, was.worst, is.median, is.p95, is.worst);
    QVERIFY(beyondOneMsBefore > 0);
}

// Which arrival a key or button message takes, on a PC with the default tick: a press 5 ms into
// a tick, its raw input 0.05 ms later, the message taken 1.5 ms after that. A message that finds
// no arrival of its own gets its step's moment, 5 ms earlier.
void TestPressClockModel::messagesTakeTheirOwnArrivals_data() {
    QTest::addColumn<quint32>("arrivedInput");
    QTest::addColumn<int>("arrivedTimeOff");  // the arrival's message time less the message's
    QTest::addColumn<bool>("earlierArrival"); // one more of the same input, a second before
    QTest::addColumn<bool>("ownArrival");     // whether the message is stamped by it

    QTest::newRow("the same key with the same time") << Space << 0 << false << true;
    QTest::newRow("the same button with the same time") << LeftButton << 0 << false << false;
    QTest::newRow("another key") << Space + 1 << 0 << false << false;
    QTest::newRow("the same key, its raw input a tick apart") << Space << 16 << false << true;
    QTest::newRow("the same key, two ticks apart") << Space << 32 << false << false;
    QTest::newRow("an earlier press of the key went elsewhere") << Space << 0 << true << true;
}

void TestPressClockModel::messagesTakeTheirOwnArrivals() {
    QFETCH(quint32, arrivedInput);
    QFETCH(int, arrivedTimeOff);
    QFETCH(bool, earlierArrival);
    QFETCH(bool, ownArrival);

    PcClocks pc;
    PressStamper stamper(pc.Calls());
    pc.nowNs = 1000 * NsPerMs;
    QVERIFY(stamper.FindStep());
    // A press 5 ms after the tick count stepped, two seconds on.
    const double stepNs = std::ceil(2000 * NsPerMs / RealTickNs) * RealTickNs;
    const double pressNs = stepNs + 5 * NsPerMs;
    const auto messageTime = static_cast<std::uint32_t>(pc.Tick64At(pressNs));
    if (earlierArrival) {
        pc.nowNs = pressNs - 1000 * NsPerMs;
        stamper.Arrived(Space, static_cast<std::uint32_t>(pc.Tick64At(pc.nowNs)));
    }
    pc.nowNs = pressNs + ArrivalNs;
    stamper.Arrived(arrivedInput, messageTime + arrivedTimeOff);
    pc.nowNs += TakenNs;
    const std::uint64_t stamp = stamper.Taken(Space, messageTime);
    const auto pressMs = static_cast<std::uint64_t>(std::floor(pressNs / NsPerMs));
    const auto stepMs = static_cast<std::uint64_t>(std::floor(stepNs / NsPerMs));
    QCOMPARE(stamp, ownArrival ? pressMs : stepMs);
}

QTEST_GUILESS_MAIN(TestPressClockModel)
#include "tst_PressClockModel.moc"
