// The controls of the main window: places in client pixels, texts, colours, fonts, tab order.
#include "TForm1.h"

#include "BarMeter.h"
#include "DescribedLabel.h"
#include "LedDisplay.h"
#include "LedPalette.h"
#include "LeftButtonFocus.h"
#include "MakerSite.h"
#include "OffscreenButton.h"
#include "PushButton.h"
#include "ReportingButton.h"
#include "TextFit.h"
#include "TrackBar.h"
#include "WindowFont.h"

#include <QCheckBox>
#include <QLabel>
#include <QStringList>
#include <QTimer>

#include <initializer_list>

namespace {

const QColor Maroon(0x80, 0x00, 0x00);

template <typename Control>
Control* Placed(Control* control, const char* name, const QString& accessibleName,
                const QRect& geometry) {
    control->setObjectName(QString::fromLatin1(name));
    control->setAccessibleName(accessibleName);
    control->setGeometry(geometry);
    return control;
}

void SetTextColor(QWidget* control, QPalette::ColorRole role, const QColor& color) {
    QPalette palette = control->palette();
    palette.setColor(role, color);
    control->setPalette(palette);
}

} // namespace

void TForm1::BuildControls() {
    setFixedSize(365, 198);
    setFont(WindowFont(11, false));
    BuildDisplays();
    BuildAveragingControls();
    BuildButtons();
    Timer1 = new QTimer(this);
    Timer1->setObjectName(QStringLiteral("Timer1"));
    Timer1->setInterval(2500);
    Timer1->setTimerType(Qt::PreciseTimer); // a coarse timer could stretch the pause by 5%
    Timer1->start();
    SetTabOrder();
    FitCaptions();
}

void TForm1::BuildDisplays() {
    //: Screen reader names of the controls. The tempo display:
    Led1 = Placed(new LedDisplay(this), "Led1", tr("Tempo"), {4, 4, 357, 65});
    Led1->setCaption(QStringLiteral("--- bpm"));
    Led1->setBackColor(LedGreen);
    Led1->setSegOffColor(LedGreen);
    Led1->setSegOnColor(Qt::black);
    Led1->setBorderWidth(2);
    Led1->setBorderColor(Qt::black);
    Led1->setCursor(Qt::PointingHandCursor);

    //: The countdown bar under the display, read with "4 of 6 intervals" after it.
    meter1 = Placed(new BarMeter(this), "meter1", tr("Averaging window"), {4, 70, 356, 18});
    meter1->setBackColor(LedGreen);
    meter1->setBarColor(NearBlack);
    meter1->setFrameColor(SlateBlue);
    meter1->setTextColor(PercentGrey);

    //: The box with the length of one beat in milliseconds (the name once the tempo is known
    //: is "Beat length %1").
    StaticText1 = Placed(new DescribedLabel(QStringLiteral("0000 ms"), this), "StaticText1",
                         tr("Beat length"), {3, 136, 95, 32});
    StaticText1->setDescriber([this] { return BeatLengthWords(); });
    StaticText1->setFont(WindowFont(17, true));
    StaticText1->setAlignment(Qt::AlignHCenter | Qt::AlignTop);
    StaticText1->setFrameStyle(QFrame::Box | QFrame::Plain);
    StaticText1->setLineWidth(1);
    StaticText1->setAutoFillBackground(true);
    SetTextColor(StaticText1, QPalette::Window, LedGreen);
    StaticText1->setFocusPolicy(Qt::NoFocus);
}

void TForm1::BuildAveragingControls() {
    //: The track bar that sets the averaging count; its caption in the help text is "Averaging".
    GBar1 = Placed(new TrackBar(this), "GBar1", tr("Averaging count"), {3, 94, 357, 35});
    GBar1->setRange(TTapEngine::MinTapParam, TTapEngine::MaxTapParam);
    //: The label "averaging=" before the averaging count.
    Label2 = Placed(new QLabel(QStringLiteral("averaging="), this), "Label2", tr("Averaging"),
                    {104, 135, 56, 13});
    Label1 = Placed(new QLabel(QStringLiteral("4"), this), "Label1", tr("Averaging %1").arg(4),
                    {166, 135, 21, 13});
    cb1 = Placed(new QCheckBox(QStringLiteral("Stay On Top"), this), "cb1", tr("Stay on top"),
                 {106, 151, 81, 17});
    cb1->setChecked(true);
    TakeFocusFromTheLeftButtonOnly(cb1);
}

void TForm1::BuildButtons() {
    //: The COPY button, which copies the tempo to the clipboard; "COPY" in the help text.
    BitBtn2 = Placed(new ReportingButton(QStringLiteral("COPY"), this), "BitBtn2",
                     tr("Copy the tempo"), {189, 135, 75, 33});
    //: The Res button, which resets the measurement; "RES" in the help text.
    BitBtn1 = Placed(new ReportingButton(QStringLiteral("Res"), this), "BitBtn1",
                     tr("Reset the measurement"), {274, 135, 40, 33});
    SetTextColor(BitBtn1, QPalette::ButtonText, Qt::red);
    Button1 = Placed(new PushButton(QStringLiteral("Help"), this), "Button1", tr("Help"),
                     {320, 135, 41, 33});
    //: The button at the bottom that opens the maker's web site.
    btnLink = Placed(new ReportingButton(MakerSiteAddress().toUpper(), this), "btnLink",
                     tr("Open the maker's web site"), {3, 174, 357, 22});
    btnLink->setFont(WindowFont(11, true));
    SetTextColor(btnLink, QPalette::ButtonText, Maroon);
    // Holds the keyboard focus out of sight: visible and enabled, below the client area. A
    // screen reader user meets it most and hears what it is for, with the tempo (ShowTexts).
    Button2 = Placed(new OffscreenButton(QStringLiteral("Button2"), this), "Button2",
                     //: The focus holder, out of sight: the user taps with the space bar.
                     tr("Tap with Space"), {3, 212, 75, 25});
}

void TForm1::SetTabOrder() {
    setTabOrder(GBar1, Button1);
    setTabOrder(Button1, cb1);
    setTabOrder(cb1, BitBtn1);
    setTabOrder(BitBtn1, BitBtn2);
    setTabOrder(BitBtn2, Button2);
    setTabOrder(Button2, btnLink);
}

// The captions were laid out for Tahoma; in a wider face each keeps the largest size up to its
// designed one at which it fits its control, so none is clipped. Controls whose text changes
// are fitted to the widest text they can show.
void TForm1::FitCaptions() {
    QStringList counts;
    for (int count = TTapEngine::MinTapParam; count <= TTapEngine::MaxTapParam; ++count) {
        counts << QString::number(count);
    }
    FitCaption(Label1, counts);
    // A beat lasts at most the 2500 ms pause that ends a sequence: four digits.
    FitCaption(StaticText1, {QStringLiteral("0000 ms")});
    FitCaption(Label2, {Label2->text()});
    for (QAbstractButton* button : std::initializer_list<QAbstractButton*>{
             cb1, BitBtn2, BitBtn1, Button1, btnLink, Button2}) {
        FitCaption(button, {button->text()});
    }
}
