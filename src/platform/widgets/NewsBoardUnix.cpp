#include "NewsBoard.h"

#include <QAccessible>
#include <QAccessibleWidget>
#include <QCoreApplication>
#include <QWidget>

namespace {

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

} // namespace

NewsBoard::NewsBoard(QWidget* window) : widget_(NewBoard(window)) {}

void NewsBoard::post(const QString& news) {
    // The screen reader speaks a notification as it appears.
    widget_->hide();
    widget_->setAccessibleName(news);
    widget_->show();
}
