#include "AccessibleAnnouncer.h"

#include <QAccessible>
#include <QAccessibleWidget>
#include <QCoreApplication>
#include <QTimer>
#include <QWidget>

#include <utility>

namespace {

#if QT_VERSION < QT_VERSION_CHECK(6, 8, 0)
const QLatin1String StatusName("AccessibleAnnouncerStatus");
const QLatin1String BoardName("AccessibleAnnouncerBoard");

QAccessibleInterface* CreateInterface(const QString& className, QObject* object) {
    if (className != QLatin1String("QWidget"))
        return nullptr;
    auto* widget = static_cast<QWidget*>(object);
    if (object->objectName() == StatusName)
        return new QAccessibleWidget(widget, QAccessible::StatusBar);
    if (object->objectName() == BoardName)
        return new QAccessibleWidget(widget, QAccessible::Notification);
    return nullptr;
}

// A notification in a status bar: Orca speaks it without a role name ("notification"), and
// reads the status bar with its own key. Both are kept out of sight, above the window's
// area, so they never cover a pixel of the window, and take no focus, so the tab order does
// not change.
QWidget* NewBoard(QWidget* window) {
    static const bool installed = [] {
        QAccessible::installFactory(&CreateInterface);
        return true;
    }();
    Q_UNUSED(installed);
    auto* status = new QWidget(window);
    status->setObjectName(StatusName);
    //: The name of an invisible status bar whose notifications bring the spoken news (the
    //: tempo after taps), for screen readers that read status bars.
    status->setAccessibleName(QCoreApplication::translate("AccessibleAnnouncer", "News"));
    status->setGeometry(0, -100, 1, 1);
    auto* board = new QWidget(status);
    board->setObjectName(BoardName);
    board->setGeometry(0, 0, 1, 1);
    for (QWidget* widget : {status, board}) {
        widget->setFocusPolicy(Qt::NoFocus);
        widget->setAttribute(Qt::WA_TransparentForMouseEvents);
    }
    board->hide();
    return board;
}
#endif

} // namespace

AccessibleAnnouncer::AccessibleAnnouncer(QWidget* window, int delayMs)
    : QObject(window), window_(window), timer_(new QTimer(this)) {
    timer_->setSingleShot(true);
    timer_->setInterval(delayMs);
    connect(timer_, &QTimer::timeout, this, &AccessibleAnnouncer::deliver);
#if QT_VERSION < QT_VERSION_CHECK(6, 8, 0)
    board_ = NewBoard(window_);
#endif
}

void AccessibleAnnouncer::announce(const QString& news) {
    news_ = news;
    timer_->start();
}

void AccessibleAnnouncer::deliverNow() {
    timer_->stop();
    deliver();
}

void AccessibleAnnouncer::deliver() {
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
    // The screen reader speaks a notification as it appears.
    board_->hide();
    board_->setAccessibleName(news);
    board_->show();
#endif
}
