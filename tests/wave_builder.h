// Builds small RIFF WAVE files for tests, chunk by chunk, so that each test can break
// exactly one thing in an otherwise good file.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace torvaki::testing {

using Bytes = std::vector<std::uint8_t>;

inline void PutLe(Bytes& out, std::uint32_t value, int bytes) {
    for (int i = 0; i < bytes; ++i) out.push_back(std::uint8_t(value >> (8 * i)));
}

struct Chunk {
    std::string id;
    Bytes body;
    std::optional<std::uint32_t> declaredSize;  // what the header claims, if not the truth
};

inline Chunk FmtChunk(int channels = 1, int rate = 8000, int bits = 16, int tag = 1,
                      std::optional<int> blockAlign = {}, int extraBytes = 0) {
    Bytes body;
    const int align = blockAlign.value_or(channels * bits / 8);
    PutLe(body, std::uint32_t(tag), 2);
    PutLe(body, std::uint32_t(channels), 2);
    PutLe(body, std::uint32_t(rate), 4);
    PutLe(body, std::uint32_t(rate * align), 4);
    PutLe(body, std::uint32_t(align), 2);
    PutLe(body, std::uint32_t(bits), 2);
    body.resize(body.size() + std::size_t(extraBytes), 0);
    return {"fmt ", body, {}};
}

// A 16-bit mono tone of the given number of samples.
inline Chunk DataChunk(std::size_t bytes) {
    Bytes body(bytes);
    for (std::size_t i = 0; i < bytes; ++i) body[i] = std::uint8_t((i / 2) % 16 < 8 ? 0x10 : 0xF0);
    return {"data", body, {}};
}

inline Bytes Riff(const std::vector<Chunk>& chunks, std::string riff = "RIFF",
                  std::string wave = "WAVE") {
    Bytes out(riff.begin(), riff.end());
    PutLe(out, 0, 4);
    out.insert(out.end(), wave.begin(), wave.end());
    for (const Chunk& chunk : chunks) {
        out.insert(out.end(), chunk.id.begin(), chunk.id.end());
        PutLe(out, chunk.declaredSize.value_or(std::uint32_t(chunk.body.size())), 4);
        out.insert(out.end(), chunk.body.begin(), chunk.body.end());
        if (chunk.body.size() % 2) out.push_back(0);
    }
    const std::uint32_t riffSize = std::uint32_t(out.size() - 8);
    for (int i = 0; i < 4; ++i) out[4 + std::size_t(i)] = std::uint8_t(riffSize >> (8 * i));
    return out;
}

// A good clip: 16-bit mono at 8000 Hz, `samples` samples long.
inline Bytes GoodWave(std::size_t samples = 400) {
    return Riff({FmtChunk(), DataChunk(samples * 2)});
}

}  // namespace torvaki::testing
