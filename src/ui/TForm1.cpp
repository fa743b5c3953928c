// Start-up, the handlers, and the engine's outputs shown in the controls.
#include "TForm1.h"

#include "AccessibleAnnouncer.h"
#include "BarMeter.h"
#include "DescribedLabel.h"
#include "ErrorBox.h"
#include "LedDisplay.h"
#include "LocaleDecimal.h"
#include "MakerSite.h"
#include "NoteDelays.h"
#include "NoteValueWords.h"
#include "OffscreenButton.h"
#include "OpenWebLink.h"
#include "PushButton.h"
#include "ReportingButton.h"
#include "SpokenQuantity.h"
#include "TapReadout.h"
#include "TfrmHelp.h"
#include "TrackBar.h"

#include <QCheckBox>
#include <QClipboard>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QLabel>
#include <QLocale>
#include <QTimer>
#include <QWindow>

#include <utility>

namespace {

// Title bar with the close box only; the size is fixed by BuildControls.
constexpr Qt::WindowFlags MainWindowFlags = Qt::Window | Qt::CustomizeWindowHint |
                                            Qt::WindowTitleHint | Qt::WindowSystemMenuHint |
                                            Qt::WindowCloseButtonHint;

std::string UserDecimalSeparator() {
    return QLocale().decimalPoint().toStdString();
}

// A handler run under the error guard: an exception that leaves it is shown in the error box
// instead of travelling through the event loop, and the window goes on.
template <typename... Args> auto Guarded(TForm1* form, void (TForm1::*handler)(Args...)) {
    return [form, handler](Args... args) {
        RunGuarded(form, [&] { (form->*handler)(std::forward<Args>(args)...); });
    };
}

} // namespace

TForm1::TForm1(TForm1Setup setup)
    : QWidget(nullptr, MainWindowFlags), engine_(UserDecimalSeparator),
      clock_(std::move(setup.clock)), settingsPath_(std::move(setup.settingsPath)) {
    BuildControls();
    announcer_ = new AccessibleAnnouncer(this);
    ConnectHandlers();
    Guarded(this, &TForm1::FormCreate)();
    // The native window exists from here on, so the window can preview its keys.
    create();
    windowHandle()->installEventFilter(this);
}

void TForm1::SetHelpWindow(TfrmHelp* helpWindow) {
    frmHelp = helpWindow;
}

// Every handler is connected through Guarded; so are the ones the window calls itself
// (FormCreate, FormClose, the key preview, the first expose and the first move after it, where
// the window manager's placing of the window shows).
void TForm1::ConnectHandlers() {
    connect(Led1, &LedDisplay::mouseDown, this, Guarded(this, &TForm1::Led1MouseDown));
    connect(GBar1, &TrackBar::changed, this, Guarded(this, &TForm1::GBar1Change));
    connect(GBar1, &TrackBar::mouseUp, this, Guarded(this, &TForm1::GBar1MouseUp));
    connect(Button1, &PushButton::clicked, this, Guarded(this, &TForm1::Button1Click));
    connect(cb1, &QCheckBox::clicked, this, Guarded(this, &TForm1::cb1Click));
    connect(BitBtn1, &ReportingButton::clicked, this, Guarded(this, &TForm1::BitBtn1Click));
    connect(BitBtn1, &ReportingButton::mouseUp, this, Guarded(this, &TForm1::BitBtn1MouseUp));
    connect(BitBtn2, &ReportingButton::mouseDown, this, Guarded(this, &TForm1::BitBtn2MouseDown));
    connect(BitBtn2, &ReportingButton::clicked, this, Guarded(this, &TForm1::BitBtn2Click));
    connect(BitBtn2, &ReportingButton::mouseUp, this, Guarded(this, &TForm1::BitBtn2MouseUp));
    connect(btnLink, &ReportingButton::mouseUp, this, Guarded(this, &TForm1::btnLinkMouseUp));
    connect(Timer1, &QTimer::timeout, this, Guarded(this, &TForm1::Timer1Timer));
}

void TForm1::FormCreate() {
    setWindowTitle(QStringLiteral("Orvex Ritmova free V1.0"));
    ReadIni();
    SetTempo(120.0);
    if (cb1->isChecked())
        SetStayOnTop(true);
    // Brings a stored count into range: a new position raises GBar1Change as well.
    GBar1->setPosition(engine_.TapParam());
    GBar1Change();
    KeepOnScreen();
}

void TForm1::closeEvent(QCloseEvent* event) {
    Guarded(this, &TForm1::FormClose)();
    // The window closes even when the save failed and the error was shown: a window that
    // cannot be closed would trap the user.
    QWidget::closeEvent(event);
}

void TForm1::FormClose() {
    WriteIni();
}

