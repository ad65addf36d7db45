// Process entry: sets up the toolkit and hands over to the program's start-up.
#include <QApplication>

#include "app/launcher.h"
#include "app/windows.h"
#include "platform/qt/qt_platform.h"

int main(int argc, char** argv) {
    // The program takes no command line: the toolkit is handed only the program's name,
    // so that none of its own options (-stylesheet, -platform, …) can change what the
    // program reads or shows.
    char fallbackName[] = "torvaki";
    int toolkitArgc = 1;
    char* toolkitArgv[] = {argc > 0 && argv[0] ? argv[0] : fallbackName, nullptr};
    QApplication app(toolkitArgc, toolkitArgv);
    torvaki::QtPlatform platform(&torvaki::LayoutOf);
    torvaki::StartProgram(platform);
    return 0;  // not reached: StartProgram ends the process
}
