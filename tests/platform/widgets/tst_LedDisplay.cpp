/*
 * Tests LedDisplay, which draws a caption as cells of 6 x 7 dots, by rendering it and reading
 * pixels at positions computed from the display's own geometry methods. The geometry is first
 * checked against fixed numbers, since the pixel tests build on it through DotCore(). Further
 * tests check that the picture stays sharp at several pixel ratios, that mouse presses arrive as
 * signals without moving the focus, and that caption changes reach assistive technology. Unless a
 * test resizes it, led_ is 357 x 65, which gives dots of 7 pixels.
 */
#include "LedDisplay.h"

#include "AccessibilityRecorder.h"
#include "WidgetAccessibility.h"

#include <QAccessible>
#include <QImage>
#include <QLineEdit>
#include <QMouseEvent>
#include <QSignalSpy>
#include <QTest>
#include <QVBoxLayout>

#include <set>

namespace {

// Three different colours tell lit dots, unlit dots and the lines between them apart. With the
// display's defaults that would not work, as its unlit dots have the colour of the background.
const QColor BackColor(0x20, 0x40, 0xC0);
const QColor OnColor(Qt::black);
const QColor OffColor(0xC4, 0xFA, 0x9C);

QImage Render(QWidget& widget, qreal ratio = 1.0) {
    // The image holds size times ratio device pixels, but its pixel ratio lets the widget go on
    // painting in logical coordinates. At ratio 2, 357 x 65 becomes 714 x 130.
    QImage image(widget.size() * ratio, QImage::Format_RGB32);
    image.setDevicePixelRatio(ratio);
    image.fill(Qt::white);
    widget.render(&image);
    return image;
}

// The centre of the core of one dot; cell counts from the caption's first character and may be
// negative for the blank cells to its left.
QPoint DotCore(const LedDisplay& led, int cell, int column, int row) {
    const int pitch = led.dotPitch();
    // The first pixel of a dot's square is its outline and the core follows. For dot size 7 the
    // core is pixels 1 to 6, and 1 + 6 / 2 = 4 lies in its middle.
    const int middle = 1 + (led.dotSize() - 1) / 2;
    const QPoint origin = led.textOrigin();
    return {origin.x() + cell * led.cellSize().width() + column * pitch + middle,
            origin.y() + row * pitch + middle};
}

// No blended shade anywhere: every device pixel of the dot area is one of the three colours.
void VerifyOnlyDotColours(const QImage& image, const QRect& area, qreal ratio) {
    // Rounds inwards, so that device pixels shared with the border are left out. At ratio 1.5 an
    // area from x 3 to 353 gives 4.5, taken as 5, up to 354 * 1.5 - 1 = 530.
    const QRect deviceArea(
        QPoint(qCeil(area.left() * ratio), qCeil(area.top() * ratio)),
        QPoint(qFloor((area.right() + 1) * ratio) - 1, qFloor((area.bottom() + 1) * ratio) - 1));
    const std::set<QRgb> allowed{BackColor.rgb(), OnColor.rgb(), OffColor.rgb()};
    for (int y = deviceArea.top(); y <= deviceArea.bottom(); ++y) {
        for (int x = deviceArea.left(); x <= deviceArea.right(); ++x) {
            if (!allowed.count(image.pixel(x, y))) {
                // QFAIL leaves only this helper, at the first wrong pixel. The failure is
                // recorded, but the calling test goes on with its next line.
                QFAIL(qPrintable(QStringLiteral("blended pixel at %1,%2").arg(x).arg(y)));
            }
        }
    }
}

// The update that tells a screen reader of a new caption, where it is sent. On Windows none is:
// Qt's Windows plugin speaks a text value change at once as a UI Automation notification, which
// would read the caption as it is drawn ("095.50"); the window speaks its tempo in words.
QList<AccessibilityRecorder::Update> CaptionValueChange(LedDisplay* led, const QString& caption) {
#ifdef Q_OS_WIN
    Q_UNUSED(led);
    Q_UNUSED(caption);
    return {};
#else
    return {{led, QAccessible::ValueChanged, caption}};
#endif
}

} // namespace

