#include "MakerSite.h"
#include "TfrmHelp.h"

#include <QApplication>
#include <QClipboard>
#include <QFontMetricsF>
#include <QPlainTextEdit>
#include <QPointer>
#include <QScreen>
#include <QScrollBar>
#include <QTest>
#include <QTextBlock>
#include <QTextDocument>
#include <QTextLayout>

#include <algorithm>
#include <memory>

namespace {

// The help text written out once more, apart from the window's own copy, so that a slip in
// either shows up.
const QStringList ExpectedLines{
    QString::fromUtf8("     Программа Ritmova определяет темп периодических нажатий на клавишу "),
    QString::fromUtf8(
        "\"ПРОБЕЛ\" или щелчков мыши на цифровом дисплее окна программы. вычисленное "),
    QString::fromUtf8(
        "значение темпа показывается в \"ударах в минуту - BPM. Движок \"Averaging\" "),
    QString::fromUtf8(
        "позволяет задать  количество нажатий, по которому производится осреднение при "),
    QString::fromUtf8(
        "вычислении значения темпа. Чем больше это число, тем точнее вычисление темпа, "),
    QString::fromUtf8(
        "но тем дольше вам придется нажимать на клавишу. Полоса прогесса черного цвета "),
    QString::fromUtf8(
        "под цифровым дисплеем при подсчете темпа сдвигается влево. Точное значение "),
    QString::fromUtf8("достигается когда полоса полностью смещается влево."),
    QString::fromUtf8("   Небольшое зеленое окно внизу слева показывает время между нажатиями в "),
    QString::fromUtf8(
        "миллисекундах, которое соответствует текущему значению темпа. Это часто бывает "),
    QString::fromUtf8("полезно для установки времени задержки в программных или \"железных\" "),
    QString::fromUtf8(
        "ревербераторах или эффектах задержки (Эхо). Значение темпа можно скопировать "),
    QString::fromUtf8(
        "в буфер обмена, кликнув на кнопке COPY. Кнопка RES очищает буфер нажатий и "),
    QString::fromUtf8(
        "восстанавливает полосу прокрутки. Нажав на кнопку внизу программы вы посетите "),
    QString::fromUtf8("мой веб-сайт www.example.com"),
};

} // namespace

class TestTfrmHelp : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void init();
    void cleanup();
    void startsHiddenInItsDefaultState();
    void buildsItsTextBoxOnceAtTheFirstShow();
    void textBoxIsSetUpAsAReadOnlyWrappedBox();
    void showsTheTextLineByLine_data();
    void showsTheTextLineByLine();
    void everyLineFitsTheTextBox_data();
    void everyLineFitsTheTextBox();
    void textTakesTheLargestSizeAtWhichEveryLineFits();
    void keepsTheBlanksAndQuotes_data();
    void keepsTheBlanksAndQuotes();
    void endsWithTheMakersAddress();
    void typingChangesNothing();
    void selectedTextCanBeCopied();
    void firstShowCentresOnTheDesktop();
    void laterShowsKeepThePlaceAndTheOneWindow();
    void closingHidesAndKeepsCaretAndSelection();
    void centresWithTruncatedHalvesInsideTheDesktop_data();
    void centresWithTruncatedHalvesInsideTheDesktop();

private:
    QPlainTextEdit* memo() const;
    qreal shownTextRoom() const;

    std::unique_ptr<QWidget> owner;
    TfrmHelp* help = nullptr;
};

void TestTfrmHelp::init() {
    owner = std::make_unique<QWidget>();
    help = new TfrmHelp(owner.get());
}

void TestTfrmHelp::cleanup() {
    owner.reset();
    help = nullptr;
}

QPlainTextEdit* TestTfrmHelp::memo() const {
    return help->findChild<QPlainTextEdit*>(QStringLiteral("Memo1"));
}

