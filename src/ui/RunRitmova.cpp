#include "RunRitmova.h"

#include "FontWarmUp.h"
#include "RitmovaConfig.h"
#include "TForm1.h"
#include "TfrmHelp.h"
#include "Translation.h"
#include "WidgetAccessibility.h"
#include "WindowPlatform.h"

#include <QApplication>
#include <QLocale>

#include <cstdio>
#include <cstdlib>
#include <memory>

#ifdef __GLIBC__
#include <malloc.h>
#endif

namespace {

// The program's few threads (the font loader, the toolkit's event reader and accessibility bus)
// allocate little; glibc would give each its own malloc arena, whose unused pages stay resident.
void ShareOneMallocArena() {
#ifdef __GLIBC__
    mallopt(M_ARENA_MAX, 1);
#endif
}

// QApplication reads QT_QPA_PLATFORM only while it is built, so the choice is put there for
// that moment and taken back afterwards: a browser that the web link starts must not inherit it.
std::unique_ptr<QApplication> MakeApplication(int& argc, char** argv) {
    const QByteArray platform = ChosenPlatform(qgetenv("QT_QPA_PLATFORM"), qgetenv("DISPLAY"));
    if (platform.isEmpty())
        return std::make_unique<QApplication>(argc, argv);
    qputenv("QT_QPA_PLATFORM", platform);
    auto app = std::make_unique<QApplication>(argc, argv);
    qunsetenv("QT_QPA_PLATFORM");
    return app;
}

// Qt 6.8's Wayland client can hang for good while the application object closes its display
// connection: the thread that reads the compositor's events waits for a read that the main
// thread had begun, and the main thread waits for that thread. By then the settings are saved
// and the windows are gone, so the program ends without that teardown.
[[noreturn]] void LeaveWithoutTeardown(int status) {
    std::fflush(nullptr);
    std::_Exit(status);
}

} // namespace

int RunRitmova(int& argc, char** argv) {
    ShareOneMallocArena();
    FontWarmUp fonts;
    const std::unique_ptr<QApplication> app = MakeApplication(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Ritmova"));
    QApplication::setApplicationVersion(QString::fromLatin1(RitmovaVersion));
    // Ties the window to its launcher and icon on desktops that match them by desktop file.
    QGuiApplication::setDesktopFileName(QString::fromLatin1(RitmovaAppId));
    InstallWidgetAccessibility();
    UseTranslation(QLocale());
    fonts.Finish();
    int status = 0;
    {
        // The main window carries the taskbar button; FormCreate runs while it is built.
        TForm1 form1;
        form1.show();
        // Owned by the main window: no taskbar button of its own, destroyed with it.
        auto* frmHelp = new TfrmHelp(&form1);
        form1.SetHelpWindow(frmHelp);
        status = QApplication::exec();
    }
    if (QGuiApplication::platformName() == QLatin1String("wayland"))
        LeaveWithoutTeardown(status);
    return status;
}
