/*
 * Tests how a caption's font is shrunk to fit its control, in layers that run from a bare search
 * to live widgets. LargestFittingSize gets made-up width tables, FontFitting gets real font
 * metrics, and CaptionRoom and FitCaption get real controls. Every test is driven by rows: its
 * _data slot declares typed columns and adds the rows, and the test then runs once per row and
 * fetches the cells by column name. The FontFitting rows hold a size and a slack rather than a
 * width in pixels, so the room is measured on the machine that runs them.
 */
#include "TextFit.h"

#include <QCheckBox>
#include <QFontMetricsF>
#include <QLabel>
#include <QPushButton>
#include <QStyle>
#include <QTest>

#include <algorithm>

namespace {

// Returns the unrounded advance of the longest text, because the rows below turn on half a pixel.
// An empty list gives 0.
qreal Widest(const QFont& font, const QStringList& texts) {
    const QFontMetricsF metrics(font);
    qreal widest = 0;
    for (const QString& text : texts) {
        widest = std::max(widest, metrics.horizontalAdvance(text));
    }
    return widest;
}

// The size is set in pixels because the tests read it back with pixelSize(), which returns -1 for
// a font sized in points.
QFont Face(const QString& family, int pixelSize, bool bold) {
    QFont font(family);
    font.setPixelSize(pixelSize);
    font.setBold(bold);
    return font;
}

// Widths growing by ten pixels a size: size 12 is 120 pixels wide.
QList<qreal> LinearWidths() {
    QList<qreal> widths;
    // Entry 0 is there so that the index is the size itself. The list ends at 20, so a row with a
    // larger designed size would read past it.
    for (int size = 0; size <= 20; ++size) {
        widths << 10.0 * size;
    }
    return widths;
}

enum class Kind { PlainLabel, FramedCentredLabel, FramedLeftLabel, PushButton, CheckBox };

} // namespace

// Lets Kind be stored in a test column. The macro specialises a Qt template, so it has to stand
// outside the unnamed namespace.
Q_DECLARE_METATYPE(Kind)

class TestTextFit : public QObject {
    Q_OBJECT

private Q_SLOTS:
    // Qt Test pairs these slots by name: renaming one without its _data partner leaves the test
    // without its rows.
    void largestFittingSize_data();
    void largestFittingSize();
    void fontFittingTakesTheLargestSizeThatFits_data();
    void fontFittingTakesTheLargestSizeThatFits();
    void captionRoomLeavesOutWhatTheControlDrawsBesideItsText_data();
    void captionRoomLeavesOutWhatTheControlDrawsBesideItsText();
    void fitCaptionShrinksOnlyWhatDoesNotFit_data();
    void fitCaptionShrinksOnlyWhatDoesNotFit();
};

void TestTextFit::largestFittingSize_data() {
    QTest::addColumn<QList<qreal>>("widths"); // indexed by pixel size
    QTest::addColumn<int>("largest");
    QTest::addColumn<int>("smallest");
    QTest::addColumn<qreal>("room");
    QTest::addColumn<int>("expected");

    QTest::newRow("designed size fits: kept") << LinearWidths() << 16 << 6 << 160.0 << 16;
    // Size 16 needs 160 pixels and 15 needs 150, so a room of 159.9 gives 15.
    QTest::newRow("a fraction short of the designed size: one pixel smaller")
        << LinearWidths() << 16 << 6 << 159.9 << 15;
    QTest::newRow("room between two sizes: the size below")
        << LinearWidths() << 16 << 6 << 125.0 << 12;
    QTest::newRow("width equal to the room fits") << LinearWidths() << 16 << 6 << 120.0 << 12;
    QTest::newRow("room far beyond the designed size never grows it")
        << LinearWidths() << 11 << 6 << 1000.0 << 11;
    // Even size 6 needs 60 pixels, but the smallest size is returned rather than a failure. A
    // caller therefore can't take the result as proof of a fit.
    QTest::newRow("nothing fits: the smallest size") << LinearWidths() << 16 << 6 << 10.0 << 6;
    QTest::newRow("only the smallest size fits") << LinearWidths() << 16 << 6 << 60.0 << 6;
    // Widths need not grow with size, so the search can't bisect. Between 6 and 16 a bisection
    // would try 11 (110 fits), then 14 (161 does not), and end at 13, missing 15, whose 158 fits
    // in 160.
    QList<qreal> bumpy = LinearWidths();
    bumpy[16] = 170; // hinting can make a smaller size wider than a larger one
    bumpy[15] = 158;
    bumpy[14] = 161;
    bumpy[13] = 130;
    QTest::newRow("a wider smaller size does not hide a larger one that fits")
        << bumpy << 16 << 6 << 160.0 << 15;
    // The smallest size is a floor for shrinking only: a font designed at 5 is not raised to 6,
    // although its 50 pixels exceed the room of 1.
    QTest::newRow("designed below the smallest: kept as designed")
        << LinearWidths() << 5 << 6 << 1.0 << 5;
}

