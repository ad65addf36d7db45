// The listening test windows through their layouts: where every line and hint sits and
// how it looks, and what a press on each line hands to the platform.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <array>
#include <ostream>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "app/windows.h"
#include "layout_helpers.h"
#include "listening/listening_test_window.h"
#include "recording_platform.h"

namespace torvaki {
namespace {

using testing::FindControl;
using testing::Raise;
using testing::RecordingPlatform;
using ::testing::ElementsAre;
using ::testing::IsEmpty;

// Checks the four listening test windows against their layouts and press handlers, using the
// kWindows table as the parameters of one test suite. Each row names a window, its caption and
// size, the width of its lines, its items, and its hint label with that label's place and text.
// The layout test walks the items and checks every clip line and answer line, and then the hint.
// The press tests raise events through a RecordingPlatform and compare its log of platform calls.
// The last tests call OnAnswerLinePressed and OnTestItemPressed directly, to pin the exact order
// of reads, hand-backs and writes.
constexpr Rgb kBackground{244, 250, 255};
constexpr std::string_view kSentenceHint =
    "点击句子进行听力自测，点击下方空白处显示或隐藏原句；句中的假名为提示或为五十音图范围之外的假名。";
constexpr std::string_view kWordHint =
    "点击单词进行听力自测，点击下方空白处显示或隐藏原单词；词中的假名为提示或为五十音图范围之外的假名。";

// One row of kWindows. size is width then height, and hintGeometry is left, top, width, height,
// the same order that Geometry returns, so whole rectangles compare at once.
struct WindowCase {
    WindowId id;
    std::string_view caption;
    std::array<int, 2> size;
    int lineWidth;
    // The window's items in display order. The layout test expects item i, counting from zero, to
    // own 标签(i+1) as its clip line and 标签(i+9) as its answer line.
    std::span<const TestItem> items;
    std::string_view hintName;
    std::array<int, 4> hintGeometry;
    std::string_view hintText;

