// Reads the header of a RIFF WAVE file held in memory: where its PCM samples lie and in
// what format. Knows nothing of sound output; the toolkit layer plays what this accepts.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>

namespace torvaki {

struct WaveFormat {
    int channels = 0;
    int sampleRate = 0;
    int bitsPerSample = 0;  // 8 (unsigned), 16 or 32 (signed)
    friend constexpr bool operator==(WaveFormat, WaveFormat) = default;
};

struct WaveClip {
    WaveFormat format;
    std::size_t dataOffset = 0;  // first sample byte within the file
    std::size_t dataSize = 0;    // whole frames only, never 0
};

// The clip's format and samples, or nothing when the file is not a plain PCM WAVE file
// whose "fmt " chunk comes before a "data" chunk that lies wholly within the buffer.
std::optional<WaveClip> ParseWave(std::span<const std::uint8_t> file);

}  // namespace torvaki