void TestTextFit::largestFittingSize() {
    QFETCH(QList<qreal>, widths);
    QFETCH(int, largest);
    QFETCH(int, smallest);
    QFETCH(qreal, room);
    QFETCH(int, expected);
    QCOMPARE(LargestFittingSize(largest, smallest, room,
                                [&widths](int size) { return widths.at(size); }),
             expected);
}

void TestTextFit::fontFittingTakesTheLargestSizeThatFits_data() {
    QTest::addColumn<QFont>("font");
    QTest::addColumn<QStringList>("texts");
    QTest::addColumn<int>("roomAtSize"); // the room is the widest text's advance at this size...
    QTest::addColumn<qreal>("slack");    // ...plus this

    // The last text is much narrower than the other two, so judging the fit by it instead of by
    // the widest would let too large a size through.
    const QStringList help{
        QString::fromUtf8("значение темпа показывается в \"ударах в минуту - BPM. "),
        QString::fromUtf8("миллисекундах, которое соответствует текущему значению темпа. Это "),
        QStringLiteral("short")};
    const QStringList caption{QStringLiteral("averaging=")};
    for (const QString& family :
         {QStringLiteral("DejaVu Sans"), QStringLiteral("DejaVu Sans Condensed"),
          QStringLiteral("DejaVu Serif")}) {
        // Holds the UTF-8 bytes for as long as the addRow calls below use the pointer to them.
        const QByteArray face = family.toUtf8();
        QTest::addRow("%s 16 px, room of its own width: kept", face.constData())
            << Face(family, 16, false) << help << 16 << 0.0;
        QTest::addRow("%s 16 px, half a pixel short: smaller", face.constData())
            << Face(family, 16, false) << help << 16 << -0.5;
        QTest::addRow("%s 16 px, room of the 12 px width", face.constData())
            << Face(family, 16, false) << help << 12 << 0.0;
        // The extra pixel may or may not be enough for size 10, so the test asks for at least 9
        // and checks the sizes above against their measured widths.
        QTest::addRow("%s bold 11 px caption, room of the 9 px width plus a pixel",
                      face.constData())
            << Face(family, 11, true) << caption << 9 << 1.0;
        QTest::addRow("%s 11 px caption, no room: the smallest size", face.constData())
            << Face(family, 11, false) << caption << SmallestFittingPixelSize << -20.0;
    }
}

void TestTextFit::fontFittingTakesTheLargestSizeThatFits() {
    QFETCH(QFont, font);
    QFETCH(QStringList, texts);
    QFETCH(int, roomAtSize);
    QFETCH(qreal, slack);
    // Only the size changes in this copy, so the room is measured with the same family and weight
    // that FontFitting will use.
    QFont atRoomSize = font;
    atRoomSize.setPixelSize(roomAtSize);
    const qreal room = Widest(atRoomSize, texts) + slack;
    const int designed = font.pixelSize();

    const QFont fitted = FontFitting(font, texts, room);

    const int size = fitted.pixelSize();
    QCOMPARE(fitted.family(), font.family());
    QCOMPARE(fitted.bold(), font.bold());
    QVERIFY(size >= SmallestFittingPixelSize);
    QVERIFY(size <= designed);
    // At the smallest size the text may still be too wide, so the fit is required only above it.
    if (size > SmallestFittingPixelSize) {
        QVERIFY2(Widest(fitted, texts) <= room, qPrintable(QString::number(size)));
    }
    // Largest: every size above it up to the designed one is too wide.
    for (int larger = size + 1; larger <= designed; ++larger) {
        QFont bigger = font;
        bigger.setPixelSize(larger);
        QVERIFY2(Widest(bigger, texts) > room, qPrintable(QString::number(larger)));
    }
    // With a negative slack the room is narrower than the text at roomAtSize, so that size can't
    // serve as a lower bound.
    if (slack >= 0) {
        QVERIFY(size >= roomAtSize); // that size itself fits
    }
}