bool TForm1::eventFilter(QObject* watched, QEvent* event) {
    if (watched == windowHandle()) {
        if (event->type() == QEvent::KeyPress)
            Guarded(this, &TForm1::FormKeyDown)(static_cast<const QKeyEvent&>(*event));
        else if (event->type() == QEvent::Expose && !frameKnown_ && windowHandle()->isExposed())
            Guarded(this, &TForm1::FirstExpose)();
        else if (event->type() == QEvent::Move && frameKnown_ && awaitingPlacement_)
            Guarded(this, &TForm1::FirstMoveAfterExpose)();
    }
    // Never consumed: the key goes on to the focused control.
    return QWidget::eventFilter(watched, event);
}

void TForm1::FormKeyDown(const QKeyEvent& event) {
    if (event.key() == Qt::Key_Space)
        Tap(pressStamps_.KeyPress(event));
}

void TForm1::Led1MouseDown(Qt::MouseButton button, std::uint64_t timestamp) {
    Tap(pressStamps_.ButtonPress(button, timestamp));
}

void TForm1::GBar1Change() {
    engine_.SetTapParam(GBar1->position());
    clock_.StartSequence();
    Label1->setText(QString::number(engine_.TapParam()));
    //: The name of the label that shows the averaging count; %1 is the count.
    Label1->setAccessibleName(tr("Averaging %1").arg(engine_.TapParam()));
    ShowCountdown();
}

void TForm1::GBar1MouseUp() {
    ActivateButton2();
}

void TForm1::Button1Click() {
    if (frmHelp)
        frmHelp->ShowHelp();
    ActivateButton2();
}

void TForm1::cb1Click() {
    SetStayOnTop(cb1->isChecked());
    ActivateButton2();
}

void TForm1::BitBtn1Click() {
    Timer1Timer();
    ActivateButton2();
    //: Spoken after Res was pressed.
    announcer_->announce(tr("Measurement reset"));
}

void TForm1::BitBtn1MouseUp() {
    ActivateButton2();
}

void TForm1::BitBtn2MouseDown(Qt::MouseButton button, Qt::MouseButtons held) {
    // A second button pressed during the hold finds the grid red already: the colour to
    // restore is the one saved by the first press.
    if (held == button)
        SavedSegOffColor = Led1->segOffColor();
    Led1->setSegOffColor(Qt::red);
}

void TForm1::BitBtn2Click() {
    const QString copied = QString::fromStdString(engine_.CopyText());
    QGuiApplication::clipboard()->setText(copied);
    ActivateButton2();
    //: Spoken after COPY was pressed; %1 is the tempo copied to the clipboard, e.g. 95.5.
    announcer_->announce(tr("Copied %1").arg(copied));
}

void TForm1::BitBtn2MouseUp(Qt::MouseButton, Qt::MouseButtons held) {
    if (held == Qt::NoButton) // the grid shows until the last button is let go
        Led1->setSegOffColor(SavedSegOffColor);
    ActivateButton2();
}

void TForm1::btnLinkMouseUp() {
    OpenWebLink(MakerSiteAddress());
    ActivateButton2();
}

void TForm1::Tap(std::uint64_t timestamp) {
    Timer1->stop();
    Timer1->start();
    const TapClock::TapTime time = clock_.TapAt(timestamp);
    // A press timed when it was handled among stamped ones: no interval with its neighbours.
    if (time.startsSequence)
        engine_.Reset();
    const int countdownBefore = engine_.Countdown();
    engine_.TapAt(TimeOfDayFromMs(time.timeOfDayMs));
    ShowTexts();
    ShowCountdown();
    // A tap that measured an interval gives a new tempo: the countdown went down, or stayed at
    // 0 with the window full. The first tap of a sequence only starts it.
    const int countdown = engine_.Countdown();
    if (countdown < countdownBefore || (countdown == 0 && countdownBefore == 0))
        announcer_->announce(TempoNews());
}

void TForm1::SetTempo(double tempo) {
    engine_.SetTempo(tempo);
    ShowTexts();
    ShowReadout();
}

void TForm1::Timer1Timer() {
    engine_.Reset();
    clock_.StartSequence();
    ShowCountdown();
}

void TForm1::ShowTexts() {
    const QString tempo = QString::fromStdString(engine_.TempoText());
    Led1->setCaption(tempo);
    StaticText1->setText(QString::fromStdString(engine_.MsText()));
    // What a screen reader gets is said, not read off the display: "95.5 beats per minute",
    // not "zero ninety-five point five zero B P M".
    const QString spokenTempo = SpokenTempo();
    spokenMs_ = Milliseconds(BeatMs());
    // Their accessible names say what the controls are; screen readers find the values in
    // the descriptions, which the desktop's accessibility bridge passes on for any role.
    Led1->setAccessibleDescription(spokenTempo);
    // The names read with the values, for reading the window line by line.
    //: The name of the tempo display for screen readers; %1 is "95.5 beats per minute".
    Led1->setAccessibleName(tr("Tempo %1").arg(spokenTempo));
    //: The name of the beat length box for screen readers; %1 is "628 milliseconds".
    StaticText1->setAccessibleName(tr("Beat length %1").arg(spokenMs_));
    //: The name of the focus holder, a button out of sight that the user taps on with the space
    //: bar; %1 is "95.5 beats per minute".
    Button2->setAccessibleName(tr("Tap with Space; tempo %1").arg(spokenTempo));
    ShowNoteDelays();
    // The note delays in words are made when a screen reader asks for them (BeatLengthWords).
    if (engine_.Tempo() != describedTempo_) {
        describedTempo_ = engine_.Tempo();
        StaticText1->descriptionChanged();
    }
}

