// Icon drawing: a blue speaker with a navy outline and two or three navy waves. The
// 16-pixel icon is drawn on its own grid rather than shrunk, so its lines stay whole.
#include "icon.h"

#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>

namespace pictures {

namespace {

struct IconGeometry {
    QRectF magnet;      // the box behind the cone
    QPolygonF cone;     // the flaring cone, from the box to its mouth
    QPointF waveCentre;
    std::vector<double> waveRadii;
    double outlineWidth;
    double waveWidth;
};

IconGeometry GeometryFor(int size) {
    if (size >= 32) {
        return {QRectF(3.5, 11.5, 7, 9), QPolygonF({{10.5, 11.5}, {17.5, 4.5}, {17.5, 27.5}, {10.5, 20.5}}),
                QPointF(17.5, 16), {5.5, 9.5, 13.0}, 1.5, 2.2};
    }
    return {QRectF(1.5, 5.5, 3, 5), QPolygonF({{4.5, 5.5}, {8.5, 1.5}, {8.5, 14.5}, {4.5, 10.5}}),
            QPointF(8.5, 8), {3.5, 6.5}, 1.0, 1.5};
}

}  // namespace

Palette IconPalette() {
    return {
        {0, 0, 0},       {0, 0, 128},     {24, 40, 150},   {44, 80, 182},
        {66, 112, 206},  {96, 144, 226},  {128, 170, 238}, {160, 194, 246},
        {192, 216, 252}, {222, 236, 255}, {255, 255, 255}, {48, 56, 112},
        {96, 104, 160},  {144, 152, 200}, {200, 40, 32},   {128, 128, 128},
    };
}

QImage DrawIcon(int size) {
    const IconGeometry g = GeometryFor(size);
    QImage image(size, size, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing);

    QLinearGradient body(0, 0, size * 0.6, 0);
    body.setColorAt(0, QColor(222, 236, 255));
    body.setColorAt(1, QColor(66, 112, 206));
    QPen outline(QColor(0, 0, 128), g.outlineWidth);
    outline.setJoinStyle(Qt::RoundJoin);
    painter.setPen(outline);
    painter.setBrush(body);
    painter.drawPolygon(g.cone);
    painter.drawRect(g.magnet);

    QPen wave(QColor(0, 0, 128), g.waveWidth, Qt::SolidLine, Qt::RoundCap);
    painter.setPen(wave);
    painter.setBrush(Qt::NoBrush);
    for (double r : g.waveRadii) {
        const QRectF circle(g.waveCentre.x() - r, g.waveCentre.y() - r, 2 * r, 2 * r);
        painter.drawArc(circle, -45 * 16, 90 * 16);
    }
    return image;
}

}  // namespace pictures
