// tap.ini and the window's place on the screen.
#include "TForm1.h"

#include "FrameShadow.h"
#include "KeepOnScreen.h"
#include "SettingsFile.h"
#include "WindowPlatform.h"

#include <QGuiApplication>
#include <QScreen>
#include <QWindow>

namespace {

// The primary screen's place and size on the desktop; tap.ini's coordinates start at its corner.
QRect PrimaryScreen() {
    const QScreen* screen = QGuiApplication::primaryScreen();
    return screen ? screen->geometry() : QRect();
}

} // namespace

IniFile TForm1::SettingsFile() const {
    // tap.ini beside the executable, its path built anew for each read and write.
    return settingsPath_.empty() ? ::SettingsFile() : IniFile(settingsPath_);
}

void TForm1::ReadIni() {
    const IniFile ini = SettingsFile();
    engine_.StoreTapParam(ini.ReadInteger("Tap", "TapParam", 6));
    const int top = ini.ReadInteger("Layout", "Top", 100);
    const int left = ini.ReadInteger("Layout", "Left", 200);
    readPosition_ = QPoint(left, top);
    move(FileToDesktop(readPosition_, PrimaryScreen()));
}

void TForm1::WriteIni() {
    IniFile ini = SettingsFile();
    ini.WriteInteger("Tap", "TapParam", engine_.TapParam());
    // Where the platform does not tell the window's place (Wayland), the place read at start is
    // kept rather than overwritten with a guess. Elsewhere the corner saved is the one that
    // move() placed the window by: Qt's outer corner, moved in by any shadow of the frame.
    const QPoint position = PlatformPlacesWindows(QGuiApplication::platformName())
                                ? DesktopToFile(pos() + frameShadow_, PrimaryScreen())
                                : readPosition_;
    ini.WriteInteger("Layout", "Top", position.y());
    ini.WriteInteger("Layout", "Left", position.x());
}

// The window's outer size includes the frame that the window manager puts around it, and an
// X11 window manager frames the window only when it is mapped. FormCreate therefore decides with
// the outer size known before the first show; once the window manager has put the window where
// it asked to be, and its frame is known, the rule is decided again from the position read from
// tap.ini, and the window moves only if the outcome differs (a window a few pixels from the
// right or bottom edge).
void TForm1::KeepOnScreen() {
    keptPosition_ = KeptOnDesktop(readPosition_, frameGeometry().size(), PrimaryScreen());
    move(keptPosition_);
}

// That placing shows at the first expose, or, where the window manager shows the window
// somewhere first (weston), at the first move after that expose. A move after that is the
// user's, so the window is then left where it is, with no shadow learnt if none showed.
void TForm1::FirstExpose() {
    frameKnown_ = true;
    if (LearnFrameShadow()) {
        awaitingPlacement_ = false;
        KeepOnScreenWithFrame();
    }
}

void TForm1::FirstMoveAfterExpose() {
    awaitingPlacement_ = false;
    if (LearnFrameShadow())
        KeepOnScreenWithFrame();
}

bool TForm1::LearnFrameShadow() {
    const QWindow* window = windowHandle();
    const std::optional<QPoint> shadow =
        FrameShadow(keptPosition_, window->framePosition(), window->frameMargins());
    if (shadow)
        frameShadow_ = *shadow;
    return shadow.has_value();
}

void TForm1::KeepOnScreenWithFrame() {
    // A shadow is no part of the window a user sees: it lies on all four sides alike.
    const QSize outerSize =
        windowHandle()->frameGeometry().size() - QSize(2 * frameShadow_.x(), 2 * frameShadow_.y());
    const QPoint position = KeptOnDesktop(readPosition_, outerSize, PrimaryScreen());
    // A move of the shown window goes by Qt's outer corner, outside any shadow.
    if (position != keptPosition_)
        move(position - frameShadow_);
}
