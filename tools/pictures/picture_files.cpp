// GIF87a and .ico encoders.
#include "picture_files.h"

#include <gif_lib.h>

#include <QtEndian>

namespace pictures {

namespace {

// giflib's output callback: EGifOpen stores the QByteArray pointer in UserData, and each chunk the
// encoder emits is appended there; returning length reports the whole chunk as written.
int GifAppend(GifFileType* gif, const GifByteType* bytes, int length) {
    static_cast<QByteArray*>(gif->UserData)->append(reinterpret_cast<const char*>(bytes), length);
    return length;
}

// Writes the screen descriptor with the palette as global colour table (colour resolution 8,
// background index 0), one full-size image descriptor with no local table or interlacing, then the
// rows of indices from the top.
bool WriteGif(GifFileType* gif, const IndexedImage& image, const Palette& palette) {
    std::vector<GifColorType> colours;
    for (const Rgb& c : palette) colours.push_back({c.r, c.g, c.b});
    ColorMapObject* map = GifMakeMapObject(int(colours.size()), colours.data());
    if (!map) return false;
    // Only the file's version stamp: without extension blocks this is GIF87a.
    EGifSetGifVersion(gif, false);
    const bool ok = EGifPutScreenDesc(gif, image.width, image.height, 8, 0, map) == GIF_OK &&
                    EGifPutImageDesc(gif, 0, 0, image.width, image.height, false, nullptr) == GIF_OK;
    GifFreeMapObject(map);
    if (!ok) return false;
    std::vector<GifPixelType> row(image.width);
    for (int y = 0; y < image.height; ++y) {
        for (int x = 0; x < image.width; ++x) row[x] = image.at(x, y);
        if (EGifPutLine(gif, row.data(), image.width) != GIF_OK) return false;
    }
    return true;
}

void AppendLe16(QByteArray& out, std::uint16_t v) {
    char bytes[2];
    qToLittleEndian(v, bytes);
    out.append(bytes, 2);
}

void AppendLe32(QByteArray& out, std::uint32_t v) {
    char bytes[4];
    qToLittleEndian(v, bytes);
    out.append(bytes, 4);
}

constexpr int kIconDirSize = 6;
constexpr int kIconEntrySize = 16;
constexpr int kBitmapHeaderSize = 40;
constexpr int kIconColours = 16;

// Rounds a row up to whole 32-bit words: 16 pixels take 8 bytes at 4 bits a pixel and 4 bytes at 1
// bit, and 20 pixels take 12 and 4.
int RowBytes(int width, int bitsPerPixel) { return (width * bitsPerPixel + 31) / 32 * 4; }

// BITMAPINFOHEADER, colour table, then the XOR (colour) and AND (mask) bitmaps, each
// stored bottom row first with rows padded to four bytes.
QByteArray IconBitmap(const IconPicture& picture, const Palette& palette) {
    const IndexedImage& image = picture.image;
    const int xorRow = RowBytes(image.width, 4);
    const int andRow = RowBytes(image.width, 1);
    QByteArray out;
    AppendLe32(out, kBitmapHeaderSize);
    AppendLe32(out, std::uint32_t(image.width));
    AppendLe32(out, std::uint32_t(image.height * 2));  // colour and mask together
    AppendLe16(out, 1);                                 // planes
    AppendLe16(out, 4);                                 // bits a pixel
    AppendLe32(out, 0);                                 // uncompressed
    // Image size counts both bitmaps, so a 16 by 16 picture gives (8 + 4) * 16 = 192 bytes.
    AppendLe32(out, std::uint32_t((xorRow + andRow) * image.height));
    AppendLe32(out, 0);
    AppendLe32(out, 0);
    AppendLe32(out, 0);  // all 16 colours used
    AppendLe32(out, 0);
    // Each colour table entry is blue, green, red and a zero byte; EncodeIco has already required
    // exactly 16 entries.
    for (const Rgb& c : palette) {
        out.append(char(c.b)).append(char(c.g)).append(char(c.r)).append(char(0));
    }
    for (int y = image.height - 1; y >= 0; --y) {
        QByteArray row(xorRow, '\0');
        for (int x = 0; x < image.width; ++x) {
            const bool clear = picture.transparent[std::size_t(y) * image.width + x];
            // A transparent pixel takes index 0 in the colour bitmap, and its AND mask bit is set
            // below.
            const int index = clear ? 0 : image.at(x, y);
            // Two pixels share a byte, and the even column takes the high nibble: x = 3 with index
            // 5 ORs 0x05 into row[1].
            row[x / 2] = char(row[x / 2] | (x % 2 == 0 ? index << 4 : index));
        }
        out.append(row);
    }
    for (int y = image.height - 1; y >= 0; --y) {
        QByteArray row(andRow, '\0');
        for (int x = 0; x < image.width; ++x) {
            if (picture.transparent[std::size_t(y) * image.width + x]) {
                // Mask bits run from the most significant bit, so x = 9 sets 0x40 in row[1].
                row[x / 8] = char(row[x / 8] | (0x80 >> (x % 8)));
            }
        }
        out.append(row);
    }
    return out;
}

}  // namespace

// The encoder is closed even after a failed write so its handle is released; a failure in writing
// or in closing gives an empty array.
QByteArray EncodeGif87(const IndexedImage& image, const Palette& palette) {
    QByteArray out;
    int error = 0;
    GifFileType* gif = EGifOpen(&out, GifAppend, &error);
    if (!gif) return {};
    const bool written = WriteGif(gif, image, palette);
    const bool closed = EGifCloseFile(gif, &error) == GIF_OK;
    return written && closed ? out : QByteArray();
}

QByteArray EncodeIco(const std::vector<IconPicture>& pictures, const Palette& palette) {
    // Directory entries and bitmap headers describe 16 colours at 4 bits a pixel, so any other
    // palette size gives an empty result.
    if (palette.size() != kIconColours) return {};
    std::vector<QByteArray> bitmaps;
    // Bitmaps are built first because the directory must give each one's size and offset; they
    // keep the order of pictures.
    for (const IconPicture& p : pictures) bitmaps.push_back(IconBitmap(p, palette));

    QByteArray out;
    AppendLe16(out, 0);  // reserved
    AppendLe16(out, 1);  // icon, not cursor
    AppendLe16(out, std::uint16_t(pictures.size()));
    // Image data starts after the header and directory: two pictures put the first bitmap at 6 +
    // 16 * 2 = 38, and a 296-byte 16 by 16 bitmap there puts the second at 334.
    std::uint32_t offset = kIconDirSize + kIconEntrySize * std::uint32_t(pictures.size());
    for (std::size_t i = 0; i < pictures.size(); ++i) {
        // Width and height take one byte each, and the height here is the picture's own, not the
        // doubled bitmap height.
        out.append(char(pictures[i].image.width)).append(char(pictures[i].image.height));
        out.append(char(kIconColours)).append(char(0));
        AppendLe16(out, 1);  // planes
        AppendLe16(out, 4);  // bits a pixel
        AppendLe32(out, std::uint32_t(bitmaps[i].size()));
        AppendLe32(out, offset);
        offset += std::uint32_t(bitmaps[i].size());
    }
    for (const QByteArray& b : bitmaps) out.append(b);
    return out;
}

}  // namespace pictures
