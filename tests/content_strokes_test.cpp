// The 92 embedded stroke-order animations: the GIF form the picture box relies on, the
// frame timing of hiragana and katakana (with カ, タ and ノ), the pictures themselves, the
// stroke order and direction against KanjiVG, and that the generator reproduces the
// committed files byte for byte.
//
// TORVAKI_STROKES_DIR, where set, names a folder of animations to check in place of the
// embedded ones (a generator's fresh output, say).
//
// The files are read with a small GIF reader of the test's own, so the checks do not lean
// on the library that wrote them.
#include <gtest/gtest.h>

#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QPointF>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <map>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "gif_reader.h"

namespace {

using namespace torvaki::testing;

struct StrokeCase {
    const char* cellName;
    int strokes;  // the kana's stroke count
};

// Every cell of the chart; the katakana twins carry "2".
const StrokeCase kCases[] = {
    {"a", 3},   {"i", 2},   {"u", 2},   {"e", 2},   {"o", 3},   {"ka", 3},  {"ki", 4},
    {"ku", 1},  {"ke", 3},  {"ko", 2},  {"sa", 3},  {"si", 1},  {"su", 2},  {"se", 3},
    {"so", 1},  {"ta", 4},  {"ti", 2},  {"tu", 1},  {"te", 1},  {"to", 2},  {"na", 4},
    {"ni", 3},  {"nu", 2},  {"ne", 2},  {"no", 1},  {"ha", 3},  {"hi", 1},  {"hu", 4},
    {"he", 1},  {"ho", 4},  {"ma", 3},  {"mi", 2},  {"mu", 3},  {"me", 2},  {"mo", 3},
    {"ya", 3},  {"yu", 2},  {"yo", 2},  {"ra", 2},  {"ri", 2},  {"ru", 1},  {"re", 2},
    {"ro", 1},  {"wa", 2},  {"wo", 3},  {"n", 1},
    {"a2", 2},  {"i2", 2},  {"u2", 3},  {"e2", 3},  {"o2", 3},  {"ka2", 2}, {"ki2", 3},
    {"ku2", 2}, {"ke2", 3}, {"ko2", 2}, {"sa2", 3}, {"si2", 3}, {"su2", 2}, {"se2", 2},
    {"so2", 2}, {"ta2", 3}, {"ti2", 3}, {"tu2", 3}, {"te2", 3}, {"to2", 2}, {"na2", 2},
    {"ni2", 2}, {"nu2", 2}, {"ne2", 4}, {"no2", 1}, {"ha2", 2}, {"hi2", 2}, {"hu2", 1},
    {"he2", 1}, {"ho2", 4}, {"ma2", 2}, {"mi2", 3}, {"mu2", 2}, {"me2", 2}, {"mo2", 3},
    {"ya2", 2}, {"yu2", 2}, {"yo2", 3}, {"ra2", 2}, {"ri2", 2}, {"ru2", 2}, {"re2", 1},
    {"ro2", 3}, {"wa2", 2}, {"wo2", 3}, {"n2", 2},
};
static_assert(std::size(kCases) == 92);

bool IsKatakana(const StrokeCase& c) { return std::string(c.cellName).back() == '2'; }

QString ResourceOf(const char* cellName) { return QStringLiteral(":/strokes/%1.gif").arg(cellName); }

QString FileUnderTest(const char* cellName) {
    const QString dir = qEnvironmentVariable("TORVAKI_STROKES_DIR");
    return dir.isEmpty() ? ResourceOf(cellName) : QDir(dir).filePath(QStringLiteral("%1.gif").arg(cellName));
}

QByteArray ReadAll(const QString& path) {
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// Each animation on its own.

class StrokeAnimation : public testing::TestWithParam<StrokeCase> {
protected:
    void SetUp() override {
        bytes_ = ReadAll(FileUnderTest(GetParam().cellName));
        ASSERT_FALSE(bytes_.isEmpty()) << "not embedded: " << GetParam().cellName;
        std::string error;
        auto gif = ReadGif(bytes_, &error);
        ASSERT_TRUE(gif) << error;
        gif_ = std::move(*gif);
    }

    // Frames after the first that show the finished kana: two for タ, one otherwise.
    int closingFrames() const { return std::string(GetParam().cellName) == "ta2" ? 2 : 1; }

    QByteArray bytes_;
    GifFile gif_;
};

TEST_P(StrokeAnimation, IsA150By150Gif89aLooping1000Times) {
    EXPECT_EQ(gif_.version, "GIF89a");
    EXPECT_EQ(gif_.width, 150);
    EXPECT_EQ(gif_.height, 150);
    EXPECT_FALSE(gif_.globalTable.empty());
    ASSERT_TRUE(gif_.loopCount.has_value()) << "no NETSCAPE2.0 block";
    EXPECT_EQ(*gif_.loopCount, 1000);
    EXPECT_TRUE(gif_.loopBeforeFirstImage);
}

TEST_P(StrokeAnimation, EveryFrameIsAWholeClearedPictureWithOneTransparentColour) {
    ASSERT_FALSE(gif_.frames.empty());
    for (std::size_t i = 0; i < gif_.frames.size(); ++i) {
        const GifFrame& f = gif_.frames[i];
        SCOPED_TRACE("frame " + std::to_string(i));
        EXPECT_TRUE(f.hasControl);
        EXPECT_EQ(f.disposal, 2) << "not restore to background";
        EXPECT_TRUE(f.transparent);
        ASSERT_GE(f.transparentIndex, 0);
        ASSERT_LT(std::size_t(f.transparentIndex), gif_.globalTable.size());
        // Edges are smoothed against the picture box background, so that is what shows through.
        EXPECT_EQ(gif_.globalTable[f.transparentIndex], 0xF4FBFFu);
        EXPECT_EQ((std::vector{f.left, f.top, f.width, f.height}), (std::vector{0, 0, 150, 150}));
        EXPECT_FALSE(f.localTable);
        EXPECT_FALSE(f.interlaced);
        ASSERT_EQ(f.pixels.size(), 150u * 150u);
        EXPECT_TRUE(std::all_of(f.pixels.begin(), f.pixels.end(),
                                [&](int p) { return std::size_t(p) < gif_.globalTable.size(); }));
        const auto clear = std::count(f.pixels.begin(), f.pixels.end(), f.transparentIndex);
        EXPECT_GT(clear, 150 * 150 / 2) << "mostly background";
        EXPECT_LT(clear, 150 * 150) << "something is drawn";
    }
}

TEST_P(StrokeAnimation, FrameCountFitsItsScript) {
    const int n = int(gif_.frames.size());
    const std::string name = GetParam().cellName;
    if (name == "no2") {
        EXPECT_EQ(n, 7);
    } else if (IsKatakana(GetParam())) {
        EXPECT_GE(n, 7);
        EXPECT_LE(n, 20);
    } else {
        EXPECT_GE(n, 9);
        EXPECT_LE(n, 23);
    }
}

TEST_P(StrokeAnimation, DelaysFollowTheTimingOfItsScript) {
    std::vector<int> delays;
    for (const GifFrame& f : gif_.frames) delays.push_back(f.delayCs);
    ASSERT_GE(delays.size(), 3u);
    const std::string name = GetParam().cellName;
    EXPECT_EQ(delays.front(), 100);
    if (!IsKatakana(GetParam())) {
        EXPECT_EQ(delays.back(), 100);
        for (std::size_t i = 1; i + 1 < delays.size(); ++i) EXPECT_EQ(delays[i], 20) << "frame " << i;
        return;
    }
    const std::size_t closing = std::size_t(closingFrames());
    if (name == "ka2") {
        EXPECT_EQ(delays.back(), 10);
    } else {
        for (std::size_t i = delays.size() - closing; i < delays.size(); ++i)
            EXPECT_EQ(delays[i], 100) << "frame " << i;
    }
    const std::vector<int> writing(delays.begin() + 1, delays.end() - closing);
    EXPECT_TRUE(std::all_of(writing.begin(), writing.end(), [](int d) { return d == 20 || d == 40; }));
    EXPECT_EQ(std::count(writing.begin(), writing.end(), 40), GetParam().strokes)
        << "one 40 cs frame per stroke";
    EXPECT_EQ(writing.back(), 40) << "the last stroke completes just before the end";
}

TEST_P(StrokeAnimation, OpensAndClosesOnTheFinishedKanaAndChangesAtEveryWritingStep) {
    const std::vector<GifFrame>& f = gif_.frames;
    const std::size_t closing = std::size_t(closingFrames());
    ASSERT_GT(f.size(), closing + 1);
    for (std::size_t i = f.size() - closing; i < f.size(); ++i)
        EXPECT_EQ(f[i].pixels, f[0].pixels) << "frame " << i << " is not the finished kana";
    for (std::size_t i = 1; i < f.size() - closing; ++i) {
        EXPECT_NE(f[i].pixels, f[i - 1].pixels) << "frame " << i << " repeats the one before";
        EXPECT_NE(f[i].pixels, f[0].pixels) << "writing frame " << i << " shows the finished kana";
    }
}

// Stroke order and direction, against KanjiVG: the test reads the stroke geometry itself
// (numbered strokes, "M" then relative cubics) and compares it with the ink of each frame.

constexpr std::u16string_view kHiragana =
        u"あいうえおかきくけこさしすせそたちつてとなにぬねのはひふへほまみむめもやゆよらりるれろわをん";
constexpr std::u16string_view kKatakana =
        u"アイウエオカキクケコサシスセソタチツテトナニヌネノハヒフヘホマミムメモヤユヨラリルレロワヲン";
static_assert(kHiragana.size() == 46 && kKatakana.size() == 46);

char16_t KanaOf(const StrokeCase& c) {
    const auto at = std::find_if(std::begin(kCases), std::end(kCases),
                                 [&](const StrokeCase& k) { return std::strcmp(k.cellName, c.cellName) == 0; });
    const std::size_t i = std::size_t(at - std::begin(kCases));
    return i < 46 ? kHiragana[i] : kKatakana[i - 46];
}

constexpr int kSide = 150;
constexpr double kPixelsPerUnit = kSide / 109.0;  // KanjiVG's box is 109 units
constexpr double kNearPixels = 5.0;                 // half the pen (about 3.6 px) and some edge

using Polyline = std::vector<QPointF>;  // in pixels, points at most half a pixel apart

// One KanjiVG path as a dense polyline in pixels; empty if the data is not "M x y c ...".
Polyline FlattenKanjiVgPath(const QString& d) {
    static const QRegularExpression token(QStringLiteral(R"re([Mc]|[-+]?(?:\d+\.?\d*|\.\d+)(?:[eE][-+]?\d+)?)re"));
    std::vector<QString> tokens;
    for (auto it = token.globalMatch(d); it.hasNext();) tokens.push_back(it.next().captured());
    if (tokens.size() < 3 || tokens[0] != u"M") return {};
    QPointF at(tokens[1].toDouble(), tokens[2].toDouble());
    Polyline coarse{at};
    std::vector<double> numbers;
    for (std::size_t i = 3; i < tokens.size(); ++i)
        if (tokens[i] != u"c") numbers.push_back(tokens[i].toDouble());
    if (numbers.empty() || numbers.size() % 6 != 0) return {};
    for (std::size_t i = 0; i < numbers.size(); i += 6) {
        const QPointF p1 = at + QPointF(numbers[i], numbers[i + 1]);
        const QPointF p2 = at + QPointF(numbers[i + 2], numbers[i + 3]);
        const QPointF p3 = at + QPointF(numbers[i + 4], numbers[i + 5]);
        for (int k = 1; k <= 40; ++k) {
            const double t = k / 40.0, u = 1 - t;
            coarse.push_back(u * u * u * at + 3 * u * u * t * p1 + 3 * u * t * t * p2 + t * t * t * p3);
        }
        at = p3;
    }
    Polyline dense{coarse.front() * kPixelsPerUnit};
    for (std::size_t i = 1; i < coarse.size(); ++i) {
        const QPointF a = coarse[i - 1] * kPixelsPerUnit, b = coarse[i] * kPixelsPerUnit;
        const int steps = std::max(1, int(std::ceil(2 * std::hypot(b.x() - a.x(), b.y() - a.y()))));
        for (int k = 1; k <= steps; ++k) dense.push_back(a + (b - a) * (double(k) / steps));
    }
    return dense;
}

// The strokes of a KanjiVG file in the order of their numbers (…-s1, …-s2, …).
std::optional<std::vector<Polyline>> ReadKanjiVg(const QString& fileName, std::string* error) {
    const QString svg = QString::fromUtf8(ReadAll(fileName));
    if (svg.isEmpty()) return *error = "cannot read " + fileName.toStdString(), std::nullopt;
    static const QRegularExpression path(QStringLiteral(R"re(<path\b[^>]*>)re"));
    static const QRegularExpression id(QStringLiteral(R"re(\bid="kvg:[0-9a-f]+-s(\d+)")re"));
    static const QRegularExpression data(QStringLiteral(R"re(\bd="([^"]*)")re"));
    std::map<int, Polyline> numbered;
    for (auto it = path.globalMatch(svg); it.hasNext();) {
        const QString element = it.next().captured();
        const auto number = id.match(element), d = data.match(element);
        if (!number.hasMatch() || !d.hasMatch()) return *error = "a path without a stroke number", std::nullopt;
        Polyline stroke = FlattenKanjiVgPath(d.captured(1));
        if (stroke.empty()) return *error = "cannot read " + d.captured(1).toStdString(), std::nullopt;
        numbered[number.captured(1).toInt()] = std::move(stroke);
    }
    std::vector<Polyline> strokes;
    for (const auto& [number, stroke] : numbered) {
        if (number != int(strokes.size()) + 1) return *error = "stroke numbers with a gap", std::nullopt;
        strokes.push_back(stroke);
    }
    return strokes;
}

std::size_t PixelAt(QPointF p) {
    const int x = std::clamp(int(std::floor(p.x())), 0, kSide - 1);
    const int y = std::clamp(int(std::floor(p.y())), 0, kSide - 1);
    return std::size_t(y) * kSide + std::size_t(x);
}

// The pixels within kNearPixels of a stroke's path.
std::vector<bool> NearMask(const Polyline& stroke) {
    std::vector<bool> near(kSide * kSide, false);
    const int r = int(std::ceil(kNearPixels));
    for (const QPointF& p : stroke)
        for (int dy = -r; dy <= r; ++dy)
            for (int dx = -r; dx <= r; ++dx) {
                const int x = int(std::floor(p.x())) + dx, y = int(std::floor(p.y())) + dy;
                if (x >= 0 && y >= 0 && x < kSide && y < kSide &&
                    std::hypot(x + 0.5 - p.x(), y + 0.5 - p.y()) <= kNearPixels)
                    near[std::size_t(y) * kSide + std::size_t(x)] = true;
            }
    return near;
}

// Which pixels show the warm colour of the stroke being written, and which the dark ink of
// finished strokes, told apart by hue: the faint guide and the background are neither.
struct Ink {
    std::vector<bool> writing, done;
};

Ink Classify(const GifFile& gif, const GifFrame& frame) {
    Ink ink{std::vector<bool>(frame.pixels.size()), std::vector<bool>(frame.pixels.size())};
    for (std::size_t i = 0; i < frame.pixels.size(); ++i) {
        const std::uint32_t rgb = gif.globalTable[frame.pixels[i]];
        const int r = int(rgb >> 16), b = int(rgb & 0xFF);
        ink.writing[i] = r - b > 40;
        ink.done[i] = b - r > 60;
    }
    return ink;
}

double Share(std::size_t part, std::size_t whole) { return whole ? double(part) / double(whole) : 1.0; }

// Strokes come in KanjiVG's numbered order, one at a time: the stroke being written starts
// at its KanjiVG start point and only grows along its own path, and is whole before the next
// one begins; finished strokes are in ink, later ones not yet. In katakana each 40 cs frame
// is the one in which a stroke is completed.
TEST_P(StrokeAnimation, WritesKanjiVgsStrokesInOrderEachFromItsStart) {
    const QString kanjivg = QStringLiteral(TORVAKI_SOURCE_DIR "/../shared/sources/kanjivg");
    if (!QFileInfo(kanjivg).isDir())
        GTEST_SKIP() << "no KanjiVG stroke data at " << kanjivg.toStdString() << " to check the order against";
    std::string error;
    const QString svg = QStringLiteral("%1/%2.svg").arg(kanjivg).arg(int(KanaOf(GetParam())), 5, 16, QChar(u'0'));
    const auto strokes = ReadKanjiVg(svg, &error);
    ASSERT_TRUE(strokes) << svg.toStdString() << ": " << error;
    ASSERT_EQ(int(strokes->size()), GetParam().strokes);
    std::vector<std::vector<bool>> near;
    for (const Polyline& stroke : *strokes) near.push_back(NearMask(stroke));

    constexpr double kWhole = 0.97;
    const std::vector<GifFrame>& f = gif_.frames;
    int stroke = 0;
    std::vector<bool> coveredBefore;  // the current stroke's path points in warm ink last frame
    double coverageBefore = 0;        // share of its path drawn from its start without a gap
    std::size_t writingBefore = 0;    // pixels in warm ink
    bool firstOfStroke = true;
    for (std::size_t i = 1; i + std::size_t(closingFrames()) < f.size(); ++i) {
        SCOPED_TRACE("frame " + std::to_string(i));
        const Ink ink = Classify(gif_, f[i]);
        std::vector<std::size_t> onStroke(strokes->size(), 0);
        std::size_t writing = 0;
        for (std::size_t p = 0; p < ink.writing.size(); ++p) {
            if (!ink.writing[p]) continue;
            ++writing;
            for (std::size_t j = 0; j < strokes->size(); ++j) onStroke[j] += near[j][p];
        }
        ASSERT_GT(writing, 0u) << "no stroke is being written";
        const int on = int(std::max_element(onStroke.begin(), onStroke.end()) - onStroke.begin());
        if (on != stroke) {
            ASSERT_EQ(on + 1, stroke + 2) << "stroke " << on + 1 << " is written while stroke " << stroke + 1
                                          << " is " << int(100 * coverageBefore) << " % drawn";
            EXPECT_GE(coverageBefore, kWhole) << "stroke " << stroke + 1 << " is left unfinished";
            ++stroke;
            coveredBefore.clear();
            coverageBefore = 0;
            writingBefore = 0;
            firstOfStroke = true;
        }
        SCOPED_TRACE("stroke " + std::to_string(stroke + 1));
        EXPECT_GE(Share(onStroke[stroke], writing), 0.98) << "new ink off the stroke's path";

        const Polyline& path = (*strokes)[stroke];
        std::vector<bool> covered(path.size());
        std::size_t lost = 0;
        for (std::size_t s = 0; s < path.size(); ++s) {
            covered[s] = ink.writing[PixelAt(path[s])];
            lost += !coveredBefore.empty() && coveredBefore[s] && !covered[s];
        }
        // How far along its path the stroke is drawn without a gap. A stroke that turns back
        // over itself (そ) covers later points early, so this may stand still for a frame.
        const auto gap = std::find(covered.begin(), covered.end(), false);
        const double coverage = Share(std::size_t(gap - covered.begin()), path.size());
        EXPECT_TRUE(covered.front()) << "the stroke is not drawn from its KanjiVG start point";
        if (firstOfStroke && coverage < kWhole) {
            EXPECT_FALSE(covered.back()) << "the stroke's end is drawn in its first frame";
        }
        EXPECT_GE(coverage, coverageBefore) << "the stroke is drawn shorter than in the frame before";
        EXPECT_GT(writing, writingBefore) << "the stroke does not grow";
        EXPECT_LE(lost, 2u) << "ink drawn in the frame before is gone";

        std::size_t earlier = 0, earlierInk = 0, later = 0, laterInk = 0;
        for (int j = 0; j < int(strokes->size()); ++j) {
            if (j == stroke) continue;
            for (const QPointF& p : (*strokes)[std::size_t(j)]) {
                const std::size_t at = PixelAt(p);
                const bool inked = ink.done[at] || ink.writing[at];
                if (j < stroke) {
                    ++earlier;
                    earlierInk += inked;
                } else if (std::none_of(near.begin(), near.begin() + stroke + 1, [&](const auto& m) { return m[at]; })) {
                    ++later;
                    laterInk += inked;
                }
            }
        }
        EXPECT_GE(Share(earlierInk, earlier), kWhole) << "the strokes before are not all in ink";
        EXPECT_LE(double(laterInk), (1 - kWhole) * double(later)) << "a later stroke is in ink already";
        if (IsKatakana(GetParam())) {
            EXPECT_EQ(f[i].delayCs == 40, coverage >= kWhole)
                    << "a katakana frame rests 40 cs exactly when it completes a stroke (delay "
                    << f[i].delayCs << ", " << int(100 * coverage) << " % drawn)";
        }
        coveredBefore = std::move(covered);
        coverageBefore = coverage;
        writingBefore = writing;
        firstOfStroke = false;
    }
    EXPECT_EQ(stroke + 1, GetParam().strokes) << "strokes after stroke " << stroke + 1 << " are never written";
    EXPECT_GE(coverageBefore, kWhole) << "the last stroke is left unfinished";
}

INSTANTIATE_TEST_SUITE_P(AllCells, StrokeAnimation, testing::ValuesIn(kCases),
                         [](const auto& info) { return std::string(info.param.cellName); });

// The set of animations.

TEST(StrokeAnimations, EveryCellHasItsOwnPictureAndNoFileIsStray) {
    std::set<QByteArray> files;
    std::set<std::vector<std::uint8_t>> finishedKana;
    for (const StrokeCase& c : kCases) {
        const QByteArray bytes = ReadAll(ResourceOf(c.cellName));
        ASSERT_FALSE(bytes.isEmpty()) << c.cellName;
        files.insert(bytes);
        std::string error;
        const auto gif = ReadGif(bytes, &error);
        ASSERT_TRUE(gif && !gif->frames.empty()) << c.cellName << ": " << error;
        finishedKana.insert(gif->frames.front().pixels);
    }
    EXPECT_EQ(files.size(), 92u);
    // Not only the timing: the katakana twin draws another picture than its hiragana.
    EXPECT_EQ(finishedKana.size(), 92u);
    EXPECT_EQ(QDir(QStringLiteral(":/strokes")).entryList(QDir::Files).size(), 92);
}

// Rendering and encoding are deterministic, so a fresh run equals the shipped files.
TEST(StrokeGenerator, ReproducesTheEmbeddedFilesByteForByte) {
#ifndef TORVAKI_STROKES_GENERATOR
    GTEST_SKIP() << "the stroke generator is not part of this build (TORVAKI_BUILD_TOOLS off)";
#else
    const QString kanjivg = QStringLiteral(TORVAKI_SOURCE_DIR "/../shared/sources/kanjivg");
    if (!QFileInfo(kanjivg).isDir())
        GTEST_SKIP() << "no KanjiVG stroke data at " << kanjivg.toStdString()
                     << "; the generator cannot be run here";
    QTemporaryDir out;
    ASSERT_TRUE(out.isValid());
    QProcess generator;
    generator.start(QStringLiteral(TORVAKI_STROKES_GENERATOR),
                    {QStringLiteral("--kanjivg"), kanjivg, QStringLiteral("--out"), out.path()});
    ASSERT_TRUE(generator.waitForFinished(120000));
    ASSERT_EQ(generator.exitStatus(), QProcess::NormalExit);
    ASSERT_EQ(generator.exitCode(), 0) << generator.readAllStandardError().toStdString();
    EXPECT_EQ(QDir(out.path()).entryList(QDir::Files).size(), 92);
    for (const StrokeCase& c : kCases) {
        const QByteArray fresh = ReadAll(QDir(out.path()).filePath(QString("%1.gif").arg(c.cellName)));
        EXPECT_FALSE(fresh.isEmpty()) << c.cellName;
        EXPECT_TRUE(fresh == ReadAll(ResourceOf(c.cellName)))
            << c.cellName << ".gif differs from the embedded file";
    }
#endif
}

}  // namespace
