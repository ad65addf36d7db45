// Where each piece of built-in content lives among the embedded resources. The build
// embeds every file under content/ at the same relative path below ":/".
#pragma once

#include <string>

#include "platform/platform.h"

namespace torvaki {

inline std::string ResourcePath(SoundClip clip) {
    return ":/clips/" + std::string(clip.name) + ".wav";
}

inline std::string ResourcePath(Picture picture) {
    switch (picture.kind) {
    case PictureKind::Banner: return ":/banner.gif";
    case PictureKind::StrokeAnimation: break;
    }
    return ":/strokes/" + std::string(picture.name) + ".gif";
}

inline constexpr const char* kIconResource = ":/icon.ico";

}  // namespace torvaki
