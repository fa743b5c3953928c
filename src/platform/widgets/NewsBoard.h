#pragma once

class QString;
class QWidget;

// Where AccessibleAnnouncer's news leaves the program before Qt 6.8, which has no announcement
// event; how differs by platform (NewsBoardUnix.cpp, NewsBoardWindows.cpp):
// - AT-SPI (Orca): Qt passes a change of a name on without its text, which Orca cannot speak, but
//   Orca speaks a notification as it appears: the news is the name of a notification kept out of
//   sight, shown afresh for each piece of news.
// - UI Automation (NVDA, Narrator): Qt raises a text value change as a UI Automation notification
//   that supersedes the one before (UiaRaiseNotificationEvent, "important, most recent"), which
//   is what NVDA and Narrator speak unasked: the news is such a change of the focused control.
class NewsBoard {
public:
    // Made once per window, before any news.
    explicit NewsBoard(QWidget* window);

    void post(const QString& news);

private:
    QWidget* widget_; // the notification (AT-SPI); the window (UI Automation)
};
