// The program icon: a loudspeaker with sound waves, drawn for 32 and for 16 pixels,
// in a fixed 16-colour palette with a transparency mask.
#pragma once

#include "palette.h"

#include <QImage>

namespace pictures {

// The 16 colours of the icon; entry 0 is black, the colour that transparent pixels
// carry under their mask.
Palette IconPalette();

// Draws the icon at size by size pixels (32 or 16) on a transparent ground.
QImage DrawIcon(int size);

}  // namespace pictures
