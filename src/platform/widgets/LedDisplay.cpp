#include "LedDisplay.h"

#include "AccessibleNotify.h"
#include "LedFont.h"
#include "LedPalette.h"

#include <QMouseEvent>
#include <QPainter>

#include <algorithm>

namespace {

constexpr int FrameEdge = 1; // the sunken outer edge
constexpr int CellColumns = 6;
constexpr int CellRows = 7;
constexpr int StoredWidth = 357;
constexpr int StoredHeight = 65;

// A glyph with no lit dot, for the cells beside the text.
constexpr char32_t BlankCode = U' ';

} // namespace

LedDisplay::LedDisplay(QWidget* parent)
    : QWidget(parent), backColor_(LedGreen), segOnColor_(Qt::black), segOffColor_(LedGreen),
      borderColor_(Qt::black) {
    setFocusPolicy(Qt::NoFocus);
    setCursor(Qt::PointingHandCursor);
    setAttribute(Qt::WA_OpaquePaintEvent);
}

void LedDisplay::setCaption(const QString& caption) {
    if (caption == caption_) {
        return;
    }
    caption_ = caption;
    update();
    if (accessibleName().isEmpty()) {
        NotifyAccessibleNameChanged(this);
    }
    NotifyAccessibleShownTextChanged(this, caption_);
}

void LedDisplay::setBackColor(const QColor& color) {
    backColor_ = color;
    update();
}

void LedDisplay::setSegOnColor(const QColor& color) {
    segOnColor_ = color;
    update();
}

void LedDisplay::setSegOffColor(const QColor& color) {
    segOffColor_ = color;
    update();
}

void LedDisplay::setBorderWidth(int width) {
    borderWidth_ = std::max(0, width);
    update();
}

void LedDisplay::setBorderColor(const QColor& color) {
    borderColor_ = color;
    update();
}

QRect LedDisplay::dotArea() const {
    const int inset = FrameEdge + borderWidth_;
    return rect().adjusted(inset, inset, -inset, -inset);
}

int LedDisplay::dotSize() const {
    // height / 7.6 in whole numbers, so no rounding of a double can move a boundary
    return std::max(1, dotArea().height() * 10 / 76);
}

int LedDisplay::dotGap() const {
    return dotSize() / 10;
}

int LedDisplay::dotPitch() const {
    return dotSize() + dotGap();
}

QSize LedDisplay::cellSize() const {
    return {CellColumns * dotPitch(), CellRows * dotPitch()};
}

QPoint LedDisplay::textOrigin() const {
    const QRect area = dotArea();
    const QSize cell = cellSize();
    const int textWidth = static_cast<int>(caption_.toUcs4().size()) * cell.width();
    return {area.left() + (area.width() - textWidth) / 2,
            area.top() + (area.height() - cell.height()) / 2};
}

QSize LedDisplay::sizeHint() const {
    return {StoredWidth, StoredHeight};
}

QSize LedDisplay::minimumSizeHint() const {
    const int frame = 2 * (FrameEdge + borderWidth_);
    return {frame + CellColumns, frame + CellRows};
}

void LedDisplay::paintEvent(QPaintEvent* /*event*/) {
    QPainter painter(this);
    drawFrame(painter);
    drawBackground(painter);
    drawDots(painter);
}

void LedDisplay::drawFrame(QPainter& painter) const {
    // A sunken status edge: shadow along the top and left, light along the bottom and right.
    const QRect outer = rect();
    painter.fillRect(outer, palette().color(QPalette::Light));
    painter.fillRect(QRect(outer.left(), outer.top(), outer.width() - 1, 1),
                     palette().color(QPalette::Dark));
    painter.fillRect(QRect(outer.left(), outer.top(), 1, outer.height() - 1),
                     palette().color(QPalette::Dark));
    painter.fillRect(outer.adjusted(FrameEdge, FrameEdge, -FrameEdge, -FrameEdge), borderColor_);
}

void LedDisplay::drawBackground(QPainter& painter) const {
    painter.fillRect(dotArea(), backColor_);
}

void LedDisplay::drawDots(QPainter& painter) const {
    const QRect area = dotArea();
    const int cellWidth = cellSize().width();
    const QPoint origin = textOrigin();
    const QList<uint> codes = caption_.toUcs4();
    painter.save();
    painter.setClipRect(area);
    // Blank cells continue the text's row to both edges, so unlit dots cover the display.
    int left = origin.x();
    while (left > area.left()) {
        left -= cellWidth;
    }
    for (; left <= area.right(); left += cellWidth) {
        const int index = (left - origin.x()) / cellWidth;
        const bool inText = left >= origin.x() && index < codes.size();
        drawCell(painter, QPoint(left, origin.y()), inText ? codes.at(index) : BlankCode);
    }
    painter.restore();
}

void LedDisplay::drawCell(QPainter& painter, QPoint topLeft, char32_t code) const {
    const LedGlyph glyph = LedGlyphFor(code);
    const int pitch = dotPitch();
    const int core = dotSize() - 1;
    // Each dot is a square of dot size + 1 whose outline is the background already painted,
    // so only its core is filled: neighbours stay parted by a background line.
    for (int row = 0; row < CellRows; ++row) {
        for (int column = 0; column < CellColumns; ++column) {
            const QColor& color = LedGlyphDotLit(glyph, column, row) ? segOnColor_ : segOffColor_;
            painter.fillRect(
                QRect(topLeft.x() + column * pitch + 1, topLeft.y() + row * pitch + 1, core, core),
                color);
        }
    }
}

void LedDisplay::mousePressEvent(QMouseEvent* event) {
    Q_EMIT mouseDown(event->button(), event->timestamp());
    event->accept();
}

void LedDisplay::mouseDoubleClickEvent(QMouseEvent* event) {
    // The second press of a double click arrives here instead of as a press.
    Q_EMIT mouseDown(event->button(), event->timestamp());
    event->accept();
}
