// libFuzzer target over the WAVE header check. Beyond not crashing, whatever ParseWave
// accepts must be playable as it says: the samples lie within the buffer right after a
// "data" chunk header that holds them, in whole frames of an accepted format; and the
// answer depends only on the bytes up to the end of the data chunk, so trailing bytes
// never change it.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <span>
#include <vector>

#include "platform/wave.h"

namespace {

void Require(bool ok, const char* what) {
    if (ok) return;
    std::fprintf(stderr, "ParseWave accepted a file it should not have: %s\n", what);
    std::abort();
}

std::uint32_t Le32(const std::uint8_t* p) {
    return std::uint32_t(p[0]) | std::uint32_t(p[1]) << 8 | std::uint32_t(p[2]) << 16 |
           std::uint32_t(p[3]) << 24;
}

bool SameClip(const torvaki::WaveClip& a, const torvaki::WaveClip& b) {
    return a.format == b.format && a.dataOffset == b.dataOffset && a.dataSize == b.dataSize;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::span<const std::uint8_t> file(data, size);
    const auto clip = torvaki::ParseWave(file);
    if (!clip) return 0;

    const torvaki::WaveFormat& f = clip->format;
    Require(f.channels >= 1 && f.channels <= 8, "channel count out of range");
    Require(f.sampleRate >= 1000 && f.sampleRate <= 192000, "sample rate out of range");
    Require(f.bitsPerSample == 8 || f.bitsPerSample == 16 || f.bitsPerSample == 32,
            "sample size out of range");
    Require(std::memcmp(data, "RIFF", 4) == 0 && std::memcmp(data + 8, "WAVE", 4) == 0,
            "not a RIFF WAVE file");

    // RIFF header, a "fmt " chunk of at least 16 bytes, and a data chunk header.
    Require(clip->dataOffset >= 12 + 8 + 16 + 8, "samples start inside the headers");
    Require(clip->dataOffset <= size && clip->dataSize <= size - clip->dataOffset,
            "samples run past the buffer");
    Require(clip->dataSize > 0, "no samples");
    const std::size_t frame = std::size_t(f.channels) * std::size_t(f.bitsPerSample) / 8;
    Require(clip->dataSize % frame == 0, "a partial frame");
    const std::uint8_t* header = data + clip->dataOffset - 8;
    Require(std::memcmp(header, "data", 4) == 0, "samples do not follow a data chunk header");
    Require(Le32(header + 4) >= clip->dataSize && Le32(header + 4) - clip->dataSize < frame,
            "sample count disagrees with the data chunk's size");

    // Cut just after the data chunk, and with junk appended: the same answer.
    const std::size_t end = clip->dataOffset + Le32(header + 4);
    const auto cut = torvaki::ParseWave(file.first(end));
    Require(cut && SameClip(*cut, *clip), "changed by the bytes after the samples");
    std::vector<std::uint8_t> longer(data, data + size);
    longer.insert(longer.end(), {0x64, 0x61, 0x74, 0x61, 0xff, 0xff, 0xff, 0xff, 0x01});
    const auto extended = torvaki::ParseWave(longer);
    Require(extended && SameClip(*extended, *clip), "changed by bytes appended to the file");
    return 0;
}
