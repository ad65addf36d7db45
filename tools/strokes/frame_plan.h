// Which pictures an animation shows and for how long: the timing rules of the chart's
// stroke animations, and how the writing frames are shared among the strokes.
#pragma once

#include <vector>

namespace strokes {

enum class Script { Hiragana, Katakana };

// How an animation ends after its last stroke is written.
enum class Ending {
    Hold,        // one frame of the finished kana, 100 cs
    Brief,       // one frame of the finished kana, 10 cs (カ)
    DoubleHold,  // two frames of the finished kana, 100 cs each (タ)
};

struct Frame {
    bool finished = false;  // the whole kana in ink; otherwise a writing frame
    int stroke = 0;         // writing frame: strokes before this one are done
    double distance = 0;    // writing frame: how far along its path this stroke has got
    int delayCs = 0;
};

// Number of writing frames for a kana whose strokes add up to the given path length:
// about one frame per fixed stretch of path, within the range its script allows.
int WritingFrameCount(Script script, int strokeCount, double totalLength);

// Shares writingFrames among strokes of the given lengths so that each frame adds about
// the same length of path; every stroke gets at least two frames where there are enough.
std::vector<int> FramesPerStroke(const std::vector<double>& lengths, int writingFrames);

// The whole animation: the finished kana, the strokes written frame by frame, the ending.
std::vector<Frame> PlanFrames(Script script, Ending ending, const std::vector<double>& lengths);

}  // namespace strokes
