// Writes a stroke animation as a GIF89a file with giflib: one global palette, a
// NETSCAPE2.0 loop count, and for every frame the whole picture, its delay, the
// transparent index 0 and disposal "restore to background".
#pragma once

#include "frame_renderer.h"

#include <QByteArray>
#include <QString>
#include <optional>
#include <vector>

namespace strokes {

constexpr int kLoopCount = 1000;

struct TimedFrame {
    IndexedFrame indices;
    int delayCs = 0;
};

// The GIF file's bytes, or nothing with an error message.
std::optional<QByteArray> EncodeGif(const std::vector<TimedFrame>& frames, QString* error);

}  // namespace strokes
