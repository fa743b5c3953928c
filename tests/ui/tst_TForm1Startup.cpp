// The main window as it starts, with and without tap.ini, and as it saves on closing.
#include "FormFixture.h"

#include "BarMeter.h"
#include "ErrorBox.h"
#include "IniSystemFakes.h"
#include "KeepOnScreen.h"
#include "LedDisplay.h"
#include "MakerSite.h"
#include "ReportingButton.h"
#include "TextFit.h"
#include "TrackBar.h"
#include "WidgetAccessibility.h"

#include <QCheckBox>
#include <QFontMetricsF>
#include <QGuiApplication>
#include <QLabel>
#include <QLocale>
#include <QPushButton>
#include <QScreen>
#include <QTimer>

#include <algorithm>

using initest::SystemCallsRestorer;

// Builds the main window on a tap.ini of its own through FormFixture, then checks its start state,
// its layout, the stored values it takes in and the text it leaves behind on closing. Each _data
// function fills the rows that Qt Test feeds one by one to the test of the same name. Two things
// outlive a single test: the default locale, which the expected number texts depend on, and the
// list of error box texts, which initTestCase connects before the first test runs. The tests of
// failing saves add a fault on top and then compare the reported text, and where a file was
// stored, its bytes as well.
class TestTForm1Startup : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    void startsInItsDefaultState();
    void tempoUsesTheLocaleDecimalSeparator_data();
    void tempoUsesTheLocaleDecimalSeparator();
    void controlsSitWhereDesigned_data();
    void controlsSitWhereDesigned();
    void fontsAndColours();
    void captionsFitTheirControls_data();
    void captionsFitTheirControls();
    void focusStartsOnTheTrackBarAndTabFollowsTheDesign();
    void storedCountIsBroughtIntoRange_data();
    void storedCountIsBroughtIntoRange();
    void keepOnScreenRule_data();
    void keepOnScreenRule();
    void storedPositionIsKeptOnScreen_data();
    void storedPositionIsKeptOnScreen();
    void closingWritesTheThreeKeysInOrder();
    void failedSaveIsReportedAndTheWindowStillCloses();
    void failedSaveKeepsTheKeysWrittenBeforeIt_data();
    void failedSaveKeepsTheKeysWrittenBeforeIt();
    void unknownProgramFolderGivesDefaultsAndSavesNowhere();

private:
    // Grows through the whole run, so a test that compares it clears it just before closing its
    // window; otherwise messages from earlier tests would count too.
    QStringList errorBoxTexts;
};

void TestTForm1Startup::initTestCase() {
    InstallWidgetAccessibility();
    // Number texts such as "120.00" follow the default locale, so it is fixed here and the results
    // do not depend on the machine's settings.
    QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates));
    // The sink captures this object and stays in place for all later tests; reported errors can
    // then be compared as plain texts.
    SetErrorBoxSinkForTesting([this](const QString& text) { errorBoxTexts << text; });
}

void TestTForm1Startup::startsInItsDefaultState() {
    FormFixture fixture;
    TForm1& form = *fixture.form;
    QCOMPARE(form.windowTitle(), QStringLiteral("Orvex Ritmova free V1.0"));
    QCOMPARE(form.size(), QSize(365, 198));
    // Equal minimum and maximum sizes are what makes the window impossible to resize.
    QCOMPARE(form.minimumSize(), form.maximumSize());
    QCOMPARE(form.pos(), QPoint(200, 100));

    // The display and the beat length show one tempo in two units: 60000 ms / 120 beats = 500 ms.
    QCOMPARE(fixture.child<LedDisplay>("Led1")->caption(), QStringLiteral("120.00"));
    QCOMPARE(fixture.child<QLabel>("StaticText1")->text(), QStringLiteral("500 ms"));
    QCOMPARE(fixture.child<QLabel>("Label1")->text(), QStringLiteral("6"));
    QCOMPARE(fixture.child<TrackBar>("GBar1")->position(), 6);
    auto* meter = fixture.child<BarMeter>("meter1");
    QCOMPARE(meter->maximum(), 6);
    // The bar counts down, so value equal to maximum means that no interval has been measured yet.
    // One interval would leave 5 of 6, which is 83%.
    QCOMPARE(meter->value(), 6);
    QCOMPARE(meter->percentText(), QStringLiteral("100%"));
    QCOMPARE(form.Engine().TapParam(), 6);
    QCOMPARE(form.Engine().Countdown(), 6);

    QVERIFY(fixture.child<QCheckBox>("cb1")->isChecked());
    QVERIFY(form.windowFlags().testFlag(Qt::WindowStaysOnTopHint));
    // Asks the native window as well as the widget. windowHandle() is null until a native window
    // exists, and the form has not been shown here, so this line also needs one to have been made
    // already.
    QVERIFY(form.windowHandle()->flags().testFlag(Qt::WindowStaysOnTopHint));
    QVERIFY(form.windowFlags().testFlag(Qt::WindowCloseButtonHint));
    QVERIFY(!form.windowFlags().testFlag(Qt::WindowMinimizeButtonHint));
    QVERIFY(!form.windowFlags().testFlag(Qt::WindowMaximizeButtonHint));

    auto* timer = fixture.child<QTimer>("Timer1");
    // The 2.5 s pause that ends a sequence of taps. The timer already runs at the start, before
    // the first tap.
    QCOMPARE(timer->interval(), 2500);
    QVERIFY(timer->isActive());
}

