// A measuring probe loaded into an unmodified Qt Widgets program with LD_PRELOAD.
//
// When the program constructs its QApplication, the probe installs an application-wide event
// filter. It stamps, on CLOCK_MONOTONIC (the clock the X server stamps input with):
//   firstpaint MS    end of the first paint of a top-level widget, in ms after
//                    RITMOVA_PROBE_T0 (ns, set by stampexec just before exec)
//   key NS TS        arrival of a Space press (its first ShortcutOverride or KeyPress), with
//                    the event's own X server timestamp TS in ms
//   paint NS         end of a paint of the watched widget (RITMOVA_PROBE_WIDGET, "Led1")
//   flush NS         end of the window's UpdateRequest: painting done and handed to the server
//   memory HWM RSS   peak and current resident set in kB, some time after the first paint
//   soak N RSS MS    after N injected taps: resident set in kB and elapsed ms
// Lines go to the file RITMOVA_PROBE_OUT (appended), else to standard error.
//
// To stamp the end of a paint, the filter delivers the paint itself (through sendEvent, so
// the receiver's own filters still run) and then swallows the original.
//
// RITMOVA_PROBE_QUIT_MS=N quits N ms after the first paint, after the memory line.
// RITMOVA_PROBE_SOAK=N injects N Space presses and releases into the window after the first
// paint, with increasing event timestamps, and reports the resident set along the way.

#include <QApplication>
#include <QKeyEvent>
#include <QTimer>
#include <QWidget>
#include <QWindow>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <vector>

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
            return false;
        case QEvent::Paint:
            return paintAndStamp(object, event);
        case QEvent::UpdateRequest:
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

    void noteKey(const QKeyEvent* key) {
        if (soaking_ || key->key() != Qt::Key_Space || key->isAutoRepeat() ||
            key->timestamp() == lastKeyTimestamp_) {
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
        const bool firstWindowPaint = !painted_ && widget != nullptr && widget->isWindow();
        const bool watched = object->objectName() == watched_;
        if (!firstWindowPaint && !(watched && !soaking_)) {
            return false;
        }
        redeliver(object, event);
        const long long end = monotonicNs();
        if (watched && !soaking_ && painted_) {
            line("paint %lld\n", end);
        }
        if (firstWindowPaint) {
            painted_ = true;
            window_ = widget;
            line("firstpaint %lld.%06lld\n", (end - t0Ns_) / 1000000, (end - t0Ns_) % 1000000);
            afterFirstPaint();
        }
        return true;
    }

    bool flushAndStamp(QObject* object, QEvent* event) {
        if (soaking_ || object != window_) {
            return false;
        }
        redeliver(object, event);
        line("flush %lld\n", monotonicNs());
        return true;
    }

    void afterFirstPaint() {
        if (soakTaps_ > 0) {
            QTimer::singleShot(300, this, &Probe::startSoak);
        } else if (quitMs_ >= 0) {
            QTimer::singleShot(static_cast<int>(quitMs_), this, [this] {
                line("memory %lld %lld\n", statusKb("VmHWM"), statusKb("VmRSS"));
                QCoreApplication::quit();
            });
        }
    }

    QWindow* tapTarget() const {
        for (QWidget* widget : QApplication::allWidgets()) {
            if (widget->objectName() == watched_ && widget->window()->windowHandle() != nullptr) {
                return widget->window()->windowHandle();
            }
        }
        return window_->windowHandle();
    }

    // Taps in batches, so that the window repaints between them as it would for a person.
    void startSoak() {
        soaking_ = true;
        soakStartNs_ = monotonicNs();
        timestamp_ = static_cast<unsigned long>(soakStartNs_ / 1000000);
        auto* timer = new QTimer(this);
        connect(timer, &QTimer::timeout, this, [this, timer] { soakBatch(timer); });
        timer->start(0);
    }

    void soakBatch(QTimer* timer) {
        QWindow* target = tapTarget();
        constexpr int Batch = 100;
        for (int i = 0; i < Batch && soakDone_ < soakTaps_; ++i) {
            // Uneven intervals, so that the shown tempo changes and the display repaints.
            timestamp_ += 300 + static_cast<unsigned long>(soakDone_ % 3) * 7;
            sendSpace(target, QEvent::KeyPress);
            sendSpace(target, QEvent::KeyRelease);
            ++soakDone_;
        }
        if (soakDone_ == 100 || soakDone_ == 1000 || soakDone_ == 10000 || soakDone_ == soakTaps_) {
            line("soak %lld %lld %lld\n", soakDone_, statusKb("VmRSS"),
                 (monotonicNs() - soakStartNs_) / 1000000);
        }
        if (soakDone_ >= soakTaps_) {
            timer->stop();
            QTimer::singleShot(300, this, [this] {
                line("memory %lld %lld\n", statusKb("VmHWM"), statusKb("VmRSS"));
                QCoreApplication::quit();
            });
        }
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
    bool painted_ = false;
    QWidget* window_ = nullptr;
    QEvent* redelivering_ = nullptr;
    quint64 lastKeyTimestamp_ = 0;
};

void installProbe() {
    QCoreApplication* app = QCoreApplication::instance();
    app->installEventFilter(new Probe(app));
}

} // namespace

Q_COREAPP_STARTUP_FUNCTION(installProbe)
