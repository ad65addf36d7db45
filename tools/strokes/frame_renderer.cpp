/*
 * Draws each planned frame of a stroke animation into a 150-pixel square RGB picture and turns it
 * into palette indices for the GIF encoder. draw scales KanjiVG's 109-unit box onto the picture. A
 * finished frame is every stroke in ink. A writing frame is every stroke as guide, the earlier
 * strokes in ink and the current stroke's prefix in the writing colour. quantise maps each pixel
 * to the nearest of the 64 colours built once by Palette(), and the renderer's cache keeps each
 * colour's answer so later frames skip the search.
 */
#include "frame_renderer.h"

#include <QPainter>
#include <QPainterPath>

namespace strokes {
namespace {

constexpr double kBoxSize = 109.0;  // KanjiVG's coordinate box
constexpr double kPenWidth = 5.2;   // in box units, about 7 pixels

QRgb Mix(QRgb from, QRgb to, int step, int steps) {
    // Each channel rounds to nearest: background red 244 toward ink red 0 at step 12 of 24 gives
    // (244 * 12 + 12) / 24 = 122.
    auto channel = [&](int a, int b) { return (a * (steps - step) + b * step + steps / 2) / steps; };
    return qRgb(channel(qRed(from), qRed(to)), channel(qGreen(from), qGreen(to)),
                            channel(qBlue(from), qBlue(to)));
}

// Appends the colours strictly between from and to, in steps equal parts.
void AddRamp(std::vector<QRgb>& colours, QRgb from, QRgb to, int steps) {
    for (int step = 1; step < steps; ++step)
        colours.push_back(Mix(from, to, step, steps));
}

std::vector<QRgb> MakePalette() {
    std::vector<QRgb> colours{kBackground, kInk, kGuide, kWriting};
    AddRamp(colours, kBackground, kInk, 24);   // ink edges on the background
    AddRamp(colours, kBackground, kWriting, 16);
    AddRamp(colours, kBackground, kGuide, 6);
    AddRamp(colours, kGuide, kInk, 8);         // ink edges over the guide
    AddRamp(colours, kGuide, kWriting, 7);
    AddRamp(colours, kInk, kWriting, 5);       // where the new stroke crosses a finished one
    return colours;
}

int Distance2(QRgb a, QRgb b) {
    const int r = qRed(a) - qRed(b), g = qGreen(a) - qGreen(b), bl = qBlue(a) - qBlue(b);
    return r * r + g * g + bl * bl;
}

void DrawPolyline(QPainter& painter, const QPolygonF& points, QRgb colour) {
    QPainterPath path;
    path.addPolygon(points);
    QPen pen(QColor::fromRgb(colour), kPenWidth, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin);
    painter.strokePath(path, pen);
}

}  // namespace

const std::vector<QRgb>& Palette() {
    // Built on the first call and shared by every renderer and by the GIF encoder; the build order
    // fixes each colour's index.
    static const std::vector<QRgb> colours = MakePalette();
    return colours;
}

QImage FrameRenderer::draw(const Frame& frame) const {
    QImage picture(kPictureSize, kPictureSize, QImage::Format_RGB32);
    picture.fill(kBackground);
    QPainter painter(&picture);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.scale(kPictureSize / kBoxSize, kPictureSize / kBoxSize);
    if (frame.finished) {
        for (const StrokePath& stroke : strokes_)
            DrawPolyline(painter, stroke.points(), kInk);
        return picture;
    }
    // Later strokes paint over earlier ones, so ink covers the guide and the stroke being written
    // covers both; frame.stroke must index a stroke of strokes_.
    for (const StrokePath& stroke : strokes_)
        DrawPolyline(painter, stroke.points(), kGuide);
    for (int i = 0; i < frame.stroke; ++i)
        DrawPolyline(painter, strokes_[i].points(), kInk);
    DrawPolyline(painter, strokes_[frame.stroke].prefix(frame.distance), kWriting);
    return picture;
}

IndexedFrame FrameRenderer::quantise(const QImage& picture) {
    const std::vector<QRgb>& colours = Palette();
    IndexedFrame indices;
    indices.reserve(std::size_t(picture.width()) * picture.height());
    for (int y = 0; y < picture.height(); ++y) {
        const QRgb* row = reinterpret_cast<const QRgb*>(picture.constScanLine(y));
        for (int x = 0; x < picture.width(); ++x) {
            // Alpha is forced to opaque so the cache key depends on the colour alone.
            const QRgb rgb = row[x] | 0xff000000u;
            auto hit = cache_.find(rgb);
            if (hit == cache_.end()) {
                std::uint8_t best = 0;
                // Plain squared RGB distance; the strict comparison keeps the lowest index on a
                // tie.
                for (std::size_t i = 1; i < colours.size(); ++i)
                    if (Distance2(rgb, colours[i]) < Distance2(rgb, colours[best]))
                        best = std::uint8_t(i);
                hit = cache_.emplace(rgb, best).first;
            }
            indices.push_back(hit->second);
        }
    }
    return indices;
}

}  // namespace strokes