void TestTForm1Startup::tempoUsesTheLocaleDecimalSeparator_data() {
    QTest::addColumn<QLocale>("locale");
    QTest::addColumn<QString>("tempoText");

    QTest::newRow("decimal point, English") << QLocale(QLocale::English) << "120.00";
    QTest::newRow("decimal comma, German") << QLocale(QLocale::German) << "120,00";
}

void TestTForm1Startup::tempoUsesTheLocaleDecimalSeparator() {
    QFETCH(QLocale, locale);
    QFETCH(QString, tempoText);

    // The locale matters only while the window is built. It is set back before the comparison,
    // because a failed QCOMPARE returns at once and would leave a German locale to the tests after
    // it. The caption must keep its comma even after the default has changed back.
    QLocale::setDefault(locale);
    FormFixture fixture;
    QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates));
    QCOMPARE(fixture.child<LedDisplay>("Led1")->caption(), tempoText);
}

void TestTForm1Startup::controlsSitWhereDesigned_data() {
    QTest::addColumn<QString>("name");
    QTest::addColumn<QRect>("geometry");
    // Compared only for buttons, the check box among them; for labels, the display and the bars
    // the column stays empty and is not looked at.
    QTest::addColumn<QString>("text"); // empty: the control shows no fixed text

    QTest::newRow("Led1") << "Led1" << QRect(4, 4, 357, 65) << "";
    QTest::newRow("meter1") << "meter1" << QRect(4, 70, 356, 18) << "";
    QTest::newRow("GBar1") << "GBar1" << QRect(3, 94, 357, 35) << "";
    QTest::newRow("Label2") << "Label2" << QRect(104, 135, 56, 13) << "";
    QTest::newRow("Label1") << "Label1" << QRect(166, 135, 21, 13) << "";
    QTest::newRow("StaticText1") << "StaticText1" << QRect(3, 136, 95, 32) << "";
    QTest::newRow("cb1") << "cb1" << QRect(106, 151, 81, 17) << "Stay On Top";
    QTest::newRow("BitBtn2") << "BitBtn2" << QRect(189, 135, 75, 33) << "COPY";
    QTest::newRow("BitBtn1") << "BitBtn1" << QRect(274, 135, 40, 33) << "Res";
    QTest::newRow("Button1") << "Button1" << QRect(320, 135, 41, 33) << "Help";
    QTest::newRow("btnLink") << "btnLink" << QRect(3, 174, 357, 22) << "WWW.EXAMPLE.COM";
    // The client area is 198 high and this button starts at 212, so it lies 14 pixels below the
    // visible part. It must be neither hidden nor disabled, since a control in either state could
    // not take the focus.
    QTest::newRow("Button2 below the client area")
        << "Button2" << QRect(3, 212, 75, 25) << "Button2";
}

