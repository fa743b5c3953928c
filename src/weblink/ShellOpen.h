#pragma once

#include <QString>

// Hands an address, as it stands, to the desktop's open service; one file per platform
// (ShellOpenDesktopServices.cpp, ShellOpenWindows.cpp). Reports nothing.
void ShellOpen(const QString& address);
