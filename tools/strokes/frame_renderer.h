// Draws the frames of a stroke animation and maps them onto one fixed palette.
//
// The palette holds the background, the navy ink, the faint guide and the warm colour of
// the stroke being written, with ramps between them for anti-aliased edges. Each pixel
// takes the nearest entry, so the same drawing always gives the same indices.
#pragma once

#include "frame_plan.h"
#include "stroke_path.h"

#include <QColor>
#include <QImage>
#include <cstdint>
#include <unordered_map>
#include <vector>

namespace strokes {

constexpr int kPictureSize = 150;

// The picture box background; index 0 of the palette, the transparent index of each frame.
constexpr QRgb kBackground = qRgb(244, 251, 255);
constexpr QRgb kInk = qRgb(0, 0, 128);
constexpr QRgb kGuide = qRgb(206, 218, 234);
constexpr QRgb kWriting = qRgb(226, 84, 36);

// The 64 palette entries, background first.
const std::vector<QRgb>& Palette();

// A frame as palette indices, row by row.
using IndexedFrame = std::vector<std::uint8_t>;

class FrameRenderer {
public:
    explicit FrameRenderer(const std::vector<StrokePath>& strokes) : strokes_(strokes) {}

    QImage draw(const Frame& frame) const;
    IndexedFrame quantise(const QImage& picture);

private:
    const std::vector<StrokePath>& strokes_;
    std::unordered_map<QRgb, std::uint8_t> cache_;  // colour -> nearest entry
};

}  // namespace strokes
