#pragma once

#include <QLabel>

#include <functional>

// A label whose description for screen readers is made when one asks for it, not at every
// change of what it describes: a long description (a table read out in words) would otherwise be
// put together at every change, though a screen reader rarely reads it.
class DescribedLabel : public QLabel {
    Q_OBJECT
public:
    using QLabel::QLabel;

    // describe gives the description whenever it is asked for, from now on.
    void setDescriber(std::function<QString()> describe);
    QString description() const;
    // Tells screen readers that the description is no longer what it was.
    void descriptionChanged();

private:
    std::function<QString()> describe_;
};
