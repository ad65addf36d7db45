/*
 * Reads the strokes of a KanjiVG SVG and turns each into a polyline that can be drawn part way
 * along. ReadKanjiVgStrokes streams the XML and passes each path element's d attribute, in
 * document order, to FlattenPathData. That function reads it with PathTokens, accepts one absolute
 * moveto followed by relative cubics, and samples each cubic into straight segments. StrokePath
 * keeps the running length at every point so that prefix can cut the polyline at any distance
 * along it.
 */
#include "stroke_path.h"

#include <QFile>
#include <QLineF>
#include <QXmlStreamReader>
#include <cmath>

namespace strokes {
namespace {

// Segments per cubic: fine enough that the polyline is smooth at 150 pixels.
constexpr int kSegmentsPerCurve = 32;

// Cursor over path data held by reference. Whitespace and commas separate tokens, and a command is
// whatever single character comes next, so a stray digit reaches FlattenPathData as an unexpected
// command.
class PathTokens {
public:
    explicit PathTokens(const QString& data) : data_(data) {}

    void skipSeparators() {
        while (pos_ < data_.size() && (data_[pos_].isSpace() || data_[pos_] == u','))
            ++pos_;
    }
    bool atEnd() {
        skipSeparators();
        return pos_ >= data_.size();
    }
    bool nextIsNumber() {
        if (atEnd())
            return false;
        const QChar c = data_[pos_];
        return c.isDigit() || c == u'-' || c == u'+' || c == u'.';
    }
    QChar takeCommand() { return atEnd() ? QChar() : data_[pos_++]; }

