/*
 * A single slot holds the waiting news: announce fills it and starts the timer, and the timeout or
 * deliverNow leads to deliver, which empties it and speaks through the means the Qt version
 * offers.
 */
#include "AccessibleAnnouncer.h"

#include "NewsBoard.h"

#include <QAccessible>
#include <QTimer>
#include <QWidget>

#include <utility>

AccessibleAnnouncer::AccessibleAnnouncer(QWidget* window, int delayMs)
    : QObject(window), window_(window), timer_(new QTimer(this)) {
    timer_->setSingleShot(true);
    timer_->setInterval(delayMs);
    connect(timer_, &QTimer::timeout, this, &AccessibleAnnouncer::deliver);
#if QT_VERSION < QT_VERSION_CHECK(6, 8, 0)
    board_ = std::make_unique<NewsBoard>(window_);
#endif
}

AccessibleAnnouncer::~AccessibleAnnouncer() = default;

void AccessibleAnnouncer::announce(const QString& news) {
    news_ = news;
    // Starting a running timer begins its delay anew, so the wait counts from the latest news.
    timer_->start();
}

void AccessibleAnnouncer::deliverNow() {
    timer_->stop();
    deliver();
}

void AccessibleAnnouncer::deliver() {
    // Emptied before the check, so news that nobody listens to is dropped rather than spoken
    // later.
    const QString news = std::exchange(news_, QString());
    if (news.isEmpty() || !QAccessible::isActive())
        return;
#if QT_VERSION >= QT_VERSION_CHECK(6, 8, 0)
    QWidget* focused = window_->focusWidget();
    QAccessibleAnnouncementEvent event(focused ? focused : window_, news);
    // Latest news first: a tempo spoken late is a wrong tempo.
    event.setPoliteness(QAccessible::AnnouncementPoliteness::Assertive);
    QAccessible::updateAccessibility(&event);
#else
    board_->post(news);
#endif
}
