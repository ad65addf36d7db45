// The four listening self-test windows, one design over four tables (test_items.h):
// a column of items, each a clip line that plays the item's recording and, beneath it,
// an answer line that shows or hides the item's full text, with a hint at the foot.
// Nothing is scored or counted; a window's only state is the captions of its answer
// lines.
#pragma once

#include "listening/test_items.h"
#include "platform/layout.h"
#include "platform/platform.h"

namespace torvaki {

// The clip line of `item` was pressed: plays its recording, nothing else.
void OnTestItemPressed(Platform& platform, WindowId window, const TestItem& item);

// The answer line of `item` was pressed: shows the answer if the line was empty (no
// caption or ""), otherwise blanks it. The caption read decides; no flag is kept.
void OnAnswerLinePressed(Platform& platform, WindowId window, const TestItem& item);

extern const WindowLayout kHiraganaSentenceTestLayout;
extern const WindowLayout kKatakanaSentenceTestLayout;
extern const WindowLayout kHiraganaWordTestLayout;
extern const WindowLayout kKatakanaWordTestLayout;

}  // namespace torvaki
