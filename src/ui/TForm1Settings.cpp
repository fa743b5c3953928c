// tap.ini and the window's place on the screen.
#include "TForm1.h"

#include "IniFile.h"
#include "KeepOnScreen.h"

#include <QGuiApplication>
#include <QScreen>
#include <QWindow>

namespace {

QSize PrimaryScreenSize() {
    return QGuiApplication::primaryScreen()->geometry().size();
}

} // namespace

IniFile TForm1::SettingsFile() const {
    // tap.ini beside the executable, its path built anew for each read and write.
    return settingsPath_.empty() ? ::SettingsFile() : IniFile(settingsPath_);
}

void TForm1::ReadIni() {
    const IniFile ini = SettingsFile();
    engine_.StoreTapParam(ini.ReadInteger("Tap", "TapParam", 6));
    move(x(), ini.ReadInteger("Layout", "Top", 100));
    move(ini.ReadInteger("Layout", "Left", 200), y());
    readPosition_ = pos();
}

void TForm1::WriteIni() {
    IniFile ini = SettingsFile();
    ini.WriteInteger("Tap", "TapParam", engine_.TapParam());
    ini.WriteInteger("Layout", "Top", y());
    ini.WriteInteger("Layout", "Left", x());
}

// The window's outer size includes the frame that the window manager puts around it, and an
// X11 window manager frames the window only when it is mapped. FormCreate therefore decides with
// the outer size known before the first show; once the window is first exposed and its frame is
// known, the rule is decided again from the position read from tap.ini, and the window moves
// only if the outcome differs (a window a few pixels from the right or bottom edge).
void TForm1::KeepOnScreen() {
    keptPosition_ = KeptOnScreen(readPosition_, frameGeometry().size(), PrimaryScreenSize());
    move(keptPosition_);
}

void TForm1::KeepOnScreenWithFrame() {
    frameKnown_ = true;
    const QSize outerSize = windowHandle()->frameGeometry().size();
    const QPoint position = KeptOnScreen(readPosition_, outerSize, PrimaryScreenSize());
    if (position != keptPosition_)
        move(position);
}
