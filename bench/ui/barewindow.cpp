// The toolkit's floor: one empty Qt Widgets window of Ritmova's client size and a title of
// the same length, started the way Ritmova starts. Start-up and memory are measured against it.

#include <QApplication>
#include <QWidget>

int main(int argc, char* argv[]) {
    QApplication app(argc, argv);
    QWidget window;
    window.setWindowTitle(QStringLiteral("Bare Qt 6 Widgets window"));
    window.setFixedSize(365, 198);
    window.show();
    return app.exec();
}