void TForm1::ShowCountdown() {
    // Maximum first: the meter holds its value within its range.
    meter1->setMaximum(engine_.TapParam());
    meter1->setValue(engine_.Countdown());
    // Read as what it counts: a percentage of a countdown would sound like progress.
    meter1->setSpokenValue(CountdownWords());
    ShowReadout();
}

// "4 of 6 intervals": the intervals measured into the averaging window so far. (The noun follows
// the count in some languages: "из 21 интервала", "из 22 интервалов".)
QString TForm1::CountdownWords() const {
    //: How far the averaging window is filled: %1 intervals measured of the averaging count %n.
    return tr("%1 of %n intervals", nullptr, engine_.TapParam())
        .arg(engine_.TapParam() - engine_.Countdown());
}

// The beat length's whole milliseconds, for texts that name the unit in the user's language.
QString TForm1::BeatMs() const {
    return QString::fromStdString(engine_.MsText()).section(QLatin1Char(' '), 0, 0);
}

// The tempo as a screen reader says it: as copied, without the display's padding and trailing
// zeros, and its unit in words.
QString TForm1::SpokenTempo() const {
    return BeatsPerMinute(SpokenNumber(QString::fromStdString(engine_.CopyText())));
}

// The tempo and the beat length, with how far the window is filled; once it is full, with the
// readout of how sure the tempo is, which is otherwise only on the bar's tooltip and description.
// Said as the controls were just told it (ShowTexts, ShowCountdown): made once for both.
QString TForm1::TempoNews() const {
    QStringList news{Led1->accessibleDescription(), spokenMs_};
    if (engine_.Countdown() > 0)
        news << meter1->spokenValue();
    else
        news << meter1->accessibleDescription().split(QLatin1Char('\n'));
    return news.join(QStringLiteral(", "));
}

void TForm1::ShowReadout() {
    // On the bar that already tells how far the window is filled; no control of its own.
    meter1->setToolTip(TapReadout(engine_.Statistics(), engine_.TapParam(), engine_.Tempo()));
    meter1->setAccessibleDescription(
        TapReadout(engine_.Statistics(), engine_.TapParam(), engine_.Tempo(), ReadoutForm::Spoken));
}

// The delays of the note values, a table with short units on the beat length's tooltip.
void TForm1::ShowNoteDelays() {
    QStringList lines;
    //: The mark of a triplet after a note value, as in 1/8T.
    const QString triplet = tr("T");
    //: A line of the beat length's tooltip: note value, its delay in ms, its rate in Hz.
    const QString format = tr("%1  %2 ms  %3 Hz");
    for (const NoteDelay& delay : NoteDelays(engine_.Tempo())) {
        QString label = QString::fromLatin1(delay.label);
        if (label.endsWith(QLatin1Char('T')))
            label.replace(label.size() - 1, 1, triplet);
        lines << format.arg(label).arg(delay.ms).arg(LocaleDecimal(delay.hz, 2));
    }
    StaticText1->setToolTip(lines.join(QLatin1Char('\n')));
}

// The beat length's description: the beat length, then the note delays in words, one a line.
// Made only when a screen reader asks for it, from the tempo shown; at every tap it would cost
// more than the rest of the tap's texts together.
QString TForm1::BeatLengthWords() const {
    QStringList spoken{Milliseconds(BeatMs())};
    //: A note value's delay for screen readers: "dotted quarter: 750 milliseconds, 1.33 hertz".
    const QString spokenFormat = tr("%1: %2, %3");
    for (const NoteDelay& delay : NoteDelays(engine_.Tempo())) {
        spoken << spokenFormat.arg(NoteValueWords(delay), Milliseconds(QString::number(delay.ms)),
                                   Hertz(SpokenNumber(LocaleDecimal(delay.hz, 2))));
    }
    return spoken.join(QLatin1Char('\n'));
}

void TForm1::ActivateButton2() {
    // In an inactive window this only records Button2; it gets the focus on activation.
    Button2->setFocus(Qt::OtherFocusReason);
}

void TForm1::SetStayOnTop(bool onTop) {
    Qt::WindowFlags flags = windowFlags();
    flags.setFlag(Qt::WindowStaysOnTopHint, onTop);
    // QWidget::setWindowFlags would re-create the native window; the window's own flag changes
    // only its topmost state (on X11 the _NET_WM_STATE_ABOVE of the mapped window).
    overrideWindowFlags(flags);
    if (QWindow* window = windowHandle())
        window->setFlags(flags);
}
