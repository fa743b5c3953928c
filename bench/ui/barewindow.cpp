// The toolkit's floor: one empty Qt Widgets window of Ritmova's client size and a title of
// the same length, started the way Ritmova starts. Start-up and memory are measured against it.
// With --text it also shows one line of text, which brings in the font machinery that every
// window with text pays for.

#include <QApplication>
#include <QLabel>
#include <QWidget>

int main(int argc, char* argv[]) {
    QApplication app(argc, argv);
    QWidget window;
    window.setWindowTitle(QStringLiteral("Bare Qt 6 Widgets window"));
    window.setFixedSize(365, 198);
    if (QApplication::arguments().contains(QStringLiteral("--text"))) {
        auto* label = new QLabel(QStringLiteral("120.00"), &window);
        label->move(4, 4);
    }
    window.show();
    return app.exec();
}