void TestTfrmHelp::startsHiddenInItsDefaultState() {
    QVERIFY(!help->isVisible());
    QVERIFY(help->isWindow());
    QCOMPARE(help->parentWidget(), owner.get());
    QCOMPARE(help->windowTitle(), QStringLiteral("frmHelp"));
    QCOMPARE(help->size(), QSize(647, 509));
    QCOMPARE(help->minimumSize(), QSize(647, 509));
    QCOMPARE(help->maximumSize(), QSize(647, 509));
    const Qt::WindowFlags flags = help->windowFlags();
    QCOMPARE(flags & Qt::WindowType_Mask, Qt::Dialog);
    QVERIFY(flags.testFlag(Qt::CustomizeWindowHint));
    QVERIFY(flags.testFlag(Qt::WindowCloseButtonHint));
    QVERIFY(flags.testFlag(Qt::WindowSystemMenuHint));
    QVERIFY(!flags.testFlag(Qt::WindowMinimizeButtonHint));
    QVERIFY(!flags.testFlag(Qt::WindowMaximizeButtonHint));
    QVERIFY(!help->testAttribute(Qt::WA_DeleteOnClose));
    QCOMPARE(help->palette().color(QPalette::Window), help->palette().color(QPalette::Button));
    QVERIFY(help->autoFillBackground());
    QCOMPARE(help->font().families().value(0), QStringLiteral("Tahoma"));
    QCOMPARE(help->font().pixelSize(), 11);

    // Its one control, the text box, is there from the first show on.
    help->ShowHelp();
    QVERIFY(help->close());
    QCOMPARE(help->findChildren<QWidget*>(Qt::FindDirectChildrenOnly).size(), 1);
}

// Nothing reads the text before the window is first shown, so the start-up does not pay for the
// box; the first show builds it once, with the keyboard focus in it, and later shows reuse it.
void TestTfrmHelp::buildsItsTextBoxOnceAtTheFirstShow() {
    QVERIFY(help->findChildren<QWidget*>().isEmpty());

    help->ShowHelp();
    QVERIFY(QTest::qWaitForWindowExposed(help));
    QPlainTextEdit* box = memo();
    QVERIFY(box != nullptr);
    QCOMPARE(help->focusWidget(), box);
    QVERIFY(help->close());
    help->ShowHelp();
    QVERIFY(QTest::qWaitForWindowExposed(help));

    QCOMPARE(help->findChildren<QPlainTextEdit*>().size(), 1);
    QCOMPARE(memo(), box);
}

void TestTfrmHelp::textBoxIsSetUpAsAReadOnlyWrappedBox() {
    help->ShowHelp();
    QVERIFY(QTest::qWaitForWindowActive(help));
    QPlainTextEdit* box = memo();
    QVERIFY(box != nullptr);
    QCOMPARE(box->geometry(), QRect(0, 3, 641, 502));
    QCOMPARE(box->font().families().value(0), QStringLiteral("Tahoma"));
    QVERIFY(box->font().pixelSize() <= 16); // smaller only where a wider face stands in
    QVERIFY(box->isReadOnly());
    QCOMPARE(box->textInteractionFlags(), Qt::TextSelectableByMouse | Qt::TextSelectableByKeyboard);
    QCOMPARE(box->lineWrapMode(), QPlainTextEdit::WidgetWidth);
    QCOMPARE(box->horizontalScrollBarPolicy(), Qt::ScrollBarAlwaysOff);
    QCOMPARE(box->verticalScrollBarPolicy(), Qt::ScrollBarAlwaysOff);

    QVERIFY(box->hasFocus());
    QVERIFY(!box->verticalScrollBar()->isVisible());
    QVERIFY(!box->horizontalScrollBar()->isVisible());
}

void TestTfrmHelp::showsTheTextLineByLine_data() {
    QTest::addColumn<int>("index");
    for (int i = 0; i < ExpectedLines.size(); ++i) {
        QTest::addRow("line %d", i + 1) << i;
    }
}

void TestTfrmHelp::showsTheTextLineByLine() {
    QFETCH(int, index);
    help->ShowHelp();
    const QStringList shown = memo()->toPlainText().split(QLatin1Char('\n'));
    QCOMPARE(shown.size(), 15);
    QCOMPARE(shown.at(index), ExpectedLines.at(index));
}

// The width the shown box wraps at: its viewport less the document's margins on both sides.
qreal TestTfrmHelp::shownTextRoom() const {
    const QPlainTextEdit* box = memo();
    return box->viewport()->width() - 2 * box->document()->documentMargin();
}

void TestTfrmHelp::everyLineFitsTheTextBox_data() {
    QTest::addColumn<int>("index");
    for (int i = 0; i < ExpectedLines.size(); ++i) {
        QTest::addRow("line %d", i + 1) << i;
    }
}

// Each line of the text stays one line on screen, whatever face stands in for Tahoma: no last
// word is wrapped onto a line of its own.
void TestTfrmHelp::everyLineFitsTheTextBox() {
    QFETCH(int, index);
    help->ShowHelp();
    QVERIFY(QTest::qWaitForWindowExposed(help));
    QPlainTextEdit* box = memo();
    const QTextBlock block = box->document()->findBlockByNumber(index);
    QCOMPARE(block.text(), ExpectedLines.at(index));

    // Trailing blanks included, though the box would let them hang past the edge.
    const qreal advance = QFontMetricsF(box->font()).horizontalAdvance(block.text());
    QVERIFY2(
        advance <= shownTextRoom(),
        qPrintable(QStringLiteral("%1 px in a room of %2 px").arg(advance).arg(shownTextRoom())));
    QCOMPARE(block.layout()->lineCount(), 1);
    QCOMPARE(box->document()->lineCount(), box->document()->blockCount());
}

