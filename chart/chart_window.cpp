#include "chart/chart_window.h"

namespace torvaki {

const WindowLayout kKanaChartLayout{
    .id = WindowId::KanaChart,
    .caption = "学习五十音图",
    .left = 50,
    .top = 50,
    .width = 523,
    .height = 451,
    .background = {244, 250, 255},
};

}  // namespace torvaki
