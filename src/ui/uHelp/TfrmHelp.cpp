#include "TfrmHelp.h"

#include "MakerSite.h"
#include "TextFit.h"
#include "WindowFont.h"

#include <QFont>
#include <QGuiApplication>
#include <QPalette>
#include <QPlainTextEdit>
#include <QRect>
#include <QScreen>
#include <QStringList>
#include <QTextDocument>

#include <algorithm>

namespace {

// Lines 1 and 9 start the two paragraphs with blanks; line 15 adds the maker's address.
constexpr const char16_t* HelpLines[] = {
    u"     Программа Ritmova определяет темп периодических нажатий на клавишу ",
    u"\"ПРОБЕЛ\" или щелчков мыши на цифровом дисплее окна программы. вычисленное ",
    u"значение темпа показывается в \"ударах в минуту - BPM. Движок \"Averaging\" ",
    u"позволяет задать  количество нажатий, по которому производится осреднение при ",
    u"вычислении значения темпа. Чем больше это число, тем точнее вычисление темпа, ",
    u"но тем дольше вам придется нажимать на клавишу. Полоса прогесса черного цвета ",
    u"под цифровым дисплеем при подсчете темпа сдвигается влево. Точное значение ",
    u"достигается когда полоса полностью смещается влево.",
    u"   Небольшое зеленое окно внизу слева показывает время между нажатиями в ",
    u"миллисекундах, которое соответствует текущему значению темпа. Это часто бывает ",
    u"полезно для установки времени задержки в программных или \"железных\" ",
    u"ревербераторах или эффектах задержки (Эхо). Значение темпа можно скопировать ",
    u"в буфер обмена, кликнув на кнопке COPY. Кнопка RES очищает буфер нажатий и ",
    u"восстанавливает полосу прокрутки. Нажав на кнопку внизу программы вы посетите ",
};

// The width the box wraps its lines at: its inside, without scroll bars, less the document's
// margins on both sides. Known from the geometry alone, before the first show lays it out.
qreal TextRoom(const QPlainTextEdit* memo) {
    return memo->contentsRect().width() - 2 * memo->document()->documentMargin();
}

QPlainTextEdit* MakeMemo(QWidget* window) {
    auto* memo = new QPlainTextEdit(window);
    memo->setObjectName(QStringLiteral("Memo1"));
    memo->setGeometry(0, 3, 641, 502);
    memo->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    memo->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    // The text is broken into lines that fit the box; a wider face than Tahoma would wrap
    // their last words onto lines of their own, so it gets the size at which the widest fits.
    const QString text = TfrmHelp::HelpText();
    memo->setFont(FontFitting(WindowFont(16), text.split(QLatin1Char('\n')), TextRoom(memo)));
    memo->setPlainText(text);
    memo->setReadOnly(true);
    // Read-only still lets the user move the caret, select and copy.
    memo->setTextInteractionFlags(Qt::TextSelectableByMouse | Qt::TextSelectableByKeyboard);
    memo->setLineWrapMode(QPlainTextEdit::WidgetWidth);
    return memo;
}

} // namespace

TfrmHelp::TfrmHelp(QWidget* owner)
    // A dialog-type window with an owner stays in front of it and has no taskbar entry.
    : QWidget(owner, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                         Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint) {
    setObjectName(QStringLiteral("frmHelp"));
    setWindowTitle(QStringLiteral("frmHelp"));
    setFixedSize(647, 509);
    QPalette buttonFace = palette();
    buttonFace.setColor(QPalette::Window, buttonFace.color(QPalette::Button));
    setPalette(buttonFace);
    setAutoFillBackground(true);
    setFont(WindowFont(11));
}

void TfrmHelp::setVisible(bool visible) {
    // Nobody reads the text before the first show, and the box with its laid-out text is
    // about a megabyte at start-up: it is built just before the window first appears.
    if (visible && Memo1 == nullptr) {
        Memo1 = MakeMemo(this);
        Memo1->setFocus();
    }
    QWidget::setVisible(visible);
}

QString TfrmHelp::HelpText() {
    QStringList lines;
    for (const char16_t* line : HelpLines) {
        lines.append(QString::fromUtf16(line));
    }
    lines.append(QStringLiteral("мой веб-сайт ") + MakerSiteAddress());
    return lines.join(QLatin1Char('\n'));
}

void TfrmHelp::ShowHelp() {
    const bool firstShow = !placed;
    if (firstShow) {
        CentreOnDesktop();
    }
    show();
    if (firstShow) {
        // Some platforms know the frame only once the window is shown: centre with it then.
        CentreOnDesktop();
        placed = true;
    }
    raise();
    activateWindow();
}

void TfrmHelp::CentreOnDesktop() {
    const QScreen* screen = QGuiApplication::primaryScreen();
    if (screen != nullptr) {
        move(DesktopCentre(screen->virtualGeometry(), OuterSize()));
    }
}

QSize TfrmHelp::OuterSize() const {
    QSize outer = frameGeometry().size();
    // Before its first show the window manager has not framed the window yet; the owner wears
    // the same kind of frame, so its margins stand in for ours.
    if (outer == size() && parentWidget() != nullptr) {
        const QWidget* owner = parentWidget()->window();
        outer += owner->frameGeometry().size() - owner->size();
    }
    return outer;
}

QPoint DesktopCentre(const QRect& desktop, const QSize& outer) {
    const int left = desktop.left() + desktop.width() / 2 - outer.width() / 2;
    const int top = desktop.top() + desktop.height() / 2 - outer.height() / 2;
    return {std::max(left, desktop.left()), std::max(top, desktop.top())};
}
