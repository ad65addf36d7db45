#include "chart/writing_pad.h"

namespace torvaki {
namespace {

WritingPad gPad;

}  // namespace

WritingPad& TheWritingPad() { return gPad; }

void OnPadPressed(Platform&, const MouseArgs& at) {
    gPad.lastX = at.x;
    gPad.lastY = at.y;
    gPad.penDown = 1;
}

void OnPadMoved(Platform& platform, const MouseArgs& at) {
    if (gPad.penDown == 0) return;
    platform.DrawLine(WindowId::KanaChart, kWritingPadCanvas, gPad.lastX, gPad.lastY, at.x, at.y);
    gPad.lastX = at.x;
    gPad.lastY = at.y;
}

// The release point is not read: the pen simply lifts where the last segment ended.
void OnPadReleased(Platform&) { gPad.penDown = 0; }

// Clearing leaves the pen as it is: a double click in the middle of a stroke goes on
// drawing from the last point.
void OnPadDoubleClicked(Platform& platform) {
    platform.ClearCanvas(WindowId::KanaChart, kWritingPadCanvas);
}

}  // namespace torvaki
