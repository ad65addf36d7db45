/*
 * Builds the kana chart window's whole layout at compile time. It places 92 cell labels and 18
 * blank labels on two 11 by 5 grids, followed by eight side controls. Static asserts check that
 * the places match the cells, that blanks fill exactly the gaps and that every control name is
 * unique. A cell press plays the cell's clip, loads its animation and fills the two text lines. It
 * reads the two check boxes from the platform each time, so no state is kept here.
 */
#include "chart/chart_window.h"

#include <array>
#include <cstddef>
#include <cstdint>
#include <string_view>
#include <variant>

#include "chart/writing_pad.h"

namespace torvaki {
namespace {

// The handlers reach these controls through the platform only by these names, so each must match a
// control in kSideControls.
constexpr std::string_view kAnimationSwitch = "选择框1";
constexpr std::string_view kTextSwitch = "选择框2";
constexpr std::string_view kOriginLine = "标签1";
constexpr std::string_view kExampleLine = "标签2";
constexpr std::string_view kAnimationBox = "图片框1";

constexpr Rgb kWindowBackground{244, 250, 255};
constexpr Rgb kBoxBackground{244, 251, 255};  // check boxes, picture box and pad
constexpr Rgb kNavy{0, 0, 128};
constexpr Rgb kPen{0, 0, 160};

// The chart: two grids of 11 columns (consonant groups, right to left) by 5 rows
// (vowels a, i, u, e, o, top to bottom) of touching 30 by 30 labels.
constexpr int kChartColumns = 11;
constexpr int kChartRows = 5;
constexpr int kChartCellSize = 30;
enum class Half : std::uint8_t { Upper, Lower };

// Column 0 (あ) is at left 313 and column 10 (ん) at 313-300=13, so the columns run right to left.
// Column 10 lines up with the text lines at left 13.
constexpr int ColumnLeft(int column) { return 313 - kChartCellSize * column; }
// The upper rows start at 15, 45, ..., 135 and end at 165. The lower rows start at 232 and reach
// 352, leaving room for the side text lines between the halves.
constexpr int RowTop(int row, Half half) {
    return (half == Half::Upper ? 15 : 232) + kChartCellSize * row;
}

struct ChartColumn {
    std::string_view group;
    std::array<bool, kChartRows> hasCell;  // rows a, i, u, e, o
    BorderStyle upperBorder;               // the lower half has the other style
};

// One-letter shorthands so each row of kColumns fits on a line.
constexpr auto S = BorderStyle::Single;
constexpr auto K = BorderStyle::Sunken;
// The upper borders alternate S and K by column, and BorderOf flips them for the lower half.
// Together these give a checker pattern across both grids.
constexpr std::array<ChartColumn, kChartColumns> kColumns{{
    {"あ", {1, 1, 1, 1, 1}, S},
    {"か", {1, 1, 1, 1, 1}, K},
    {"さ", {1, 1, 1, 1, 1}, S},
    {"た", {1, 1, 1, 1, 1}, K},
    {"な", {1, 1, 1, 1, 1}, S},
    {"は", {1, 1, 1, 1, 1}, K},
    {"ま", {1, 1, 1, 1, 1}, S},
    {"や", {1, 0, 1, 0, 1}, K},
    {"ら", {1, 1, 1, 1, 1}, S},
    {"わ", {1, 0, 0, 0, 1}, K},
    {"ん", {1, 0, 0, 0, 0}, S},
}};

// For example, か (column 1) is Sunken above and Single below, while あ is Single above and Sunken
// below.
constexpr BorderStyle BorderOf(int column, Half half) {
    BorderStyle upper = kColumns[column].upperBorder;
    if (half == Half::Upper) return upper;
    return upper == BorderStyle::Single ? BorderStyle::Sunken : BorderStyle::Single;
}

// The places without a kana keep labels of their own, with these names.
struct BlankLabel {
    std::string_view name;
    int column, row;
    Half half;
};

constexpr auto U = Half::Upper;
constexpr auto L = Half::Lower;
// Nine gaps in each half: や has rows 1 and 3, わ has rows 1 to 3 and ん has rows 1 to 4, so 2+3+4=9.
constexpr std::array<BlankLabel, 18> kBlankLabels{{
    {"标签50", 7, 1, U}, {"标签51", 7, 3, U}, {"标签106", 7, 1, L}, {"标签107", 7, 3, L},
    {"标签21", 9, 1, U}, {"标签52", 9, 2, U}, {"标签39", 9, 3, U},  {"标签77", 9, 1, L},
    {"标签108", 9, 2, L}, {"标签95", 9, 3, L}, {"标签53", 10, 1, U}, {"标签54", 10, 2, U},
    {"标签55", 10, 3, U}, {"标签56", 10, 4, U}, {"标签109", 10, 1, L}, {"标签110", 10, 2, L},
    {"标签111", 10, 3, L}, {"标签112", 10, 4, L},
}};

// Used for both cells and blanks. A blank gets an empty caption and keeps the empty bindings, so
// pressing it does nothing.
constexpr ControlLayout ChartLabel(std::string_view name, std::string_view caption, int column,
                                   int row, Half half) {
    return {.name = name,
            .kind = ControlKind::Label,
            .left = ColumnLeft(column),
            .top = RowTop(row, half),
            .width = kChartCellSize,
            .height = kChartCellSize,
            .caption = caption,
            .font = {.face = "宋体", .height = -29, .weight = 400},
            .textColor = kNavy,
            .background = kWindowBackground,
            .border = BorderOf(column, half),
            .wordWrap = false,
            .align = Align::Center};
}

// 11 columns times 5 rows times 2 halves = 110 places.
constexpr std::size_t kChartLabelCount = 110;

// Cells take the places that have a kana in table order: each half column by column
// from あ, each column from top to bottom, which is the order of kKanaCells.
constexpr std::array<ControlLayout, kChartLabelCount> ChartLabels() {
    std::array<ControlLayout, kChartLabelCount> labels{};
    std::size_t n = 0;
    std::size_t cell = 0;
    for (Half half : {Half::Upper, Half::Lower})
        for (int column = 0; column < kChartColumns; ++column)
            for (int row = 0; row < kChartRows; ++row) {
                // cell advances only on a place that has a kana, so kKanaCells must list its cells
                // in exactly this walk. For example, the や column yields ya, yu and yo at rows 0,
                // 2 and 4.
                if (!kColumns[column].hasCell[row]) continue;
                const KanaCell& k = kKanaCells[cell++];
                labels[n] = ChartLabel(k.cellName, k.kana, column, row, half);
                labels[n].bindings = {Bind<&OnKanaCellPressed>(Event::LeftButtonPressed, k)};
                ++n;
            }
    // Blanks fill indices 92 to 109, after all cells.
    for (const BlankLabel& blank : kBlankLabels)
        labels[n++] = ChartLabel(blank.name, "", blank.column, blank.row, blank.half);
    return labels;
}

// Each place with a kana is counted twice, once per half. The eight full columns give 40, plus 3 +
// 2 + 1 = 46, and 46 × 2 = 92.
constexpr std::size_t CellPlaceCount() {
    std::size_t places = 0;
    for (const ChartColumn& column : kColumns)
        for (bool has : column.hasCell) places += has ? 2 : 0;
    return places;
}
// If hasCell changes without kKanaCells, the build fails here instead of cell running past the end
// of kKanaCells in ChartLabels.
static_assert(CellPlaceCount() == kKanaCellCount, "one place in the chart for every cell");
static_assert(CellPlaceCount() + kBlankLabels.size() == kChartLabelCount);

// A blank label stands exactly where no cell is, each place once.
constexpr bool BlanksFillTheGaps() {
    for (std::size_t i = 0; i < kBlankLabels.size(); ++i) {
        const BlankLabel& b = kBlankLabels[i];
        if (kColumns[b.column].hasCell[b.row]) return false;
        for (std::size_t j = i + 1; j < kBlankLabels.size(); ++j) {
            const BlankLabel& o = kBlankLabels[j];
            if (b.column == o.column && b.row == o.row && b.half == o.half) return false;
        }
    }
    return true;
}
static_assert(BlanksFillTheGaps());

// onClicked becomes the only binding. An empty Binding{} leaves the box with no click handler.
constexpr ControlLayout CheckBox(std::string_view name, int top, std::string_view caption,
                                 Binding onClicked) {
    return {.name = name,
            .kind = ControlKind::CheckBox,
            .left = 373,
            .top = top,
            .width = 128,
            .height = 23,
            .caption = caption,
            // Both start ticked: the first press shows the animation running and the
            // origin and example of the cell.
            .checked = true,
            .font = {.face = "宋体", .height = -12, .weight = 400},
            .textColor = kNavy,
            .background = kBoxBackground,
            .bindings = {onClicked}};
}

// Empty until a cell press fills it.
constexpr ControlLayout TextLine(std::string_view name, int top) {
    return {.name = name,
            .kind = ControlKind::Label,
            .left = 13,
            .top = top,
            .width = 330,
            .height = 24,
            .caption = "",
            .font = {.face = "宋体", .height = -16, .weight = 400},
            .textColor = kNavy,
            .background = kWindowBackground,
            .border = BorderStyle::Single,
            .wordWrap = false,
            .align = Align::Left};
}

constexpr ControlLayout Hint(std::string_view name, int left, int top, int width, int height,
                             std::string_view caption) {
    return {.name = name,
            .kind = ControlKind::Label,
            .left = left,
            .top = top,
            .width = width,
            .height = height,
            .caption = caption,
            .font = {.face = "宋体", .height = -12, .weight = 400},
            .textColor = kNavy,
            .background = kWindowBackground,
            .border = BorderStyle::None,
            .wordWrap = true,
            .align = Align::Left};
}

constexpr std::array<ControlLayout, 8> kSideControls{{
    CheckBox(kAnimationSwitch, 173, "播放动画",
             Bind<&OnAnimationToggled>(Event::CheckBoxClicked)),
    // Read by every press and by nothing else: clicking it only changes its tick.
    CheckBox(kTextSwitch, 198, "显示字源和例词", Binding{}),
    TextLine(kOriginLine, 171),
    TextLine(kExampleLine, 201),
    {.name = kAnimationBox,
     .kind = ControlKind::PictureBox,
     .left = 356,
     .top = 10,
     .width = 148,
     .height = 160,
     .picture = kKanaCells[0].animation,  // the very animation of あ
     .background = kBoxBackground,
     .border = BorderStyle::Single},
    {.name = kWritingPadCanvas,
     .kind = ControlKind::Canvas,
     .left = 356,
     .top = 224,
     .width = 148,
     .height = 160,
     .textColor = kPen,
     .background = kBoxBackground,
     .border = BorderStyle::Single,
     .bindings = {Bind<&OnPadPressed>(Event::LeftButtonPressed),
                  Bind<&OnPadMoved>(Event::PointerMoved),
                  Bind<&OnPadReleased>(Event::LeftButtonReleased),
                  Bind<&OnPadDoubleClicked>(Event::LeftDoubleClick)}},
    Hint("标签4", 357, 394, 148, 38, "用鼠标在上方练习书写；双击左键清除。"),
    Hint("标签3", 16, 398, 328, 18, "上方为平假名，下方为片假名；用鼠标左键点击假名听发音。"),
}};

// Chart labels come first, then the side controls: 110 + 8 = 118 entries.
constexpr auto kControls = [] {
    std::array<ControlLayout, kChartLabelCount + kSideControls.size()> controls{};
    std::size_t n = 0;
    for (const ControlLayout& label : ChartLabels()) controls[n++] = label;
    for (const ControlLayout& control : kSideControls) controls[n++] = control;
    return controls;
}();

// Compares each pair of the 118 names at compile time. The cell binding lookup and every handler
// find controls by name alone.
constexpr bool NamesAreUnique() {
    for (std::size_t i = 0; i < kControls.size(); ++i)
        for (std::size_t j = i + 1; j < kControls.size(); ++j)
            if (kControls[i].name == kControls[j].name) return false;
    return true;
}
static_assert(NamesAreUnique());

// A check box reads as ticked when it answers with a non-zero number.
bool IsChecked(const ReadValue& value) {
    const auto* state = std::get_if<std::int32_t>(&value);
    return state != nullptr && *state != 0;
}

// The property takes a 32-bit integer rather than a bool, so running is passed as 1 and stopped as
// 0.
constexpr std::int32_t RunningFlag(bool running) { return running ? 1 : 0; }

}  // namespace

const WindowLayout kKanaChartLayout{
    .id = WindowId::KanaChart,
    .caption = "学习五十音图",
    .left = 50,
    .top = 50,
    .width = 523,
    .height = 451,
    .background = kWindowBackground,
    .controls = kControls,
};

// The new picture is set before the running state, so the state applies to this cell's animation.
// When the text box is unticked, both lines are set to "", so an earlier cell's texts do not stay.
// For example, pressing ka2 while ticked shows 加的省略形  偏旁力.
void OnKanaCellPressed(Platform& platform, const KanaCell& cell) {
    constexpr WindowId chart = WindowId::KanaChart;
    platform.PlayClip(cell.clip);
    const bool animate =
        IsChecked(platform.GetProperty(chart, kAnimationSwitch, ControlProperty::CheckedState));
    platform.SetProperty(chart, kAnimationBox, ControlProperty::PictureData, cell.animation);
    platform.SetProperty(chart, kAnimationBox, ControlProperty::AnimationRunning,
                         RunningFlag(animate));
    const bool showTexts =
        IsChecked(platform.GetProperty(chart, kTextSwitch, ControlProperty::CheckedState));
    platform.SetProperty(chart, kOriginLine, ControlProperty::LabelText,
                         showTexts ? cell.originText : std::string_view{""});
    platform.SetProperty(chart, kExampleLine, ControlProperty::LabelText,
                         showTexts ? cell.exampleText : std::string_view{""});
}

// Changes only the running state. The picture stays on the last pressed cell, or on あ before any
// press.
void OnAnimationToggled(Platform& platform) {
    constexpr WindowId chart = WindowId::KanaChart;
    const bool animate =
        IsChecked(platform.GetProperty(chart, kAnimationSwitch, ControlProperty::CheckedState));
    platform.SetProperty(chart, kAnimationBox, ControlProperty::AnimationRunning,
                         RunningFlag(animate));
}

}  // namespace torvaki
