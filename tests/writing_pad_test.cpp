// The writing pad driven through the chart window's canvas bindings: event sequences
// and the drawing calls and pen they leave.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <memory>
#include <ostream>
#include <string>
#include <string_view>
#include <vector>

#include "chart/chart_window.h"
#include "chart/writing_pad.h"
#include "layout_helpers.h"
#include "recording_platform.h"

namespace torvaki {
namespace {

using testing::RecordingPlatform;

// Reopen is not an event. It swaps in a new recording platform and leaves the pad state alone.
enum class Do { Press, Move, Release, DoubleClick, Reopen };

// x, y and extra default to zero, so {Do::Release} is delivered at (0, 0) with extra 0.
struct Step {
    Do what;
    std::int32_t x = 0, y = 0, extra = 0;
};

// calls holds every log line, in order, across all platforms a sequence used. Only penDown, lastX
// and lastY of pen are compared.
struct PadCase {
    std::string_view name;
    std::vector<Step> steps;
    std::vector<std::string> calls;  // "reopened" marks a chart window loaded anew
    WritingPad pen;                  // after the last step

    // Makes gtest print just the case name when reporting a parameter.
    friend void PrintTo(const PadCase& c, std::ostream* os) { *os << c.name; }
};

// Must match the recording platform's log text exactly, including the window name and the canvas
// name 画板1.
std::string Line(int x1, int y1, int x2, int y2) {
    return "DrawLine(KanaChartWindow, 画板1, " + std::to_string(x1) + ", " + std::to_string(y1) +
           ", " + std::to_string(x2) + ", " + std::to_string(y2) + ")";
}
const std::string kClear = "ClearCanvas(KanaChartWindow, 画板1)";

// TheWritingPad() outlives the platforms, as the reopen cases show. Without the reset in SetUp,
// one case's pen would leak into the next.
class WritingPadTest : public ::testing::TestWithParam<PadCase> {
protected:
    void SetUp() override { TheWritingPad() = {}; }
};

TEST_P(WritingPadTest, EventsDrawAndMoveThePen) {
    const PadCase& c = GetParam();
    std::vector<std::string> calls;
    auto platform = std::make_unique<RecordingPlatform>();
    for (const Step& step : c.steps) {
        // Flush the old platform's log before discarding it, then mark the boundary. The pad
        // itself is not reset, so the pen carries over.
        if (step.what == Do::Reopen) {
            // Closing the chart window and loading another: a fresh set of controls,
            // the same program.
            calls.insert(calls.end(), platform->log.begin(), platform->log.end());
            calls.push_back("reopened");
            platform = std::make_unique<RecordingPlatform>();
            continue;
        }
        // Reopen was handled above, so anything that is not Press, Move or Release is the double
        // click.
        const Event event = step.what == Do::Press     ? Event::LeftButtonPressed
                            : step.what == Do::Move    ? Event::PointerMoved
                            : step.what == Do::Release ? Event::LeftButtonReleased
                                                       : Event::LeftDoubleClick;
        // Delivers the event through the chart layout's binding for the pad canvas. The case stops
        // if Raise reports failure.
        ASSERT_TRUE(testing::Raise(*platform, kKanaChartLayout, kWritingPadCanvas, event,
                                   {step.x, step.y, step.extra}));
    }
    // Only Reopen flushed earlier logs, so the current platform's log is still pending here.
    calls.insert(calls.end(), platform->log.begin(), platform->log.end());

    EXPECT_EQ(calls, c.calls);
    const WritingPad& pen = TheWritingPad();
    EXPECT_EQ(pen.penDown, c.pen.penDown);
    EXPECT_EQ(pen.lastX, c.pen.lastX);
    EXPECT_EQ(pen.lastY, c.pen.lastY);
}

// Case names become test names, so each must be unique and made of letters, digits or underscores.
// For example, in SegmentsJoinAtEachPoint the press at (10,10) sets the last point. The move to
// (20,15) draws from it and moves the point, and the next move draws from (20,15).
INSTANTIATE_TEST_SUITE_P(
    Sequences, WritingPadTest,
    ::testing::Values(
        PadCase{"PenUpAtStartMoveDrawsNothing", {{Do::Move, 5, 6}}, {}, {0, 0, 0}},
        PadCase{"PressAndReleaseLeaveNoMark",
                {{Do::Press, 3, 4}, {Do::Release, 9, 9}},
                {},
                {0, 3, 4}},
        PadCase{"SegmentsJoinAtEachPoint",
                {{Do::Press, 10, 10}, {Do::Move, 20, 15}, {Do::Move, 30, 40}},
                {Line(10, 10, 20, 15), Line(20, 15, 30, 40)},
                {1, 30, 40}},
        PadCase{"RepeatedPointStillDrawsOneSegmentPerMove",
                {{Do::Press, 7, 7}, {Do::Move, 7, 7}, {Do::Move, 7, 7}},
                {Line(7, 7, 7, 7), Line(7, 7, 7, 7)},
                {1, 7, 7}},
        PadCase{"SecondStrokeStartsAtItsOwnPress",
                {{Do::Press, 10, 10},
                 {Do::Move, 20, 20},
                 {Do::Release, 20, 20},
                 {Do::Press, 50, 60},
                 {Do::Move, 55, 65}},
                {Line(10, 10, 20, 20), Line(50, 60, 55, 65)},
                {1, 55, 65}},
        PadCase{"MoveAfterReleaseDrawsNothingAndKeepsTheLastPoint",
                {{Do::Press, 1, 2}, {Do::Move, 3, 4}, {Do::Release, 8, 8}, {Do::Move, 90, 90}},
                {Line(1, 2, 3, 4)},
                {0, 3, 4}},
        PadCase{"ReleaseWithoutPressChangesNothing", {{Do::Release, 4, 4}}, {}, {0, 0, 0}},
        PadCase{"PressAgainWithoutReleaseRestartsTheStroke",
                {{Do::Press, 1, 1}, {Do::Press, 5, 5}, {Do::Move, 6, 6}},
                {Line(5, 5, 6, 6)},
                {1, 6, 6}},
        PadCase{"DoubleClickClearsAndLeavesThePenAlone",
                {{Do::Press, 10, 10}, {Do::Move, 20, 20}, {Do::DoubleClick, 99, 99},
                 {Do::Move, 30, 30}},
                {Line(10, 10, 20, 20), kClear, Line(20, 20, 30, 30)},
                {1, 30, 30}},
        PadCase{"DoubleClickAsAToolkitDeliversIt",
                {{Do::Press, 5, 5}, {Do::Release, 5, 5}, {Do::DoubleClick, 5, 5},
                 {Do::Release, 5, 5}},
                {kClear},
                {0, 5, 5}},
        PadCase{"ThirdIntegerMakesNoDifference",
                {{Do::Press, 1, 2, 7}, {Do::Move, 3, 4, -1}, {Do::Move, 5, 6, 1 << 30}},
                {Line(1, 2, 3, 4), Line(3, 4, 5, 6)},
                {1, 5, 6}},
        PadCase{"CoordinatesOutsideThePadAreDrawnAsGiven",
                {{Do::Press, 10, 10}, {Do::Move, -5, 200}},
                {Line(10, 10, -5, 200)},
                {1, -5, 200}},
        PadCase{"PenDownSurvivesClosingTheWindow",
                {{Do::Press, 10, 10}, {Do::Move, 12, 14}, {Do::Reopen}, {Do::Move, 40, 40}},
                {Line(10, 10, 12, 14), "reopened", Line(12, 14, 40, 40)},
                {1, 40, 40}},
        PadCase{"PenUpAndLastPointSurviveClosingTheWindow",
                {{Do::Press, 5, 6}, {Do::Release}, {Do::Reopen}, {Do::Move, 1, 1}},
                {"reopened"},
                {0, 5, 6}}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace torvaki
