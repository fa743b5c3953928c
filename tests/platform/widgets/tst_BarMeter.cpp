/*
 * Tests BarMeter through its computed values, its painted pixels and what it tells assistive
 * technology. The meter is 356 x 18 with a frame one pixel wide, and most tests count down from a
 * maximum of 6, where a sixth of the inner width is exactly 59 pixels. Painting is checked by
 * rendering into an image and reading single pixels. For announcements, an AccessibilityRecorder
 * is created only after the meter is set up, so that it sees just the changes under test.
 */
#include "BarMeter.h"

#include "AccessibilityRecorder.h"
#include "WidgetAccessibility.h"

#include <QImage>
#include <QTest>

namespace {

const QColor BackColor(0xC4, 0xFA, 0x9C);
const QColor BarColor(0x22, 0x1B, 0x06);
const QColor FrameColor(0x27, 0x36, 0x4E);
const QColor TextColor(0xAD, 0xAD, 0xAD);

QImage Render(QWidget& widget) {
    QImage image(widget.size(), QImage::Format_RGB32);
    // White is none of the four colours above, so a spot that the meter leaves unpainted cannot
    // pass for one of them.
    image.fill(Qt::white);
    widget.render(&image);
    return image;
}

// The smallest rectangle holding every pixel of the inner area that is neither bar nor
// background: the percentage text.
QRect TextBounds(const QImage& image, const QRect& inner) {
    // A null rectangle adds nothing to a union, so the first text pixel alone starts the bounds.
    // With no such pixel the result stays null, which isEmpty() reports.
    QRect bounds;
    for (int y = inner.top(); y <= inner.bottom(); ++y) {
        for (int x = inner.left(); x <= inner.right(); ++x) {
            const QRgb pixel = image.pixel(x, y);
            if (pixel != BackColor.rgb() && pixel != BarColor.rgb()) {
                bounds |= QRect(x, y, 1, 1);
            }
        }
    }
    return bounds;
}

} // namespace

class TestBarMeter : public QObject {
    Q_OBJECT

private:
    BarMeter* meter_ = nullptr;

private Q_SLOTS:
    // Runs once, before the first meter exists, so that the accessible interfaces queried later
    // come from the installed support.
    void initTestCase() { InstallWidgetAccessibility(); }
    void init() {
        meter_ = new BarMeter;
        meter_->setObjectName(QStringLiteral("meter1"));
        meter_->resize(356, 18);
    }
    // The meter has no parent that would delete it, so it is deleted here.
    void cleanup() {
        delete meter_;
        meter_ = nullptr;
    }

    void startsWithTheLookOfTheCountdownBar() {
        QCOMPARE(meter_->minimum(), 0);
        QCOMPARE(meter_->focusPolicy(), Qt::NoFocus);
        QCOMPARE(meter_->font().families().value(0), QStringLiteral("Tahoma"));
        QCOMPARE(meter_->font().pixelSize(), 11);
        // 356 x 18 less one frame pixel on each side leaves 354 x 16, starting at 1,1.
        QCOMPARE(meter_->innerRect(), QRect(1, 1, 354, 16));
        QCOMPARE(meter_->sizeHint(), QSize(356, 18));
    }

    // The percentage is truncated, not rounded: 4 of 6 is 66.7 and shows as 66%. The widths come
    // from the value and not from that percentage: 354 * 4 / 6 = 236, while 66% of 354 would give
    // only 233.
    void countdownOfSix_data() {
        QTest::addColumn<int>("value");
        QTest::addColumn<QString>("text");
        QTest::addColumn<int>("barWidth");
        QTest::newRow("6 of 6") << 6 << QStringLiteral("100%") << 354;
        QTest::newRow("5 of 6 truncates 83.3") << 5 << QStringLiteral("83%") << 295;
        QTest::newRow("4 of 6 truncates 66.7") << 4 << QStringLiteral("66%") << 236;
        QTest::newRow("3 of 6") << 3 << QStringLiteral("50%") << 177;
        QTest::newRow("2 of 6 truncates 33.3") << 2 << QStringLiteral("33%") << 118;
        QTest::newRow("1 of 6 truncates 16.7") << 1 << QStringLiteral("16%") << 59;
        QTest::newRow("0 of 6") << 0 << QStringLiteral("0%") << 0;
    }
    void countdownOfSix() {
        QFETCH(int, value);
        meter_->setMaximum(6);
        meter_->setValue(value);
        QCOMPARE(meter_->value(), value);
        QTEST(meter_->percentText(), "text");
        QTEST(meter_->barWidth(), "barWidth");
    }

