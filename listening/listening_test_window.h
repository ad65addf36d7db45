// The four listening self-test windows.
#pragma once

#include "platform/layout.h"

namespace torvaki {

extern const WindowLayout kHiraganaSentenceTestLayout;
extern const WindowLayout kKatakanaSentenceTestLayout;
extern const WindowLayout kHiraganaWordTestLayout;
extern const WindowLayout kKatakanaWordTestLayout;

}  // namespace torvaki
