#include "frame_plan.h"

#include <algorithm>
#include <cmath>
#include <numeric>

namespace strokes {
namespace {

constexpr int kHoldCs = 100;
constexpr int kBriefCs = 10;
constexpr int kStepCs = 20;
constexpr int kStrokeDoneCs = 40;  // katakana: the frame that completes a stroke

struct Pace {
    double offset;    // added to the total path length before dividing: places the range
    double perFrame;  // path length per writing frame
    int minFrames;
    int maxFrames;
};

// Hiragana: 9 to 23 frames in all, so 7 to 21 writing frames; the shortest hiragana
// (く, about 93 units) takes 7 and the longest (ぬ, ね, about 347) 21.
// Katakana: 7 to 20 frames in all, so 5 to 18 writing frames; ノ (about 81 units) takes 5
// and the longest (オ, about 214) 18. Katakana move slower: each stroke also rests 40 cs.
constexpr Pace kHiraganaPace{33.0, 18.0, 7, 21};
constexpr Pace kKatakanaPace{-30.0, 10.0, 5, 18};

}  // namespace

int WritingFrameCount(Script script, int strokeCount, double totalLength) {
    const Pace& pace = script == Script::Hiragana ? kHiraganaPace : kKatakanaPace;
    const int byLength = int(std::lround((totalLength + pace.offset) / pace.perFrame));
    return std::clamp(std::max(byLength, 2 * strokeCount), pace.minFrames, pace.maxFrames);
}

std::vector<int> FramesPerStroke(const std::vector<double>& lengths, int writingFrames) {
    const int strokeCount = int(lengths.size());
    const int base = writingFrames >= 2 * strokeCount ? 2 : 1;
    std::vector<int> frames(lengths.size(), base);
    for (int left = writingFrames - base * strokeCount; left > 0; --left) {
        // The next frame goes to the stroke whose frames now cover the longest stretch each.
        int widest = 0;
        for (int i = 1; i < strokeCount; ++i)
            if (lengths[i] / frames[i] > lengths[widest] / frames[widest])
                widest = i;
        ++frames[widest];
    }
    return frames;
}

std::vector<Frame> PlanFrames(Script script, Ending ending, const std::vector<double>& lengths) {
    const double total = std::accumulate(lengths.begin(), lengths.end(), 0.0);
    const int strokeCount = int(lengths.size());
    const std::vector<int> perStroke =
            FramesPerStroke(lengths, WritingFrameCount(script, strokeCount, total));

    std::vector<Frame> frames;
    frames.push_back({true, 0, 0, kHoldCs});
    for (int stroke = 0; stroke < strokeCount; ++stroke) {
        const int n = perStroke[stroke];
        for (int step = 1; step <= n; ++step) {
            const bool completes = step == n;
            const double distance = completes ? lengths[stroke] : lengths[stroke] * step / n;
            const bool rests = completes && script == Script::Katakana;
            frames.push_back({false, stroke, distance, rests ? kStrokeDoneCs : kStepCs});
        }
    }
    switch (ending) {
    case Ending::Hold:
        frames.push_back({true, 0, 0, kHoldCs});
        break;
    case Ending::Brief:
        frames.push_back({true, 0, 0, kBriefCs});
        break;
    case Ending::DoubleHold:
        frames.push_back({true, 0, 0, kHoldCs});
        frames.push_back({true, 0, 0, kHoldCs});
        break;
    }
    return frames;
}

}  // namespace strokes