    // Names each case by its window in gtest output, instead of printing the struct's raw bytes.
    friend void PrintTo(const WindowCase& w, std::ostream* os) { *os << NameOf(w.id); }
};

// Within each kind, the hiragana and katakana rows share all but their id, caption and items. In
// the sentence windows 标签8 falls between the clip-line and answer-line numbers and serves as the
// hint. In the word windows 标签8 is an item's clip line, and the hint is 标签17.
const WindowCase kWindows[] = {
    {WindowId::HiraganaSentenceTest, "平假名听力自测", {430, 404}, 424, kHiraganaSentenceItems,
     "标签8", {16, 348, 392, 24}, kSentenceHint},
    {WindowId::KatakanaSentenceTest, "片假名听力自测", {430, 404}, 424, kKatakanaSentenceItems,
     "标签8", {16, 348, 392, 24}, kSentenceHint},
    {WindowId::HiraganaWordTest, "平假名听力自测", {206, 469}, 199, kHiraganaWordItems, "标签17",
     {0, 395, 199, 52}, kWordHint},
    {WindowId::KatakanaWordTest, "片假名听力自测", {206, 469}, 199, kKatakanaWordItems, "标签17",
     {0, 395, 199, 52}, kWordHint},
};

// Flattens a control's placement into the same order as hintGeometry, so one EXPECT_EQ compares a
// whole rectangle.
std::array<int, 4> Geometry(const ControlLayout& c) { return {c.left, c.top, c.width, c.height}; }

// Builds a control name from its number the way the layouts name their labels; Label(9) gives 标签9.
std::string Label(int number) { return "标签" + std::to_string(number); }

// A window as it is built from its layout: every answer line showing "".
RecordingPlatform FreshWindow(const WindowCase& w) {
    RecordingPlatform p;
    // Seeding each answer line with an empty Text makes the first press read "" and show the
    // answer. It also lets tests compare the untouched lines against Text{} afterwards.
    for (const TestItem& item : w.items)
        p.Set(w.id, item.answerLine, ControlProperty::LabelText, Text{});
    return p;
}

class ListeningWindowTest : public ::testing::TestWithParam<WindowCase> {};

// Checks the window frame, then each item's pair of lines, then the hint, then that every control
// fits. For item 3, the clip line must sit at top 1+48*2 = 97 and its answer line at 121, each 24
// high, so the lines touch with no gap.
TEST_P(ListeningWindowTest, LayoutPlacesEachItemsLinesAtAPitchOf48WithItsHintAtTheFoot) {
    const WindowCase& w = GetParam();
    const WindowLayout& layout = LayoutOf(w.id);
    EXPECT_EQ(layout.id, w.id);
    EXPECT_EQ(layout.caption, w.caption);
    EXPECT_EQ((std::array{layout.left, layout.top, layout.width, layout.height}),
              (std::array{50, 50, w.size[0], w.size[1]}));
    EXPECT_EQ(layout.background, kBackground);
    EXPECT_FALSE(layout.onCreated);
    // Two lines per item plus the hint, so any stray control fails here before the per-item
    // lookups.
    ASSERT_EQ(layout.controls.size(), 2 * w.items.size() + 1);

    for (std::size_t i = 0; i < w.items.size(); ++i) {
        const int number = static_cast<int>(i) + 1;
        const TestItem& item = w.items[i];
        SCOPED_TRACE(std::string(NameOf(w.id)) + " item " + std::to_string(number));
        EXPECT_EQ(item.clipLine, Label(number));
        // Answer lines are numbered eight above their clip lines: 标签1 pairs with 标签9, and 标签8
        // pairs with 标签16.
        EXPECT_EQ(item.answerLine, Label(number + 8));

        const ControlLayout* clip = FindControl(layout, item.clipLine);
        const ControlLayout* answer = FindControl(layout, item.answerLine);
        ASSERT_NE(clip, nullptr);
        ASSERT_NE(answer, nullptr);
        EXPECT_EQ(Geometry(*clip), (std::array{0, 1 + 48 * (number - 1), w.lineWidth, 24}));
        EXPECT_EQ(Geometry(*answer), (std::array{0, 25 + 48 * (number - 1), w.lineWidth, 24}));
        EXPECT_EQ(clip->caption, item.maskedText);
        EXPECT_EQ(answer->caption, "");
        EXPECT_EQ(clip->textColor, (Rgb{0, 0, 128}));
        EXPECT_EQ(answer->textColor, (Rgb{255, 80, 128}));
        for (const ControlLayout* line : {clip, answer}) {
            EXPECT_EQ(line->kind, ControlKind::Label);
            EXPECT_EQ(line->font.face, "宋体");
            EXPECT_EQ(line->font.height, -16);
            EXPECT_EQ(line->font.weight, 700);
            EXPECT_EQ(line->font.charset, kCharsetGb2312);
            EXPECT_EQ(line->background, kBackground);
            EXPECT_EQ(line->border, BorderStyle::Single);
            EXPECT_FALSE(line->wordWrap);
            EXPECT_EQ(line->align, Align::Left);
        }
    }

    const ControlLayout* hint = FindControl(layout, w.hintName);
    ASSERT_NE(hint, nullptr);
    EXPECT_EQ(hint->kind, ControlKind::Label);
    EXPECT_EQ(Geometry(*hint), w.hintGeometry);
    EXPECT_EQ(hint->caption, w.hintText);
    EXPECT_EQ(hint->font.face, "宋体");
    EXPECT_EQ(hint->font.height, -12);
    EXPECT_EQ(hint->font.weight, 400);
    EXPECT_EQ(hint->font.charset, kCharsetGb2312);
    EXPECT_EQ(hint->textColor, (Rgb{0, 0, 128}));
    EXPECT_EQ(hint->background, kBackground);
    EXPECT_EQ(hint->border, BorderStyle::None);
    EXPECT_TRUE(hint->wordWrap);
    EXPECT_EQ(hint->align, Align::Left);
    // Every binding slot must be empty, so a press on the hint reaches no handler; the 标签8 test
    // below depends on this for the sentence windows.
    for (const Binding& b : hint->bindings) EXPECT_FALSE(b) << "the hint has no event";

    // The hint lies below the last answer line, and nothing leaves the window.
    EXPECT_GE(hint->top, 25 + 48 * static_cast<int>(w.items.size() - 1) + 24);
    // Compared with the window's own width and height, so a control may touch the right or bottom
    // edge but not cross it.
    for (const ControlLayout& c : layout.controls) {
        EXPECT_GE(c.left, 0) << c.name;
        EXPECT_GE(c.top, 0) << c.name;
        EXPECT_LE(c.left + c.width, layout.width) << c.name;
        EXPECT_LE(c.top + c.height, layout.height) << c.name;
    }
}

// A press anywhere on a clip line must log exactly one PlayClip naming the item's clip. No other
// event kind on that line may be handled.
TEST_P(ListeningWindowTest, ClipLinePressPlaysItsRecordingAndWritesNothing) {
    const WindowCase& w = GetParam();
    const WindowLayout& layout = LayoutOf(w.id);
    for (const TestItem& item : w.items) {
        const ControlLayout* clip = FindControl(layout, item.clipLine);
        ASSERT_NE(clip, nullptr);
        // Where the press falls and the event's third integer make no difference.
        for (MouseArgs at : {MouseArgs{0, 0, 0}, MouseArgs{clip->width - 1, 23, 9}}) {
            // A new platform per press keeps the log to this press alone.
            RecordingPlatform p = FreshWindow(w);
            EXPECT_TRUE(Raise(p, layout, item.clipLine, Event::LeftButtonPressed, at));
            EXPECT_THAT(p.log, ElementsAre("PlayClip(" + std::string(item.clip.name) + ")"))
                << item.clipLine;
            // Release, double-click, move and checkbox events must all go unhandled, so only a
            // left press acts on a clip line.
            for (Event other : {Event::LeftButtonReleased, Event::LeftDoubleClick,
                                Event::PointerMoved, Event::CheckBoxClicked})
                EXPECT_FALSE(Raise(p, layout, item.clipLine, other)) << item.clipLine;
        }
    }
}

// On one platform, three presses cycle an answer line through shown, hidden and shown again,
// starting from the empty caption FreshWindow sets. Every other answer line stays empty
// throughout.
TEST_P(ListeningWindowTest, ThreePressesShowHideShowOnlyTheirOwnAnswerLine) {
    const WindowCase& w = GetParam();
    const WindowLayout& layout = LayoutOf(w.id);
    for (const TestItem& item : w.items) {
        SCOPED_TRACE(std::string(item.answerLine));
        RecordingPlatform p = FreshWindow(w);
        const std::string_view expected[] = {item.answerText, "", item.answerText};
        for (std::string_view caption : expected) {
            // Cleared per press so the size check counts only this press's calls.
            p.ClearLog();
            EXPECT_TRUE(
                Raise(p, layout, item.answerLine, Event::LeftButtonPressed, MouseArgs{5, 5, 3}));
            EXPECT_EQ(p.log.size(), 3u) << "read, hand back, write; nothing played";
            EXPECT_EQ(p.Peek(w.id, item.answerLine, ControlProperty::LabelText),
                      ReadValue{Text(caption)});
            for (const TestItem& other : w.items) {
                if (&other == &item) continue;
                EXPECT_EQ(p.Peek(w.id, other.answerLine, ControlProperty::LabelText),
                          ReadValue{Text{}})
                    << other.answerLine;
            }
        }
    }
}

// The name generator makes failures read as Windows/ListeningWindowTest.Name/HiraganaWordTest.
INSTANTIATE_TEST_SUITE_P(Windows, ListeningWindowTest, ::testing::ValuesIn(kWindows),
                         [](const auto& info) { return std::string(NameOf(info.param.id)); });

// In the sentence windows, a press on 标签8 reaches nothing, and 标签16 and 标签17 do not exist. In the
// word windows, a press on 标签8 plays item 8's clip, while 标签17, the hint, is not handled.
TEST(ListeningWindows, Label8IsTheHintInSentenceTestsButAClipLineInWordTests) {
    for (WindowId id : {WindowId::HiraganaSentenceTest, WindowId::KatakanaSentenceTest}) {
        RecordingPlatform p;
        EXPECT_FALSE(Raise(p, LayoutOf(id), "标签8", Event::LeftButtonPressed)) << NameOf(id);
        EXPECT_EQ(FindControl(LayoutOf(id), "标签16"), nullptr) << NameOf(id);
        EXPECT_EQ(FindControl(LayoutOf(id), "标签17"), nullptr) << NameOf(id);
    }
    const std::pair<WindowId, std::string_view> words[] = {
        {WindowId::HiraganaWordTest, "PlayClip(hira-word-8)"},
        {WindowId::KatakanaWordTest, "PlayClip(kata-word-8)"},
    };
    for (auto [id, played] : words) {
        RecordingPlatform p;
        EXPECT_TRUE(Raise(p, LayoutOf(id), "标签8", Event::LeftButtonPressed)) << NameOf(id);
        EXPECT_FALSE(Raise(p, LayoutOf(id), "标签17", Event::LeftButtonPressed)) << NameOf(id);
        EXPECT_THAT(p.log, ElementsAre(played)) << NameOf(id);
    }
}

// One press on an answer line, from each caption it may hold.
struct AnswerPressCase {
    std::string_view name;
    // What the answer line holds before the press. NoText is a read that yields no string at all,
    // as opposed to an empty one.
    ReadValue before;
    // The platform calls expected, exactly and in order.
    std::vector<std::string> log;

