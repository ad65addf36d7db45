// Fixed colour tables and nearest-colour mapping for the indexed pictures that
// torvaki_pictures writes. No table depends on the picture it is applied to, so the
// mapping is the same on every run.
#pragma once

#include <QImage>

#include <cstdint>
#include <vector>

namespace pictures {

struct Rgb {
    std::uint8_t r, g, b;
    bool operator==(const Rgb&) const = default;
};

using Palette = std::vector<Rgb>;

// A picture as palette indices, row by row from the top.
struct IndexedImage {
    int width = 0;
    int height = 0;
    std::vector<std::uint8_t> pixels;
    std::uint8_t at(int x, int y) const { return pixels[std::size_t(y) * width + x]; }
};

// Straight-line blends between pairs of key colours: the keys first, then `steps`
// colours strictly between each pair, evenly spaced. Anti-aliased edges between two
// flat colours fall on these lines.
struct Ramp {
    Rgb from, to;
    int steps;
};
Palette PaletteFromRamps(const std::vector<Rgb>& keys, const std::vector<Ramp>& ramps);

// Index of the palette entry closest to c (weighted RGB distance; the lowest index wins
// a tie).
std::uint8_t NearestIndex(const Palette& palette, Rgb c);

// Maps every pixel's colour, alpha set aside, to its nearest palette entry (no
// dithering, so flat areas stay flat and text edges stay clean).
IndexedImage Quantise(const QImage& image, const Palette& palette);

}  // namespace pictures
