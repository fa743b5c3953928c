/*
 * Works out how much width a control leaves its caption and shrinks the font until the widest text
 * fits. FitCaption joins the two halves: CaptionRoom picks the measurement for the kind of
 * control, and FontFitting searches the sizes through LargestFittingSize.
 */
#include "TextFit.h"

#include <QCheckBox>
#include <QFontInfo>
#include <QFontMetricsF>
#include <QLabel>
#include <QPushButton>
#include <QStyle>
#include <QStyleOptionButton>

#include <algorithm>

namespace {

qreal WidestAdvance(const QFont& font, const QStringList& texts) {
    const QFontMetricsF metrics(font);
    qreal widest = 0;
    for (const QString& text : texts) {
        widest = std::max(widest, metrics.horizontalAdvance(text));
    }
    return widest;
}

QStyleOptionButton ButtonOption(const QAbstractButton* button) {
    QStyleOptionButton option;
    option.initFrom(button);
    option.text = button->text();
    option.icon = button->icon();
    option.iconSize = button->iconSize();
    return option;
}

qreal LabelRoom(const QLabel* label) {
    // contentsRect already leaves out the frame, so only the margin on both sides remains to be
    // taken off.
    qreal room = label->contentsRect().width() - 2 * label->margin();
    // A framed label with the default indent keeps half an x clear on its aligned side.
    int indent = label->indent();
    if (indent < 0 && label->frameWidth() > 0) {
        // An x 8 pixels wide with a margin of 1 gives 4 - 1 = 3; a result of zero or less takes
        // nothing off below.
        indent = label->fontMetrics().horizontalAdvance(QLatin1Char('x')) / 2 - label->margin();
    }
    if (indent > 0 && (label->alignment() & (Qt::AlignLeft | Qt::AlignRight)) != 0) {
        room -= indent;
    }
    return room;
}

qreal PushButtonRoom(const QPushButton* button) {
    QStyleOptionButton option = ButtonOption(button);
    // A style may set aside space for the default button's frame, so these flags can change the
    // rectangle it returns.
    if (button->isDefault()) {
        option.features |= QStyleOptionButton::DefaultButton;
    }
    if (button->autoDefault()) {
        option.features |= QStyleOptionButton::AutoDefaultButton;
    }
    const QStyle* style = button->style();
    return style->subElementRect(QStyle::SE_PushButtonContents, &option, button).width() -
           style->pixelMetric(QStyle::PM_ButtonMargin, &option, button);
}

qreal CheckBoxRoom(const QCheckBox* box) {
    const QStyleOptionButton option = ButtonOption(box);
    return box->style()->subElementRect(QStyle::SE_CheckBoxContents, &option, box).width();
}

} // namespace

int LargestFittingSize(int largest, int smallest, qreal room,
                       const std::function<qreal(int)>& widthAt) {
    // The smallest size is returned without being measured. If largest is already below it, say 5
    // against 6, min keeps 5, so the text never grows.
    for (int size = largest; size > smallest; --size) {
        if (widthAt(size) <= room) {
            return size;
        }
    }
    return std::min(largest, smallest);
}

QFont FontFitting(const QFont& font, const QStringList& texts, qreal room) {
    QFont sized = font;
    // pixelSize() is -1 for a font sized in points; QFontInfo then gives the size in use.
    const int designed = font.pixelSize() > 0 ? font.pixelSize() : QFontInfo(font).pixelSize();
    const int size = LargestFittingSize(designed, SmallestFittingPixelSize, room,
                                        [&sized, &texts](int pixelSize) {
                                            sized.setPixelSize(pixelSize);
                                            return WidestAdvance(sized, texts);
                                        });
    // The search leaves sized at the last size measured, which is 7 when the answer is 6, so the
    // result must be set again.
    sized.setPixelSize(size);
    return sized;
}

qreal CaptionRoom(const QWidget* control) {
    if (const auto* label = qobject_cast<const QLabel*>(control)) {
        return LabelRoom(label);
    }
    if (const auto* button = qobject_cast<const QPushButton*>(control)) {
        return PushButtonRoom(button);
    }
    if (const auto* box = qobject_cast<const QCheckBox*>(control)) {
        return CheckBoxRoom(box);
    }
    return control->contentsRect().width();
}

void FitCaption(QWidget* control, const QStringList& texts) {
    // The control's present font is the upper limit, so a later call can shrink the caption
    // further but not enlarge it again.
    control->setFont(FontFitting(control->font(), texts, CaptionRoom(control)));
}
