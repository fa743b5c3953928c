/*
 * The setters for value and maximum clamp first and return early when nothing changes; otherwise
 * valueChanged asks for a repaint and informs assistive technology. Painting goes from back to
 * front, frame, bar, then text, as each step covers what lies under it. The bar's width and the
 * percentage both come from Share and so follow the same rounding.
 */
#include "BarMeter.h"
#include "LedPalette.h"
#include "WindowFont.h"

#include "AccessibleNotify.h"

#include <QPainter>

#include <algorithm>

namespace {

constexpr int FrameWidth = 1;
constexpr int TextPixelSize = 11;

// (value - minimum) * scale / (maximum - minimum), by integer division, in 64 bits so that
// no range can overflow; an empty range counts as nothing filled.
int Share(int value, int minimum, int maximum, int scale) {
    // Also keeps the division below from dividing by zero.
    if (maximum <= minimum) {
        return 0;
    }
    const qint64 filled = static_cast<qint64>(value) - minimum;
    // Rounds down: 50 in 0 to 120 with scale 100 is 5000 / 120 = 41. A clamped value therefore
    // shows 100% only at the maximum itself.
    return static_cast<int>(filled * scale / (static_cast<qint64>(maximum) - minimum));
}

} // namespace

BarMeter::BarMeter(QWidget* parent)
    : QWidget(parent), backColor_(LedGreen), barColor_(NearBlack), frameColor_(SlateBlue),
      textColor_(PercentGrey) {
    setFocusPolicy(Qt::NoFocus);
    setFont(WindowFont(TextPixelSize));
}

void BarMeter::setMaximum(int maximum) {
    // std::clamp needs a maximum that is not below the minimum, so this must hold before value_ is
    // clamped.
    const int newMaximum = std::max(maximum, minimum_);
    if (newMaximum == maximum_) {
        return;
    }
    maximum_ = newMaximum;
    value_ = std::clamp(value_, minimum_, maximum_);
    // Called even if value_ stayed the same, because the filled share depends on the maximum too.
    valueChanged();
}

void BarMeter::setValue(int value) {
    const int newValue = std::clamp(value, minimum_, maximum_);
    if (newValue == value_) {
        return;
    }
    value_ = newValue;
    valueChanged();
}

void BarMeter::setSpokenValue(const QString& text) {
    if (text == spokenValue_)
        return;
    spokenValue_ = text;
    // Nothing painted changes; the words are read with the name.
    NotifyAccessibleNameChanged(this);
}

QString BarMeter::percentText() const {
    return QStringLiteral("%1%").arg(Share(value_, minimum_, maximum_, 100));
}

int BarMeter::barWidth() const {
    // A widget narrower than its two frame lines has a negative inner width, which counts as 0
    // here.
    return Share(value_, minimum_, maximum_, std::max(0, innerRect().width()));
}

QRect BarMeter::innerRect() const {
    return rect().adjusted(FrameWidth, FrameWidth, -FrameWidth, -FrameWidth);
}

void BarMeter::setBackColor(const QColor& color) {
    backColor_ = color;
    update();
}

void BarMeter::setBarColor(const QColor& color) {
    barColor_ = color;
    update();
}

void BarMeter::setFrameColor(const QColor& color) {
    frameColor_ = color;
    update();
}

void BarMeter::setTextColor(const QColor& color) {
    textColor_ = color;
    update();
}

QSize BarMeter::sizeHint() const {
    return {356, 18};
}

void BarMeter::paintEvent(QPaintEvent* /*event*/) {
    QPainter painter(this);
    drawFrame(painter);
    drawBar(painter);
    drawText(painter);
}

void BarMeter::drawFrame(QPainter& painter) const {
    // Fills the whole widget; the back colour then covers all but the outer pixel, which remains
    // as the frame.
    painter.fillRect(rect(), frameColor_);
    painter.fillRect(innerRect(), backColor_);
}

void BarMeter::drawBar(QPainter& painter) const {
    const QRect inner = innerRect();
    painter.fillRect(QRect(inner.left(), inner.top(), barWidth(), inner.height()), barColor_);
}

void BarMeter::drawText(QPainter& painter) const {
    painter.setPen(textColor_);
    painter.setFont(font());
    painter.drawText(innerRect(), Qt::AlignCenter, percentText());
}

// Call this after value_ and maximum_ are set, since the event carries the current value_.
void BarMeter::valueChanged() {
    update();
    // A bar in words has no value range to report: its words change with the value.
    if (spokenValue_.isEmpty())
        NotifyAccessibleValueChanged(this, value_);
}
