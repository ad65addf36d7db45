// File encoders for indexed pictures: a still GIF87a through giflib, and a Windows
// icon file of 4-bit bitmaps written by hand.
#pragma once

#include "palette.h"

#include <QByteArray>

#include <vector>

namespace pictures {

// A GIF87a with one global table holding the whole palette (2 to 256 colours, a power
// of two), one image and no extension blocks. Empty on failure.
QByteArray EncodeGif87(const IndexedImage& image, const Palette& palette);

// One picture of an icon file: its colours and which pixels are transparent.
struct IconPicture {
    IndexedImage image;
    std::vector<bool> transparent;  // row by row from the top, as image.pixels
};

// An .ico whose entries are 16-colour bitmaps (4 bits a pixel, with AND masks), in the
// order given; every picture uses the same 16-colour palette.
QByteArray EncodeIco(const std::vector<IconPicture>& pictures, const Palette& palette);

}  // namespace pictures