    // Shares the countdown's table; the text column goes unread here.
    void paintsFrameBarAndBackground_data() { countdownOfSix_data(); }
    void paintsFrameBarAndBackground() {
        QFETCH(int, value);
        QFETCH(int, barWidth);
        meter_->setMaximum(6);
        meter_->setValue(value);
        const QImage image = Render(*meter_);
        QCOMPARE(image.pixelColor(0, 0), FrameColor);
        QCOMPARE(image.pixelColor(355, 17), FrameColor);
        // Row 2 lies above the text: only the bar and the background show there.
        if (barWidth > 0) {
            QCOMPARE(image.pixelColor(1, 2), BarColor);
            // The inner area starts at x 1, so a bar of width w covers x 1 to w. For 3 of 6 that
            // makes 177 the last bar pixel, 178 the first of the background and 354 the last inner
            // column. The two conditions leave out the part that an empty or a full bar does not
            // have.
            QCOMPARE(image.pixelColor(barWidth, 2), BarColor);
        }
        if (barWidth < 354) {
            QCOMPARE(image.pixelColor(barWidth + 1, 2), BackColor);
            QCOMPARE(image.pixelColor(354, 2), BackColor);
        }
    }

    void textIsCentredWithoutABackground() {
        meter_->setMaximum(6);
        // Half full, the bar ends in the middle of the meter, so the text lies partly on the bar
        // and partly on the background.
        meter_->setValue(3);
        const QImage image = Render(*meter_);
        const QRect text = TextBounds(image, meter_->innerRect());
        QVERIFY(!text.isEmpty());
        QVERIFY(qAbs(text.center().x() - meter_->innerRect().center().x()) <= 2);
        QVERIFY(qAbs(text.center().y() - meter_->innerRect().center().y()) <= 2);
        QVERIFY(text.width() < 60); // glyph pixels only: no filled box behind the text
        // Smoothed glyph edges blend; the strokes' cores come close to the text colour.
        bool textColourSeen = false;
        for (int x = text.left(); x <= text.right(); ++x) {
            for (int y = text.top(); y <= text.bottom(); ++y) {
                const QColor pixel = image.pixelColor(x, y);
                // All three channels have to be within 23 of 173. The background comes that close
                // in red (196) and blue (156), but its green, 250, is 77 away, so it cannot be
                // taken for text.
                textColourSeen = textColourSeen || (qAbs(pixel.red() - TextColor.red()) < 24 &&
                                                    qAbs(pixel.green() - TextColor.green()) < 24 &&
                                                    qAbs(pixel.blue() - TextColor.blue()) < 24);
            }
        }
        QVERIFY(textColourSeen);
    }

    void setValueClamps_data() {
        QTest::addColumn<int>("requested");
        QTest::addColumn<int>("stored");
        QTest::newRow("above the maximum") << 9 << 6;
        QTest::newRow("below the minimum") << -3 << 0;
        // The largest int must be clamped as well, so the limit has to be applied before any
        // arithmetic that could overflow.
        QTest::newRow("far above") << std::numeric_limits<int>::max() << 6;
        QTest::newRow("inside") << 4 << 4;
    }
    void setValueClamps() {
        QFETCH(int, requested);
        meter_->setMaximum(6);
        meter_->setValue(requested);
        QTEST(meter_->value(), "stored");
    }

    // The maximum has to go up first. Set in this order, the 10 is inside the new range and fills
    // the bar; the next test shows the other order.
    void maximumThenValueFillsTheBar() {
        meter_->setMaximum(2);
        meter_->setValue(2);
        meter_->setMaximum(10);
        meter_->setValue(10);
        QCOMPARE(meter_->percentText(), QStringLiteral("100%"));
        QCOMPARE(meter_->barWidth(), 354);
    }

    void valueBeforeMaximumIsClampedToTheOldMaximum() {
        meter_->setMaximum(2);
        meter_->setValue(10);
        // Raising the maximum does not bring the requested 10 back: the clamped 2 stays, and 2 of
        // 10 reads as 20%.
        meter_->setMaximum(10);
        QCOMPARE(meter_->value(), 2);
        QCOMPARE(meter_->percentText(), QStringLiteral("20%"));
    }

