// The yardstick for the programs' start: the smallest Qt program that shows one window.
#include <QApplication>
#include <QWidget>

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    QWidget window;
    window.setWindowTitle(QStringLiteral("Fenetre minimale"));
    window.resize(400, 100);
    window.show();
    return QApplication::exec();
}
