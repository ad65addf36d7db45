// The floor for start-up and memory: a bare Qt 6 window with a caption, the size of the
// launcher, shown at once. Two variants tell where the program's start-up goes beyond it:
//   --text      five labels of Chinese text in the program's font families (what any
//               window with CJK text pays for fonts)
//   built as bare_window_multimedia, it is also linked with Qt Multimedia (the cost of
//               loading the sound libraries at start, before any sound is played)
#include <QApplication>
#include <QLabel>
#include <QStringList>
#include <QWidget>

#include <cstring>

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    QWidget window;
    window.setWindowTitle(QStringLiteral("Bare Qt window"));
    window.resize(421, 92);
    if (argc > 1 && std::strcmp(argv[1], "--text") == 0) {
        QFont font;
        font.setFamilies({QStringLiteral("宋体"), QStringLiteral("SimSun"),
                          QStringLiteral("Noto Serif CJK SC"), QStringLiteral("Noto Sans CJK SC")});
        font.setPixelSize(12);
        const char* captions[] = {"学习五十音图", "平假名听力自测§单词", "片假名听力自测§单词",
                                  "平假名听力自测§句子", "片假名听力自测§句子"};
        int n = 0;
        for (const char* caption : captions) {
            auto* label = new QLabel(QString::fromUtf8(caption), &window);
            label->setFont(font);
            label->setGeometry(n < 3 ? 5 + 150 * n : 109 + 153 * (n - 3), n < 3 ? 2 : 34, 148, 30);
            ++n;
        }
    }
    window.show();
    return QApplication::exec();
}
