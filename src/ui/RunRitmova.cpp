#include "RunRitmova.h"

#include "TForm1.h"
#include "TfrmHelp.h"

#include <QApplication>

int RunRitmova(int& argc, char** argv) {
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Ritmova"));
    QApplication::setApplicationVersion(QStringLiteral("1.0.0.0"));
    // Ties the window to its launcher and icon on desktops that match them by desktop file.
    QGuiApplication::setDesktopFileName(QStringLiteral("com.example.Ritmova"));
    // The main window carries the taskbar button; FormCreate runs while it is built.
    TForm1 form1;
    form1.show();
    // Owned by the main window: no taskbar button of its own, destroyed with it.
    auto* frmHelp = new TfrmHelp(&form1);
    form1.SetHelpWindow(frmHelp);
    return QApplication::exec();
}
