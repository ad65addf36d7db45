/*
 * Encodes the planned frames as one animated GIF in memory with giflib. EncodeGif opens an encoder
 * that appends to a QByteArray. It writes the screen descriptor with the 64-colour palette as
 * global table and the loop extension. Then for each frame it writes a graphics control extension
 * and the full picture, and it closes the encoder. The first failure stops the writing, and its
 * giflib message comes back through error.
 */
#include "gif_writer.h"

#include <gif_lib.h>

namespace strokes {
namespace {

int AppendToBuffer(GifFileType* gif, const GifByteType* bytes, int length) {
    static_cast<QByteArray*>(gif->UserData)->append(reinterpret_cast<const char*>(bytes), length);
    return length;
}

bool PutLoopCount(GifFileType* gif) {
    static const GifByteType kApplication[] = "NETSCAPE2.0";
    // Sub-block 1 carries the loop count low byte first, so 1000 is written as 0xE8 0x03 after the
    // 11-byte identifier.
    const GifByteType loop[3] = {1, GifByteType(kLoopCount & 0xff), GifByteType(kLoopCount >> 8)};
    return EGifPutExtensionLeader(gif, APPLICATION_EXT_FUNC_CODE) == GIF_OK &&
                  EGifPutExtensionBlock(gif, 11, kApplication) == GIF_OK &&
                  EGifPutExtensionBlock(gif, 3, loop) == GIF_OK &&
                  EGifPutExtensionTrailer(gif) == GIF_OK;
}

bool PutFrame(GifFileType* gif, const TimedFrame& frame) {
    GraphicsControlBlock control{};
    control.DisposalMode = DISPOSE_BACKGROUND;
    control.UserInputFlag = false;
    control.DelayTime = frame.delayCs;
    // Index 0 is the background colour, so background pixels are left transparent.
    control.TransparentColor = 0;
    GifByteType extension[4];
    EGifGCBToExtension(&control, extension);
    if (EGifPutExtension(gif, GRAPHICS_EXT_FUNC_CODE, 4, extension) != GIF_OK)
        return false;
    if (EGifPutImageDesc(gif, 0, 0, kPictureSize, kPictureSize, false, nullptr) != GIF_OK)
        return false;
    for (int y = 0; y < kPictureSize; ++y) {
        // frame.indices must hold kPictureSize * kPictureSize entries; the cast is needed because
        // EGifPutLine takes a non-const row.
        auto* row = const_cast<GifPixelType*>(frame.indices.data() + std::size_t(y) * kPictureSize);
        if (EGifPutLine(gif, row, kPictureSize) != GIF_OK)
            return false;
    }
    return true;
}

}  // namespace

std::optional<QByteArray> EncodeGif(const std::vector<TimedFrame>& frames, QString* error) {
    QByteArray bytes;
    int status = 0;
    GifFileType* gif = EGifOpen(&bytes, AppendToBuffer, &status);
    if (!gif) {
        *error = QString::fromUtf8(GifErrorString(status));
        return std::nullopt;
    }
    // The version is set to GIF89a because the loop and frame extensions belong to that version.
    EGifSetGifVersion(gif, true);

    std::vector<GifColorType> colours;
    for (QRgb rgb : Palette())
        colours.push_back({GifByteType(qRed(rgb)), GifByteType(qGreen(rgb)), GifByteType(qBlue(rgb))});
    ColorMapObject* map = GifMakeMapObject(int(colours.size()), colours.data());

    bool ok = map && EGifPutScreenDesc(gif, kPictureSize, kPictureSize, 8, 0, map) == GIF_OK &&
                        PutLoopCount(gif);
    for (std::size_t i = 0; ok && i < frames.size(); ++i)
        ok = PutFrame(gif, frames[i]);
    // The message is taken before EGifCloseFile releases gif; a close failure replaces it only
    // when everything before had succeeded.
    if (!ok)
        *error = QString::fromUtf8(GifErrorString(gif->Error));
    GifFreeMapObject(map);
    if (EGifCloseFile(gif, &status) != GIF_OK && ok) {
        *error = QString::fromUtf8(GifErrorString(status));
        ok = false;
    }
    return ok ? std::optional<QByteArray>(bytes) : std::nullopt;
}

}  // namespace strokes
