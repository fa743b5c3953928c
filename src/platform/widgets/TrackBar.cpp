/*
 * Draws and runs a horizontal slider over a range of whole numbers. Keys, drags and paging go
 * through moveTo, which clamps and drops moves that change nothing, to setPosition, which stores
 * the value, repaints, notifies accessibility and emits changed(). Painting and mouse handling
 * both rest on xForValue and valueAt, which must keep the same margin and span. A left press
 * either starts a drag on the thumb or pages toward the pointer, and pageRepeat_ repeats the
 * paging until the thumb arrives or the button is released.
 */
#include "TrackBar.h"

#include "AccessibleNotify.h"

#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QPolygon>
#include <QStyle>
#include <QStyleOptionFocusRect>
#include <QTimer>

#include <algorithm>

namespace {

constexpr int SideMargin = 9;     // keeps the thumb inside the bar at both ends
constexpr int ThumbHalfWidth = 5; // the thumb is 11 pixels wide
constexpr int ThumbTop = 3;
constexpr int ThumbBodyHeight = 12;
constexpr int ThumbPointHeight = 5;
constexpr int TrackTop = 8;
constexpr int TrackHeight = 4;
constexpr int TickTop = 24;
constexpr int TickLength = 4;
constexpr int BarHeight = 35;
constexpr int TickSpacingHint = 5;
constexpr int FirstRepeatMs = 200;
constexpr int RepeatMs = 100;

} // namespace

TrackBar::TrackBar(QWidget* parent) : QWidget(parent), pageRepeat_(new QTimer(this)) {
    setFocusPolicy(Qt::StrongFocus);
    // Qt's default coarse timer may fire up to 5% early: the paging never comes before its
    // first delay and its repeat interval.
    pageRepeat_->setTimerType(Qt::PreciseTimer);
    connect(pageRepeat_, &QTimer::timeout, this, [this] {
        // The first timeout comes after FirstRepeatMs; from then on the shorter interval holds,
        // until the next press starts the timer with the long delay again.
        pageRepeat_->setInterval(RepeatMs);
        pageTowardPointer();
    });
}

void TrackBar::setRange(int minimum, int maximum) {
    minimum_ = minimum;
    maximum_ = std::max(minimum, maximum);
    // The position is pulled into the new range without changed() or an accessibility notice,
    // unlike in setPosition.
    position_ = std::clamp(position_, minimum_, maximum_);
    update();
}

void TrackBar::setPosition(int position) {
    if (position == position_) {
        return;
    }
    // Reported even when clamping gives back the old value: the request itself was a change.
    position_ = std::clamp(position, minimum_, maximum_);
    update();
    // Both notices go out after the new position is stored, so a listener that reads it back gets
    // the new value.
    NotifyAccessibleValueChanged(this, position_);
    Q_EMIT changed();
}

int TrackBar::xForValue(int value) const {
    // The pixels between the thumb's two end positions: 100 for a width of 119. The floor of 1
    // covers a bar narrower than its margins.
    const int span = std::max(1, width() - 1 - 2 * SideMargin);
    if (maximum_ == minimum_) {
        return SideMargin;
    }
    // The 64-bit product cannot overflow as an int could. With a range of 0 to 20 and a span of
    // 100, value 7 gives 700 / 20 = 35, so x is 44.
    const qint64 offset = static_cast<qint64>(value) - minimum_;
    return SideMargin +
           static_cast<int>(offset * span / (static_cast<qint64>(maximum_) - minimum_));
}

int TrackBar::valueAt(int x) const {
    const qint64 span = std::max(1, width() - 1 - 2 * SideMargin);
    const qint64 range = static_cast<qint64>(maximum_) - minimum_;
    const qint64 offset = std::clamp<qint64>(x - SideMargin, 0, span);
    // Adding half the span rounds to the nearest value. In a range of 0 to 20 with a span of 100,
    // x 46 gives (740 + 50) / 100 = 7 and x 47 gives 810 / 100 = 8.
    return minimum_ + static_cast<int>((offset * range + span / 2) / span);
}

QRect TrackBar::thumbRect() const {
    return {xForValue(position_) - ThumbHalfWidth, ThumbTop, 2 * ThumbHalfWidth + 1,
            ThumbBodyHeight + ThumbPointHeight};
}

QSize TrackBar::sizeHint() const {
    // Leaves a span of exactly TickSpacingHint pixels per value, so ticks are evenly spaced at
    // this width: a range of 0 to 20 asks for 119 pixels.
    return {2 * SideMargin + 1 + (maximum_ - minimum_) * TickSpacingHint, BarHeight};
}

void TrackBar::paintEvent(QPaintEvent* /*event*/) {
    QPainter painter(this);
    drawTrack(painter);
    drawTicks(painter);
    drawThumb(painter);
    drawFocus(painter);
}

void TrackBar::drawTrack(QPainter& painter) const {
    // A sunken groove: shadow above and left, light below and right.
    const QRect groove(SideMargin - 2, TrackTop, width() - 2 * SideMargin + 4, TrackHeight);
    painter.fillRect(groove, palette().color(QPalette::Light));
    // Stops one pixel short at the right and bottom, where the light fill stays visible as the
    // edge.
    painter.fillRect(groove.adjusted(0, 0, -1, -1), palette().color(QPalette::Dark));
    painter.fillRect(groove.adjusted(1, 1, -1, -1), palette().color(QPalette::Base));
}

