// The kana chart study window: 92 kana cells in two 11 by 5 grids (hiragana above,
// katakana below), the animation box and its two check boxes, the origin and example
// lines, and the writing pad. A press on a cell plays its recording, shows its stroke
// animation and, if "显示字源和例词" is ticked, its origin and example word.
#pragma once

#include "chart/kana_cells.h"
#include "platform/layout.h"
#include "platform/platform.h"

namespace torvaki {

// Bound to the left-button press of each of the 92 cells, with the cell's own row.
void OnKanaCellPressed(Platform& platform, const KanaCell& cell);
// Bound to the click of "播放动画": starts or stops the animation shown at once.
void OnAnimationToggled(Platform& platform);

extern const WindowLayout kKanaChartLayout;

}  // namespace torvaki
