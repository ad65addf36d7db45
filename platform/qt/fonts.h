// Turns a layout's font into a Qt font that shows Chinese and kana alike everywhere.
#pragma once

#include <QFont>

#include "platform/layout.h"

namespace torvaki {

QFont ToQFont(const Font& font);

}  // namespace torvaki
