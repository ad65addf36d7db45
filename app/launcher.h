// The program's start-up and its launcher bar: five entries that open the chart and the
// four listening tests, and a banner that opens the kana chart's web page.
#pragma once

#include <array>
#include <string_view>

#include "platform/layout.h"
#include "platform/platform.h"

namespace torvaki {

// One entry label of the launcher and the window it opens.
struct LauncherEntry {
    std::string_view name;
    int left, top, width;
    std::string_view caption;
    WindowId window;
};

void StartProgram(Platform& platform);
void OnLauncherCreated(Platform& platform);
void OpenActivityWindow(Platform& platform, const LauncherEntry& entry);
void OpenWebPage(Platform& platform);

// "start " followed by the web page address fixed at build time.
extern const std::string_view kWebPageCommandLine;

extern const WindowLayout kLauncherLayout;

}  // namespace torvaki
