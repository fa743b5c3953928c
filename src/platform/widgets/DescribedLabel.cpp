#include "DescribedLabel.h"

#include <QAccessible>

#include <utility>

void DescribedLabel::setDescriber(std::function<QString()> describe) {
    describe_ = std::move(describe);
    descriptionChanged();
}

QString DescribedLabel::description() const {
    return describe_ ? describe_() : QString();
}

void DescribedLabel::descriptionChanged() {
    // The event QWidget::setAccessibleDescription sends; the bridge reads the new text from it.
    QAccessibleEvent event(this, QAccessible::DescriptionChanged);
    QAccessible::updateAccessibility(&event);
}