    // SVG numbers: sign, digits, fraction, exponent; "1.5.5" reads as 1.5 then .5.
    std::optional<double> takeNumber() {
        if (!nextIsNumber())
            return std::nullopt;
        const qsizetype start = pos_;
        if (data_[pos_] == u'-' || data_[pos_] == u'+')
            ++pos_;
        auto digits = [&] {
            while (pos_ < data_.size() && data_[pos_].isDigit())
                ++pos_;
        };
        digits();
        if (pos_ < data_.size() && data_[pos_] == u'.') {
            ++pos_;
            digits();
        }
        if (pos_ < data_.size() && (data_[pos_] == u'e' || data_[pos_] == u'E')) {
            ++pos_;
            if (pos_ < data_.size() && (data_[pos_] == u'-' || data_[pos_] == u'+'))
                ++pos_;
            digits();
        }
        bool ok = false;
        const double value = data_.mid(start, pos_ - start).toDouble(&ok);
        return ok ? std::optional<double>(value) : std::nullopt;
    }

private:
    const QString& data_;
    qsizetype pos_ = 0;
};

QPointF CubicPoint(QPointF p0, QPointF p1, QPointF p2, QPointF p3, double t) {
    const double u = 1.0 - t;
    return u * u * u * p0 + 3 * u * u * t * p1 + 3 * u * t * t * p2 + t * t * t * p3;
}

}  // namespace

StrokePath::StrokePath(QPolygonF points) : points_(std::move(points)) {
    cumulative_.reserve(points_.size());
    double total = 0;
    // cumulative_[i] is the length from the first point to point i: points (0,0), (3,4), (3,10)
    // give 0, 5, 11.
    for (qsizetype i = 0; i < points_.size(); ++i) {
        if (i > 0)
            total += QLineF(points_[i - 1], points_[i]).length();
        cumulative_.push_back(total);
    }
    // An empty polygon still gets one entry, so cumulative_ is never empty.
    if (cumulative_.empty())
        cumulative_.push_back(0);
}

QPolygonF StrokePath::prefix(double distance) const {
    QPolygonF out;
    if (points_.isEmpty())
        return out;
    out << points_.front();
    for (qsizetype i = 1; i < points_.size(); ++i) {
        // Whole points are kept while their running length is within distance, and the segment
        // that passes it adds one interpolated end point. With 0, 5, 11 above, distance 8 gives t
        // = 3/6 and ends at (3,7); a distance of 11 or more keeps every point.
        if (cumulative_[i] <= distance) {
            out << points_[i];
            continue;
        }
        const double span = cumulative_[i] - cumulative_[i - 1];
        const double t = span > 0 ? (distance - cumulative_[i - 1]) / span : 0;
        out << points_[i - 1] + t * (points_[i] - points_[i - 1]);
        break;
    }
    return out;
}

std::optional<QPolygonF> FlattenPathData(const QString& data, QString* error) {
    PathTokens tokens(data);
    QPolygonF points;
    QPointF current;
    bool started = false;
    while (!tokens.atEnd()) {
        const QChar command = tokens.takeCommand();
        // Only an absolute M and a relative c are accepted, so lowercase m or uppercase C is an
        // unexpected command.
        if (command == u'M') {
            const auto x = tokens.takeNumber();
            const auto y = tokens.takeNumber();
            if (!x || !y) {
                *error = QStringLiteral("moveto without two numbers");
                return std::nullopt;
            }
            if (started) {
                *error = QStringLiteral("a second moveto inside one stroke");
                return std::nullopt;
            }
            current = QPointF(*x, *y);
            points << current;
            started = true;
        } else if (command == u'c') {
            if (!started) {
                *error = QStringLiteral("curve before moveto");
                return std::nullopt;
            }
            // Per SVG, c may repeat its arguments, so another group of six is read while the next
            // token is a number.
            do {
                double v[6];
                for (double& value : v) {
                    const auto number = tokens.takeNumber();
                    if (!number) {
                        *error = QStringLiteral("curve without six numbers");
                        return std::nullopt;
                    }
                    value = *number;
                }
                // All three points are relative to the segment's start, and current then moves to
                // its end point.
                const QPointF p1 = current + QPointF(v[0], v[1]);
                const QPointF p2 = current + QPointF(v[2], v[3]);
                const QPointF p3 = current + QPointF(v[4], v[5]);
                // k starts at 1 because the start point is already in the polygon: a moveto and
                // two curves give 1 + 2 * 32 = 65 points.
                for (int k = 1; k <= kSegmentsPerCurve; ++k)
                    points << CubicPoint(current, p1, p2, p3, double(k) / kSegmentsPerCurve);
                current = p3;
            } while (tokens.nextIsNumber());
        } else {
            *error = QStringLiteral("unexpected path command '%1'").arg(command);
            return std::nullopt;
        }
    }
    if (!started) {
        *error = QStringLiteral("empty path");
        return std::nullopt;
    }
    return points;
}

std::optional<std::vector<StrokePath>> ReadKanjiVgStrokes(const QString& fileName, QString* error) {
    QFile file(fileName);
    if (!file.open(QIODevice::ReadOnly)) {
        *error = QStringLiteral("%1: %2").arg(fileName, file.errorString());
        return std::nullopt;
    }
    // The kvg: prefix is declared only in the DTD, so read names as they stand.
    QXmlStreamReader xml(&file);
    xml.setNamespaceProcessing(false);
    std::vector<StrokePath> strokes;
    while (!xml.atEnd()) {
        // Only elements whose qualified name is exactly "path" count; each one is one stroke.
        if (xml.readNext() != QXmlStreamReader::StartElement || xml.qualifiedName() != u"path")
            continue;
        QString pathError;
        // A path with no d attribute reads as an empty string and fails as an empty path.
        const QString data = xml.attributes().value(QStringLiteral("d")).toString();
        const auto points = FlattenPathData(data, &pathError);
        if (!points) {
            *error = QStringLiteral("%1: stroke %2: %3").arg(fileName).arg(strokes.size() + 1).arg(pathError);
            return std::nullopt;
        }
        strokes.emplace_back(*points);
    }
    // Malformed XML ends the loop through atEnd, and the strokes read so far are discarded.
    if (xml.hasError()) {
        *error = QStringLiteral("%1: %2").arg(fileName, xml.errorString());
        return std::nullopt;
    }
    if (strokes.empty()) {
        *error = QStringLiteral("%1: no strokes").arg(fileName);
        return std::nullopt;
    }
    return strokes;
}

}  // namespace strokes
