// The yardsticks for the programs' start: the smallest Qt program that shows one window, and
// (built with WITH_CONTROLS) the same window holding one button and one text box, the controls
// that every program of the suite shows.
#include <QApplication>
#include <QLineEdit>
#include <QPushButton>
#include <QWidget>

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    QWidget window;
    window.setWindowTitle(QStringLiteral("Fenetre minimale"));
    window.resize(400, 100);
#ifdef WITH_CONTROLS
    auto* button = new QPushButton(QStringLiteral("Ouvrir"), &window);
    button->setGeometry(10, 10, 100, 30);
    auto* text = new QLineEdit(&window);
    text->setGeometry(10, 50, 300, 30);
#endif
    window.show();
    return QApplication::exec();
}
