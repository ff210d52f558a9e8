// The floor of the start-up mode: a minimal Qt Widgets window of the main
// window's size, started and shown the plainest way.

#include <QApplication>
#include <QWidget>

int main(int argc, char** argv) {
    QApplication application(argc, argv);
    QWidget window;
    window.setWindowTitle(QStringLiteral("Minimal window"));
    window.resize(379, 345);
    window.show();
    return QApplication::exec();
}
