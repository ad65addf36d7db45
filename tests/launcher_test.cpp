#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <set>

#include "app/launcher.h"
#include "app/windows.h"
#include "layout_helpers.h"
#include "recording_platform.h"

namespace torvaki {
namespace {

using testing::RecordingPlatform;
using ::testing::ElementsAre;

// ElementsAre matches the whole log in order, so start-up must make exactly these three calls:
// open the launcher, run the event loop, and only once it returns end the process with code 0.
TEST(StartProgram, OpensLauncherRunsLoopThenExitsWithZero) {
    RecordingPlatform p;
    StartProgram(p);
    EXPECT_THAT(p.log, ElementsAre("OpenStartupWindow(LauncherWindow)", "RunEventLoop()",
                                   "EndProcess(0)"));
}

// The creation handler is run as the platform would run it, with empty mouse arguments, and must
// log exactly one call, which sets the launcher's TopEdge to 0 and leaves its other edges as the
// layout gives them.
TEST(LauncherWindow, CreationMovesOnlyTheTopEdgeToZero) {
    RecordingPlatform p;
    ASSERT_TRUE(kLauncherLayout.onCreated);
    EXPECT_EQ(kLauncherLayout.onCreated.event, Event::WindowCreated);
    kLauncherLayout.onCreated(p, WindowId::Launcher, {});
    EXPECT_THAT(p.log, ElementsAre("SetProperty(LauncherWindow, , TopEdge, 0)"));
}

// LayoutOf must hand back kLauncherLayout itself, not a copy, so the addresses are compared. Each
// control must also end inside the window: for example, the rightmost entry at left 262 and width
// 148 ends at 410, within 421, and the second row at top 34 and height 30 ends at 64, within 92.
TEST(LauncherWindow, LayoutIsTheSmallBarAtFiftyFifty) {
    const WindowLayout& w = LayoutOf(WindowId::Launcher);
    EXPECT_EQ(&w, &kLauncherLayout);
    EXPECT_EQ(w.caption, "Torvaki v3.6");
    EXPECT_EQ((std::array{w.left, w.top, w.width, w.height}), (std::array{50, 50, 421, 92}));
    EXPECT_EQ(w.background, (Rgb{244, 250, 255}));
    EXPECT_EQ(w.controls.size(), 6u);
    for (const ControlLayout& c : w.controls) {
        EXPECT_LE(c.left + c.width, w.width) << c.name;
        EXPECT_LE(c.top + c.height, w.height) << c.name;
    }
}

// One launcher entry: the control's name, its caption, its geometry as left, top, width, height,
// and the window name that its press is expected to log as the first argument of OpenWindow.
struct EntryCase {
    std::string_view label;
    std::string_view caption;
    std::array<int, 4> geometry;
    std::string_view opens;
};

class LauncherEntryTest : public ::testing::TestWithParam<EntryCase> {};

TEST_P(LauncherEntryTest, PressAnywhereOpensItsWindowWithLauncherAsParent) {
    const EntryCase& e = GetParam();
    const ControlLayout* c = testing::FindControl(kLauncherLayout, e.label);
    ASSERT_NE(c, nullptr);
    EXPECT_EQ(c->kind, ControlKind::Label);
    EXPECT_EQ(c->caption, e.caption);
    EXPECT_EQ((std::array{c->left, c->top, c->width, c->height}), e.geometry);
    EXPECT_EQ(c->font.face, "宋体");
    EXPECT_EQ(c->font.height, -12);
    EXPECT_EQ(c->font.weight, 400);
    EXPECT_EQ(c->font.charset, kCharsetGb2312);
    EXPECT_EQ(c->textColor, (Rgb{0, 0, 128}));
    EXPECT_EQ(c->background, (Rgb{244, 250, 255}));
    EXPECT_EQ(c->border, BorderStyle::Raised);
    EXPECT_FALSE(c->wordWrap);

    // Only a press acts; where it falls and the third integer make no difference.
    const std::string expected = "OpenWindow(" + std::string(e.opens) + ", LauncherWindow, false)";
    // Two presses, one at the top-left corner and one at the bottom-right pixel with the third
    // integer set to 7, must each log the same single call.
    for (MouseArgs at : {MouseArgs{0, 0, 0}, MouseArgs{c->width - 1, c->height - 1, 7}}) {
        RecordingPlatform p;
        // Raise returns true only when the control has a binding for the event, so the press must
        // be bound and the release must not be; each fresh platform's log then holds exactly one
        // OpenWindow.
        EXPECT_TRUE(testing::Raise(p, kLauncherLayout, e.label, Event::LeftButtonPressed, at));
        EXPECT_FALSE(testing::Raise(p, kLauncherLayout, e.label, Event::LeftButtonReleased, at));
        EXPECT_THAT(p.log, ElementsAre(expected));
    }
}

// The five entries lie in two rows, at top 2 and top 34, with columns starting at 5, 109 and 262;
// the row-two slot at column 5 is taken by the banner picture, which makes the layout's sixth
// control.
INSTANTIATE_TEST_SUITE_P(
    Entries, LauncherEntryTest,
    ::testing::Values(
        EntryCase{"标签1", "学习五十音图", {5, 2, 99, 30}, "KanaChartWindow"},
        EntryCase{"标签2", "平假名听力自测§单词", {109, 2, 148, 30}, "HiraganaWordTest"},
        EntryCase{"标签3", "片假名听力自测§单词", {262, 2, 148, 30}, "KatakanaWordTest"},
        EntryCase{"标签7", "平假名听力自测§句子", {109, 34, 148, 30}, "HiraganaSentenceTest"},
        EntryCase{"标签8", "片假名听力自测§句子", {262, 34, 148, 30}, "KatakanaSentenceTest"}));

// Pressing 标签1 a second time logs its OpenWindow again, so six presses give six entries: five
// distinct, with the first equal to the last.
TEST(LauncherWindow, EntriesOpenFiveDifferentWindowsAndRepeatPressesOpenAgain) {
    RecordingPlatform p;
    for (const char* label : {"标签1", "标签2", "标签3", "标签7", "标签8", "标签1"})
        testing::Raise(p, kLauncherLayout, label, Event::LeftButtonPressed);
    ASSERT_EQ(p.log.size(), 6u);
    EXPECT_EQ(std::set<std::string>(p.log.begin(), p.log.end()).size(), 5u);
    EXPECT_EQ(p.log.front(), p.log.back());
}

// A press on the banner must log one RunCommandLine. Only the prefix and the suffix are checked.
// The constant itself must be "start " followed by a single word with no further space, so the
// shell receives exactly one argument after start.
TEST(LauncherWindow, BannerHandsExactlyOneCommandLineToTheShell) {
    const ControlLayout* banner = testing::FindControl(kLauncherLayout, "图片框1");
    ASSERT_NE(banner, nullptr);
    EXPECT_EQ(banner->kind, ControlKind::PictureBox);
    EXPECT_EQ(banner->picture, (Picture{PictureKind::Banner, "banner"}));
    EXPECT_EQ((std::array{banner->left, banner->top, banner->width, banner->height}),
              (std::array{5, 34, 99, 30}));
    EXPECT_EQ(banner->border, BorderStyle::Raised);
    EXPECT_FALSE(banner->background.has_value());

    RecordingPlatform p;
    testing::Raise(p, kLauncherLayout, "图片框1", Event::LeftButtonPressed, {3, 4, 1});
    ASSERT_EQ(p.log.size(), 1u);
    EXPECT_TRUE(p.log[0].starts_with("RunCommandLine(\"start https://")) << p.log[0];
    EXPECT_TRUE(p.log[0].ends_with("\", false, 1)")) << p.log[0];
    EXPECT_EQ(kWebPageCommandLine.substr(0, 6), "start ");
    EXPECT_EQ(kWebPageCommandLine.find(' ', 6), std::string_view::npos);
}

// Each role's layout must carry its own id. The sentence test and the word test for one script
// share a caption, so only the id tells those layouts apart.
TEST(Windows, EveryRoleHasItsOwnLayoutWithItsCaption) {
    const std::pair<WindowId, std::string_view> captions[] = {
        {WindowId::Launcher, "Torvaki v3.6"},
        {WindowId::KanaChart, "学习五十音图"},
        {WindowId::HiraganaSentenceTest, "平假名听力自测"},
        {WindowId::KatakanaSentenceTest, "片假名听力自测"},
        {WindowId::HiraganaWordTest, "平假名听力自测"},
        {WindowId::KatakanaWordTest, "片假名听力自测"},
    };
    for (auto [id, caption] : captions) {
        EXPECT_EQ(LayoutOf(id).id, id) << NameOf(id);
        EXPECT_EQ(LayoutOf(id).caption, caption) << NameOf(id);
    }
}

}  // namespace
}  // namespace torvaki
