#include "LiveNameButton.h"

#include "AccessibilityRecorder.h"

#include <QAccessible>
#include <QSignalSpy>
#include <QTest>
#include <QVBoxLayout>
#include <QWidget>

class TestLiveNameButton : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void init();
    void cleanup() { delete window_; }
    void nameIsReadAsItIsNow();
    void pressingIsItsAction();
    void changeIsToldWhenTheFocusArrives();

private:
    // The name changes told for the button so far, and where its focus came among them.
    static QStringList Told(QObject* button) {
        QStringList told;
        for (const AccessibilityRecorder::Update& update : AccessibilityRecorder::updates()) {
            if (update.object != button)
                continue;
            if (update.type == QAccessible::NameChanged)
                told << QStringLiteral("name");
            else if (update.type == QAccessible::Focus)
                told << QStringLiteral("focus");
        }
        return told;
    }

    QWidget* window_ = nullptr;
    QWidget* other_ = nullptr;
    LiveNameButton* button_ = nullptr;
};

void TestLiveNameButton::init() {
    window_ = new QWidget;
    auto* layout = new QVBoxLayout(window_);
    other_ = new QWidget(window_);
    other_->setFocusPolicy(Qt::StrongFocus);
    button_ = new LiveNameButton(QStringLiteral("Button2"), window_);
    layout->addWidget(other_);
    layout->addWidget(button_);
    window_->show();
    window_->activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(window_));
    other_->setFocus();
}

void TestLiveNameButton::nameIsReadAsItIsNow() {
    button_->setLiveName(QStringLiteral("Tap with Space; tempo 120.00 BPM"));
    button_->setLiveName(QStringLiteral("Tap with Space; tempo 150.00 BPM"));
    QAccessibleInterface* iface = QAccessible::queryAccessibleInterface(button_);
    QCOMPARE(iface->role(), QAccessible::Button);
    QCOMPARE(iface->text(QAccessible::Name), QStringLiteral("Tap with Space; tempo 150.00 BPM"));
    // The caption is not what it is called.
    QVERIFY(!iface->text(QAccessible::Name).contains(QStringLiteral("Button2")));
}

void TestLiveNameButton::pressingIsItsAction() {
    QSignalSpy clicked(button_, &QAbstractButton::clicked);
    QAccessibleActionInterface* actions =
        QAccessible::queryAccessibleInterface(button_)->actionInterface();
    QVERIFY(actions);
    QVERIFY(actions->actionNames().contains(QAccessibleActionInterface::pressAction()));
    actions->doAction(QAccessibleActionInterface::pressAction());
    QCOMPARE(clicked.size(), 1);
}

// From Qt 6.8 on a changed name reaches a screen reader with its text, and the focused button
// would be heard at every change: the change is told only when the focus arrives, just before
// the focus. Before 6.8 it is told at once, as for any control.
void TestLiveNameButton::changeIsToldWhenTheFocusArrives() {
    AccessibilityRecorder recorder;
    button_->setLiveName(QStringLiteral("tempo 120.00"));
    button_->setLiveName(QStringLiteral("tempo 150.00"));
#if QT_VERSION >= QT_VERSION_CHECK(6, 8, 0)
    QCOMPARE(Told(button_), QStringList());
    button_->setFocus();
    QCOMPARE(Told(button_), (QStringList{"name", "focus"}));
#else
    QCOMPARE(Told(button_), (QStringList{"name", "name"}));
    button_->setFocus();
    QCOMPARE(Told(button_), (QStringList{"name", "name", "focus"}));
#endif

    AccessibilityRecorder::updates().clear();
    button_->setLiveName(QStringLiteral("tempo 151.00"));
    button_->setLiveName(QStringLiteral("tempo 152.00"));
#if QT_VERSION >= QT_VERSION_CHECK(6, 8, 0)
    QCOMPARE(Told(button_), QStringList());
#else
    QCOMPARE(Told(button_), (QStringList{"name", "name"}));
#endif
    QCOMPARE(QAccessible::queryAccessibleInterface(button_)->text(QAccessible::Name),
             QStringLiteral("tempo 152.00"));

    // Back with nothing new to tell: only the focus.
    other_->setFocus();
    AccessibilityRecorder::updates().clear();
    button_->setFocus();
#if QT_VERSION >= QT_VERSION_CHECK(6, 8, 0)
    QCOMPARE(Told(button_), (QStringList{"name", "focus"})); // 152.00 was not told yet
    other_->setFocus();
    AccessibilityRecorder::updates().clear();
    button_->setFocus();
#endif
    QCOMPARE(Told(button_), QStringList{"focus"});
}

QTEST_MAIN(TestLiveNameButton)
#include "tst_LiveNameButton.moc"
