/*
 * Builds the four listening-test window layouts at compile time and handles presses on their
 * lines. A shape preset (sentence or word) and an item table go into TestWindowControls, which
 * lays out 2N + 1 label controls. TestWindowLayout then wraps those controls in a window. The
 * static_asserts check the control counts and label names before anything runs. At run time a clip
 * line only plays a recording, and an answer line toggles its own caption by reading it back
 * first.
 */
#include "listening/listening_test_window.h"

#include <array>
#include <span>
#include <string_view>
#include <utility>
#include <variant>

namespace torvaki {
namespace {

constexpr Rgb kBackground{244, 250, 255};
constexpr Rgb kNavy{0, 0, 128};
constexpr Rgb kAnswerPink{255, 80, 128};
constexpr Font kLineFont{.face = "宋体", .height = -16, .weight = 700};
constexpr Font kHintFont{.face = "宋体", .height = -12, .weight = 400};

// Item i has its clip line at top 1 + 48 (i - 1) and its answer line right beneath.
constexpr int kFirstLineTop = 1;
// The pitch is exactly two line heights, so each answer line ends where the next clip line starts:
// item 1 fills 1..25 and 25..49, and item 2 starts at 49.
constexpr int kItemPitch = 48;
constexpr int kLineHeight = 24;

// What sets one test window apart from the others, besides its table of items.
struct TestWindowShape {
    WindowId id;
    std::string_view caption;
    int width, height;
    int lineWidth;
    std::string_view hintName;
    int hintLeft, hintTop, hintWidth, hintHeight;
    std::string_view hintText;
};

// Sentence windows have 7 items, so the last answer line spans 313..337 and the hint at 348 sits
// below it. 标签8 is free for the hint because the items use 标签1..7 and 标签9..15.
constexpr TestWindowShape SentenceTest(WindowId id, std::string_view caption) {
    return {.id = id,
            .caption = caption,
            .width = 430,
            .height = 404,
            .lineWidth = 424,
            .hintName = "标签8",
            .hintLeft = 16,
            .hintTop = 348,
            .hintWidth = 392,
            .hintHeight = 24,
            .hintText = "点击句子进行听力自测，点击下方空白处显示或隐藏原句；"
                        "句中的假名为提示或为五十音图范围之外的假名。"};
}

// Word windows have 8 items, so the last answer line spans 361..385 and the hint starts at 395.
// The items take 标签1..16, so the hint becomes 标签17.
constexpr TestWindowShape WordTest(WindowId id, std::string_view caption) {
    return {.id = id,
            .caption = caption,
            .width = 206,
            .height = 469,
            .lineWidth = 199,
            .hintName = "标签17",
            .hintLeft = 0,
            .hintTop = 395,
            .hintWidth = 199,
            .hintHeight = 52,
            .hintText = "点击单词进行听力自测，点击下方空白处显示或隐藏原单词；"
                        "词中的假名为提示或为五十音图范围之外的假名。"};
}

// Clip and answer lines differ only in name, place, caption, colour and handler.
constexpr ControlLayout Line(std::string_view name, int top, int width,
                             std::string_view caption, Rgb color, Binding onPressed) {
    // Only the first binding slot is filled; the other slots stay null, so BindingFor skips them.
    return {.name = name,
            .kind = ControlKind::Label,
            .left = 0,
            .top = top,
            .width = width,
            .height = kLineHeight,
            .caption = caption,
            .font = kLineFont,
            .textColor = color,
            .background = kBackground,
            .border = BorderStyle::Single,
            .wordWrap = false,
            .align = Align::Left,
            .bindings = {onPressed}};
}

constexpr ControlLayout Hint(const TestWindowShape& shape) {
    return {.name = shape.hintName,
            .kind = ControlKind::Label,
            .left = shape.hintLeft,
            .top = shape.hintTop,
            .width = shape.hintWidth,
            .height = shape.hintHeight,
            .caption = shape.hintText,
            .font = kHintFont,
            .textColor = kNavy,
            .background = kBackground,
            .border = BorderStyle::None,
            .wordWrap = true,
            .align = Align::Left};
}

// The clip lines of all items, then their answer lines, then the hint. `items` must be
// one of the constant tables: each line's handler keeps a pointer to its item.
template <std::size_t N>
constexpr std::array<ControlLayout, 2 * N + 1> TestWindowControls(
    const std::array<TestItem, N>& items, const TestWindowShape& shape) {
    // Controls are ordered as all clip lines at 0..N-1, then all answer lines at N..2N-1, then the
    // hint at 2N.
    std::array<ControlLayout, 2 * N + 1> controls{};
    for (std::size_t i = 0; i < N; ++i) {
        const int top = kFirstLineTop + kItemPitch * static_cast<int>(i);
        controls[i] = Line(items[i].clipLine, top, shape.lineWidth, items[i].maskedText, kNavy,
                           Bind<&OnTestItemPressed>(Event::LeftButtonPressed, items[i]));
        controls[N + i] =
            Line(items[i].answerLine, top + kLineHeight, shape.lineWidth, "", kAnswerPink,
                 Bind<&OnAnswerLinePressed>(Event::LeftButtonPressed, items[i]));
    }
    // The hint always takes the last slot, index 14 for sentences and 16 for words.
    controls[2 * N] = Hint(shape);
    return controls;
}

// Every test window opens at 50,50 and keeps the default frame style and no creation handler.
constexpr WindowLayout TestWindowLayout(const TestWindowShape& shape,
                                        std::span<const ControlLayout> controls) {
    return {.id = shape.id,
            .caption = shape.caption,
            .left = 50,
            .top = 50,
            .width = shape.width,
            .height = shape.height,
            .background = kBackground,
            .controls = controls};
}

// Item i's lines are 标签i and 标签(i + 8) in every window, whether it has 7 or 8 items.
constexpr std::array<std::string_view, 16> kLineNames{
    "标签1", "标签2",  "标签3",  "标签4",  "标签5",  "标签6",  "标签7",  "标签8",
    "标签9", "标签10", "标签11", "标签12", "标签13", "标签14", "标签15", "标签16"};

// The answer name is looked up at i + 8, so a table longer than 8 items would index past
// kLineNames and fail constant evaluation.
template <std::size_t N>
constexpr bool LinesNamedByItemNumber(const std::array<TestItem, N>& items) {
    for (std::size_t i = 0; i < N; ++i)
        if (items[i].clipLine != kLineNames[i] || items[i].answerLine != kLineNames[i + 8])
            return false;
    return true;
}

// Every pair of names is compared at compile time: for 17 controls that is 17·16/2 = 136
// comparisons.
template <std::size_t N>
constexpr bool NamesUnique(const std::array<ControlLayout, N>& controls) {
    for (std::size_t i = 0; i < N; ++i)
        for (std::size_t j = i + 1; j < N; ++j)
            if (controls[i].name == controls[j].name) return false;
    return true;
}

constexpr TestWindowShape kHiraganaSentenceShape =
    SentenceTest(WindowId::HiraganaSentenceTest, "平假名听力自测");
constexpr TestWindowShape kKatakanaSentenceShape =
    SentenceTest(WindowId::KatakanaSentenceTest, "片假名听力自测");
constexpr TestWindowShape kHiraganaWordShape = WordTest(WindowId::HiraganaWordTest, "平假名听力自测");
constexpr TestWindowShape kKatakanaWordShape = WordTest(WindowId::KatakanaWordTest, "片假名听力自测");

constexpr auto kHiraganaSentenceControls =
    TestWindowControls(kHiraganaSentenceItems, kHiraganaSentenceShape);
constexpr auto kKatakanaSentenceControls =
    TestWindowControls(kKatakanaSentenceItems, kKatakanaSentenceShape);
constexpr auto kHiraganaWordControls = TestWindowControls(kHiraganaWordItems, kHiraganaWordShape);
constexpr auto kKatakanaWordControls = TestWindowControls(kKatakanaWordItems, kKatakanaWordShape);

// These counts are 2·7 + 1 and 2·8 + 1.
static_assert(kHiraganaSentenceControls.size() == 15 && kKatakanaSentenceControls.size() == 15);
static_assert(kHiraganaWordControls.size() == 17 && kKatakanaWordControls.size() == 17);
static_assert(LinesNamedByItemNumber(kHiraganaSentenceItems) &&
              LinesNamedByItemNumber(kKatakanaSentenceItems) &&
              LinesNamedByItemNumber(kHiraganaWordItems) &&
              LinesNamedByItemNumber(kKatakanaWordItems));
static_assert(NamesUnique(kHiraganaSentenceControls) && NamesUnique(kKatakanaSentenceControls) &&
              NamesUnique(kHiraganaWordControls) && NamesUnique(kKatakanaWordControls));

}  // namespace

// The exported layouts are plain const objects. Their control spans point into the namespace-scope
// constexpr arrays above, which live for the whole run.
const WindowLayout kHiraganaSentenceTestLayout =
    TestWindowLayout(kHiraganaSentenceShape, kHiraganaSentenceControls);
const WindowLayout kKatakanaSentenceTestLayout =
    TestWindowLayout(kKatakanaSentenceShape, kKatakanaSentenceControls);
const WindowLayout kHiraganaWordTestLayout =
    TestWindowLayout(kHiraganaWordShape, kHiraganaWordControls);
const WindowLayout kKatakanaWordTestLayout =
    TestWindowLayout(kKatakanaWordShape, kKatakanaWordControls);

// The window argument is ignored; only the item's clip matters.
void OnTestItemPressed(Platform& platform, WindowId, const TestItem& item) {
    platform.PlayClip(item.clip);
}

void OnAnswerLinePressed(Platform& platform, WindowId window, const TestItem& item) {
    // The caption is read back rather than tracked, so the label itself holds the shown or hidden
    // state.
    ReadValue caption = platform.GetProperty(window, item.answerLine, ControlProperty::LabelText);
    Text* text = std::get_if<Text>(&caption);
    // No text, an integer answer or an empty caption all count as empty. For example, "" becomes
    // "これはやすいです。", and the next press reads that non-empty caption and writes "" again.
    const bool wasEmpty = text == nullptr || text->empty();
    // A caption read from a label belongs to the caller, so it is handed back here before the new
    // caption is written.
    if (text != nullptr) platform.ReleaseText(std::move(*text));
    platform.SetProperty(window, item.answerLine, ControlProperty::LabelText,
                         wasEmpty ? item.answerText : std::string_view(""));
}

}  // namespace torvaki
