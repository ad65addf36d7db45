// torvaki_strokes: renders the 92 stroke-order animations of the kana chart from the
// KanjiVG stroke data and writes them as content/strokes/<cellName>.gif.
//
//   torvaki_strokes [--kanjivg DIR] [--out DIR]
//
// DIR of --kanjivg holds one KanjiVG SVG per character, named by its code point in hex
// (03042.svg for あ); it defaults to ../shared/sources/kanjivg beside the source tree.
// --out defaults to the source tree's content/strokes. The output depends only on the
// stroke data, so running the tool again reproduces the committed files byte for byte.
#include "frame_plan.h"
#include "frame_renderer.h"
#include "gif_writer.h"
#include "stroke_path.h"

#include <QDir>
#include <QFile>
#include <QString>
#include <array>
#include <cstdio>

namespace {

using strokes::Ending;

struct StrokeCell {
    const char* cellName;
    char16_t kana;
    Ending ending = Ending::Hold;
};

// The chart's cells in chart order: hiragana, then their katakana twins.
constexpr std::array<StrokeCell, 92> kCells{{
        {"a", u'あ'}, {"i", u'い'}, {"u", u'う'}, {"e", u'え'}, {"o", u'お'},
        {"ka", u'か'}, {"ki", u'き'}, {"ku", u'く'}, {"ke", u'け'}, {"ko", u'こ'},
        {"sa", u'さ'}, {"si", u'し'}, {"su", u'す'}, {"se", u'せ'}, {"so", u'そ'},
        {"ta", u'た'}, {"ti", u'ち'}, {"tu", u'つ'}, {"te", u'て'}, {"to", u'と'},
        {"na", u'な'}, {"ni", u'に'}, {"nu", u'ぬ'}, {"ne", u'ね'}, {"no", u'の'},
        {"ha", u'は'}, {"hi", u'ひ'}, {"hu", u'ふ'}, {"he", u'へ'}, {"ho", u'ほ'},
        {"ma", u'ま'}, {"mi", u'み'}, {"mu", u'む'}, {"me", u'め'}, {"mo", u'も'},
        {"ya", u'や'}, {"yu", u'ゆ'}, {"yo", u'よ'},
        {"ra", u'ら'}, {"ri", u'り'}, {"ru", u'る'}, {"re", u'れ'}, {"ro", u'ろ'},
        {"wa", u'わ'}, {"wo", u'を'}, {"n", u'ん'},
        {"a2", u'ア'}, {"i2", u'イ'}, {"u2", u'ウ'}, {"e2", u'エ'}, {"o2", u'オ'},
        {"ka2", u'カ', Ending::Brief}, {"ki2", u'キ'}, {"ku2", u'ク'}, {"ke2", u'ケ'}, {"ko2", u'コ'},
        {"sa2", u'サ'}, {"si2", u'シ'}, {"su2", u'ス'}, {"se2", u'セ'}, {"so2", u'ソ'},
        {"ta2", u'タ', Ending::DoubleHold}, {"ti2", u'チ'}, {"tu2", u'ツ'}, {"te2", u'テ'},
        {"to2", u'ト'},
        {"na2", u'ナ'}, {"ni2", u'ニ'}, {"nu2", u'ヌ'}, {"ne2", u'ネ'}, {"no2", u'ノ'},
        {"ha2", u'ハ'}, {"hi2", u'ヒ'}, {"hu2", u'フ'}, {"he2", u'ヘ'}, {"ho2", u'ホ'},
        {"ma2", u'マ'}, {"mi2", u'ミ'}, {"mu2", u'ム'}, {"me2", u'メ'}, {"mo2", u'モ'},
        {"ya2", u'ヤ'}, {"yu2", u'ユ'}, {"yo2", u'ヨ'},
        {"ra2", u'ラ'}, {"ri2", u'リ'}, {"ru2", u'ル'}, {"re2", u'レ'}, {"ro2", u'ロ'},
        {"wa2", u'ワ'}, {"wo2", u'ヲ'}, {"n2", u'ン'},
}};

strokes::Script ScriptOf(char16_t kana) {
    return kana >= u'\u30A0' ? strokes::Script::Katakana : strokes::Script::Hiragana;
}

void Fail(const QString& message) {
    std::fprintf(stderr, "torvaki_strokes: %s\n", qPrintable(message));
}

// Renders one cell's animation and writes it to outDir; false after reporting an error.
bool WriteCell(const StrokeCell& cell, const QDir& kanjivgDir, const QDir& outDir) {
    const QString svg = kanjivgDir.filePath(QStringLiteral("%1.svg").arg(int(cell.kana), 5, 16, QChar(u'0')));
    QString error;
    const auto paths = strokes::ReadKanjiVgStrokes(svg, &error);
    if (!paths) {
        Fail(error);
        return false;
    }
    std::vector<double> lengths;
    for (const strokes::StrokePath& path : *paths)
        lengths.push_back(path.length());

    strokes::FrameRenderer renderer(*paths);
    std::vector<strokes::TimedFrame> frames;
    for (const strokes::Frame& frame : strokes::PlanFrames(ScriptOf(cell.kana), cell.ending, lengths))
        frames.push_back({renderer.quantise(renderer.draw(frame)), frame.delayCs});

    const auto bytes = strokes::EncodeGif(frames, &error);
    const QString target =
        outDir.filePath(QStringLiteral("%1.gif").arg(QLatin1StringView(cell.cellName)));
    QFile file(target);
    if (!bytes || !file.open(QIODevice::WriteOnly | QIODevice::Truncate) ||
        file.write(*bytes) != bytes->size()) {
        Fail(QStringLiteral("%1: %2").arg(target, bytes ? file.errorString() : error));
        return false;
    }
    std::printf("%-4s %2zu strokes %2zu frames %6lld bytes\n", cell.cellName, paths->size(), frames.size(),
                            static_cast<long long>(bytes->size()));
    return true;
}

}  // namespace

int main(int argc, char** argv) {
    QString kanjivg = QStringLiteral(TORVAKI_STROKES_SOURCE_DIR "/../shared/sources/kanjivg");
    QString out = QStringLiteral(TORVAKI_STROKES_SOURCE_DIR "/content/strokes");
    for (int i = 1; i < argc; ++i) {
        const QString arg = QString::fromLocal8Bit(argv[i]);
        if ((arg == u"--kanjivg" || arg == u"--out") && i + 1 < argc) {
            (arg == u"--kanjivg" ? kanjivg : out) = QString::fromLocal8Bit(argv[++i]);
        } else {
            std::fprintf(stderr, "usage: torvaki_strokes [--kanjivg DIR] [--out DIR]\n");
            return 2;
        }
    }
    if (strokes::Palette().size() != 64) {
        Fail(QStringLiteral("the palette must have 64 colours"));
        return 1;
    }
    const QDir kanjivgDir(kanjivg);
    if (!kanjivgDir.exists()) {
        Fail(QStringLiteral("no KanjiVG data at %1").arg(kanjivg));
        return 1;
    }
    if (!QDir().mkpath(out)) {
        Fail(QStringLiteral("cannot create %1").arg(out));
        return 1;
    }
    const QDir outDir(out);
    for (const StrokeCell& cell : kCells)
        if (!WriteCell(cell, kanjivgDir, outDir))
            return 1;
    return 0;
}