void TestTextFit::captionRoomLeavesOutWhatTheControlDrawsBesideItsText_data() {
    QTest::addColumn<Kind>("kind");
    QTest::newRow("plain label: its whole width") << Kind::PlainLabel;
    QTest::newRow("framed centred label: less its frame") << Kind::FramedCentredLabel;
    QTest::newRow("framed left-aligned label: less its frame and indent") << Kind::FramedLeftLabel;
    QTest::newRow("push button: less its frame and label margin") << Kind::PushButton;
    QTest::newRow("check box: less its indicator") << Kind::CheckBox;
}

void TestTextFit::captionRoomLeavesOutWhatTheControlDrawsBesideItsText() {
    QFETCH(Kind, kind);
    QWidget window;
    QFont font(QStringLiteral("DejaVu Sans Condensed"));
    font.setPixelSize(11);
    window.setFont(font);
    const QRect place(10, 10, 81, 33);
    // Filled by the push button and check box cases only. The label cases compare an exact width
    // and return, so they never reach the check after the switch.
    qreal room = 0;
    switch (kind) {
    case Kind::PlainLabel: {
        QLabel label(QStringLiteral("x"), &window);
        label.setGeometry(place);
        QCOMPARE(CaptionRoom(&label), qreal(place.width()));
        return;
    }
    case Kind::FramedCentredLabel:
    case Kind::FramedLeftLabel: {
        QLabel label(QStringLiteral("x"), &window);
        label.setGeometry(place);
        label.setFrameStyle(QFrame::Box | QFrame::Plain);
        label.setLineWidth(2);
        const bool left = kind == Kind::FramedLeftLabel;
        label.setAlignment(left ? Qt::AlignLeft : Qt::AlignHCenter);
        // A framed QLabel with no indent set uses half the width of an "x" on the aligned side.
        // The 2 pixel frame takes 4 from both sides together, so an "x" 7 pixels wide leaves 81 -
        // 4 - 3 = 74.
        const int indent = left ? label.fontMetrics().horizontalAdvance(QLatin1Char('x')) / 2 : 0;
        QCOMPARE(CaptionRoom(&label), qreal(place.width() - 4 - indent));
        return;
    }
    case Kind::PushButton: {
        QPushButton button(QStringLiteral("Help"), &window);
        button.setGeometry(place);
        const QStyle* style = button.style();
        room = CaptionRoom(&button);
        // An upper bound, not an equality, since the style may keep more space than these two
        // metrics account for.
        QVERIFY(room <= place.width() - style->pixelMetric(QStyle::PM_ButtonMargin) -
                            2 * style->pixelMetric(QStyle::PM_DefaultFrameWidth));
        break;
    }
    case Kind::CheckBox: {
        QCheckBox box(QStringLiteral("Stay On Top"), &window);
        box.setGeometry(place);
        room = CaptionRoom(&box);
        QVERIFY(room <= place.width() - box.style()->pixelMetric(QStyle::PM_IndicatorWidth));
        break;
    }
    }
    // The bounds above would also accept a room of zero. Here 81 / 2 is 40 in whole numbers, so
    // the room must be more than 40.
    QVERIFY(room > place.width() / 2); // the caption still gets most of the control
}

void TestTextFit::fitCaptionShrinksOnlyWhatDoesNotFit_data() {
    QTest::addColumn<QString>("caption");
    QTest::addColumn<int>("width");
    QTest::addColumn<bool>("shrinks");
    QTest::newRow("a short caption keeps its size") << QStringLiteral("Res") << 40 << false;
    QTest::newRow("a long caption in the same button steps down")
        << QStringLiteral("Reset now") << 40 << true;
    QTest::newRow("a wide button keeps the long caption's size")
        << QStringLiteral("Reset now") << 120 << false;
}

void TestTextFit::fitCaptionShrinksOnlyWhatDoesNotFit() {
    QFETCH(QString, caption);
    QFETCH(int, width);
    QFETCH(bool, shrinks);
#ifdef Q_OS_WIN
    if (shrinks)
        QSKIP("Linux only: under Windows's offscreen font database even the smallest size of this "
              "face is wider than the 40 px button (seen under Wine)", );
#endif
    QWidget window;
    QPushButton button(caption, &window);
    QFont font(QStringLiteral("DejaVu Sans Condensed"));
    font.setPixelSize(11);
    button.setFont(font);
    button.setGeometry(0, 0, width, 33);

    FitCaption(&button, {caption});

    // Both directions are checked: a row that should not shrink fails if its size drops below 11.
    QCOMPARE(button.font().pixelSize() < 11, shrinks);
    // The room is asked for again after the fit, so the final font is measured against the button
    // as it now stands.
    QVERIFY(QFontMetricsF(button.font()).horizontalAdvance(caption) <= CaptionRoom(&button));
}

QTEST_MAIN(TestTextFit)
#include "tst_TextFit.moc"
