// Process entry: sets up the toolkit and hands over to the program's start-up.
#include <QApplication>

#include "app/launcher.h"
#include "app/windows.h"
#include "platform/qt/qt_platform.h"

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    torvaki::QtPlatform platform(&torvaki::LayoutOf);
    torvaki::StartProgram(platform);
    return 0;  // not reached: StartProgram ends the process
}