void TestTForm1Startup::controlsSitWhereDesigned() {
    QFETCH(QString, name);
    QFETCH(QRect, geometry);
    QFETCH(QString, text);

    FormFixture fixture;
    auto* control = fixture.form->findChild<QWidget*>(name);
    QVERIFY(control);
    QCOMPARE(control->geometry(), geometry);
    // The form is not shown in this test, so isVisible() would be false for each control.
    // isHidden() asks only whether the control itself was hidden.
    QVERIFY(!control->isHidden());
    QVERIFY(control->isEnabled());
    if (auto* button = qobject_cast<QAbstractButton*>(control))
        QCOMPARE(button->text(), text);

    // Label2 keeps its designed place, and "averaging=" fits it.
    auto* label2 = fixture.child<QLabel>("Label2");
    QCOMPARE(label2->pos(), QPoint(104, 135));
    QCOMPARE(label2->text(), QStringLiteral("averaging="));
    QVERIFY(label2->width() >= label2->fontMetrics().horizontalAdvance(label2->text()));
}

void TestTForm1Startup::fontsAndColours() {
    FormFixture fixture;
    // families() gives the names asked for, not the face the system found, so this holds on a
    // machine without Tahoma too.
    QCOMPARE(fixture.form->font().families().value(0), QStringLiteral("Tahoma"));
    QCOMPARE(fixture.form->font().pixelSize(), 11);
    const QFont beatFont = fixture.child<QLabel>("StaticText1")->font();
    QCOMPARE(beatFont.pixelSize(), 17);
    QVERIFY(beatFont.bold());
    auto* link = fixture.child<ReportingButton>("btnLink");
    QVERIFY(link->font().bold());
    // The link is dark red, 0x800000, while BitBtn1 below has the full Qt::red; the two are easily
    // taken for one colour.
    QCOMPARE(link->palette().color(QPalette::ButtonText), QColor(0x80, 0x00, 0x00));
    QCOMPARE(fixture.child<ReportingButton>("BitBtn1")->palette().color(QPalette::ButtonText),
             QColor(Qt::red));
    const QColor green(0xC4, 0xFA, 0x9C);
    auto* led = fixture.child<LedDisplay>("Led1");
    QCOMPARE(led->backColor(), green);
    // Unlit segments have the colour of the background, so they cannot be seen and only the lit
    // ones stand out.
    QCOMPARE(led->segOffColor(), green);
    QCOMPARE(led->segOnColor(), QColor(Qt::black));
    QCOMPARE(led->borderColor(), QColor(Qt::black));
    QCOMPARE(led->borderWidth(), 2);
    QCOMPARE(fixture.child<QLabel>("StaticText1")->palette().color(QPalette::Window), green);
}

void TestTForm1Startup::captionsFitTheirControls_data() {
    QTest::addColumn<QString>("name");
    QTest::addColumn<QStringList>("texts"); // every text the control may show
    QTest::addColumn<int>("designedSize");

    QStringList counts;
    // The same limits, 2 and 48, that a stored count is brought into, so each count the label can
    // show is measured.
    for (int count = 2; count <= 48; ++count) {
        counts << QString::number(count);
    }
    QStringList beatLengths;
    // Rows of equal digits stand for all numbers of that length: three digits give "000 ms" and
    // "888 ms" instead of a thousand texts.
    for (int digits = 1; digits <= 4; ++digits) {
        beatLengths << QString(digits, QLatin1Char('0')) + QStringLiteral(" ms")
                    << QString(digits, QLatin1Char('8')) + QStringLiteral(" ms");
    }
    QTest::newRow("Label2 averaging=") << "Label2" << QStringList{"averaging="} << 11;
    QTest::newRow("Label1 every averaging count") << "Label1" << counts << 11;
    QTest::newRow("StaticText1 beat lengths up to four digits")
        << "StaticText1" << beatLengths << 17;
    QTest::newRow("cb1 beside its indicator") << "cb1" << QStringList{"Stay On Top"} << 11;
    QTest::newRow("BitBtn2 COPY") << "BitBtn2" << QStringList{"COPY"} << 11;
    QTest::newRow("BitBtn1 Res in the narrowest button") << "BitBtn1" << QStringList{"Res"} << 11;
    QTest::newRow("Button1 Help") << "Button1" << QStringList{"Help"} << 11;
    // Takes the address from MakerSiteAddress(), so the measured text follows it if it changes.
    QTest::newRow("btnLink the address in capitals")
        << "btnLink" << QStringList{MakerSiteAddress().toUpper()} << 11;
    QTest::newRow("Button2 out of sight") << "Button2" << QStringList{"Button2"} << 11;
}