void TestTfrmHelp::textTakesTheLargestSizeAtWhichEveryLineFits() {
    help->ShowHelp();
    QVERIFY(QTest::qWaitForWindowExposed(help));
    const QFont shown = memo()->font();
    QCOMPARE(shown.families().value(0), QStringLiteral("Tahoma"));
    QVERIFY(shown.pixelSize() >= 12); // still the large print of the help text
    QVERIFY(shown.pixelSize() <= 16);
    if (shown.pixelSize() < 16) {
        // One pixel larger, some line would no longer fit.
        QFont larger = shown;
        larger.setPixelSize(shown.pixelSize() + 1);
        const QFontMetricsF metrics(larger);
        qreal widest = 0;
        for (const QString& line : ExpectedLines) {
            widest = std::max(widest, metrics.horizontalAdvance(line));
        }
        QVERIFY2(widest > shownTextRoom(), qPrintable(QString::number(widest)));
    }
}

void TestTfrmHelp::keepsTheBlanksAndQuotes_data() {
    QTest::addColumn<int>("index");
    QTest::addColumn<int>("leadingBlanks");
    QTest::addColumn<bool>("endsWithBlank");
    QTest::addColumn<int>("quotes");
    QTest::newRow("line 1 opens the first paragraph with five blanks") << 0 << 5 << true << 0;
    QTest::newRow("line 2 quotes the space bar") << 1 << 0 << true << 2;
    QTest::newRow("line 3 has three quote marks") << 2 << 0 << true << 3;
    QTest::newRow("line 8 ends the first paragraph without a blank") << 7 << 0 << false << 0;
    QTest::newRow("line 9 opens the second paragraph with three blanks") << 8 << 3 << true << 0;
    QTest::newRow("line 11 quotes the hardware") << 10 << 0 << true << 2;
    QTest::newRow("line 15 ends the text without a blank") << 14 << 0 << false << 0;
}

void TestTfrmHelp::keepsTheBlanksAndQuotes() {
    QFETCH(int, index);
    QFETCH(int, leadingBlanks);
    QFETCH(bool, endsWithBlank);
    QFETCH(int, quotes);
    const QString line = TfrmHelp::HelpText().split(QLatin1Char('\n')).at(index);
    const QString trimmedFront = line.mid(leadingBlanks);
    QCOMPARE(line.left(leadingBlanks), QString(leadingBlanks, QLatin1Char(' ')));
    QVERIFY(!trimmedFront.startsWith(QLatin1Char(' ')));
    QCOMPARE(line.endsWith(QLatin1Char(' ')), endsWithBlank);
    QVERIFY(!line.endsWith(QStringLiteral("  ")));
    QCOMPARE(line.count(QLatin1Char('"')), quotes);
}

void TestTfrmHelp::endsWithTheMakersAddress() {
    const QStringList lines = TfrmHelp::HelpText().split(QLatin1Char('\n'));
    QCOMPARE(lines.last(), QStringLiteral("мой веб-сайт ") + MakerSiteAddress());
    QCOMPARE(lines.at(3).count(QStringLiteral("задать  количество")), 1);
    for (int i = 0; i < lines.size(); ++i) {
        const bool endsWithBlank = i != 7 && i != 14;
        QVERIFY2(lines.at(i).endsWith(QLatin1Char(' ')) == endsWithBlank, qPrintable(lines.at(i)));
    }
}

void TestTfrmHelp::typingChangesNothing() {
    help->ShowHelp();
    QVERIFY(QTest::qWaitForWindowActive(help));
    QApplication::clipboard()->setText(QStringLiteral("pasted"));
    QPlainTextEdit* box = memo();

    QTest::keyClicks(box, QStringLiteral("abc 123"));
    QTest::keyClick(box, Qt::Key_Return);
    QTest::keyClick(box, Qt::Key_Backspace);
    QTest::keyClick(box, Qt::Key_Delete);
    QTest::keyClick(box, Qt::Key_A, Qt::ControlModifier);
    QTest::keyClick(box, Qt::Key_X, Qt::ControlModifier);
    QTest::keyClick(box, Qt::Key_V, Qt::ControlModifier);

    QCOMPARE(box->toPlainText(), ExpectedLines.join(QLatin1Char('\n')));
}

