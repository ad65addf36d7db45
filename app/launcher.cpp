/*
 * Builds the launcher window's fixed layout and its handlers. The layout has five entry labels and
 * one banner picture box, and each is bound to a left-button press. A press on an entry hands that
 * entry to OpenActivityWindow, which opens the window the entry names. A press on the banner runs
 * the build-time web page command. StartProgram opens the launcher, runs the event loop until it
 * returns, and then ends the process.
 */
#include "app/launcher.h"

#ifndef TORVAKI_WEB_PAGE_ADDRESS
#error "TORVAKI_WEB_PAGE_ADDRESS is set by the build"
#endif

namespace torvaki {
namespace {

constexpr Rgb kBackground{244, 250, 255};
constexpr Rgb kNavy{0, 0, 128};
constexpr int kEntryHeight = 30;

// Two rows, at tops 2 and 34. The first row is 5+99=104, then 109..257 and 262..410. The second
// row starts at 109 because the banner fills 5..104 below the chart entry.
constexpr std::array<LauncherEntry, 5> kEntries{{
    {"标签1", 5, 2, 99, "学习五十音图", WindowId::KanaChart},
    {"标签2", 109, 2, 148, "平假名听力自测§单词", WindowId::HiraganaWordTest},
    {"标签3", 262, 2, 148, "片假名听力自测§单词", WindowId::KatakanaWordTest},
    {"标签7", 109, 34, 148, "平假名听力自测§句子", WindowId::HiraganaSentenceTest},
    {"标签8", 262, 34, 148, "片假名听力自测§句子", WindowId::KatakanaSentenceTest},
}};

// Each label's press binding carries its own entry, so a single handler serves all five labels and
// reads the target window from entry.window.
constexpr ControlLayout EntryLabel(const LauncherEntry& entry) {
    return {.name = entry.name,
            .kind = ControlKind::Label,
            .left = entry.left,
            .top = entry.top,
            .width = entry.width,
            .height = kEntryHeight,
            .caption = entry.caption,
            .font = {.face = "宋体", .height = -12, .weight = 400},
            .textColor = kNavy,
            .background = kBackground,
            .border = BorderStyle::Raised,
            .align = Align::Center,
            .bindings = {Bind<&OpenActivityWindow>(Event::LeftButtonPressed, entry)}};
}

// The banner is placed between the third and fourth entries in control order. On screen it sits
// under the chart entry, at the entry height.
constexpr std::array<ControlLayout, 6> kControls{{
    EntryLabel(kEntries[0]),
    EntryLabel(kEntries[1]),
    EntryLabel(kEntries[2]),
    {.name = "图片框1",
     .kind = ControlKind::PictureBox,
     .left = 5,
     .top = 34,
     .width = 99,
     .height = kEntryHeight,
     .picture = Picture{PictureKind::Banner, "banner"},
     .border = BorderStyle::Raised,
     .bindings = {Bind<&OpenWebPage>(Event::LeftButtonPressed)}},
    EntryLabel(kEntries[3]),
    EntryLabel(kEntries[4]),
}};

}  // namespace

// Joined by the compiler from two literals. The #error above stops the build when the address is
// not defined.
const std::string_view kWebPageCommandLine = "start " TORVAKI_WEB_PAGE_ADDRESS;

const WindowLayout kLauncherLayout{
    .id = WindowId::Launcher,
    .caption = "Torvaki v3.6",
    .left = 50,
    .top = 50,
    .width = 421,
    .height = 92,
    .background = kBackground,
    .frameStyle = 2,
    .onCreated = Bind<&OnLauncherCreated>(Event::WindowCreated),
    .controls = kControls,
};

// StartProgram only reaches EndProcess(0) after RunEventLoop returns. The process ends here, so
// main never reaches its own return.
void StartProgram(Platform& platform) {
    platform.OpenStartupWindow(WindowId::Launcher);
    platform.RunEventLoop();
    platform.EndProcess(0);
}

// Runs once the launcher exists and moves its top edge to 0, overriding the top of 50 given in
// kLauncherLayout.
void OnLauncherCreated(Platform& platform) {
    platform.SetProperty(WindowId::Launcher, kWindowItself, ControlProperty::TopEdge,
                         std::int32_t{0});
}

void OpenActivityWindow(Platform& platform, const LauncherEntry& entry) {
    platform.OpenWindow(entry.window, WindowId::Launcher, false);
}

void OpenWebPage(Platform& platform) {
    platform.RunCommandLine(kWebPageCommandLine, false, 1);
}

}  // namespace torvaki
