#pragma once

#include <thread>

// Loads the system's font configuration on another core while the application connects to the
// display. The first text the main window measures would otherwise wait for it: parsing the
// configuration and the font cache is the largest single step of the start-up. Joined before
// the window is built, so the window finds the configuration ready and nothing runs twice.
class FontWarmUp {
public:
    FontWarmUp();
    ~FontWarmUp();
    FontWarmUp(const FontWarmUp&) = delete;
    FontWarmUp& operator=(const FontWarmUp&) = delete;

    // Waits until the configuration is loaded.
    void Finish();

private:
    std::thread loader_;
};