// Laid out for Tahoma, each caption keeps the largest size up to its designed one at which
// it fits its control in the face that stands in for it: none is clipped.
void TestTForm1Startup::captionsFitTheirControls() {
    QFETCH(QString, name);
    QFETCH(QStringList, texts);
    QFETCH(int, designedSize);
    FormFixture fixture;
    QVERIFY(fixture.showActive());
    const auto* control = fixture.form->findChild<QWidget*>(name);
    QVERIFY(control);
    // The width, in pixels, that the control leaves for its text; the checks below compare widths
    // only, not heights.
    const qreal room = CaptionRoom(control);
    const QFont font = control->font();
    QCOMPARE(font.families().value(0), QStringLiteral("Tahoma"));
    // Together with the next check this allows 8 to 11 pixels for a caption designed at 11, and 14
    // to 17 for the beat length designed at 17.
    QVERIFY(font.pixelSize() <= designedSize);
    QVERIFY(font.pixelSize() >= designedSize - 3); // still the size it was laid out for, nearly

    // One font has to serve all texts of a control, so the widest of them decides, not the one
    // shown at the moment.
    const auto widest = [&texts](const QFont& face) {
        const QFontMetricsF metrics(face);
        qreal width = 0;
        for (const QString& text : texts) {
            width = std::max(width, metrics.horizontalAdvance(text));
        }
        return width;
    };
    QVERIFY2(widest(font) <= room,
             qPrintable(QStringLiteral("%1 px in a room of %2 px").arg(widest(font)).arg(room)));
    // A caption that was made smaller must not be smaller than needed. If one designed at 11 came
    // out at 9, its widest text has to overflow at 10. At the designed size there is nothing to
    // test, since captions do not grow beyond it.
    if (font.pixelSize() < designedSize) {
        QFont larger = font;
        larger.setPixelSize(font.pixelSize() + 1);
        QVERIFY2(widest(larger) > room, "a pixel larger would fit as well");
    }
}

void TestTForm1Startup::focusStartsOnTheTrackBarAndTabFollowsTheDesign() {
    FormFixture fixture;
    // focusWidget() knows a widget only while its window is active, so showing the window alone
    // would not be enough.
    QVERIFY(fixture.showActive());
    QCOMPARE(QApplication::focusWidget(), fixture.child<QWidget>("GBar1"));
    // Seven presses lead from GBar1 once round and back to it, which proves that the chain is
    // closed. Button2 is a stop on the way although it lies out of sight.
    const QStringList order = {"Button1", "cb1",     "BitBtn1", "BitBtn2",
                               "Button2", "btnLink", "GBar1"};
    for (const QString& name : order) {
        // The key goes to the native window, not to a widget, so Qt itself has to find the focus
        // holder and move on from it.
        QTest::keyClick(fixture.form->windowHandle(), Qt::Key_Tab);
        QCOMPARE(QApplication::focusWidget()->objectName(), name);
    }
    for (const char* name : {"Led1", "meter1", "Label1", "Label2", "StaticText1"})
        QCOMPARE(fixture.child<QWidget>(name)->focusPolicy(), Qt::NoFocus);
}

void TestTForm1Startup::storedCountIsBroughtIntoRange_data() {
    QTest::addColumn<QByteArray>("iniText");
    QTest::addColumn<int>("count");

    // Numbers below 2 are raised to 2 and numbers above 48 lowered to 48. The rows take both sides
    // of each limit, because a slip by one would show only there.
    QTest::newRow("0 gives 2") << QByteArray("[Tap]\nTapParam=0\n") << 2;
    QTest::newRow("-5 gives 2") << QByteArray("[Tap]\nTapParam=-5\n") << 2;
    QTest::newRow("1 gives 2") << QByteArray("[Tap]\nTapParam=1\n") << 2;
    QTest::newRow("exactly 2 stays 2") << QByteArray("[Tap]\nTapParam=2\n") << 2;
    QTest::newRow("0x10 gives 16") << QByteArray("[Tap]\nTapParam=0x10\n") << 16;
    QTest::newRow("48 stays 48") << QByteArray("[Tap]\nTapParam=48\n") << 48;
    QTest::newRow("49 gives 48") << QByteArray("[Tap]\nTapParam=49\n") << 48;
    // Text that is no number counts as missing and gives the default 6, not the lower limit 2 that
    // a reading as 0 would lead to.
    QTest::newRow("letters give the default 6") << QByteArray("[Tap]\nTapParam=abc\n") << 6;
    QTest::newRow("only a Layout section gives 6")
        << QByteArray("[Layout]\nTop=10\nLeft=20\n") << 6;
}

