// torvaki_pictures --out DIR: writes DIR/banner.gif and DIR/icon.ico.
// Exit codes: 0 written; 1 wrong arguments or a file not written; 2 the font that the
// banner needs is not installed (Debian: fonts-noto-cjk), nothing written.
#include "banner.h"
#include "icon.h"
#include "picture_files.h"

#include <QDir>
#include <QFile>
#include <QFontDatabase>
#include <QGuiApplication>

#include <cstdio>

namespace {

// Checked against the installed families by exact name before anything is drawn.
const QString kFontFamily = QStringLiteral("Noto Serif CJK SC");
constexpr int kExitFontMissing = 2;

// An empty byte array counts as a failure before the file is opened, so an encoder that produces
// nothing gives exit code 1. A short write or a failed flush fails too.
bool WriteFile(const QString& path, const QByteArray& bytes) {
    QFile file(path);
    const bool ok = !bytes.isEmpty() && file.open(QIODevice::WriteOnly) &&
                    file.write(bytes) == bytes.size() && file.flush();
    if (!ok) std::fprintf(stderr, "torvaki_pictures: cannot write %s\n", qPrintable(path));
    return ok;
}

// Pixels with alpha below 128 go into the mask. The mask is filled row by row from the top, the
// same order Quantise uses for the colour indices.
pictures::IconPicture IconAt(int size, const pictures::Palette& palette) {
    // Straight ARGB32 so that qAlpha reads the real coverage.
    const QImage drawn = pictures::DrawIcon(size).convertToFormat(QImage::Format_ARGB32);
    pictures::IconPicture picture{pictures::Quantise(drawn, palette), {}};
    for (int y = 0; y < size; ++y) {
        for (int x = 0; x < size; ++x) picture.transparent.push_back(qAlpha(drawn.pixel(x, y)) < 128);
    }
    return picture;
}

}  // namespace

int main(int argc, char** argv) {
    // Drawing needs no screen; the offscreen platform keeps the output independent of one.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    const QStringList args = app.arguments();
    // args[0] is the program, so exactly "--out DIR" is accepted.
    if (args.size() != 3 || args[1] != QLatin1String("--out")) {
        std::fprintf(stderr, "usage: torvaki_pictures --out DIR\n");
        return 1;
    }
    // Checked before the directory is created, so exit code 2 leaves nothing behind.
    if (!QFontDatabase::families().contains(kFontFamily)) {
        std::fprintf(stderr, "torvaki_pictures: font \"%s\" is not installed (fonts-noto-cjk)\n",
                     qPrintable(kFontFamily));
        return kExitFontMissing;
    }
    const QDir out(args[2]);
    // mkpath also creates missing parents. A directory that already exists is used as it is.
    if (!out.exists() && !QDir().mkpath(out.path())) {
        std::fprintf(stderr, "torvaki_pictures: cannot create %s\n", qPrintable(out.path()));
        return 1;
    }

    const pictures::Palette bannerPalette = pictures::BannerPalette();
    const QByteArray banner =
        pictures::EncodeGif87(pictures::Quantise(pictures::DrawBanner(kFontFamily), bannerPalette), bannerPalette);

    const pictures::Palette iconPalette = pictures::IconPalette();
    const QByteArray icon = pictures::EncodeIco({IconAt(32, iconPalette), IconAt(16, iconPalette)}, iconPalette);

    // Short-circuit: if the banner fails, the icon is not attempted. If only the icon fails,
    // banner.gif stays written.
    const bool ok = WriteFile(out.filePath(QStringLiteral("banner.gif")), banner) &&
                    WriteFile(out.filePath(QStringLiteral("icon.ico")), icon);
    return ok ? 0 : 1;
}
