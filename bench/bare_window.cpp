// A bare Qt window of the main window's size and title: the yardstick for kelvora's time
// from start to a visible window (bench/window_start.sh). With KELVORA_QUIT_AFTER_SHOW
// set it closes as soon as it is shown, like kelvora.
#include <QApplication>
#include <QTimer>
#include <QWidget>
#include <cstdlib>

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    QWidget window;
    window.setWindowTitle("Kelvora");
    window.resize(920, 620);
    window.show();
    if (const char* quit = std::getenv("KELVORA_QUIT_AFTER_SHOW"); quit != nullptr && *quit) {
        QTimer::singleShot(0, &window, &QWidget::close);
    }
    return app.exec();
}