void TestTForm1Startup::storedCountIsBroughtIntoRange() {
    QFETCH(QByteArray, iniText);
    QFETCH(int, count);

    FormFixture fixture(iniText);
    // The count lives in the track bar, the engine, the label and the bar. All must agree from the
    // start, or the first tap would count against a different window than the one shown.
    QCOMPARE(fixture.child<TrackBar>("GBar1")->position(), count);
    QCOMPARE(fixture.form->Engine().TapParam(), count);
    QCOMPARE(fixture.form->Engine().Countdown(), count);
    QCOMPARE(fixture.child<QLabel>("Label1")->text(), QString::number(count));
    QCOMPARE(fixture.child<BarMeter>("meter1")->maximum(), count);
    QCOMPARE(fixture.child<BarMeter>("meter1")->percentText(), QStringLiteral("100%"));
}

void TestTForm1Startup::keepOnScreenRule_data() {
    QTest::addColumn<QPoint>("stored");
    QTest::addColumn<QPoint>("kept");

    // An 800 x 600 screen and a window of 371 x 227 with its frame.
    QTest::newRow("Left 429 stays") << QPoint(429, 100) << QPoint(429, 100);
    // The last place that stays is 800 - 371 = 429, so 430 is the first to be centred. Each half
    // is rounded down by itself: 800 / 2 - 371 / 2 = 400 - 185 = 215, whereas (800 - 371) / 2
    // would give 214. For the height, 300 - 113 = 187.
    QTest::newRow("Left 430 is centred") << QPoint(430, 100) << QPoint(215, 100);
    QTest::newRow("Top 373 stays") << QPoint(200, 373) << QPoint(200, 373);
    QTest::newRow("Top 374 is centred") << QPoint(200, 374) << QPoint(200, 187);
    QTest::newRow("both beyond are centred") << QPoint(2000, 900) << QPoint(215, 187);
    // Only the right and bottom limits are tested by the rule; a place beyond the left or top edge
    // is kept as stored.
    QTest::newRow("negative stays") << QPoint(-300, -50) << QPoint(-300, -50);
}

void TestTForm1Startup::keepOnScreenRule() {
    QFETCH(QPoint, stored);
    QFETCH(QPoint, kept);
    QCOMPARE(KeptOnScreen(stored, QSize(371, 227), QSize(800, 600)), kept);
}

void TestTForm1Startup::storedPositionIsKeptOnScreen_data() {
    QTest::addColumn<int>("leftBeyondLimit"); // stored Left - (SW - W)
    QTest::addColumn<int>("topBeyondLimit");  // stored Top - (SH - H)
    QTest::addColumn<bool>("leftCentred");
    QTest::addColumn<bool>("topCentred");

    // The rows are distances from the limit, as the frame's size is known only at run time. The
    // -100 keeps the other axis well inside its limit, so each row tests one axis alone.
    QTest::newRow("Left exactly SW - W stays") << 0 << -100 << false << false;
    QTest::newRow("Left SW - W + 1 is centred") << 1 << -100 << true << false;
    QTest::newRow("Top exactly SH - H stays") << -100 << 0 << false << false;
    QTest::newRow("Top SH - H + 1 is centred") << -100 << 1 << false << true;
}