class TestLedDisplay : public QObject {
    Q_OBJECT

private:
    LedDisplay* led_ = nullptr;

private Q_SLOTS:
    void initTestCase() { InstallWidgetAccessibility(); }
    void init() {
        led_ = new LedDisplay;
        led_->setObjectName(QStringLiteral("Led1"));
        led_->resize(357, 65);
        // Differs from the default look on purpose; the test of the defaults therefore makes a
        // display of its own.
        led_->setBackColor(BackColor);
        led_->setSegOnColor(OnColor);
        led_->setSegOffColor(OffColor);
    }
    void cleanup() {
        delete led_;
        led_ = nullptr;
    }

    void startsWithTheLookOfTheTempoDisplay() {
        LedDisplay fresh;
        QCOMPARE(fresh.focusPolicy(), Qt::NoFocus);
        QCOMPARE(fresh.cursor().shape(), Qt::PointingHandCursor);
        QCOMPARE(fresh.borderWidth(), 2);
        QCOMPARE(fresh.borderColor(), QColor(Qt::black));
        QCOMPARE(fresh.segOnColor(), QColor(Qt::black));
        QCOMPARE(fresh.backColor(), QColor(0xC4, 0xFA, 0x9C));
        QCOMPARE(fresh.segOffColor(), fresh.backColor());
        QCOMPARE(fresh.sizeHint(), QSize(357, 65));
    }

    void geometry_data() {
        QTest::addColumn<QSize>("size");
        QTest::addColumn<int>("borderWidth");
        QTest::addColumn<QRect>("dotArea");
        QTest::addColumn<int>("dotSize");
        QTest::addColumn<int>("dotGap");
        QTest::addColumn<QSize>("cell");
        // The dot area is inset on each side by one edge pixel plus the border width: 357 - 2 * 3
        // = 351 and 65 - 2 * 3 = 59. The expected dot sizes agree with a seventh of the inner
        // height, truncated, less 1: 59 gives 8 - 1 = 7, 94 gives 12 and 63 gives 8. An inner
        // height of 6 would give -1, hence the lower limit of 1. A cell is six pitches wide and
        // seven high, so dot 12 with gap 1 makes 78 x 91.
        QTest::newRow("stored size 357x65: dot 7, no gap, cell 42x49")
            << QSize(357, 65) << 2 << QRect(3, 3, 351, 59) << 7 << 0 << QSize(42, 49);
        QTest::newRow("200x100: inner height 94 gives dot 12, gap 1, cell 78x91")
            << QSize(200, 100) << 2 << QRect(3, 3, 194, 94) << 12 << 1 << QSize(78, 91);
        QTest::newRow("no border band at 357x65: inner height 63 gives dot 8")
            << QSize(357, 65) << 0 << QRect(1, 1, 355, 63) << 8 << 0 << QSize(48, 56);
        QTest::newRow("tiny 30x12: the dot size stays at least 1")
            << QSize(30, 12) << 2 << QRect(3, 3, 24, 6) << 1 << 0 << QSize(6, 7);
    }
    void geometry() {
        QFETCH(QSize, size);
        QFETCH(int, borderWidth);
        led_->resize(size);
        led_->setBorderWidth(borderWidth);
        QTEST(led_->dotArea(), "dotArea");
        QTEST(led_->dotSize(), "dotSize");
        QTEST(led_->dotGap(), "dotGap");
        QTEST(led_->cellSize(), "cell");
    }

    void textIsCentredInTheDotArea() {
        led_->setCaption(QStringLiteral("120.00"));
        // Six cells of 42 leave 351 - 252 = 99 spare: 49 to the left; 59 - 49 = 10 spare: 5 above.
        QCOMPARE(led_->textOrigin(), QPoint(3 + 49, 3 + 5));
    }