void TrackBar::drawTicks(QPainter& painter) const {
    const QColor tickColor = palette().color(QPalette::WindowText);
    for (int value = minimum_; value <= maximum_; ++value) {
        painter.fillRect(QRect(xForValue(value), TickTop, 1, TickLength), tickColor);
    }
}

void TrackBar::drawThumb(QPainter& painter) const {
    const QRect body = thumbRect();
    const int middle = xForValue(position_);
    const int shoulder = body.top() + ThumbBodyHeight;
    // A pointer: a block whose lower edge narrows to a point at the ticks.
    const QPolygon outline({QPoint(body.left(), body.top()), QPoint(body.right(), body.top()),
                            QPoint(body.right(), shoulder), QPoint(middle, body.bottom()),
                            QPoint(body.left(), shoulder)});
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    painter.translate(0.5, 0.5); // pen lines on pixel centres stay sharp
    painter.setPen(palette().color(QPalette::Shadow));
    painter.setBrush(isEnabled() ? palette().color(QPalette::Button)
                                 : palette().color(QPalette::Window));
    painter.drawPolygon(outline);
    painter.restore();
}

void TrackBar::drawFocus(QPainter& painter) const {
    if (!hasFocus()) {
        return;
    }
    QStyleOptionFocusRect option;
    option.initFrom(this);
    option.rect = rect().adjusted(1, 1, -1, -1);
    style()->drawPrimitive(QStyle::PE_FrameFocusRect, &option, &painter, this);
}

void TrackBar::moveBy(int delta) {
    moveTo(position_ + delta);
}

void TrackBar::moveTo(int position) {
    // A user's move stops at the ends without a change that moves nothing.
    const int target = std::clamp(position, minimum_, maximum_);
    if (target != position_) {
        setPosition(target);
    }
}

void TrackBar::pageTowardPointer() {
    const int target = valueAt(pointerX_);
    if (target != position_) {
        // The last step is cut to the distance left, so paging never overshoots: with a page of 5,
        // going from 3 to 10 stops at 8, then 10.
        const int step = std::min(pageSize_, std::abs(target - position_));
        moveBy(target > position_ ? step : -step);
    }
    // Compared again after the move, so the timer stops on the step that arrives and not one
    // timeout later.
    if (target == position_) {
        pageRepeat_->stop();
    }
}

bool TrackBar::handleKey(int key, Qt::KeyboardModifiers modifiers) {
    const bool keypad = modifiers.testFlag(Qt::KeypadModifier);
    switch (key) {
    case Qt::Key_Left:
    case Qt::Key_Down:
        moveBy(-1);
        return true;
    case Qt::Key_Right:
    case Qt::Key_Up:
        moveBy(1);
        return true;
    case Qt::Key_Minus:
        if (keypad) {
            moveBy(-1);
        }
        // Off the keypad the key counts as unhandled, and keyPressEvent passes it on.
        return keypad;
    case Qt::Key_Plus:
        if (keypad) {
            moveBy(1);
        }
        return keypad;
    case Qt::Key_PageUp:
        moveBy(pageSize_);
        return true;
    case Qt::Key_PageDown:
        moveBy(-pageSize_);
        return true;
    case Qt::Key_Home:
        moveTo(minimum_);
        return true;
    case Qt::Key_End:
        moveTo(maximum_);
        return true;
    default:
        return false;
    }
}

void TrackBar::keyPressEvent(QKeyEvent* event) {
    if (handleKey(event->key(), event->modifiers())) {
        event->accept();
        return;
    }
    QWidget::keyPressEvent(event); // passes the key on, the space key among them
}

void TrackBar::mousePressEvent(QMouseEvent* event) {
    setFocus(Qt::MouseFocusReason);
    event->accept();
    if (event->button() != Qt::LeftButton) {
        return;
    }
    const QPoint pos = event->position().toPoint();
    if (thumbRect().contains(pos)) {
        dragging_ = true;
        // Keeps the grabbed spot under the pointer. A thumb centred at 44 and grabbed at 47 stores
        // 3, which mouseMoveEvent subtracts, so the thumb does not jump when the drag begins.
        dragOffset_ = pos.x() - xForValue(position_);
        return;
    }
    pointerX_ = pos.x();
    pageTowardPointer();
    // The first page has already moved at the press; the timer is needed only if the pointer's
    // value is still not reached.
    if (valueAt(pointerX_) != position_) {
        pageRepeat_->start(FirstRepeatMs);
    }
}

void TrackBar::mouseMoveEvent(QMouseEvent* event) {
    const int x = event->position().toPoint().x();
    if (dragging_) {
        moveTo(valueAt(x - dragOffset_));
    } else if (pageRepeat_->isActive()) {
        // Only the target moves here; the next timeout pages toward it. Once paging has stopped,
        // moving the pointer does not start it again.
        pointerX_ = x;
    }
    event->accept();
}

void TrackBar::mouseReleaseEvent(QMouseEvent* event) {
    // Releasing another button leaves a drag or paging under way, though mouseUp is still emitted
    // for it.
    if (event->button() == Qt::LeftButton) {
        dragging_ = false;
        pageRepeat_->stop();
    }
    event->accept();
    Q_EMIT mouseUp(event->button());
}
