// The floor for start-up and memory: a bare Qt 6 window with a caption, the size of the
// launcher, shown at once.
#include <QApplication>
#include <QWidget>

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    QWidget window;
    window.setWindowTitle(QStringLiteral("Bare Qt window"));
    window.resize(421, 92);
    window.show();
    return QApplication::exec();
}