    void glyphDots_data() {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QStringList>("picture"); // six columns, the last the spacing one
        // Each string is one row of dots from the top, with '#' for a lit dot. The stroke is what
        // sets the zero apart from the letter O in the next row.
        QTest::newRow("zero with its diagonal stroke")
            << QStringLiteral("0")
            << QStringList{".###..", "#...#.", "#..##.", "#.#.#.", "##..#.", "#...#.", ".###.."};
        QTest::newRow("letter O without a stroke")
            << QStringLiteral("O")
            << QStringList{".###..", "#...#.", "#...#.", "#...#.", "#...#.", "#...#.", ".###.."};
        QTest::newRow("decimal point: middle column, bottom row")
            << QStringLiteral(".")
            << QStringList{"......", "......", "......", "......", "......", "......", "..#..."};
        QTest::newRow("comma: middle column sixth row, left of it bottom row")
            << QStringLiteral(",")
            << QStringList{"......", "......", "......", "......", "......", "..#...", ".#...."};
        const QStringList block{"......", "......", ".###..", ".###..",
                                ".###..", "......", "......"};
        // The block is three by three dots in the middle of the cell and stands for characters
        // without a picture of their own. The code here, 0x066B, is 1643 and thus above 255.
        QTest::newRow("code above 255 is a small block") << QString(QChar(0x066B)) << block;
        QTest::newRow("code below 32 is a small block") << QStringLiteral("\t") << block;
        QTest::newRow("space is all unlit")
            << QStringLiteral(" ")
            << QStringList{"......", "......", "......", "......", "......", "......", "......"};
        // Its code is 201, inside the range that the block rule leaves alone, so it needs a
        // picture; the expected one is that of a plain E.
        QTest::newRow("accented capital falls back to its letter")
            << QStringLiteral("\u00C9")
            << QStringList{"#####.", "#.....", "#.....", "####..", "#.....", "#.....", "#####."};
    }
    void glyphDots() {
        QFETCH(QString, text);
        QFETCH(QStringList, picture);
        led_->setCaption(text);
        const QImage image = Render(*led_);
        for (int row = 0; row < 7; ++row) {
            for (int column = 0; column < 6; ++column) {
                // One character is shown, so it sits in cell 0. Reading the centre of each core
                // checks the shape only; the edges of the dots have tests of their own.
                const QColor expected = picture.at(row).at(column) == '#' ? OnColor : OffColor;
                QCOMPARE(image.pixelColor(DotCore(*led_, 0, column, row)), expected);
            }
        }
    }

    void commaAndPointTakeACellOfTheirOwn() {
        led_->setCaption(QStringLiteral("1,5"));
        const QImage image = Render(*led_);
        // The comma fills cell 1 by itself and the 5 starts in cell 2. If the comma were drawn
        // into the cell of the 1, the 5 would stand one cell further left and these positions
        // would fail.
        QCOMPARE(image.pixelColor(DotCore(*led_, 1, 2, 5)), OnColor);
        QCOMPARE(image.pixelColor(DotCore(*led_, 1, 1, 6)), OnColor);
        QCOMPARE(image.pixelColor(DotCore(*led_, 2, 0, 0)), OnColor); // the 5's top bar
        QCOMPARE(image.pixelColor(DotCore(*led_, 0, 1, 1)), OnColor); // the 1's flag
    }

    void dotsAreSquaresPartedByABackgroundLine() {
        led_->setCaption(QStringLiteral("-")); // row 3 fully lit across five columns
        const QImage image = Render(*led_);
        const QPoint origin = led_->textOrigin();
        const int pitch = led_->dotPitch();
        const int y = DotCore(*led_, 0, 0, 3).y();
        // Column 0 core: x + 1 .. x + 6 lit; the outline shared with column 1 in the background.
        for (int x = origin.x() + 1; x <= origin.x() + pitch - 1; ++x) {
            QCOMPARE(image.pixelColor(x, y), OnColor);
        }
        // Neighbouring dots share one outline, so with no gap a single background pixel parts
        // them: origin + 7 is the line and origin + 8 is already the next core.
        QCOMPARE(image.pixelColor(origin.x(), y), BackColor);
        QCOMPARE(image.pixelColor(origin.x() + pitch, y), BackColor);
        QCOMPARE(image.pixelColor(origin.x() + pitch + 1, y), OnColor);
        // The line between rows 2 and 3 is background too, and the core is square.
        const int x = DotCore(*led_, 0, 0, 3).x();
        QCOMPARE(image.pixelColor(x, origin.y() + 3 * pitch), BackColor);
        QCOMPARE(image.pixelColor(x, origin.y() + 3 * pitch + 1), OnColor);
        QCOMPARE(image.pixelColor(x, origin.y() + 4 * pitch - 1), OnColor);
        QCOMPARE(image.pixelColor(x, origin.y() + 4 * pitch), BackColor);
    }

