// The launcher's banner and the program icon as the program embeds them: their file
// formats, that they decode, and that tools/pictures still draws them byte for byte.
#include <QFile>
#include <QImage>
#include <QImageReader>
#include <QBuffer>
#include <QProcess>
#include <QTemporaryDir>
#include <QtEndian>

#include <gtest/gtest.h>

#include <algorithm>

namespace {

// Returns an empty array when the file cannot be opened, so a missing resource surfaces as a walk
// error or a failed size check rather than as an exception.
QByteArray ReadAll(const QString& path) {
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// What a walk over a GIF's blocks finds.
struct GifBlocks {
    QByteArray version;
    int width = 0;
    int height = 0;
    int globalColours = 0;  // 0: no global table
    int images = 0;
    int extensions = 0;
    bool trailerLast = false;  // the trailer ends the file
    QString error;
};

// Skips data sub-blocks from pos up to and past their zero terminator.
bool SkipSubBlocks(const QByteArray& gif, qsizetype& pos) {
    while (pos < gif.size()) {
        const int length = quint8(gif[pos++]);
        if (length == 0) return true;
        pos += length;
    }
    return false;
}

// Reads the 13-byte header, skips any global colour table, then steps from block to block by
// introducer byte. Each early return sets error through the comma operator and hands back what was
// counted so far.
GifBlocks WalkGif(const QByteArray& gif) {
    GifBlocks b;
    if (gif.size() < 13) return b.error = "shorter than a header", b;
    const auto* data = reinterpret_cast<const uchar*>(gif.constData());
    b.version = gif.left(6);
    b.width = qFromLittleEndian<quint16>(data + 6);
    b.height = qFromLittleEndian<quint16>(data + 8);
    const int flags = data[10];
    qsizetype pos = 13;
    if (flags & 0x80) {
        // The low three bits hold the table size as a power of two. For example, bits 7 give 2 <<
        // 7 = 256 entries, which is 768 bytes to skip.
        b.globalColours = 2 << (flags & 7);
        pos += 3 * b.globalColours;
    }
    while (pos < gif.size()) {
        const int introducer = data[pos++];
        if (introducer == 0x3B) {
            // Bytes after the trailer give no error, but they leave trailerLast false.
            b.trailerLast = pos == gif.size();
            return b;
        }
        if (introducer == 0x21) {
            ++b.extensions;
            // An extension is the introducer, one label byte and then data sub-blocks, so only the
            // label needs skipping here.
            ++pos;  // label
        } else if (introducer == 0x2C) {
            ++b.images;
            // The image descriptor has 9 bytes after the introducer: four 16-bit position and size
            // fields, then a flags byte at offset 8. The image is counted before this bounds
            // check, so a truncated descriptor still raises images.
            if (pos + 9 > gif.size()) break;
            const int imageFlags = data[pos + 8];
            pos += 9;
            // A local colour table uses the same size rule as the global one.
            if (imageFlags & 0x80) pos += 3 * (2 << (imageFlags & 7));
            ++pos;  // LZW minimum code size
        } else {
            return b.error = QString("unknown block 0x%1 at %2").arg(introducer, 2, 16, QChar('0')).arg(pos - 1), b;
        }
        // Sub-blocks that run past the end break out of the loop, which reports the same error as
        // a file that simply stops.
        if (!SkipSubBlocks(gif, pos)) break;
    }
    return b.error = "ends without a trailer", b;
}

TEST(BannerPicture, IsAStillGif87aOf150By50With256Colours) {
    const GifBlocks b = WalkGif(ReadAll(":/banner.gif"));
    ASSERT_TRUE(b.error.isEmpty()) << b.error.toStdString();
    EXPECT_EQ(b.version, "GIF87a");
    EXPECT_EQ(b.width, 150);
    EXPECT_EQ(b.height, 50);
    EXPECT_EQ(b.globalColours, 256);
    EXPECT_EQ(b.images, 1);
    EXPECT_EQ(b.extensions, 0) << "extension blocks (graphic control, looping) make it GIF89a";
    EXPECT_TRUE(b.trailerLast);
}

TEST(BannerPicture, DecodesToLightGroundWithDarkText) {
    const QImage banner = QImage::fromData(ReadAll(":/banner.gif"), "GIF");
    ASSERT_FALSE(banner.isNull());
    ASSERT_EQ(banner.size(), QSize(150, 50));
    const QColor corner = banner.pixelColor(0, 0);
    // The smallest channel is checked so that a saturated light colour such as pure yellow does
    // not pass as light ground.
    EXPECT_GE(std::min({corner.red(), corner.green(), corner.blue()}), 220) << "ground is not light";
    int dark = 0;
    for (int y = 0; y < banner.height(); ++y) {
        for (int x = 0; x < banner.width(); ++x) {
            const QColor c = banner.pixelColor(x, y);
            // A pixel counts as dark when its channel sum is under 200. The 150 required below is
            // 2 % of the 7500 pixels.
            if (c.red() + c.green() + c.blue() < 200) ++dark;
        }
    }
    EXPECT_GT(dark, 150) << "no text drawn";
}

// One entry of an icon directory and the bitmap it points to.
struct IconEntry {
    int width, height, colours, bitCount;
    quint32 size, offset;
    quint32 headerSize;
    qint32 bitmapWidth, bitmapHeight;
    int bitmapBitCount;
};

// Requires type 1 at offset 2 and reads the image count at offset 4. Directory entries are 16
// bytes each, starting at offset 6, and the loop stops at the first entry that would run past the
// end.
std::vector<IconEntry> IconEntries(const QByteArray& ico) {
    const auto* data = reinterpret_cast<const uchar*>(ico.constData());
    std::vector<IconEntry> entries;
    if (ico.size() < 6 || qFromLittleEndian<quint16>(data + 2) != 1) return entries;
    const int count = qFromLittleEndian<quint16>(data + 4);
    for (int i = 0; i < count && 6 + 16 * (i + 1) <= ico.size(); ++i) {
        const uchar* e = data + 6 + 16 * i;
        // Width, height and colour count are single bytes, and the bit count sits at offset 6. The
        // four bitmap fields start at 0 and stay 0 unless the check below passes.
        IconEntry entry{e[0], e[1], e[2], qFromLittleEndian<quint16>(e + 6),
                        qFromLittleEndian<quint32>(e + 8), qFromLittleEndian<quint32>(e + 12), 0, 0, 0, 0};
        // The bitmap header is read only when the whole entry lies inside the file and is at least
        // 40 bytes long.
        if (qsizetype(entry.offset) + entry.size <= ico.size() && entry.size >= 40) {
            const uchar* bmp = data + entry.offset;
            entry.headerSize = qFromLittleEndian<quint32>(bmp);
            // This is a BITMAPINFOHEADER: width at 4, height at 8 and bit count at 14.
            entry.bitmapWidth = qFromLittleEndian<qint32>(bmp + 4);
            entry.bitmapHeight = qFromLittleEndian<qint32>(bmp + 8);
            entry.bitmapBitCount = qFromLittleEndian<quint16>(bmp + 14);
        }
        entries.push_back(entry);
    }
    return entries;
}

TEST(ProgramIcon, Holds32And16PixelBitmapsIn16ColoursWithMasks) {
    const std::vector<IconEntry> entries = IconEntries(ReadAll(":/icon.ico"));
    ASSERT_EQ(entries.size(), 2u);
    const int sizes[] = {32, 16};
    for (std::size_t i = 0; i < entries.size(); ++i) {
        const IconEntry& e = entries[i];
        const int n = sizes[i];
        SCOPED_TRACE(testing::Message() << n << "x" << n);
        EXPECT_EQ(e.width, n);
        EXPECT_EQ(e.height, n);
        EXPECT_EQ(e.colours, 16);
        EXPECT_EQ(e.bitCount, 4);
        EXPECT_EQ(e.headerSize, 40u);
        EXPECT_EQ(e.bitmapWidth, n);
        EXPECT_EQ(e.bitmapHeight, 2 * n) << "colour bitmap and AND mask";
        EXPECT_EQ(e.bitmapBitCount, 4);
        // header, 16-colour table, 4-bit rows and 1-bit mask rows, each padded to 4 bytes
        const quint32 rows = quint32((n * 4 + 31) / 32 * 4 + (n + 31) / 32 * 4) * n;
        EXPECT_EQ(e.size, 40u + 16u * 4u + rows);
    }
}

TEST(ProgramIcon, DecodesWithTransparentGroundAndOpaqueSpeaker) {
    QByteArray ico = ReadAll(":/icon.ico");
    // The buffer reads straight from ico, so ico must stay alive while the reader is in use.
    QBuffer buffer(&ico);
    QImageReader reader(&buffer, "ICO");
    ASSERT_EQ(reader.imageCount(), 2);
    for (int i = 0; i < 2; ++i) {
        ASSERT_TRUE(reader.jumpToImage(i));
        const QImage image = reader.read().convertToFormat(QImage::Format_ARGB32);
        SCOPED_TRACE(testing::Message() << "image " << i << " " << image.width());
        ASSERT_FALSE(image.isNull()) << reader.errorString().toStdString();
        int clear = 0, opaque = 0;
        for (int y = 0; y < image.height(); ++y) {
            for (int x = 0; x < image.width(); ++x) (qAlpha(image.pixel(x, y)) == 0 ? clear : opaque)++;
        }
        EXPECT_EQ(qAlpha(image.pixel(0, 0)), 0) << "corner should be transparent";
        // Both the opaque and the clear pixels must each exceed a fifth of the image. For 32 × 32
        // that is more than 204 each.
        EXPECT_GT(opaque, image.width() * image.height() / 5);
        EXPECT_GT(clear, image.width() * image.height() / 5);
    }
}

TEST(PictureGenerator, RedrawsTheCommittedFilesByteForByte) {
#ifndef TORVAKI_PICTURES_TOOL
    GTEST_SKIP() << "torvaki_pictures is not built (TORVAKI_BUILD_TOOLS is off)";
#else
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    QProcess tool;
    tool.start(TORVAKI_PICTURES_TOOL, {"--out", dir.path()});
    // Waits up to 60 s. This fails both on a timeout and when the tool cannot be started.
    ASSERT_TRUE(tool.waitForFinished(60000)) << tool.errorString().toStdString();
    // Exit code 2: the font the banner is drawn with is missing, so nothing to compare.
    if (tool.exitCode() == 2) {
        GTEST_SKIP() << "font Noto Serif CJK SC is not installed (Debian: fonts-noto-cjk); "
                        "cannot redraw the pictures";
    }
    // Any exit code other than 0 and the 2 handled above is a failure, and the tool's stderr is
    // shown with it.
    ASSERT_EQ(tool.exitCode(), 0) << tool.readAllStandardError().toStdString();
    for (const char* name : {"banner.gif", "icon.ico"}) {
        SCOPED_TRACE(name);
        // TORVAKI_SOURCE_DIR is a string literal, so it joins "/content/" at compile time.
        const QByteArray committed = ReadAll(QString(TORVAKI_SOURCE_DIR "/content/") + name);
        ASSERT_FALSE(committed.isEmpty());
        // The whole files are compared. A file the tool did not write reads as empty and fails
        // here.
        EXPECT_TRUE(ReadAll(dir.filePath(name)) == committed)
            << "content/" << name << " differs from what tools/pictures draws; rerun "
            << "torvaki_pictures --out content";
    }
#endif
}

}  // namespace
