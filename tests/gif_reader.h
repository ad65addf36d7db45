// A minimal GIF reader of the tests' own, so that the checks of the stroke animations do
// not lean on the library that wrote them: header, global colour table, loop count, and
// every frame's control block and decoded pixels.
#pragma once

#include <QByteArray>

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace torvaki::testing {

// One image as read, together with the graphic control block that came before it, if any. When
// hasControl is false, delayCs and transparentIndex keep -1. pixels holds the decoded palette
// indices as they come out of the LZW stream; their count is not checked against width times
// height.
struct GifFrame {
    bool hasControl = false;
    int disposal = 0;
    bool transparent = false;
    int transparentIndex = -1;
    int delayCs = -1;
    int left = -1, top = -1, width = 0, height = 0;
    bool localTable = false;
    bool interlaced = false;
    std::vector<std::uint8_t> pixels;
};

struct GifFile {
    std::string version;
    int width = 0, height = 0;
    std::vector<std::uint32_t> globalTable;  // 0xRRGGBB
    std::optional<int> loopCount;
    bool loopBeforeFirstImage = false;
    std::vector<GifFrame> frames;
};

// A read past the end returns 0 and sets a sticky failed_ flag instead of stopping, so the caller
// can read a whole block and check failed() once. bytes_ is a reference, so the QByteArray must
// outlive the reader.
class ByteReader {
public:
    explicit ByteReader(const QByteArray& bytes) : bytes_(bytes) {}
    bool has(qsizetype n) const { return pos_ + n <= bytes_.size(); }
    int u8() { return has(1) ? std::uint8_t(bytes_[pos_++]) : (failed_ = true, 0); }
    int u16() {
        // The low byte is read into a named variable first because the order in which the operands
        // of | are evaluated is unspecified; this keeps little-endian order, so bytes 0x34 0x12
        // give 0x1234.
        const int lo = u8();
        return lo | (u8() << 8);
    }
    std::string text(int n) {
        std::string s;
        for (int i = 0; i < n; ++i) s += char(u8());
        return s;
    }
    // Data sub-blocks up to and including the zero-length terminator.
    std::vector<std::uint8_t> subBlocks() {
        std::vector<std::uint8_t> data;
        // Each size byte is followed by that many data bytes, and the loop consumes the zero
        // terminator. If the input is cut short, the bytes read so far are returned and failed()
        // is set.
        for (int size = u8(); size > 0 && !failed_; size = u8())
            for (int i = 0; i < size; ++i) data.push_back(std::uint8_t(u8()));
        return data;
    }
    bool failed() const { return failed_; }
    bool atEnd() const { return pos_ == bytes_.size(); }

private:
    const QByteArray& bytes_;
    qsizetype pos_ = 0;
    bool failed_ = false;
};

// GIF's variable-width LZW, codes packed from the least significant bit.
inline std::optional<std::vector<std::uint8_t>> DecodeLzw(int minCodeSize,
                                                   const std::vector<std::uint8_t>& data) {
    if (minCodeSize < 2 || minCodeSize > 8) return std::nullopt;
    // With minCodeSize 2, clear is 4, end is 5, and the first code that can be added is 6.
    const int clear = 1 << minCodeSize, end = clear + 1;
    std::vector<std::vector<std::uint8_t>> table;
    auto reset = [&] {
        // The clear and end slots stay empty vectors, so the empty() test below rejects them as
        // data codes.
        table.assign(clear + 2, {});
        for (int i = 0; i < clear; ++i) table[i] = {std::uint8_t(i)};
    };
    reset();
    int codeSize = minCodeSize + 1;
    int previous = -1;
    std::size_t bit = 0;
    std::vector<std::uint8_t> out;
    while (bit + codeSize <= data.size() * 8) {
        int code = 0;
        for (int i = 0; i < codeSize; ++i, ++bit)
            code |= ((data[bit / 8] >> (bit % 8)) & 1) << i;
        if (code == clear) {
            reset();
            codeSize = minCodeSize + 1;
            previous = -1;
            continue;
        }
        if (code == end) return out;
        std::vector<std::uint8_t> entry;
        // The next unassigned code may be sent before it is added; it then stands for the previous
        // entry plus that entry's first byte. Any other unknown code, or such a code straight
        // after a clear, is an error.
        if (code < int(table.size()) && !table[code].empty()) {
            entry = table[code];
        } else if (code == int(table.size()) && previous >= 0) {
            entry = table[previous];
            entry.push_back(table[previous][0]);
        } else {
            return std::nullopt;
        }
        out.insert(out.end(), entry.begin(), entry.end());
        // No entry is added for the first code after a clear. The table stops growing at 4096
        // entries, and from then on codes stay 12 bits wide until a clear arrives.
        if (previous >= 0 && table.size() < 4096) {
            std::vector<std::uint8_t> added = table[previous];
            added.push_back(entry[0]);
            table.push_back(std::move(added));
            // The width grows once the table fills the current code space: with minCodeSize 2,
            // codes start at 3 bits and become 4 bits when the table reaches 8 entries.
            if (int(table.size()) == (1 << codeSize) && codeSize < 12) ++codeSize;
        }
        previous = code;
    }
    return std::nullopt;  // no end code
}

// Reads the whole file; a message names the first thing that is not as GIF89a wants.
inline std::optional<GifFile> ReadGif(const QByteArray& bytes, std::string* error) {
    ByteReader in(bytes);
    GifFile gif;
    gif.version = in.text(6);
    gif.width = in.u16();
    gif.height = in.u16();
    const int packed = in.u8();
    in.u8();  // background index
    in.u8();  // aspect
    if (packed & 0x80)
        for (int i = 0; i < (2 << (packed & 7)); ++i) {
            const int r = in.u8(), g = in.u8(), b = in.u8();
            gif.globalTable.push_back(std::uint32_t(r << 16 | g << 8 | b));
        }
    // A graphic control block is held here until the next image descriptor, which takes it; it is
    // then reset so that it never carries over to a later image.
    GifFrame pending;
    while (!in.failed()) {
        const int introducer = in.u8();
        if (introducer == 0x3B) break;
        if (introducer == 0x21) {
            const int label = in.u8();
            if (label == 0xF9) {
                const std::vector<std::uint8_t> b = in.subBlocks();
                // The comma expression stores the message and then returns nullopt, so error must
                // point at a string.
                if (b.size() != 4) return *error = "graphic control block of wrong size", std::nullopt;
                pending.hasControl = true;
                pending.disposal = (b[0] >> 2) & 7;
                pending.transparent = b[0] & 1;
                pending.delayCs = b[1] | b[2] << 8;
                pending.transparentIndex = b[3];
            } else if (label == 0xFF) {
                const std::vector<std::uint8_t> b = in.subBlocks();
                // The loop block is an 11-byte identifier followed by the sub-block 1, lo, hi,
                // which together make 14 bytes. Any other application block is read and ignored.
                if (b.size() == 14 && std::string(b.begin(), b.begin() + 11) == "NETSCAPE2.0" &&
                    b[11] == 1) {
                    gif.loopCount = b[12] | b[13] << 8;
                    gif.loopBeforeFirstImage = gif.frames.empty();
                }
            } else {
                in.subBlocks();
            }
        } else if (introducer == 0x2C) {
            GifFrame frame = pending;
            pending = GifFrame();
            frame.left = in.u16();
            frame.top = in.u16();
            frame.width = in.u16();
            frame.height = in.u16();
            const int flags = in.u8();
            frame.localTable = flags & 0x80;
            frame.interlaced = flags & 0x40;
            if (frame.localTable)
                for (int i = 0; i < 3 * (2 << (flags & 7)); ++i) in.u8();
            const int minCodeSize = in.u8();
            const auto pixels = DecodeLzw(minCodeSize, in.subBlocks());
            if (!pixels) return *error = "broken image data", std::nullopt;
            frame.pixels = *pixels;
            gif.frames.push_back(std::move(frame));
        } else {
            return *error = "unknown block " + std::to_string(introducer), std::nullopt;
        }
    }
    // This catches a read that ran past the end somewhere in the last block handled.
    if (in.failed()) return *error = "file ends inside a block", std::nullopt;
    // Any byte after the 0x3B trailer is rejected.
    if (!in.atEnd()) return *error = "bytes after the trailer", std::nullopt;
    return gif;
}

}  // namespace torvaki::testing
