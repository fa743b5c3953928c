/*
 * Checks when AccessibleAnnouncer passes news on to assistive technology and that doing so leaves
 * the window alone. Each test gets a shown window with two buttons and an announcer; announce()
 * holds a text, and either time or deliverNow() sends it. A NewsListener stands for the listening
 * side and collects what was heard, so where it is created in a test decides which news can reach
 * it.
 */
#include "AccessibleAnnouncer.h"

#include "NewsListener.h"

#include <QAccessible>
#include <QApplication>
#include <QPushButton>
#include <QTest>
#include <QVBoxLayout>
#include <QWidget>

class TestAccessibleAnnouncer : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void init() {
        window_ = new QWidget;
        window_->resize(200, 100);
        auto* layout = new QVBoxLayout(window_);
        for (const char* name : {"first", "second"}) {
            auto* button = new QPushButton(QString::fromLatin1(name), window_);
            button->setObjectName(QString::fromLatin1(name));
            layout->addWidget(button);
        }
        announcer_ = new AccessibleAnnouncer(window_, 50);
        window_->show();
        QVERIFY(QTest::qWaitForWindowExposed(window_));
    }
    // Deleting the window takes its child buttons along; init() sets both pointers afresh before
    // the next test.
    void cleanup() { delete window_; }

    // News that comes while earlier news waits replaces it: no backlog of stale news.
    void theLatestNewsWins() {
        NewsListener listener;
        announcer_->announce(QStringLiteral("118.02 BPM"));
        announcer_->announce(QStringLiteral("120.00 BPM"));
        QCOMPARE(announcer_->waiting(), QStringLiteral("120.00 BPM"));
        QTRY_COMPARE(NewsListener::heard(), QStringList{QStringLiteral("120.00 BPM")});
        QVERIFY(announcer_->waiting().isEmpty());
        // Keeps the event loop running a while longer, so that a late delivery of the replaced
        // text would still be counted.
        QTest::qWait(120);
        QCOMPARE(NewsListener::heard().size(), 1);
    }

    // The same news twice is spoken twice: a tempo tapped again is confirmed again.
    void repeatedNewsIsSpokenAgain() {
        NewsListener listener;
        // Delivering inside the loop matters: two announcements in a row would leave only the
        // second one waiting.
        for (int n = 0; n < 2; ++n) {
            announcer_->announce(QStringLiteral("Copied 120"));
            announcer_->deliverNow();
        }
        QCOMPARE(NewsListener::heard(), QStringList(2, QStringLiteral("Copied 120")));
    }

    void nothingWhileNoOneListens() {
        // This news is delivered to nobody and must not be kept: a listener that arrives later
        // hears nothing of it.
        announcer_->announce(QStringLiteral("118.02 BPM"));
        announcer_->deliverNow();
        NewsListener listener; // from here on assistive technology listens
        QTest::qWait(120);
        QVERIFY(NewsListener::heard().isEmpty());
    }

    // The news leaves the window as it was: nothing drawn over it, the focus where it was, no
    // new stop for Tab.
    void theWindowStaysAsItWas() {
        auto* first = window_->findChild<QWidget*>(QStringLiteral("first"));
        auto* second = window_->findChild<QWidget*>(QStringLiteral("second"));
        // QApplication::focusWidget() reports a widget only in the active window, so activation
        // has to come before setFocus().
        window_->activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(window_));
        first->setFocus();
        NewsListener listener;
        announcer_->announce(QStringLiteral("118.02 BPM"));
        announcer_->deliverNow();
        QCOMPARE(NewsListener::heard().size(), 1);
        QCOMPARE(QApplication::focusWidget(), first);
        QCOMPARE(first->nextInFocusChain(), second);
        for (QWidget* child : window_->findChildren<QWidget*>()) {
            if (child == first || child == second || !child->isVisible())
                continue;
            // A child's position is relative to its parent, so it is mapped to the window first. A
            // further visible child may exist, but only wholly outside the window's rectangle and
            // without taking focus.
            const QRect onWindow(child->mapTo(window_, QPoint(0, 0)), child->size());
            QVERIFY2(!onWindow.intersects(window_->rect()), qPrintable(child->objectName()));
            QCOMPARE(child->focusPolicy(), Qt::NoFocus);
        }
    }

private:
    QWidget* window_ = nullptr;
    AccessibleAnnouncer* announcer_ = nullptr;
};

QTEST_MAIN(TestAccessibleAnnouncer)
#include "tst_AccessibleAnnouncer.moc"
