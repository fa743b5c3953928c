#pragma once

#include <QColor>
#include <QWidget>

class QPainter;

// A horizontal bar gauge with the filled share as a centred "NN%" text. Setting the value
// clamps it into [minimum, maximum] and raises nothing.
class BarMeter : public QWidget {
    Q_OBJECT
public:
    explicit BarMeter(QWidget* parent = nullptr);

    int minimum() const { return minimum_; }
    int maximum() const { return maximum_; }
    int value() const { return value_; }
    void setMaximum(int maximum); // keeps value within the new range; never below minimum
    void setValue(int value);

    // "%d%%" of (value - min) * 100 / (max - min); "0%" while max equals min.
    QString percentText() const;
    // What assistive technology is told the bar stands for, e.g. "4 of 6 intervals" for a bar
    // that counts something down, where a percentage would sound like progress: read after
    // the accessible name, as a text. Empty (the default): the bar is a gauge, read as its
    // percentage. The owner keeps the words in step with the value.
    void setSpokenValue(const QString& text);
    const QString& spokenValue() const { return spokenValue_; }
    // inner width * (value - min) / (max - min); 0 while max equals min.
    int barWidth() const;
    QRect innerRect() const; // inside the one-pixel frame

    void setBackColor(const QColor& color);
    void setBarColor(const QColor& color);
    void setFrameColor(const QColor& color);
    void setTextColor(const QColor& color);

    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    void drawFrame(QPainter& painter) const;
    void drawBar(QPainter& painter) const;
    void drawText(QPainter& painter) const;
    void valueChanged();

    int minimum_ = 0;
    int maximum_ = 100;
    int value_ = 0;
    QColor backColor_;
    QColor barColor_;
    QColor frameColor_;
    QColor textColor_;
    QString spokenValue_;
};
