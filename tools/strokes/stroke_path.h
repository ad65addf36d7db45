// Strokes of one character as read from a KanjiVG file: each stroke is the polyline that
// its path's cubic curves flatten to, in drawing order and drawing direction.
#pragma once

#include <QPolygonF>
#include <QString>
#include <optional>
#include <vector>

namespace strokes {

// One stroke, flattened; lengths are measured along the polyline in KanjiVG's 109-unit box.
class StrokePath {
public:
    explicit StrokePath(QPolygonF points);

    double length() const { return cumulative_.back(); }
    const QPolygonF& points() const { return points_; }
    // The part of the stroke from its start up to the given distance along it.
    QPolygonF prefix(double distance) const;

private:
    QPolygonF points_;
    std::vector<double> cumulative_;  // distance from the start to each point
};

// Parses the path data of a KanjiVG stroke, which uses only absolute moveto ("M") and
// relative cubic curves ("c", implicitly repeated). Returns nothing on any other command.
std::optional<QPolygonF> FlattenPathData(const QString& data, QString* error);

// Reads the strokes of a KanjiVG file in the order of its <path> elements.
std::optional<std::vector<StrokePath>> ReadKanjiVgStrokes(const QString& fileName, QString* error);

}  // namespace strokes