void TestTForm1Startup::storedPositionIsKeptOnScreen() {
    QFETCH(int, leftBeyondLimit);
    QFETCH(int, topBeyondLimit);
    QFETCH(bool, leftCentred);
    QFETCH(bool, topCentred);

    // The outer size, frame included, as the platform reports it once the window is shown.
    FormFixture probe;
    // The frame belongs to the platform and is counted in frameGeometry() only after the window is
    // really on the screen, so a first window is shown just to be measured.
    probe.form->show();
    QVERIFY(QTest::qWaitForWindowExposed(probe.form.get()));
    const QSize outer = probe.form->frameGeometry().size();
    const QSize screen = QGuiApplication::primaryScreen()->geometry().size();

    const int left = screen.width() - outer.width() + leftBeyondLimit;
    const int top = screen.height() - outer.height() + topBeyondLimit;
    FormFixture fixture(QStringLiteral("[Layout]\nTop=%1\nLeft=%2\n").arg(top).arg(left).toUtf8());
    fixture.form->show();
    QVERIFY(QTest::qWaitForWindowExposed(fixture.form.get()));
    // Halves are taken separately, as KeptOnScreen does; dividing the difference instead could be
    // one pixel off.
    const int expectedLeft = leftCentred ? screen.width() / 2 - outer.width() / 2 : left;
    const int expectedTop = topCentred ? screen.height() / 2 - outer.height() / 2 : top;
    QCOMPARE(fixture.form->pos(), QPoint(expectedLeft, expectedTop));
}

void TestTForm1Startup::closingWritesTheThreeKeysInOrder() {
    FormFixture fixture("[Tap]\nTapParam=12\n[Layout]\nTop=-30\nLeft=-40\n");
    QVERIFY(fixture.showActive());
    QCOMPARE(fixture.form->pos(), QPoint(-40, -30)); // a negative position stays
    // move() takes x first, so Left becomes 123 and Top 45, while the file has Top before Left.
    fixture.form->move(123, 45);
    QVERIFY(fixture.form->close());

    QFile file(fixture.iniPath);
    QVERIFY(file.open(QIODevice::ReadOnly));
    QStringList lines = QString::fromUtf8(file.readAll()).split(QLatin1Char('\n'));
    // Blank lines are dropped, so the test fixes the order of sections and keys but not the
    // spacing between them.
    lines.removeAll(QString());
    QCOMPARE(lines, QStringList({"[Tap]", "TapParam=12", "[Layout]", "Top=45", "Left=123"}));
}

void TestTForm1Startup::failedSaveIsReportedAndTheWindowStillCloses() {
    FormFixture fixture;
    // The folder "missing" is not created here, and a file cannot be made in a folder that does
    // not exist.
    const QString unwritable = fixture.dir.filePath(QStringLiteral("missing/tap.ini"));
    // A second window beside the fixture's own, which only lends its folder and clocks. Declared
    // after the fixture, it is destroyed before the clocks it reads.
    TForm1 form(TForm1Setup{unwritable.toStdString(), fixture.clocks.Source()});
    form.show();
    QVERIFY(QTest::qWaitForWindowExposed(&form));
    errorBoxTexts.clear();
    QVERIFY(form.close());
    QVERIFY(!form.isVisible());
    QCOMPARE(errorBoxTexts, QStringList{QStringLiteral("Unable to write to %1.").arg(unwritable)});
}

void TestTForm1Startup::failedSaveKeepsTheKeysWrittenBeforeIt_data() {
    // The number is also how many keys were saved before the failure, and the loop that builds the
    // expected text relies on that.
    QTest::addColumn<int>("failingKey"); // 0 TapParam, 1 Top, 2 Left
    QTest::addColumn<bool>("inPlace");

    QTest::newRow("rename refused at TapParam") << 0 << false;
    QTest::newRow("rename refused at Top") << 1 << false;
    QTest::newRow("rename refused at Left") << 2 << false;
    QTest::newRow("in place, disk full part-way at TapParam") << 0 << true;
    QTest::newRow("in place, disk full part-way at Top") << 1 << true;
    QTest::newRow("in place, disk full part-way at Left") << 2 << true;
}

