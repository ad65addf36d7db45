// The launcher's banner: the program's name and a few kana on a light ground that
// matches the launcher, 150 by 50 pixels, in a fixed 256-colour palette.
#pragma once

#include "palette.h"

#include <QImage>
#include <QString>

namespace pictures {

inline constexpr int kBannerWidth = 150;
inline constexpr int kBannerHeight = 50;

// The 256 colours of the banner: the ground's gradient, the ink colours and the
// blends between them.
Palette BannerPalette();

// Draws the banner in full colour with the given font family.
QImage DrawBanner(const QString& fontFamily);

}  // namespace pictures