void TestTfrmHelp::selectedTextCanBeCopied() {
    help->ShowHelp();
    QVERIFY(QTest::qWaitForWindowActive(help));
    QPlainTextEdit* box = memo();
    QApplication::clipboard()->clear();

    QTest::keyClick(box, Qt::Key_Home, Qt::ControlModifier);
    QTest::keyClick(box, Qt::Key_End, Qt::ShiftModifier);
    QTest::keyClick(box, Qt::Key_C, Qt::ControlModifier);

    QVERIFY(box->textCursor().hasSelection());
    QCOMPARE(QApplication::clipboard()->text(), box->textCursor().selectedText());
    QVERIFY(ExpectedLines.first().startsWith(QApplication::clipboard()->text()));
    QVERIFY(QApplication::clipboard()->text().size() > 20);
}

void TestTfrmHelp::firstShowCentresOnTheDesktop() {
    const QRect desktop = QGuiApplication::primaryScreen()->virtualGeometry();

    help->ShowHelp();
    QVERIFY(QTest::qWaitForWindowExposed(help));

    const QSize outer = help->frameGeometry().size();
    const QPoint expected(desktop.left() + desktop.width() / 2 - outer.width() / 2,
                          desktop.top() + desktop.height() / 2 - outer.height() / 2);
    QCOMPARE(help->frameGeometry().topLeft(), expected);
}

void TestTfrmHelp::laterShowsKeepThePlaceAndTheOneWindow() {
    help->ShowHelp();
    QVERIFY(QTest::qWaitForWindowExposed(help));
    const QPoint movedByUser(37, 21);
    help->move(movedByUser);
    QTRY_COMPARE(help->pos(), movedByUser);

    help->ShowHelp();
    QCOMPARE(help->pos(), movedByUser);
    QVERIFY(help->close());
    help->ShowHelp();
    QVERIFY(QTest::qWaitForWindowExposed(help));

    QCOMPARE(help->pos(), movedByUser);
    int helpWindows = 0;
    for (const QWidget* window : QApplication::topLevelWidgets()) {
        helpWindows += window->windowTitle() == QStringLiteral("frmHelp") ? 1 : 0;
    }
    QCOMPARE(helpWindows, 1);
}

void TestTfrmHelp::closingHidesAndKeepsCaretAndSelection() {
    help->ShowHelp();
    QVERIFY(QTest::qWaitForWindowActive(help));
    QPlainTextEdit* box = memo();
    QTest::keyClick(box, Qt::Key_Down);
    QTest::keyClick(box, Qt::Key_Right, Qt::ShiftModifier);
    QTest::keyClick(box, Qt::Key_Right, Qt::ShiftModifier);
    const QTextCursor before = box->textCursor();
    QVERIFY(before.hasSelection());
    const QPointer<TfrmHelp> guard(help);

    QVERIFY(help->close());
    QVERIFY(!help->isVisible());
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    QVERIFY(!guard.isNull());

    help->ShowHelp();
    QVERIFY(QTest::qWaitForWindowActive(help));
    QCOMPARE(box->textCursor().position(), before.position());
    QCOMPARE(box->textCursor().anchor(), before.anchor());
}

void TestTfrmHelp::centresWithTruncatedHalvesInsideTheDesktop_data() {
    QTest::addColumn<QRect>("desktop");
    QTest::addColumn<QSize>("outer");
    QTest::addColumn<QPoint>("expected");
    QTest::newRow("even sizes") << QRect(0, 0, 1920, 1080) << QSize(656, 538) << QPoint(632, 271);
    QTest::newRow("odd sizes truncate each half")
        << QRect(0, 0, 1921, 1081) << QSize(655, 537) << QPoint(633, 272);
    QTest::newRow("two monitors with one left of the origin")
        << QRect(-1280, 0, 3200, 1080) << QSize(655, 537) << QPoint(-7, 272);
    QTest::newRow("desktop smaller than the window keeps it at the desktop's corner")
        << QRect(0, 0, 600, 400) << QSize(655, 537) << QPoint(0, 0);
    QTest::newRow("small desktop away from the origin keeps it at that corner")
        << QRect(-100, -50, 600, 400) << QSize(655, 537) << QPoint(-100, -50);
    QTest::newRow("one pixel too small overhangs nowhere")
        << QRect(0, 0, 654, 536) << QSize(655, 537) << QPoint(0, 0);
}

void TestTfrmHelp::centresWithTruncatedHalvesInsideTheDesktop() {
    QFETCH(QRect, desktop);
    QFETCH(QSize, outer);
    QFETCH(QPoint, expected);
    QCOMPARE(DesktopCentre(desktop, outer), expected);
}

QTEST_MAIN(TestTfrmHelp)
#include "tst_TfrmHelp.moc"
