#pragma once

#include <QColor>
#include <QWidget>

class QPainter;

// A dot-matrix LED text display: one 6 x 7 dot cell per character, centred, with blank cells
// across the whole width so unlit dots cover the display. Never takes the keyboard focus.
class LedDisplay : public QWidget {
    Q_OBJECT
public:
    explicit LedDisplay(QWidget* parent = nullptr);

    QString caption() const { return caption_; }
    void setCaption(const QString& caption);

    QColor backColor() const { return backColor_; }
    void setBackColor(const QColor& color);
    QColor segOnColor() const { return segOnColor_; }
    void setSegOnColor(const QColor& color);
    QColor segOffColor() const { return segOffColor_; }
    void setSegOffColor(const QColor& color);
    int borderWidth() const { return borderWidth_; }
    void setBorderWidth(int width);
    QColor borderColor() const { return borderColor_; }
    void setBorderColor(const QColor& color);

    // Geometry in device-independent pixels, derived from the current size.
    QRect dotArea() const;     // inside the frame and the border band
    int dotSize() const;       // dotArea height / 7.6, truncated, at least 1
    int dotGap() const;        // dotSize / 10, truncated
    int dotPitch() const;      // dotSize + dotGap
    QSize cellSize() const;    // 6 x 7 dots
    QPoint textOrigin() const; // top-left corner of the first character's cell

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

Q_SIGNALS:
    // Every press of any mouse button, the second press of a double click included.
    // timestamp is the input event's own timestamp (QInputEvent::timestamp()).
    void mouseDown(Qt::MouseButton button, quint64 timestamp);

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;

private:
    void drawFrame(QPainter& painter) const;
    void drawBackground(QPainter& painter) const;
    void drawDots(QPainter& painter) const;
    void drawCell(QPainter& painter, QPoint topLeft, char32_t code) const;

    QString caption_;
    QColor backColor_;
    QColor segOnColor_;
    QColor segOffColor_;
    int borderWidth_ = 2;
    QColor borderColor_;
};