    friend void PrintTo(const AnswerPressCase& c, std::ostream* os) { *os << c.name; }
};

class AnswerLinePressTest : public ::testing::TestWithParam<AnswerPressCase> {};

// Uses the first hiragana sentence item, whose answer line is 标签9 and whose answer text is the one
// kShow writes.
TEST_P(AnswerLinePressTest, ReadsHandsBackTheTextThenWrites) {
    const AnswerPressCase& c = GetParam();
    RecordingPlatform p;
    p.Set(WindowId::HiraganaSentenceTest, "标签9", ControlProperty::LabelText, c.before);
    OnAnswerLinePressed(p, WindowId::HiraganaSentenceTest, kHiraganaSentenceItems[0]);
    EXPECT_EQ(p.log, c.log);
}

const std::string kRead = "GetProperty(HiraganaSentenceTest, 标签9, LabelText)";
const std::string kShow = "SetProperty(HiraganaSentenceTest, 标签9, LabelText, \"これはやすいです。\")";
const std::string kHide = "SetProperty(HiraganaSentenceTest, 标签9, LabelText, \"\")";

// Hidden and NoText both count as empty and lead to the show write, but only a real Text is handed
// back through ReleaseText. Any non-empty caption, even a single blank, leads to the hide write.
INSTANTIATE_TEST_SUITE_P(
    Captions, AnswerLinePressTest,
    ::testing::Values(
        AnswerPressCase{"Hidden", Text{}, {kRead, "ReleaseText(\"\")", kShow}},
        AnswerPressCase{"Shown",
                        Text{"これはやすいです。"},
                        {kRead, "ReleaseText(\"これはやすいです。\")", kHide}},
        AnswerPressCase{"NoTextCountsAsEmptyAndIsNotHandedBack", NoText{}, {kRead, kShow}},
        AnswerPressCase{"OneBlankIsNotEmpty", Text{" "}, {kRead, "ReleaseText(\" \")", kHide}}),
    [](const auto& info) { return std::string(info.param.name); });

// Two presses on a platform with nothing seeded. The first read releases nothing, as with NoText,
// and the answer is shown. The second press reads the answer back, releases it and hides the line.
// The answer's leading blank must reach both SetProperty and ReleaseText unchanged.
TEST(AnswerLinePress, NamesTheWindowTheEventCameFromAndKeepsALeadingBlank) {
    RecordingPlatform p;
    const TestItem& propeller = kKatakanaWordItems[7];
    OnAnswerLinePressed(p, WindowId::KatakanaWordTest, propeller);
    OnAnswerLinePressed(p, WindowId::KatakanaWordTest, propeller);
    EXPECT_THAT(p.log,
                ElementsAre("GetProperty(KatakanaWordTest, 标签16, LabelText)",
                            "SetProperty(KatakanaWordTest, 标签16, LabelText, \" プロペラ\")",
                            "GetProperty(KatakanaWordTest, 标签16, LabelText)",
                            "ReleaseText(\" プロペラ\")",
                            "SetProperty(KatakanaWordTest, 标签16, LabelText, \"\")"));
}

// A clip press only plays, and a repeat plays again. Item index 5 plays clip 6, so clip names
// count from one.
TEST(TestItemPress, PlaysTheClipOnceAndReadsNothing) {
    RecordingPlatform p;
    OnTestItemPressed(p, WindowId::KatakanaSentenceTest, kKatakanaSentenceItems[5]);
    OnTestItemPressed(p, WindowId::KatakanaSentenceTest, kKatakanaSentenceItems[5]);
    OnTestItemPressed(p, WindowId::KatakanaSentenceTest, kKatakanaSentenceItems[6]);
    EXPECT_THAT(p.log, ElementsAre("PlayClip(kata-sentence-6)", "PlayClip(kata-sentence-6)",
                                   "PlayClip(kata-sentence-7)"));
}

}  // namespace
}  // namespace torvaki
