#pragma once

#include <QPoint>
#include <QWidget>

class QPlainTextEdit;
class QRect;
class QSize;

// The help window: a fixed Russian text in a read-only box, nothing more. One instance lives
// for the whole run, created hidden and owned by the main window; its box is built at its
// first show.
class TfrmHelp : public QWidget {
public:
    explicit TfrmHelp(QWidget* owner);

    // Shows the window without blocking its owner and brings it to the front; only the first
    // call places it, centred on the desktop.
    void ShowHelp();

    // The help text, its lines joined by line breaks.
    static QString HelpText();

    // The first show builds the text box; the window is empty until then.
    void setVisible(bool visible) override;

private:
    void CentreOnDesktop();
    QSize OuterSize() const;

    QPlainTextEdit* Memo1 = nullptr;
    bool placed = false;
};

// Where a window of the given outer size goes when centred on the desktop: halves truncated,
// never left of or above the desktop's own edge.
QPoint DesktopCentre(const QRect& desktop, const QSize& outer);