    void unlitDotsCoverTheWholeWidth() {
        led_->setCaption(QStringLiteral("120.00"));
        const QImage image = Render(*led_);
        const int y = DotCore(*led_, 0, 0, 3).y();
        // Text from x 52 to 303; blank cells start at 10 and -32 on the left (whose spacing
        // column's core is x 4..9) and at 304 and 346 on the right (core of its first dot
        // 347..352).
        QCOMPARE(image.pixelColor(5, y), OffColor);
        QCOMPARE(image.pixelColor(12, y), OffColor);
        QCOMPARE(image.pixelColor(350, y), OffColor);
        // Nothing is drawn over the border band.
        QCOMPARE(image.pixelColor(2, y), QColor(Qt::black));
        QCOMPARE(image.pixelColor(354, y), QColor(Qt::black));
    }

    void frameIsASunkenEdgeAroundTheBorderBand() {
        led_->setBorderColor(QColor(0x80, 0, 0x80));
        const QImage image = Render(*led_);
        const QRgb shadow = led_->palette().color(QPalette::Dark).rgb();
        const QRgb light = led_->palette().color(QPalette::Light).rgb();
        // With equal shades the pixels below could not tell a sunken edge from a raised one.
        // Sunken means dark at the left and top, light at the right and bottom.
        QVERIFY(shadow != light);
        QCOMPARE(image.pixel(0, 30), shadow);
        QCOMPARE(image.pixel(30, 0), shadow);
        QCOMPARE(image.pixel(356, 30), light);
        QCOMPARE(image.pixel(30, 64), light);
        QCOMPARE(image.pixelColor(1, 30), QColor(0x80, 0, 0x80));
        // The band is two pixels wide, x 1 and 2, inside the edge pixel at x 0; the dot area
        // begins at x 3.
        QCOMPARE(image.pixelColor(2, 30), QColor(0x80, 0, 0x80));
        QCOMPARE(image.pixelColor(3, 4), BackColor);
    }

    void redUnlitDotsWhileTheOffColourIsRed() {
        led_->setCaption(QStringLiteral("8"));
        led_->setSegOffColor(Qt::red);
        const QImage image = Render(*led_);
        QCOMPARE(image.pixelColor(DotCore(*led_, 0, 0, 0)), QColor(Qt::red)); // unlit corner
        QCOMPARE(image.pixelColor(DotCore(*led_, 0, 1, 0)), OnColor);
        // Cell -1 lies left of the caption, so the new colour has to reach the filler cells too
        // and not just the character's own unlit dots.
        QCOMPARE(image.pixelColor(DotCore(*led_, -1, 2, 3)), QColor(Qt::red)); // blank cell
        QCOMPARE(image.pixelColor(led_->textOrigin()), BackColor);
    }

    void crispAtEveryPixelRatio_data() {
        QTest::addColumn<qreal>("ratio");
        QTest::newRow("ratio 1") << 1.0;
        // The hard case: a dot of 7 logical pixels is 10.5 device pixels here, so its edges have
        // to be snapped to whole pixels, as smoothing them would leave blended shades.
        QTest::newRow("ratio 1.5") << 1.5;
        QTest::newRow("ratio 2") << 2.0;
    }
    void crispAtEveryPixelRatio() {
        QFETCH(qreal, ratio);
        led_->setCaption(QStringLiteral("120.00"));
        VerifyOnlyDotColours(Render(*led_, ratio), led_->dotArea(), ratio);
    }

