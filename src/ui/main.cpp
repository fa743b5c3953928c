#include <QApplication>
#include <QWidget>

int main(int argc, char* argv[]) {
    QApplication app(argc, argv);
    QWidget window;
    window.setWindowTitle(QStringLiteral("Orvex Ritmova free V1.0"));
    window.setFixedSize(365, 198);
    window.show();
    return app.exec();
}
