// The chart window's handlers against the recording platform, and its layout: the two
// grids of touching labels, the controls beside them, and which controls act at all.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <array>
#include <ostream>
#include <string>
#include <string_view>
#include <vector>

#include "app/windows.h"
#include "chart/chart_window.h"
#include "layout_helpers.h"
#include "recording_platform.h"

namespace torvaki {
namespace {

using testing::RecordingPlatform;
using ::testing::ElementsAre;
using ::testing::ElementsAreArray;

// Every Set, Peek and expected log line in this file names this window, and the recording platform
// prints it as KanaChartWindow.
constexpr WindowId kChart = WindowId::KanaChart;

// One row per instantiation. It holds the two values the check boxes are made to answer and the
// exact texts the log must show. runningFlag is the text of the AnimationRunning write, so the row
// {7, -1} still expects "1" and both lines filled, as if both boxes were ticked.
struct PressCase {
    std::string_view name;
    std::int32_t animationSwitch;  // what 选择框1 answers
    std::int32_t textSwitch;       // what 选择框2 answers
    std::string_view runningFlag;
    std::string_view originLine;
    std::string_view exampleLine;

    // gtest prints a parameter with this function in failure messages and test listings, so a
    // failing case is shown by its name.
    friend void PrintTo(const PressCase& c, std::ostream* os) { *os << c.name; }
};

// Holds no state; each test body builds its own RecordingPlatform, so no case sees another's log
// or property values.
class CellPressTest : public ::testing::TestWithParam<PressCase> {};

// One press on か: the clip, two reads, four writes, always in this order. The flag is
// the constant 1 or 0 whatever non-zero value the check box answers, and with the
// text switch off both lines are blanked, whatever they showed before.
TEST_P(CellPressTest, PlaysReadsAndWritesInOrder) {
    const PressCase& c = GetParam();
    RecordingPlatform p;
    p.Set(kChart, "选择框1", ControlProperty::CheckedState, c.animationSwitch);
    p.Set(kChart, "选择框2", ControlProperty::CheckedState, c.textSwitch);
    // Both lines start with old texts, so in the cases with the text switch off, the expected ""
    // writes show that the handler overwrites them.
    p.Set(kChart, "标签1", ControlProperty::LabelText, Text("之前的字源"));
    p.Set(kChart, "标签2", ControlProperty::LabelText, Text("之前的例词"));

    // The extra argument {4, 5, 0} appears nowhere in the expected log, so where the press lands
    // does not change what the handler does.
    ASSERT_TRUE(testing::Raise(p, kKanaChartLayout, "ka", Event::LeftButtonPressed, {4, 5, 0}));
    // ElementsAre checks the count and the order, so an extra read, a missing write or PlayClip
    // moved later all fail. For BothOff the fourth entry ends in "AnimationRunning, 0)" and both
    // label writes carry "".
    EXPECT_THAT(p.log,
                ElementsAre("PlayClip(ka)", "GetProperty(KanaChartWindow, 选择框1, CheckedState)",
                            "SetProperty(KanaChartWindow, 图片框1, PictureData, strokes:ka)",
                            "SetProperty(KanaChartWindow, 图片框1, AnimationRunning, " +
                                std::string(c.runningFlag) + ")",
                            "GetProperty(KanaChartWindow, 选择框2, CheckedState)",
                            "SetProperty(KanaChartWindow, 标签1, LabelText, \"" +
                                std::string(c.originLine) + "\")",
                            "SetProperty(KanaChartWindow, 标签2, LabelText, \"" +
                                std::string(c.exampleLine) + "\")"));
}

// The last argument names each instance after its case, so a failure reads as
// CheckBoxes/CellPressTest.PlaysReadsAndWritesInOrder/BothOff.
INSTANTIATE_TEST_SUITE_P(
    CheckBoxes, CellPressTest,
    ::testing::Values(
        PressCase{"BothTicked", 1, 1, "1", "加的草书体", "かえす【返す】（动词）归还"},
        PressCase{"AnimationOffTextsOn", 0, 1, "0", "加的草书体", "かえす【返す】（动词）归还"},
        PressCase{"AnimationOnTextsOff", 1, 0, "1", "", ""},
        PressCase{"BothOff", 0, 0, "0", "", ""},
        PressCase{"AnyNonZeroCountsAsTicked", 7, -1, "1", "加的草书体",
                  "かえす【返す】（动词）归还"}),
    [](const auto& info) { return std::string(info.param.name); });

// The log of one press is kept, cleared and compared with a second press on the same cell. Equal
// logs mean the handler carries nothing over from the previous press.
TEST(KanaChartWindow, EveryPressRepeatsEveryStepAndReadsTheBoxesAfresh) {
    RecordingPlatform p;
    p.SetChecked(kChart, "选择框1", true);
    p.SetChecked(kChart, "选择框2", true);
    testing::Raise(p, kKanaChartLayout, "ne2", Event::LeftButtonPressed);
    const std::vector<std::string> first = p.log;
    p.ClearLog();
    testing::Raise(p, kKanaChartLayout, "ne2", Event::LeftButtonPressed);
    EXPECT_EQ(p.log, first);

    // Unticking both between presses takes effect at the next press; ン then blanks
    // the example that ネ left.
    p.SetChecked(kChart, "选择框1", false);
    p.ClearLog();
    testing::Raise(p, kKanaChartLayout, "n2", Event::LeftButtonPressed);
    // Index 3 is the AnimationRunning write, in the order CellPressTest fixes. Here it is 0, so
    // the box was read again after 选择框1 was unticked.
    EXPECT_EQ(p.log[3], "SetProperty(KanaChartWindow, 图片框1, AnimationRunning, 0)");
    // 选择框2 is still ticked, so ン's origin text is written. 标签2 is written empty, which replaces
    // the example ネ left.
    EXPECT_EQ(p.Peek(kChart, "标签1", ControlProperty::LabelText),
              ReadValue{Text("尔的草书体的略形  起笔")});
    EXPECT_EQ(p.Peek(kChart, "标签2", ControlProperty::LabelText), ReadValue{Text("")});
}

TEST(KanaChartWindow, AnimationSwitchStartsOrStopsTheAnimationAtOnceAndNothingElse) {
    // Each pair is what 选择框1 answers and the flag the log must then show. The value 3 checks that
    // any non-zero answer is sent as 1.
    for (auto [state, flag] : {std::pair{1, "1"}, std::pair{0, "0"}, std::pair{3, "1"}}) {
        // A fresh platform on each pass keeps the three logs apart.
        RecordingPlatform p;
        p.Set(kChart, "选择框1", ControlProperty::CheckedState, std::int32_t{state});
        ASSERT_TRUE(testing::Raise(p, kKanaChartLayout, "选择框1", Event::CheckBoxClicked));
        EXPECT_THAT(p.log, ElementsAre("GetProperty(KanaChartWindow, 选择框1, CheckedState)",
                                       "SetProperty(KanaChartWindow, 图片框1, AnimationRunning, " +
                                           std::string(flag) + ")"))
            << "state " << state;
    }
}

TEST(KanaChartWindow, OnlyCellsTheAnimationSwitchAndThePadAct) {
    // Every name here must exist in the layout and have no live binding. The blank grid places are
    // listed too, so pressing them does nothing.
    const std::vector<std::string_view> inert = {
        "选择框2", "标签1",  "标签2",  "标签3",  "标签4",  "图片框1", "标签50",
        "标签51",  "标签106", "标签107", "标签21", "标签52", "标签39",  "标签77",
        "标签108", "标签95", "标签53", "标签54", "标签55", "标签56",  "标签109",
        "标签110", "标签111", "标签112"};
    for (std::string_view name : inert) {
        const ControlLayout* c = testing::FindControl(kKanaChartLayout, name);
        ASSERT_NE(c, nullptr) << name;
        // A Binding tests false when the slot is unbound; ControlsBesideTheChart relies on the
        // same test when it collects events.
        for (const Binding& b : c->bindings) EXPECT_FALSE(b) << name;
    }
    int cells = 0;
    for (const ControlLayout& c : kKanaChartLayout.controls) {
        // A cell is known by its shape: a label 30 wide with a caption. Blank places have empty
        // captions and the side labels are wider, so neither counts. This gives 92 = 110 grid
        // places minus 9 blanks in each grid.
        const bool isCell = c.kind == ControlKind::Label && c.width == 30 && !c.caption.empty();
        if (!isCell) continue;
        ++cells;
        EXPECT_NE(c.BindingFor(Event::LeftButtonPressed), nullptr) << c.name;
        EXPECT_EQ(c.BindingFor(Event::LeftButtonReleased), nullptr) << c.name;
    }
    EXPECT_EQ(cells, 92);
    // The layout has no creation handler, so the picture box's starting animation of あ comes from
    // the layout itself.
    EXPECT_FALSE(kKanaChartLayout.onCreated);
}

// The two grids as the chart reads, top to bottom in each column; blank places carry
// their own label names.
struct GridColumn {
    // Indexed by row, with 0 as the top row.
    std::array<std::string_view, 5> upper, lower;
    // The border of every place in that column's upper and lower grid.
    BorderStyle upperBorder, lowerBorder;
};
// Short names keep each table row on one line.
constexpr auto S = BorderStyle::Single;
constexpr auto K = BorderStyle::Sunken;
// Column 0 is the rightmost, since the chart runs right to left: a stands at left 313 and ん at 313
// - 300 = 13. Column by column the borders alternate, and in each column the two grids take
// opposite styles.
constexpr std::array<GridColumn, 11> kGrid{{
    {{"a", "i", "u", "e", "o"}, {"a2", "i2", "u2", "e2", "o2"}, S, K},
    {{"ka", "ki", "ku", "ke", "ko"}, {"ka2", "ki2", "ku2", "ke2", "ko2"}, K, S},
    {{"sa", "si", "su", "se", "so"}, {"sa2", "si2", "su2", "se2", "so2"}, S, K},
    {{"ta", "ti", "tu", "te", "to"}, {"ta2", "ti2", "tu2", "te2", "to2"}, K, S},
    {{"na", "ni", "nu", "ne", "no"}, {"na2", "ni2", "nu2", "ne2", "no2"}, S, K},
    {{"ha", "hi", "hu", "he", "ho"}, {"ha2", "hi2", "hu2", "he2", "ho2"}, K, S},
    {{"ma", "mi", "mu", "me", "mo"}, {"ma2", "mi2", "mu2", "me2", "mo2"}, S, K},
    {{"ya", "标签50", "yu", "标签51", "yo"}, {"ya2", "标签106", "yu2", "标签107", "yo2"}, K, S},
    {{"ra", "ri", "ru", "re", "ro"}, {"ra2", "ri2", "ru2", "re2", "ro2"}, S, K},
    {{"wa", "标签21", "标签52", "标签39", "wo"}, {"wa2", "标签77", "标签108", "标签95", "wo2"}, K, S},
    {{"n", "标签53", "标签54", "标签55", "标签56"},
     {"n2", "标签109", "标签110", "标签111", "标签112"},
     S,
     K},
}};

TEST(KanaChartLayout, TheTwoGridsStandWhereTheColumnsAndRowsPutThem) {
    int labels = 0;
    for (int column = 0; column < 11; ++column)
        for (int row = 0; row < 5; ++row)
            for (bool upper : {true, false}) {
                const GridColumn& g = kGrid[column];
                std::string_view name = upper ? g.upper[row] : g.lower[row];
                SCOPED_TRACE(std::string(name));
                const ControlLayout* c = testing::FindControl(kKanaChartLayout, name);
                ASSERT_NE(c, nullptr);
                ++labels;
                EXPECT_EQ(c->kind, ControlKind::Label);
                // For example, column 1 (ka) gives left 283. Row 4 of the lower grid gives top 232
                // + 120 = 352, so it ends at 382.
                EXPECT_EQ(c->left, 313 - 30 * column);
                EXPECT_EQ(c->top, (upper ? 15 : 232) + 30 * row);
                EXPECT_EQ(c->width, 30);
                EXPECT_EQ(c->height, 30);
                EXPECT_EQ(c->border, upper ? g.upperBorder : g.lowerBorder);
                EXPECT_EQ(c->font.face, "宋体");
                EXPECT_EQ(c->font.height, -29);
                EXPECT_EQ(c->font.weight, 400);
                EXPECT_EQ(c->font.charset, kCharsetGb2312);
                EXPECT_EQ(c->textColor, (Rgb{0, 0, 128}));
                EXPECT_EQ(c->background, (Rgb{244, 250, 255}));
                EXPECT_FALSE(c->wordWrap);
                EXPECT_EQ(c->align, Align::Center);
                // Only blank places have their caption checked here. The kana captions are covered
                // by the cell count in OnlyCellsTheAnimationSwitchAndThePadAct.
                if (name.starts_with("标签")) {
                    EXPECT_EQ(c->caption, "");
                }
            }
    // 11 columns × 5 rows × 2 grids.
    EXPECT_EQ(labels, 110);
}

// geometry is left, top, width, height. events lists the live bindings in the order they appear.
struct SideControl {
    std::string_view name;
    ControlKind kind;
    std::array<int, 4> geometry;
    std::string_view caption;
    int fontHeight;
    Rgb background;
    BorderStyle border;
    bool wordWrap;
    std::vector<Event> events;
};

TEST(KanaChartLayout, ControlsBesideTheChart) {
    // The box colour differs from the window colour only in green, 251 against 250, so swapping
    // one for the other is caught.
    constexpr Rgb window{244, 250, 255}, box{244, 251, 255};
    using enum ControlKind;
    const SideControl expected[] = {
        {"选择框1", CheckBox, {373, 173, 128, 23}, "播放动画", -12, box, BorderStyle::None,
         false, {Event::CheckBoxClicked}},
        {"选择框2", CheckBox, {373, 198, 128, 23}, "显示字源和例词", -12, box,
         BorderStyle::None, false, {}},
        {"标签1", Label, {13, 171, 330, 24}, "", -16, window, BorderStyle::Single, false, {}},
        {"标签2", Label, {13, 201, 330, 24}, "", -16, window, BorderStyle::Single, false, {}},
        {"图片框1", PictureBox, {356, 10, 148, 160}, "", -12, box, BorderStyle::Single, false,
         {}},
        {"画板1", Canvas, {356, 224, 148, 160}, "", -12, box, BorderStyle::Single, false,
         {Event::LeftButtonPressed, Event::PointerMoved, Event::LeftButtonReleased,
          Event::LeftDoubleClick}},
        {"标签4", Label, {357, 394, 148, 38}, "用鼠标在上方练习书写；双击左键清除。", -12,
         window, BorderStyle::None, true, {}},
        {"标签3", Label, {16, 398, 328, 18},
         "上方为平假名，下方为片假名；用鼠标左键点击假名听发音。", -12, window,
         BorderStyle::None, true, {}},
    };
    for (const SideControl& e : expected) {
        SCOPED_TRACE(std::string(e.name));
        const ControlLayout* c = testing::FindControl(kKanaChartLayout, e.name);
        ASSERT_NE(c, nullptr);
        EXPECT_EQ(c->kind, e.kind);
        EXPECT_EQ((std::array{c->left, c->top, c->width, c->height}), e.geometry);
        EXPECT_EQ(c->caption, e.caption);
        EXPECT_EQ(c->background, e.background);
        EXPECT_EQ(c->border, e.border);
        EXPECT_EQ(c->wordWrap, e.wordWrap);
        // Font and text colour are checked only for controls that show text. The pad's text colour
        // is checked on its own below as its pen colour.
        if (e.kind == Label || e.kind == CheckBox) {
            EXPECT_EQ(c->font.face, "宋体");
            EXPECT_EQ(c->font.height, e.fontHeight);
            EXPECT_EQ(c->font.weight, 400);
            EXPECT_EQ(c->font.charset, kCharsetGb2312);
            EXPECT_EQ(c->textColor, (Rgb{0, 0, 128}));
        }
        // Unbound slots are skipped so that only live events are compared, in order. An empty
        // expected list means the control must answer no event.
        std::vector<Event> events;
        for (const Binding& b : c->bindings)
            if (b) events.push_back(b.event);
        EXPECT_THAT(events, ElementsAreArray(e.events));
    }

    // Both check boxes start alike; the box starts with the animation of あ; the pad
    // draws in its own pen colour.
    EXPECT_TRUE(testing::FindControl(kKanaChartLayout, "选择框1")->checked);
    EXPECT_TRUE(testing::FindControl(kKanaChartLayout, "选择框2")->checked);
    EXPECT_EQ(testing::FindControl(kKanaChartLayout, "图片框1")->picture,
              (Picture{PictureKind::StrokeAnimation, "a"}));
    // The pad starts with no picture, unlike the box beside it.
    EXPECT_FALSE(testing::FindControl(kKanaChartLayout, "画板1")->picture.has_value());
    EXPECT_EQ(testing::FindControl(kKanaChartLayout, "画板1")->textColor, (Rgb{0, 0, 160}));
}

TEST(KanaChartLayout, WindowHoldsEveryControlAndNoTwoOverlap) {
    const WindowLayout& w = LayoutOf(kChart);
    EXPECT_EQ(&w, &kKanaChartLayout);
    EXPECT_EQ(w.caption, "学习五十音图");
    EXPECT_EQ((std::array{w.left, w.top, w.width, w.height}), (std::array{50, 50, 523, 451}));
    EXPECT_EQ(w.background, (Rgb{244, 250, 255}));
    // 118 = the 110 grid labels plus the 8 side controls listed in ControlsBesideTheChart.
    EXPECT_EQ(w.controls.size(), 118u);

    for (std::size_t i = 0; i < w.controls.size(); ++i) {
        const ControlLayout& a = w.controls[i];
        EXPECT_GE(a.left, 0) << a.name;
        EXPECT_GE(a.top, 0) << a.name;
        // The right and bottom edges may reach the window's width and height exactly, but not pass
        // them.
        EXPECT_LE(a.left + a.width, w.width) << a.name;
        EXPECT_LE(a.top + a.height, w.height) << a.name;
        for (std::size_t j = i + 1; j < w.controls.size(); ++j) {
            const ControlLayout& b = w.controls[j];
            // Two rectangles are apart when, on either axis, one ends at or before the other
            // starts. The <= lets grid cells that touch pass: ka ends at 283 + 30 = 313, where a
            // begins.
            const bool apart = a.left + a.width <= b.left || b.left + b.width <= a.left ||
                               a.top + a.height <= b.top || b.top + b.height <= a.top;
            EXPECT_TRUE(apart) << a.name << " overlaps " << b.name;
            // Checked pairwise, so every control name is unique and a lookup by name can find only
            // one control.
            EXPECT_NE(a.name, b.name);
        }
    }
}

}  // namespace
}  // namespace torvaki
