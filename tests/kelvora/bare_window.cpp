// The smallest Qt Widgets program with a window of the main window's size: the yardstick
// for kelvora's start-up time (same Qt, same plugins, same start under Wine).
#include <QApplication>
#include <QWidget>

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    QWidget window;
    window.setWindowTitle(QStringLiteral("Bare Qt window"));
    window.resize(920, 620);
    window.show();
    return QApplication::exec();
}