    // The whole way a shown display is painted, at the screen's own ratio: the test also runs
    // with QT_SCALE_FACTOR=2, where each logical pixel is a 2 x 2 block.
    void grabAtTheScreenRatioIsCrisp() {
        led_->setCaption(QStringLiteral("-"));
        const QImage image = led_->grab().toImage();
        // Positions are scaled with a whole number below, and the size check compares against the
        // same number, so the test expects a screen ratio such as 1 or 2.
        const int ratio = qRound(image.devicePixelRatio());
        QCOMPARE(image.devicePixelRatio(), led_->devicePixelRatioF());
        QCOMPARE(image.size(), led_->size() * ratio);
        VerifyOnlyDotColours(image, led_->dotArea(), ratio);
        // The first device pixel of the line between columns 0 and 1. The line is one logical
        // pixel and so covers as many device pixels as the ratio: 2 at a ratio of 2.
        const int line = ratio * (led_->textOrigin().x() + led_->dotPitch());
        const int y = ratio * DotCore(*led_, 0, 0, 3).y();
        QCOMPARE(image.pixelColor(line - 1, y), OnColor);
        for (int x = line; x < line + ratio; ++x) {
            QCOMPARE(image.pixelColor(x, y), BackColor);
        }
        QCOMPARE(image.pixelColor(line + ratio, y), OnColor);
    }

    void doubleDensityDoublesEveryDotAndLine() {
        led_->setCaption(QStringLiteral("-"));
        const QImage image = Render(*led_, 2.0);
        QCOMPARE(image.size(), QSize(714, 130));
        const QPoint origin = led_->textOrigin() * 2;
        // The pitch of 7 becomes 14 device pixels: 2 for the line and 12 for the core.
        const int pitch = led_->dotPitch() * 2;
        const int y = DotCore(*led_, 0, 0, 3).y() * 2;
        // A 12-pixel core, then a 2-pixel background line, then the next core.
        QCOMPARE(image.pixelColor(origin.x() + 1, y), BackColor);
        for (int x = origin.x() + 2; x < origin.x() + pitch; ++x) {
            QCOMPARE(image.pixelColor(x, y), OnColor);
        }
        QCOMPARE(image.pixelColor(origin.x() + pitch, y), BackColor);
        QCOMPARE(image.pixelColor(origin.x() + pitch + 1, y), BackColor);
        QCOMPARE(image.pixelColor(origin.x() + pitch + 2, y), OnColor);
    }

    void mouseDownForEveryButton_data() {
        QTest::addColumn<Qt::MouseButton>("button");
        QTest::newRow("left") << Qt::LeftButton;
        QTest::newRow("right") << Qt::RightButton;
        QTest::newRow("middle") << Qt::MiddleButton;
    }
    void mouseDownForEveryButton() {
        QFETCH(Qt::MouseButton, button);
        QSignalSpy spy(led_, &LedDisplay::mouseDown);
        QTest::mousePress(led_, button);
        QCOMPARE(spy.count(), 1);
        // The signal's first argument is the button and its second the time of the press.
        QCOMPARE(spy.at(0).at(0).value<Qt::MouseButton>(), button);
        QTest::mouseRelease(led_, button);
        QCOMPARE(spy.count(), 1); // the release taps nothing
    }

    void mouseDownCarriesTheEventTimestamp() {
        QSignalSpy spy(led_, &LedDisplay::mouseDown);
        // Built by hand so that the timestamp is a known number. sendEvent() returns only after
        // the display has handled the event, so the spy can be read right away.
        QMouseEvent press(QEvent::MouseButtonPress, QPointF(10, 10), QPointF(10, 10),
                          Qt::RightButton, Qt::RightButton, Qt::NoModifier);
        press.setTimestamp(424242);
        QApplication::sendEvent(led_, &press);
        QCOMPARE(spy.count(), 1);
        QCOMPARE(spy.at(0).at(1).value<quint64>(), quint64(424242));
    }

