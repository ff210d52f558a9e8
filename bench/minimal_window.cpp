// The floor of the start-up mode: a minimal Qt Widgets window of the main
// window's size, started and shown the plainest way. With --text it shows a
// line of text too, which is what loading the fonts costs.

#include <QApplication>
#include <QLabel>
#include <QWidget>

int main(int argc, char** argv) {
    QApplication application(argc, argv);
    QWidget window;
    window.setWindowTitle(QStringLiteral("Minimal window"));
    window.resize(379, 345);
    if (QApplication::arguments().contains(QStringLiteral("--text"))) {
        (new QLabel(QStringLiteral("Quorvane Preview by Dervin"), &window))->move(10, 10);
    }
    window.show();
    return QApplication::exec();
}
