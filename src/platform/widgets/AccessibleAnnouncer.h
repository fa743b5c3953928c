#pragma once

#include <QObject>
#include <QString>

#include <memory>

class NewsBoard;
class QTimer;
class QWidget;

// Speaks short news ("118.02 beats per minute, 508 milliseconds") through the screen reader
// wherever the keyboard focus is in a window, without changing what the window shows or where the
// focus is. News that comes while earlier news waits replaces it, so a screen reader never falls
// behind with stale news.
//
// From Qt 6.8 on the news goes out as an announcement. Before that there is none, and the news
// goes out as each platform's screen readers speak it unasked (NewsBoard.h). Nothing is done
// while no assistive technology listens.
class AccessibleAnnouncer : public QObject {
public:
    // delayMs: how long news waits for newer news before it is given out.
    explicit AccessibleAnnouncer(QWidget* window, int delayMs = 150);
    ~AccessibleAnnouncer() override;

    void announce(const QString& news);
    void deliverNow(); // the waiting news, at once (and for the tests)
    const QString& waiting() const { return news_; }

private:
    void deliver();

    QWidget* window_;
    QTimer* timer_;
    QString news_;
#if QT_VERSION < QT_VERSION_CHECK(6, 8, 0)
    std::unique_ptr<NewsBoard> board_;
#endif
};
