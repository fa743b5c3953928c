#pragma once

#include <QWidget>

class QPainter;
class QTimer;

// A horizontal track bar with a tick per value and a pointer-shaped thumb. Setting the
// position it already holds does nothing; any other value is clamped, stored and reported by
// changed() once, even when clamping gives back the old value.
class TrackBar : public QWidget {
    Q_OBJECT
public:
    explicit TrackBar(QWidget* parent = nullptr);

    int minimum() const { return minimum_; }
    int maximum() const { return maximum_; }
    void setRange(int minimum, int maximum);
    int position() const { return position_; }
    void setPosition(int position);
    int pageSize() const { return pageSize_; }

    // Geometry in device-independent pixels: the x of a value's tick and thumb point, the value
    // nearest to an x, and the thumb's outline at the current position.
    int xForValue(int value) const;
    int valueAt(int x) const;
    QRect thumbRect() const;

    QSize sizeHint() const override;

Q_SIGNALS:
    void changed();                       // the position was set, by code or by the user
    void mouseUp(Qt::MouseButton button); // release of any button pressed on the bar

protected:
    void paintEvent(QPaintEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;

private:
    void drawTrack(QPainter& painter) const;
    void drawTicks(QPainter& painter) const;
    void drawThumb(QPainter& painter) const;
    void drawFocus(QPainter& painter) const;
    void moveBy(int delta);    // a user's step, kept within the range
    void moveTo(int position); // a user's move: a change only when the value differs
    void pageTowardPointer();
    bool handleKey(int key, Qt::KeyboardModifiers modifiers);

    int minimum_ = 2;
    int maximum_ = 48;
    int position_ = 2;
    int pageSize_ = 1;
    QTimer* pageRepeat_ = nullptr;
    bool dragging_ = false;
    int dragOffset_ = 0; // from the thumb's point to where the thumb was grabbed
    int pointerX_ = 0;   // where the pointer is while the track pages
};
