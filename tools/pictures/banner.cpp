// Banner drawing: a vermilion seal with あ, the name in navy, and かな・カナ beneath.
// Everything is placed by pixel so that the picture stays the same across runs; it is
// shown shrunk to about two thirds, so strokes and text are kept large.
#include "banner.h"

#include <QFont>
#include <QFontMetricsF>
#include <QLinearGradient>
#include <QPainter>

namespace pictures {

namespace {

constexpr Rgb kGroundTop{255, 255, 255};
constexpr Rgb kGroundBottom{220, 234, 251};
constexpr Rgb kNavy{0, 0, 128};
constexpr Rgb kVermilion{206, 50, 40};

// Each pair of colours that meet in the picture, with more steps where they lie far
// apart. 4 keys + 252 blends = 256.
const std::vector<Ramp> kBannerRamps = {
    {kGroundTop, kGroundBottom, 28}, {kGroundTop, kNavy, 52},
    {kGroundTop, kVermilion, 40},    {kGroundBottom, kNavy, 52},
    {kGroundBottom, kVermilion, 36}, {kNavy, kVermilion, 44},
};

QColor ToColor(Rgb c) { return QColor(c.r, c.g, c.b); }

QFont BannerFont(const QString& family, int pixelSize, QFont::Weight weight) {
    QFont font;
    font.setFamilies({family});
    font.setPixelSize(pixelSize);
    font.setWeight(weight);
    // Hinting would tie the outlines to the machine's font settings.
    font.setHintingPreference(QFont::PreferNoHinting);
    font.setStyleStrategy(QFont::StyleStrategy(QFont::PreferAntialias | QFont::NoFontMerging));
    return font;
}

// Draws text with its inked area centred on centre.
void DrawCentred(QPainter& painter, const QFont& font, const QPointF& centre, const QString& text) {
    const QRectF ink = QFontMetricsF(font).tightBoundingRect(text);
    painter.setFont(font);
    painter.drawText(centre - ink.center(), text);
}

}  // namespace

Palette BannerPalette() {
    return PaletteFromRamps({kGroundTop, kGroundBottom, kNavy, kVermilion}, kBannerRamps);
}

QImage DrawBanner(const QString& fontFamily) {
    QImage image(kBannerWidth, kBannerHeight, QImage::Format_ARGB32_Premultiplied);
    QPainter painter(&image);
    painter.setRenderHints(QPainter::Antialiasing | QPainter::TextAntialiasing);

    QLinearGradient ground(0, 0, 0, kBannerHeight);
    ground.setColorAt(0, ToColor(kGroundTop));
    ground.setColorAt(1, ToColor(kGroundBottom));
    painter.fillRect(image.rect(), ground);

    // The seal: white あ on a vermilion rounded square.
    const QRectF seal(5, 5, 40, 40);
    painter.setPen(Qt::NoPen);
    painter.setBrush(ToColor(kVermilion));
    painter.drawRoundedRect(seal, 8, 8);
    painter.setPen(ToColor(kGroundTop));
    DrawCentred(painter, BannerFont(fontFamily, 32, QFont::Bold), seal.center(), QStringLiteral("あ"));

    painter.setPen(ToColor(kNavy));
    DrawCentred(painter, BannerFont(fontFamily, 25, QFont::Bold), QPointF(98, 16), QStringLiteral("Torvaki"));
    painter.fillRect(QRectF(57, 29.5, 82, 1.5), ToColor(kNavy));

    painter.setPen(ToColor(kVermilion));
    DrawCentred(painter, BannerFont(fontFamily, 16, QFont::Bold), QPointF(98, 40),
                QStringLiteral("かな・カナ"));
    return image;
}

}  // namespace pictures
