// RIFF WAVE header check. Chunks are walked one by one; every chunk must fit in the
// buffer, and chunks of odd size are followed by one pad byte, as RIFF requires.
#include "platform/wave.h"

#include <cstring>

namespace torvaki {
namespace {

constexpr std::uint16_t kFormatPcm = 1;

std::uint32_t Le32(const std::uint8_t* p) {
    return std::uint32_t(p[0]) | std::uint32_t(p[1]) << 8 | std::uint32_t(p[2]) << 16 |
           std::uint32_t(p[3]) << 24;
}

std::uint16_t Le16(const std::uint8_t* p) { return std::uint16_t(p[0] | p[1] << 8); }

bool Tag(const std::uint8_t* p, const char (&tag)[5]) { return std::memcmp(p, tag, 4) == 0; }

// A "fmt " body we can play: PCM, 1 to 8 channels, a usual rate, 8/16/32-bit samples
// with a frame size that agrees with them.
std::optional<WaveFormat> ParseFormat(const std::uint8_t* body, std::size_t size) {
    if (size < 16 || Le16(body) != kFormatPcm) return std::nullopt;
    const WaveFormat format{Le16(body + 2), int(Le32(body + 4)), Le16(body + 14)};
    const int blockAlign = Le16(body + 12);
    if (format.channels < 1 || format.channels > 8) return std::nullopt;
    if (format.sampleRate < 1000 || format.sampleRate > 192000) return std::nullopt;
    if (format.bitsPerSample != 8 && format.bitsPerSample != 16 && format.bitsPerSample != 32)
        return std::nullopt;
    if (blockAlign != format.channels * format.bitsPerSample / 8) return std::nullopt;
    return format;
}

}  // namespace

std::optional<WaveClip> ParseWave(std::span<const std::uint8_t> file) {
    const std::uint8_t* bytes = file.data();
    const std::size_t size = file.size();
    if (size < 12 || !Tag(bytes, "RIFF") || !Tag(bytes + 8, "WAVE")) return std::nullopt;

    std::optional<WaveFormat> format;
    std::size_t offset = 12;
    while (size - offset >= 8) {
        const std::uint8_t* header = bytes + offset;
        const std::size_t bodySize = Le32(header + 4);
        const std::size_t bodyOffset = offset + 8;
        if (bodySize > size - bodyOffset) return std::nullopt;  // runs past the buffer

        if (Tag(header, "fmt ")) {
            format = ParseFormat(bytes + bodyOffset, bodySize);
            if (!format) return std::nullopt;
        } else if (Tag(header, "data")) {
            if (!format) return std::nullopt;
            const std::size_t frameSize = std::size_t(format->channels) * format->bitsPerSample / 8;
            const std::size_t whole = bodySize - bodySize % frameSize;
            if (whole == 0) return std::nullopt;
            return WaveClip{*format, bodyOffset, whole};
        }
        offset = bodyOffset + bodySize + (bodySize & 1);
        if (offset > size) break;
    }
    return std::nullopt;
}

}  // namespace torvaki
