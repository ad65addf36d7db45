// Fixed palettes: ramps between key colours and nearest-colour mapping.
#include "palette.h"

#include <cmath>
#include <limits>

namespace pictures {

namespace {

// The difference is computed in int, so falling ramps work. For example, a=255, b=220, t=0.5 gives
// 237.5, which rounds to 238.
std::uint8_t Mix(std::uint8_t a, std::uint8_t b, double t) {
    return std::uint8_t(std::lround(a + (b - a) * t));
}

}  // namespace

// Keys come first, then the interior points of each ramp. Since t = i/(steps+1) for i from 1 to
// steps, the end colours themselves are never repeated. One step gives the midpoint, and the size
// is the key count plus the sum of the steps.
Palette PaletteFromRamps(const std::vector<Rgb>& keys, const std::vector<Ramp>& ramps) {
    Palette palette = keys;
    for (const Ramp& ramp : ramps) {
        for (int i = 1; i <= ramp.steps; ++i) {
            const double t = double(i) / (ramp.steps + 1);
            palette.push_back({Mix(ramp.from.r, ramp.to.r, t), Mix(ramp.from.g, ramp.to.g, t),
                               Mix(ramp.from.b, ramp.to.b, t)});
        }
    }
    return palette;
}

// Ties keep the lower index because the comparison is strict. An empty palette yields 0. The
// palette should hold at most 256 colours for the index to fit the return type.
std::uint8_t NearestIndex(const Palette& palette, Rgb c) {
    // Green counts most and blue least, roughly as the eye weighs them.
    int best = 0;
    long bestDistance = std::numeric_limits<long>::max();
    for (int i = 0; i < int(palette.size()); ++i) {
        const long dr = long(c.r) - palette[i].r;
        const long dg = long(c.g) - palette[i].g;
        const long db = long(c.b) - palette[i].b;
        // The largest value is 9 × 255² = 585225, well inside long.
        const long distance = 3 * dr * dr + 4 * dg * dg + 2 * db * db;
        if (distance < bestDistance) {
            bestDistance = distance;
            best = i;
        }
    }
    return std::uint8_t(best);
}

// One byte per pixel in row-major order, so pixel (x, y) is at y*width + x.
IndexedImage Quantise(const QImage& image, const Palette& palette) {
    // Straight (not premultiplied) colours; alpha is the caller's business.
    const QImage rgb = image.convertToFormat(QImage::Format_ARGB32);
    IndexedImage out{rgb.width(), rgb.height(), {}};
    out.pixels.reserve(std::size_t(out.width) * out.height);
    for (int y = 0; y < rgb.height(); ++y) {
        const auto* line = reinterpret_cast<const QRgb*>(rgb.constScanLine(y));
        for (int x = 0; x < rgb.width(); ++x) {
            const QRgb p = line[x];
            out.pixels.push_back(NearestIndex(
                palette, {std::uint8_t(qRed(p)), std::uint8_t(qGreen(p)), std::uint8_t(qBlue(p))}));
        }
    }
    return out;
}

}  // namespace pictures
