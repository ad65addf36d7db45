// The WAVE header check: which files are played, and which bytes of them.
#include <gtest/gtest.h>

#include "platform/wave.h"
#include "wave_builder.h"

namespace torvaki {
namespace {

using namespace torvaki::testing;

// One case per file. An empty format means the file must be rejected, and then the offset and size
// are not checked. For the plain file the offset is 44: 12 bytes of RIFF header, 8 of fmt header,
// 16 of fmt body and 8 of data header.
struct WaveCase {
    const char* name;
    Bytes file;
    std::optional<WaveFormat> format;  // none: rejected
    std::size_t dataOffset = 0;
    std::size_t dataSize = 0;
};

// Takes the bytes by value and shortens them. Cut(GoodWave(), 20) keeps the 12-byte RIFF header
// and only the first 8 bytes of the fmt chunk.
Bytes Cut(Bytes bytes, std::size_t size) {
    bytes.resize(size);
    return bytes;
}

// Makes the header claim a size while the body stays as built, because Riff writes declaredSize in
// place of the body's real length.
Chunk Sized(Chunk chunk, std::uint32_t declared) {
    chunk.declaredSize = declared;
    return chunk;
}

// Expected offsets follow the chunk layout. Two extension bytes make the fmt body 18, so the data
// starts at 12+8+18+8 = 46. The padded LIST takes 8+3+1, so the data starts at 44+12 = 56. An
// 801-byte data chunk yields 800 bytes, which is 400 whole 2-byte frames.
std::vector<WaveCase> Cases() {
    const WaveFormat mono16{1, 8000, 16};
    // Declared as 3 bytes. Riff appends a zero after it so the next chunk starts on an even
    // offset.
    const Chunk list{"LIST", {'a', 'b', 'c'}, {}};  // odd size: one pad byte follows
    return {
        {"good", GoodWave(400), mono16, 44, 800},
        {"good 8-bit stereo", Riff({FmtChunk(2, 22050, 8), DataChunk(100)}), WaveFormat{2, 22050, 8},
         44, 100},
        {"fmt with extension bytes", Riff({FmtChunk(1, 8000, 16, 1, {}, 2), DataChunk(8)}), mono16,
         46, 8},
        {"odd chunk before data is padded", Riff({FmtChunk(), list, DataChunk(8)}), mono16, 56, 8},
        {"odd data size keeps whole frames", Riff({FmtChunk(), DataChunk(801)}), mono16, 44, 800},
        {"bytes after the data", [] {
             // The five trailing bytes are appended after Riff has set the RIFF size, so that size
             // does not count them.
             Bytes b = GoodWave(4);
             b.insert(b.end(), 5, 0xAA);
             return b;
         }(), mono16, 44, 8},
        {"empty buffer", {}, {}},
        {"header cut short", Cut(GoodWave(), 20), {}},
        {"cut inside the data", Cut(GoodWave(400), 500), {}},
        {"data chunk claims past the end", Riff({FmtChunk(), Sized(DataChunk(800), 801)}), {}},
        {"data size near 4 GiB", Riff({FmtChunk(), Sized(DataChunk(8), 0xFFFFFFF0u)}), {}},
        {"other chunk runs past the end", Riff({FmtChunk(), Sized(list, 5000), DataChunk(8)}), {}},
        {"RIFX tag", Riff({FmtChunk(), DataChunk(8)}, "RIFX"), {}},
        {"not WAVE", Riff({FmtChunk(), DataChunk(8)}, "RIFF", "AVI "), {}},
        {"no fmt chunk", Riff({DataChunk(8)}), {}},
        {"data before fmt", Riff({DataChunk(8), FmtChunk()}), {}},
        {"no data chunk", Riff({FmtChunk()}), {}},
        {"fmt too short", Riff({Chunk{"fmt ", Cut(FmtChunk().body, 14), {}}, DataChunk(8)}), {}},
        {"float samples", Riff({FmtChunk(1, 8000, 32, 3), DataChunk(8)}), {}},
        {"extensible format", Riff({FmtChunk(1, 8000, 16, 0xFFFE), DataChunk(8)}), {}},
        {"no channels", Riff({FmtChunk(0, 8000, 16), DataChunk(8)}), {}},
        {"rate zero", Riff({FmtChunk(1, 0, 16), DataChunk(8)}), {}},
        {"12-bit samples", Riff({FmtChunk(1, 8000, 12), DataChunk(8)}), {}},
        {"frame size disagrees", Riff({FmtChunk(1, 8000, 16, 1, 4), DataChunk(8)}), {}},
        {"empty data", Riff({FmtChunk(), DataChunk(0)}), {}},
        {"less than one frame", Riff({FmtChunk(), DataChunk(1)}), {}},
    };
}

TEST(WaveTest, HeaderCheckAcceptsOnlyPlayableFiles) {
    // Each case gets a scoped trace with its name. An ASSERT failure returns from the whole test,
    // so later cases do not run.
    for (const WaveCase& c : Cases()) {
        SCOPED_TRACE(c.name);
        const auto clip = ParseWave(c.file);
        ASSERT_EQ(clip.has_value(), c.format.has_value());
        if (!clip) continue;
        EXPECT_EQ(clip->format, *c.format);
        EXPECT_EQ(clip->dataOffset, c.dataOffset);
        EXPECT_EQ(clip->dataSize, c.dataSize);
        // Whatever is accepted, the reported data range must lie within the buffer.
        EXPECT_LE(clip->dataOffset + clip->dataSize, c.file.size());
    }
}

}  // namespace
}  // namespace torvaki