    void loweringTheMaximumPullsTheValueDown() {
        meter_->setMaximum(48);
        meter_->setValue(30);
        // 30 no longer fits below 6, so the value follows the maximum down and the bar is full.
        meter_->setMaximum(6);
        QCOMPARE(meter_->value(), 6);
        QCOMPARE(meter_->percentText(), QStringLiteral("100%"));
    }

    void emptyRangeShowsNothingFilled_data() {
        QTest::addColumn<int>("maximum");
        QTest::newRow("maximum equal to the minimum") << 0;
        QTest::newRow("maximum below the minimum is raised to it") << -5;
    }
    // Minimum and maximum are both 0 here, so a plain value / range would divide by zero. The
    // expected answer is 0% and no bar, and the final Render() takes the painting code through the
    // same case.
    void emptyRangeShowsNothingFilled() {
        QFETCH(int, maximum);
        meter_->setMaximum(maximum);
        meter_->setValue(3);
        QCOMPARE(meter_->maximum(), 0);
        QCOMPARE(meter_->value(), 0);
        QCOMPARE(meter_->percentText(), QStringLiteral("0%"));
        QCOMPARE(meter_->barWidth(), 0);
        QVERIFY(!Render(*meter_).isNull());
    }

    void accessibleValueIsThePercentage() {
        meter_->setMaximum(6);
        meter_->setValue(5);
        QAccessibleInterface* iface = QAccessible::queryAccessibleInterface(meter_);
        QVERIFY(iface);
        QCOMPARE(iface->role(), QAccessible::ProgressBar);
        QCOMPARE(iface->text(QAccessible::Value), QStringLiteral("83%"));
        QVERIFY(iface->valueInterface());
        // The text is the percentage, but the numeric interface gives the raw numbers, 5 out of 6.
        QCOMPARE(iface->valueInterface()->currentValue().toInt(), 5);
        QCOMPARE(iface->valueInterface()->maximumValue().toInt(), 6);
    }

    void valueChangeIsAnnounced() {
        meter_->setMaximum(6);
        // Set before the recorder exists, so the jump to 6 is not in its list. Of the two calls
        // that follow, only the first changes anything.
        meter_->setValue(6);
        AccessibilityRecorder recorder;
        meter_->setValue(5);
        meter_->setValue(5);
        const QList<AccessibilityRecorder::Update> expected{{meter_, QAccessible::ValueChanged, 5}};
        QCOMPARE(recorder.updates(), expected);
    }

    // A countdown in words reads as its name and words, never as a percentage: no value range
    // that a screen reader could turn into one, and the text role, so that it is read by name.
    void spokenValueReadsAsWords() {
        meter_->setAccessibleName(QStringLiteral("Averaging window"));
        meter_->setMaximum(6);
        meter_->setValue(2);
        AccessibilityRecorder recorder;
        // Words and value are independent: the words say 4 while the value is 2. Setting the same
        // words again must send nothing, and since the name contains the words, the one update
        // expected is a name change.
        meter_->setSpokenValue(QStringLiteral("4 of 6 intervals"));
        meter_->setSpokenValue(QStringLiteral("4 of 6 intervals"));
        meter_->setValue(1);
        QAccessibleInterface* iface = QAccessible::queryAccessibleInterface(meter_);
        QCOMPARE(iface->role(), QAccessible::StaticText);
        QCOMPARE(iface->text(QAccessible::Name),
                 QStringLiteral("Averaging window 4 of 6 intervals"));
        QCOMPARE(iface->text(QAccessible::Value), QStringLiteral("4 of 6 intervals"));
        QVERIFY(!iface->valueInterface());
        // The words changed once; the value change has no range to report.
        const QList<AccessibilityRecorder::Update> expected{{meter_, QAccessible::NameChanged, {}}};
        QCOMPARE(recorder.updates(), expected);
        // Painted as before.
        QCOMPARE(meter_->percentText(), QStringLiteral("16%"));
        // Empty words switch back to the percentage. The interface fetched earlier is asked again,
        // so role and value range have to follow the meter's present state instead of being fixed
        // at creation.
        meter_->setSpokenValue(QString());
        QCOMPARE(iface->role(), QAccessible::ProgressBar);
        QCOMPARE(iface->text(QAccessible::Value), QStringLiteral("16%"));
        QVERIFY(iface->valueInterface());
    }
};

QTEST_MAIN(TestBarMeter)
#include "tst_BarMeter.moc"
