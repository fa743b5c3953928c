// A measuring probe loaded into an unmodified Qt Widgets program with LD_PRELOAD.
//
// When the program constructs its QApplication, the probe installs an application-wide event
// filter. It stamps, on CLOCK_MONOTONIC (the clock the X server stamps input with):
//   firstpaint MS    end of the window's first Expose that painted it (all its widgets
//                    painted and the result handed to the X server), in ms after
//                    RITMOVA_PROBE_T0 (ns, set by stampexec just before exec)
//   key NS TS        arrival of a Space press (its first ShortcutOverride or KeyPress), with
//                    the event's own X server timestamp TS in ms
//   paint NS START   end and start of a paint of the watched widget (RITMOVA_PROBE_WIDGET,
//                    "Led1")
//   flush NS         end of the window's UpdateRequest: painting done and handed to the server
//   memory HWM RSS   peak and current resident set in kB, some time after the first paint
//   click MS HWM     with RITMOVA_PROBE_CLICK: ms from a left click on that widget (sent right
//                    after the memory line) to the end of the first Expose that painted another
//                    window, with the peak resident set in kB after it
//   phase NAME MS KB start-up phases (application constructed, window shown, painted) in ms
//                    after RITMOVA_PROBE_T0, with the peak resident set in kB at that point
//   soak N RSS MS    after N injected taps: resident set in kB and elapsed ms
// Lines go to the file RITMOVA_PROBE_OUT (appended), else to standard error.
//
// To stamp the end of an event, the filter delivers the event itself (through sendEvent, so
// the receiver's own filters still run) and then swallows the original.
//
// RITMOVA_PROBE_QUIT_MS=N quits N ms after the first paint, after the memory line.
// RITMOVA_PROBE_MAPS=FILE copies /proc/self/smaps (the resident set by mapping) to FILE with the
// memory line.
// RITMOVA_PROBE_CLICK=NAME then first clicks the widget of that object name (Ritmova's Help is
// "Button1") and quits once another window has painted, or after 5 s.
// RITMOVA_PROBE_DROP_STAMPS=1 clears the timestamp of every key press before the program sees
// it, which leaves it to read the clock when its handler runs: the comparison case for the
// timing runs.
// RITMOVA_PROBE_SOAK=N injects N Space presses and releases into the window after the first
// paint, with recent, increasing event timestamps, and reports the resident set along the way.

#include <QApplication>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QTimer>
#include <QWidget>
#include <QWindow>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>

namespace {

long long monotonicNs() {
    timespec now{};
    clock_gettime(CLOCK_MONOTONIC, &now);
    return static_cast<long long>(now.tv_sec) * 1000000000LL + now.tv_nsec;
}

long envLong(const char* name, long fallback) {
    const char* text = std::getenv(name);
    return text != nullptr && *text != '\0' ? std::atol(text) : fallback;
}

// Reads a "Name:   1234 kB" field of /proc/self/status.
long statusKb(const char* field) {
    FILE* status = std::fopen("/proc/self/status", "r");
    if (status == nullptr) {
        return -1;
    }
    char line[256];
    long value = -1;
    const std::size_t length = std::strlen(field);
    while (std::fgets(line, sizeof line, status) != nullptr) {
        if (std::strncmp(line, field, length) == 0 && line[length] == ':') {
            value = std::atol(line + length + 1);
            break;
        }
    }
    std::fclose(status);
    return value;
}

// Copies a file such as /proc/self/smaps, which has no size to copy by, in chunks.
void copyFile(const char* from, const char* to) {
    FILE* in = std::fopen(from, "r");
    FILE* out = in != nullptr ? std::fopen(to, "w") : nullptr;
    char chunk[8192];
    std::size_t got = 0;
    while (out != nullptr && (got = std::fread(chunk, 1, sizeof chunk, in)) > 0) {
        std::fwrite(chunk, 1, got, out);
    }
    if (out != nullptr) {
        std::fclose(out);
    }
    if (in != nullptr) {
        std::fclose(in);
    }
}

// Numbers of injected taps at which the soak reports the resident set, besides the last.
constexpr long long SoakMarks[] = {100, 1000, 10000};

class Probe : public QObject {
public:
    explicit Probe(QObject* parent) : QObject(parent) {
        const char* path = std::getenv("RITMOVA_PROBE_OUT");
        out_ = path != nullptr ? std::fopen(path, "a") : nullptr;
        if (out_ == nullptr) {
            out_ = stderr;
        }
        const char* name = std::getenv("RITMOVA_PROBE_WIDGET");
        watched_ = QString::fromUtf8(name != nullptr ? name : "Led1");
        t0Ns_ = envLong("RITMOVA_PROBE_T0", 0);
        quitMs_ = envLong("RITMOVA_PROBE_QUIT_MS", -1);
        soakTaps_ = envLong("RITMOVA_PROBE_SOAK", 0);
        dropStamps_ = envLong("RITMOVA_PROBE_DROP_STAMPS", 0) != 0;
        const char* click = std::getenv("RITMOVA_PROBE_CLICK");
        clickName_ = QString::fromUtf8(click != nullptr ? click : "");
    }

