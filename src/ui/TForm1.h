#pragma once

// The main window. TForm1 only turns key and mouse presses into calls of its TTapEngine (the
// tempo measurement) and copies the engine's texts and countdown into its controls, with the
// TapReadout of the engine's TapStatistics (how sure the tempo is) on meter1's tooltip. The
// controls draw themselves; their accessible names carry the values they show, and an
// AccessibleAnnouncer speaks the tempo after taps and what COPY and Res did. The LedDisplay
// (tempo), BarMeter (countdown), TrackBar (averaging count), PushButton (Enter presses it; only
// the left button focuses it), ReportingButton (a PushButton that reports every mouse button),
// OffscreenButton (Button2, the focus holder: a PushButton that tells screen readers it is out
// of sight, so that its name, which carries the tempo, is read when asked but not spoken at
// every tap). TapClock times each tap from its press's stamp (PressStamps); IniFile reads and
// writes tap.ini; OpenWebLink opens the maker's site; TfrmHelp is the help window that Button1
// shows.
//
// TForm1.cpp: start-up, handlers and the engine's outputs; TForm1Layout.cpp: the controls;
// TForm1Settings.cpp: ReadIni, WriteIni and the keep-on-screen rule.

#include "PressStamps.h"
#include "TTapEngine.h"
#include "TapClock.h"

#include <QColor>
#include <QCoreApplication>
#include <QWidget>

#include <cstdint>
#include <string>

class AccessibleAnnouncer;
class BarMeter;
class DescribedLabel;
class IniFile;
class LedDisplay;
class OffscreenButton;
class QCheckBox;
class QKeyEvent;
class QLabel;
class PushButton;
class QTimer;
class ReportingButton;
class TfrmHelp;
class TrackBar;

// What a test may put in place of the real surroundings.
struct TForm1Setup {
    std::string settingsPath;             // empty: tap.ini beside the executable
    ClockSource clock = ReadSystemClocks; // the clocks that time the taps
};

class TForm1 : public QWidget {
    // The texts beyond the captions, in the user's language (Translation.h).
    Q_DECLARE_TR_FUNCTIONS(TForm1)

public:
    explicit TForm1(TForm1Setup setup = {});

    // The help window that Button1 shows; owned by this window.
    void SetHelpWindow(TfrmHelp* helpWindow);

    // For the tests: what the engine holds, apart from what the controls show of it.
    const TTapEngine& Engine() const { return engine_; }

protected:
    void closeEvent(QCloseEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void BuildControls();
    void BuildDisplays();
    void BuildAveragingControls();
    void BuildButtons();
    void SetTabOrder();
    void FitCaptions();
    void ConnectHandlers();

    // Handlers, named after control and event; each runs under the error guard, put around it
    // where it is connected.
    void FormCreate();
    void FormClose();
    void FormKeyDown(const QKeyEvent& event);
    void Led1MouseDown(Qt::MouseButton button, std::uint64_t timestamp);
    void GBar1Change();
    void GBar1MouseUp();
    void Button1Click();
    void cb1Click();
    void BitBtn1Click();
    void BitBtn1MouseUp();
    void BitBtn2MouseDown(Qt::MouseButton button, Qt::MouseButtons held);
    void BitBtn2Click();
    void BitBtn2MouseUp(Qt::MouseButton button, Qt::MouseButtons held);
    void btnLinkMouseUp();
    void Timer1Timer();

    // Window operations that drive the engine. timestamp: the press's stamp (PressStamps).
    void Tap(std::uint64_t timestamp);
    void SetTempo(double tempo);
    void ReadIni();
    void WriteIni();

    void ShowTexts();
    void ShowCountdown(); // and the readout of how sure the tempo is
    void ShowReadout();
    void ShowNoteDelays();
    QString BeatLengthWords() const;
    QString CountdownWords() const;
    QString BeatMs() const;
    QString SpokenTempo() const;
    QString TempoNews() const;
    void ActivateButton2();
    void SetStayOnTop(bool onTop);
    void KeepOnScreen();
    void FirstExpose();
    void FirstMoveAfterExpose();
    bool LearnFrameShadow();
    void KeepOnScreenWithFrame();
    IniFile SettingsFile() const;

    LedDisplay* Led1 = nullptr;
    BarMeter* meter1 = nullptr;
    QLabel* Label1 = nullptr;
    TrackBar* GBar1 = nullptr;
    QLabel* Label2 = nullptr;
    PushButton* Button1 = nullptr;
    QTimer* Timer1 = nullptr;
    QCheckBox* cb1 = nullptr;
    ReportingButton* BitBtn1 = nullptr;
    ReportingButton* BitBtn2 = nullptr;
    OffscreenButton* Button2 = nullptr;
    ReportingButton* btnLink = nullptr;
    DescribedLabel* StaticText1 = nullptr;
    TTapEngine engine_;

    AccessibleAnnouncer* announcer_ = nullptr; // what a screen reader speaks unasked
    TfrmHelp* frmHelp = nullptr;
    QString spokenMs_;             // the beat length in words, as ShowTexts last gave it
    double describedTempo_ = -1.0; // the tempo of StaticText1's description last announced
    QColor SavedSegOffColor;       // unlit-dot colour of Led1 at the first press of a hold on COPY
    PressStamps pressStamps_;      // where each press's stamp comes from
    TapClock clock_;
    std::string settingsPath_;
    QPoint readPosition_; // the place read from tap.ini (its coordinates), before the rule
    QPoint keptPosition_; // where the keep-on-screen rule put it on the desktop at start-up
    bool frameKnown_ = false;
    QPoint frameShadow_; // of the frame's extents, the part the window manager does not place by
    bool awaitingPlacement_ = true; // the window manager's placing of the window is still to come
};
