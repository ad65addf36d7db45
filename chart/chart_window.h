// The kana chart study window.
#pragma once

#include "platform/layout.h"

namespace torvaki {

extern const WindowLayout kKanaChartLayout;

}  // namespace torvaki