    // A start-up phase, in ms after the exec, with the peak resident set so far.
    void phase(const char* name) {
        const long long us = (monotonicNs() - t0Ns_) / 1000;
        std::fprintf(out_, "phase %s %lld.%03lld %ld\n", name, us / 1000, us % 1000,
                     statusKb("VmHWM"));
        std::fflush(out_);
    }

protected:
    bool eventFilter(QObject* object, QEvent* event) override {
        if (event == redelivering_) {
            return false;
        }
        switch (event->type()) {
        case QEvent::ShortcutOverride:
        case QEvent::KeyPress:
            noteKey(static_cast<const QKeyEvent*>(event));
            if (dropStamps_) {
                static_cast<QKeyEvent*>(event)->setTimestamp(0);
            }
            return false;
        case QEvent::Paint:
            return paintAndStamp(object, event);
        case QEvent::Show:
            noteFirstShow(object);
            return false;
        case QEvent::UpdateRequest:
        case QEvent::Expose:
            return flushAndStamp(object, event);
        default:
            return false;
        }
    }

private:
    void line(const char* format, long long a, long long b = 0, long long c = 0) {
        std::fprintf(out_, format, a, b, c);
        std::fflush(out_);
    }

    void noteFirstShow(QObject* object) {
        auto* widget = qobject_cast<QWidget*>(object);
        if (!shown_ && widget != nullptr && widget->isWindow()) {
            shown_ = true;
            phase("shown");
        }
    }

    void noteKey(const QKeyEvent* key) {
        if (soaking_ || key->key() != Qt::Key_Space || key->isAutoRepeat() ||
            key->timestamp() == 0 || key->timestamp() == lastKeyTimestamp_) {
            return;
        }
        lastKeyTimestamp_ = key->timestamp();
        line("key %lld %lld\n", monotonicNs(), static_cast<long long>(key->timestamp()));
    }

    void redeliver(QObject* object, QEvent* event) {
        QEvent* const outer = redelivering_;
        redelivering_ = event;
        QCoreApplication::sendEvent(object, event);
        redelivering_ = outer;
    }

    bool paintAndStamp(QObject* object, QEvent* event) {
        auto* widget = qobject_cast<QWidget*>(object);
        if (window_ == nullptr && widget != nullptr && widget->isWindow()) {
            window_ = widget; // its first paint: the sync that runs it is timed as the start-up
        }
        if (soaking_ || window_ == nullptr || object->objectName() != watched_) {
            return false;
        }
        const long long start = monotonicNs();
        redeliver(object, event);
        line("paint %lld %lld\n", monotonicNs(), start);
        return true;
    }

    // The window's first Expose (or UpdateRequest) paints every widget and hands the result to
    // the server; its end is the end of the start-up.
    bool flushAndStamp(QObject* object, QEvent* event) {
        if (clickNs_ != 0 && event->type() == QEvent::Expose && object->isWindowType() &&
            object != window_->windowHandle()) {
            return clickedWindowPainted(object, event);
        }
        const bool windowEvent = object == window_ || (object->isWindowType() && !started_);
        if (soaking_ || !windowEvent) {
            return false;
        }
        redeliver(object, event);
        const long long end = monotonicNs();
        if (!started_ && window_ != nullptr) {
            started_ = true;
            line("firstpaint %lld.%06lld\n", (end - t0Ns_) / 1000000, (end - t0Ns_) % 1000000);
            phase("painted");
            afterFirstPaint();
        } else if (started_ && object == window_) {
            line("flush %lld\n", end);
        }
        return true;
    }

    void afterFirstPaint() {
        if (soakTaps_ > 0) {
            QTimer::singleShot(300, this, &Probe::startSoak);
        } else if (quitMs_ >= 0) {
            QTimer::singleShot(static_cast<int>(quitMs_), this, [this] {
                line("memory %lld %lld\n", statusKb("VmHWM"), statusKb("VmRSS"));
                if (const char* maps = std::getenv("RITMOVA_PROBE_MAPS")) {
                    copyFile("/proc/self/smaps", maps);
                }
                if (clickName_.isEmpty()) {
                    QCoreApplication::quit();
                } else {
                    click();
                }
            });
        }
    }

