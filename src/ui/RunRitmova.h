#pragma once

// Starts the program: the main window, then the hidden help window, then the event loop until
// the main window closes. Returns the program's exit code.
int RunRitmova(int& argc, char** argv);
