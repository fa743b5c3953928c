#pragma once

#include "PushButton.h"

// A push button whose accessible name carries a value that changes with every tap (the focus
// holder's "Tap with Space; tempo 118.02 BPM"), for "where am I" and for the moment the focus
// arrives. A screen reader speaks a change of the focused control's name as it comes, and from
// Qt 6.8 on, where the change carries the new text, Orca does: with the tempo announced as well,
// every tap would be heard twice. So a screen reader reads the name as it is now whenever it
// asks, and is told that it changed only when the focus arrives, which refreshes its copy just
// before it speaks the focused button. Before Qt 6.8 the change goes out as it happens, as for
// any name: it carries no text there, Orca 43 does not speak it but learns to ask again.
class LiveNameButton : public PushButton {
    Q_OBJECT

public:
    explicit LiveNameButton(const QString& text, QWidget* parent = nullptr);

    void setLiveName(const QString& name);
    const QString& liveName() const { return name_; }

protected:
    void focusInEvent(QFocusEvent* event) override;

private:
    void tellNameChanged();

    QString name_;
    QString told_; // the name as a screen reader was last told it
};
