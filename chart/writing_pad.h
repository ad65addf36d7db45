// The writing pad on the chart window's canvas 画板1: while the left button is held on
// it, each pointer move draws one straight segment from the last point to the new one;
// a double click clears it. The pad keeps only the pen, never what was drawn: the
// drawing lives on the canvas alone.
#pragma once

#include <cstdint>
#include <string_view>

#include "platform/layout.h"
#include "platform/platform.h"

namespace torvaki {

inline constexpr std::string_view kWritingPadCanvas = "画板1";

struct WritingPad {
    std::int32_t penDown = 0;  // any value but 0 means down
    std::int32_t lastX = 0;    // the last press point or the end of the last segment
    std::int32_t lastY = 0;
};

// The one pen of the whole run. It belongs to the program, not to a chart window:
// nothing resets it, so a chart window loaded later goes on from the values the last
// one left. Only the press, move and release handlers below change it (and tests, to
// start from a known pen); the double-click handler clears the canvas and leaves the pen
// as it is.
WritingPad& TheWritingPad();

void OnPadPressed(Platform& platform, const MouseArgs& at);
void OnPadMoved(Platform& platform, const MouseArgs& at);
void OnPadReleased(Platform& platform);
void OnPadDoubleClicked(Platform& platform);

}  // namespace torvaki
