#pragma once

class QWidget;

// Lets only a left press move the keyboard focus onto a push button or check box, as on the
// desktop the window was made for: a right or middle press leaves the focus where it was, so
// that the next Space does not set the control off. Tab still reaches the control.
void TakeFocusFromTheLeftButtonOnly(QWidget* control);
