/*
 * Maps each of the six window ids to its constant layout, which is defined in the launcher, chart
 * and listening test files.
 */
#include "app/windows.h"

#include "app/launcher.h"
#include "chart/chart_window.h"
#include "listening/listening_test_window.h"

namespace torvaki {

const WindowLayout& LayoutOf(WindowId window) {
    switch (window) {
    case WindowId::Launcher: return kLauncherLayout;
    case WindowId::KanaChart: return kKanaChartLayout;
    case WindowId::HiraganaSentenceTest: return kHiraganaSentenceTestLayout;
    case WindowId::KatakanaSentenceTest: return kKatakanaSentenceTestLayout;
    case WindowId::HiraganaWordTest: return kHiraganaWordTestLayout;
    case WindowId::KatakanaWordTest: return kKatakanaWordTestLayout;
    }
    // Reached only by a value outside the named enumerators. It keeps the function returning a
    // valid reference.
    return kLauncherLayout;
}

}  // namespace torvaki