    // A left press and release at the centre of the widget, delivered through its window as
    // the platform's are.
    void click() {
        QWidget* target = nullptr;
        for (QWidget* widget : QApplication::allWidgets()) {
            if (widget->objectName() == clickName_ && widget->isVisible()) {
                target = widget;
            }
        }
        if (target == nullptr || target->window()->windowHandle() == nullptr) {
            QCoreApplication::quit();
            return;
        }
        QWindow* window = target->window()->windowHandle();
        const QPointF local = target->mapTo(target->window(), target->rect().center());
        const QPointF global = window->mapToGlobal(local);
        QTimer::singleShot(5000, this, [] { QCoreApplication::quit(); });
        clickNs_ = monotonicNs();
        QMouseEvent press(QEvent::MouseButtonPress, local, global, Qt::LeftButton, Qt::LeftButton,
                          Qt::NoModifier);
        QCoreApplication::sendEvent(window, &press);
        QMouseEvent release(QEvent::MouseButtonRelease, local, global, Qt::LeftButton, Qt::NoButton,
                            Qt::NoModifier);
        QCoreApplication::sendEvent(window, &release);
    }

    // The first Expose of a window other than the main one after the click: the window that the
    // click opened, painted and handed to the server.
    bool clickedWindowPainted(QObject* object, QEvent* event) {
        redeliver(object, event);
        const long long ns = monotonicNs() - clickNs_;
        if (!clickPainted_ && static_cast<QWindow*>(object)->isExposed()) {
            clickPainted_ = true;
            line("click %lld.%06lld %lld\n", ns / 1000000, ns % 1000000, statusKb("VmHWM"));
            QTimer::singleShot(100, this, [] { QCoreApplication::quit(); });
        }
        return true;
    }

    QWindow* tapTarget() const {
        for (QWidget* widget : QApplication::allWidgets()) {
            if (widget->objectName() == watched_ && widget->window()->windowHandle() != nullptr) {
                return widget->window()->windowHandle();
            }
        }
        return window_->windowHandle();
    }

    // The program trusts only stamps of the last few seconds and not from the future, so the
    // stamps start 9 s back and advance 1, 1, 2 ms per tap (uneven, so that the shown tempo
    // changes), never past the present: about 750 taps a second. Between batches the event loop
    // runs and the window repaints, as it would for a person.
    void startSoak() {
        soaking_ = true;
        soakStartNs_ = monotonicNs();
        timestamp_ = static_cast<unsigned long>(soakStartNs_ / 1000000 - 9000);
        auto* timer = new QTimer(this);
        connect(timer, &QTimer::timeout, this, [this, timer] { soakBatch(timer); });
        timer->start(0);
    }

    void soakBatch(QTimer* timer) {
        QWindow* target = tapTarget();
        const auto nowMs = static_cast<unsigned long>(monotonicNs() / 1000000);
        const long long before = soakDone_;
        long long nextMark = soakTaps_;
        for (const long long mark : SoakMarks) {
            if (soakDone_ < mark) {
                nextMark = std::min(nextMark, mark);
            }
        }
        for (int i = 0; i < 200 && soakDone_ < nextMark && timestamp_ <= nowMs; ++i) {
            sendSpace(target, QEvent::KeyPress);
            sendSpace(target, QEvent::KeyRelease);
            ++soakDone_;
            timestamp_ += soakDone_ % 3 == 0 ? 2 : 1;
        }
        for (const long long mark : SoakMarks) {
            if (before < mark && soakDone_ >= mark && mark < soakTaps_) {
                reportSoak();
            }
        }
        if (soakDone_ >= soakTaps_) {
            reportSoak();
            timer->stop();
            QTimer::singleShot(300, this, [this] {
                line("memory %lld %lld\n", statusKb("VmHWM"), statusKb("VmRSS"));
                QCoreApplication::quit();
            });
        }
    }

    void reportSoak() {
        line("soak %lld %lld %lld\n", soakDone_, statusKb("VmRSS"),
             (monotonicNs() - soakStartNs_) / 1000000);
    }

    void sendSpace(QWindow* target, QEvent::Type type) {
        QKeyEvent key(type, Qt::Key_Space, Qt::NoModifier, 65, 0x20, 0, QStringLiteral(" "));
        key.setTimestamp(timestamp_);
        QCoreApplication::sendEvent(target, &key);
    }

    FILE* out_ = nullptr;
    QString watched_;
    long long t0Ns_ = 0;
    long quitMs_ = -1;
    long long soakTaps_ = 0;
    long long soakDone_ = 0;
    long long soakStartNs_ = 0;
    unsigned long timestamp_ = 0;
    bool soaking_ = false;
    bool dropStamps_ = false;
    QString clickName_;
    long long clickNs_ = 0;
    bool clickPainted_ = false;
    bool started_ = false;
    bool shown_ = false;
    QWidget* window_ = nullptr;
    QEvent* redelivering_ = nullptr;
    quint64 lastKeyTimestamp_ = 0;
};

void installProbe() {
    QCoreApplication* app = QCoreApplication::instance();
    auto* probe = new Probe(app);
    probe->phase("application");
    app->installEventFilter(probe);
}

} // namespace

Q_COREAPP_STARTUP_FUNCTION(installProbe)
