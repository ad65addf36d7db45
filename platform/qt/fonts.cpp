// Font resolution. The layouts ask for "宋体", which Linux systems rarely have under
// that name; asking for a list of families makes Qt take the first one installed for
// every character, so the face does not depend on the locale (Noto Serif CJK SC is the
// Song-style face closest to what the layouts ask for).
#include "platform/qt/fonts.h"

#include <algorithm>
#include <cstdlib>

#include <QStringList>

namespace torvaki {

QFont ToQFont(const Font& font) {
    QFont result;
    const QString face = QString::fromUtf8(font.face.data(), qsizetype(font.face.size()));
    result.setFamilies(QStringList() << face << QStringLiteral("SimSun")
                                     << QStringLiteral("Noto Serif CJK SC")
                                     << QStringLiteral("Noto Sans CJK SC"));
    // A negative height is the characters' height in pixels; a positive one is the
    // height of the whole cell, which we take as the same pixel size.
    if (font.height != 0) result.setPixelSize(std::abs(font.height));
    // The layouts use the 100..900 weight scale, as Qt 6 does; 0 means "normal".
    result.setWeight(font.weight > 0 ? QFont::Weight(std::clamp(font.weight, 1, 1000))
                                     : QFont::Normal);
    return result;
}

}  // namespace torvaki
