// The layout of each of the program's six windows, by role.
#pragma once

#include "platform/layout.h"

namespace torvaki {

const WindowLayout& LayoutOf(WindowId window);

}  // namespace torvaki