    void doubleClickGivesTwoMouseDowns() {
        QSignalSpy spy(led_, &LedDisplay::mouseDown);
        // What a window system delivers for a double click: the second press as a double click.
        QTest::mousePress(led_, Qt::LeftButton);
        QTest::mouseRelease(led_, Qt::LeftButton);
        // The second press arrives as a double click event. The display has to count it like a
        // press, or every second tap of a quick series would be lost.
        QTest::mouseDClick(led_, Qt::LeftButton);
        QTest::mouseRelease(led_, Qt::LeftButton);
        QCOMPARE(spy.count(), 2);
        QCOMPARE(spy.at(1).at(0).value<Qt::MouseButton>(), Qt::LeftButton);
    }

    void clickingLeavesTheFocusWhereItWas() {
        QWidget window;
        auto* layout = new QVBoxLayout(&window);
        auto* led = new LedDisplay(&window);
        auto* edit = new QLineEdit(&window);
        layout->addWidget(led);
        layout->addWidget(edit);
        window.show();
        window.activateWindow();
        // The focus is reported only for an active window, so the test waits for that before it
        // sets the focus.
        QVERIFY(QTest::qWaitForWindowActive(&window));
        edit->setFocus();
        QCOMPARE(QApplication::focusWidget(), edit);
        QSignalSpy spy(led, &LedDisplay::mouseDown);
        // Sent to the window's handle, with the position mapped into the window, so the click
        // finds the display by its place as a real one would.
        QTest::mouseClick(window.windowHandle(), Qt::LeftButton, {},
                          led->mapTo(&window, led->rect().center()));
        QCOMPARE(spy.count(), 1);
        QCOMPARE(QApplication::focusWidget(), edit);
    }

    void accessibleNameAndValueAreTheCaption() {
        led_->setCaption(QStringLiteral("120.00"));
        QAccessibleInterface* iface = QAccessible::queryAccessibleInterface(led_);
        QVERIFY(iface);
        QCOMPARE(iface->text(QAccessible::Name), QStringLiteral("120.00"));
        QCOMPARE(iface->text(QAccessible::Value), QStringLiteral("120.00"));
        // Without a given name the caption serves as the name. Once a name is set it takes over,
        // also through the interface fetched before, while the value goes on being the caption.
        led_->setAccessibleName(QStringLiteral("Tempo"));
        QCOMPARE(iface->text(QAccessible::Name), QStringLiteral("Tempo"));
        QCOMPARE(iface->text(QAccessible::Value), QStringLiteral("120.00"));
    }

    void captionChangeIsAnnounced() {
        // Set before the recorder starts, so only the step to 98.25 is recorded. With no given
        // name the caption is name and value at once: the name change comes first, then the value
        // change on platforms that send one.
        led_->setCaption(QStringLiteral("120.00"));
        AccessibilityRecorder recorder;
        led_->setCaption(QStringLiteral("98.25"));
        led_->setCaption(QStringLiteral("98.25")); // unchanged: nothing more to announce
        const QList<AccessibilityRecorder::Update> expected =
            QList<AccessibilityRecorder::Update>{{led_, QAccessible::NameChanged, {}}} +
            CaptionValueChange(led_, QStringLiteral("98.25"));
        QCOMPARE(recorder.updates(), expected);
    }

    void captionChangeUnderAGivenNameIsAValueChange() {
        // With a name of its own the display keeps that name when the caption changes, so no name
        // change is expected. On Windows the expected list is then empty.
        led_->setAccessibleName(QStringLiteral("Tempo"));
        AccessibilityRecorder recorder;
        led_->setCaption(QStringLiteral("98.25"));
        QCOMPARE(recorder.updates(), CaptionValueChange(led_, QStringLiteral("98.25")));
    }
};

QTEST_MAIN(TestLedDisplay)
#include "tst_LedDisplay.moc"