// The keys saved before the failing one keep their new values, the rest of the file stays as it
// was, and the close reports the error.
void TestTForm1Startup::failedSaveKeepsTheKeysWrittenBeforeIt() {
    QFETCH(int, failingKey);
    QFETCH(bool, inPlace);

    // The count is stored as 0x0C, which is 12. A save writes it in decimal, so the file shows
    // whether TapParam was written although its value is the same. The comment and section Z must
    // come through untouched.
    const QByteArray before =
        "; kept\n[Tap]\nTapParam=0x0C\n[Layout]\nTop=-30\nLeft=-40\n[Z]\nz=1\n";
    FormFixture fixture(before);
    QVERIFY(fixture.showActive());
    fixture.form->move(123, 45);

    // A local object, so its destructor runs on each way out, also when a failed check returns
    // early.
    const SystemCallsRestorer restorer;
    if (!inPlace) {
        // With failingKey 1 the replacement for TapParam goes through and the one for Top is
        // refused.
        initest::FailReplacement(failingKey);
    } else if (!initest::FailInPlaceWrite(failingKey)) {
        QSKIP("POSIX only: a Windows save always replaces the file, never updates it in place", );
    }
    errorBoxTexts.clear();
    QVERIFY(fixture.form->close());
    // One message for the whole close: when TapParam fails, Top and Left add none of their own.
    QCOMPARE(errorBoxTexts,
             QStringList{QStringLiteral("Unable to write to %1.").arg(fixture.iniPath)});

    const std::pair<QByteArray, QByteArray> changes[] = {
        {"TapParam=0x0C", "TapParam=12"}, {"Top=-30", "Top=45"}, {"Left=-40", "Left=123"}};
    QByteArray expected = before;
    // For failingKey 2 this puts in TapParam=12 and Top=45 and leaves Left=-40 as it was.
    for (int key = 0; key < failingKey; ++key)
        expected.replace(changes[key].first, changes[key].second);
    QFile file(fixture.iniPath);
    QVERIFY(file.open(QIODevice::ReadOnly));
    QCOMPARE(file.readAll(), expected);
    // Hidden files are listed too, so a temporary file left behind by the failed save would show
    // up even under a name with a leading dot.
    QCOMPARE(QDir(fixture.dir.path()).entryList(QDir::Files | QDir::Hidden),
             QStringList{"tap.ini"});
}

// Without the program's folder the window starts with the defaults, even beside a tap.ini in
// the working folder, and the close says why nothing was saved instead of writing there.
void TestTForm1Startup::unknownProgramFolderGivesDefaultsAndSavesNowhere() {
    FormFixture fixture;
    const QByteArray stored = "[Tap]\nTapParam=20\n[Layout]\nTop=7\nLeft=9\n";
    {
        // The block closes the file, and so flushes it, before the second window starts beside it.
        // The fixture's own window was built earlier and is not the one under test.
        QFile file(fixture.iniPath);
        QVERIFY(file.open(QIODevice::WriteOnly));
        QCOMPARE(file.write(stored), stored.size());
    }
    const QString workingFolder = QDir::currentPath();
    // Puts the stored file where a bare "tap.ini" would be found, so that a fallback to the
    // working folder would be noticed.
    QVERIFY(QDir::setCurrent(fixture.dir.path()));
    const SystemCallsRestorer restorer;
    QVERIFY(initest::HideProgramFolder(initest::FolderFault::Unreadable));

    // The empty path leaves the window to work out the place of tap.ini by itself, which needs the
    // program's folder.
    TForm1 form(TForm1Setup{{}, fixture.clocks.Source()});
    // Position and count are only read here and compared after the working folder is set back,
    // because a failed QCOMPARE would return before that.
    const QPoint position = form.pos();
    const int count = form.Engine().TapParam();
    form.show();
    QVERIFY(QTest::qWaitForWindowExposed(&form));
    errorBoxTexts.clear();
    QVERIFY(form.close());
    QVERIFY(QDir::setCurrent(workingFolder));

    // The defaults, not the 9, 7 and 20 of the file in the working folder.
    QCOMPARE(position, QPoint(200, 100));
    QCOMPARE(count, 6);
    QCOMPARE(errorBoxTexts,
             QStringList{"Unable to write to tap.ini: the program's folder cannot be found."});
    QFile file(fixture.iniPath);
    QVERIFY(file.open(QIODevice::ReadOnly));
    // Unchanged bytes show that the close did not write into the working folder either.
    QCOMPARE(file.readAll(), stored);
    QCOMPARE(QDir(fixture.dir.path()).entryList(QDir::Files | QDir::Hidden),
             QStringList{"tap.ini"});
}

// Makes a full QApplication, which widgets cannot do without.
QTEST_MAIN(TestTForm1Startup)
#include "tst_TForm1Startup.moc"
