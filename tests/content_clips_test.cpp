// Checks the built-in recordings as the program embeds them: the WAVE form that the
// sound layer plays, the lengths, the common level, the phonemes the synthesizer spoke,
// and that the generator in tools/recordings reproduces them byte for byte.

#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QStandardPaths>
#include <QString>
#include <QTemporaryDir>
#include <QtEndian>

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <map>
#include <ostream>
#include <string>
#include <vector>

namespace {

struct ClipRow {
  const char* name;
  const char* phonemes;  // as Open JTalk writes them: "cl" sokuon, "N" moraic n, capital = devoiced
  int ms;                // exact length of a test clip; 0 for a kana clip (408 to 616 ms)
};

const ClipRow kClips[] = {
    {"a", "a", 0}, {"i", "i", 0}, {"u", "u", 0}, {"e", "e", 0}, {"o", "o", 0},
    {"ka", "k a", 0}, {"ki", "k i", 0}, {"ku", "k u", 0}, {"ke", "k e", 0}, {"ko", "k o", 0},
    {"sa", "s a", 0}, {"si", "sh i", 0}, {"su", "s u", 0}, {"se", "s e", 0}, {"so", "s o", 0},
    {"ta", "t a", 0}, {"ti", "ch i", 0}, {"tu", "ts u", 0}, {"te", "t e", 0}, {"to", "t o", 0},
    {"na", "n a", 0}, {"ni", "n i", 0}, {"nu", "n u", 0}, {"ne", "n e", 0}, {"no", "n o", 0},
    {"ha", "h a", 0}, {"hi", "h i", 0}, {"hu", "f u", 0}, {"he", "h e", 0}, {"ho", "h o", 0},
    {"ma", "m a", 0}, {"mi", "m i", 0}, {"mu", "m u", 0}, {"me", "m e", 0}, {"mo", "m o", 0},
    {"ya", "y a", 0}, {"yu", "y u", 0}, {"yo", "y o", 0},
    {"ra", "r a", 0}, {"ri", "r i", 0}, {"ru", "r u", 0}, {"re", "r e", 0}, {"ro", "r o", 0},
    {"wa", "w a", 0},
    {"n", "N N N", 0},  // ん alone is a click in this voice: the generator holds it as ンーー
    // これはやすいです。
    {"hira-sentence-1", "k o r e w a y a s u i d e s U", 1190},
    // あなたならどうしますか？
    {"hira-sentence-2", "a n a t a n a r a d o o sh i m a s U k a", 1572},
    // これはわたしのほんです。
    {"hira-sentence-3", "k o r e w a w a t a sh i n o h o N d e s U", 1595},
    // でんわしてからいきます。
    {"hira-sentence-4", "d e N w a sh I t e k a r a i k i m a s U", 1460},
    // いまてがみをかいています。
    {"hira-sentence-5", "i m a t e g a m i o k a i t e i m a s U", 1685},
    // これはともだちにかしてもらいました。
    {"hira-sentence-6", "k o r e w a t o m o d a ch i n i k a sh I t e m o r a i m a sh I t a", 2022},
    // あめにふられてうんどうかいはできませんでした。
    {"hira-sentence-7",
     "a m e n i f u r a r e t e u N d o o k a i w a d e k i m a s e N d e sh I t a", 2562},
    // ヨメバワカリマス。
    {"kata-sentence-1", "y o m e b a w a k a r i m a s U", 1460},
    // ワスレナイデクダサイ。
    {"kata-sentence-2", "w a s u r e n a i d e k u d a s a i", 1303},
    // テンプラガタベタイデス。
    {"kata-sentence-3", "t e N p u r a g a t a b e t a i d e s U", 1437},
    // アノヒトハアタマガいい。
    {"kata-sentence-4", "a n o h I t o w a a t a m a g a i i", 1415},
    // キノシタニダレガイマスカ？
    {"kata-sentence-5", "k i n o sh I t a n i d a r e g a i m a s U k a", 1663},
    // ワタシハトモダチニアイマシタ。
    {"kata-sentence-6", "w a t a sh i w a t o m o d a ch i n i a i m a sh I t a", 1910},
    // コノホンヲヨンダコトガアリマスカ？
    {"kata-sentence-7", "k o n o h o N o y o N d a k o t o g a a r i m a s U k a", 1910},
    {"hira-word-1", "k a n i", 650},          // かに
    {"hira-word-2", "r i s u", 661},          // りす
    {"hira-word-3", "f U t a", 546},          // ふた
    {"hira-word-4", "m a ts u", 682},         // まつ
    {"hira-word-5", "n a sh i", 665},         // なし
    {"hira-word-6", "e d a", 608},            // えだ
    {"hira-word-7", "n e z u m i", 724},      // ねずみ
    {"hira-word-8", "f u j i s a N", 840},    // ふじさん
    {"kata-word-1", "n e k o", 597},          // ネコ
    {"kata-word-2", "h a e", 563},            // ハエ
    {"kata-word-3", "k a m e", 574},          // カメ
    {"kata-word-4", "k U ts u", 659},         // クツ
    {"kata-word-5", "h e b i", 525},          // ヘビ
    {"kata-word-6", "p o s U t o", 734},      // ポスト
    {"kata-word-7", "r e N k i", 809},        // レンキ
    {"kata-word-8", "p u r o p e r a", 847},  // " プロペラ"
};

void PrintTo(const ClipRow& row, std::ostream* os) { *os << row.name; }

constexpr int kSampleRate = 8000;
constexpr int kHeaderBytes = 44;  // RIFF header, 'fmt ' chunk of 16 bytes, 'data' header

QByteArray readEmbedded(const char* name) {
  QFile file(QStringLiteral(":/clips/%1.wav").arg(QLatin1String(name)));
  if (!file.open(QIODevice::ReadOnly)) return {};
  return file.readAll();
}

quint16 u16(const QByteArray& b, int at) { return qFromLittleEndian<quint16>(b.constData() + at); }
quint32 u32(const QByteArray& b, int at) { return qFromLittleEndian<quint32>(b.constData() + at); }

// The samples of a plain PCM WAVE file of the program's form; a failed expectation otherwise.
std::vector<qint16> parseClip(const QByteArray& b) {
  if (b.size() < kHeaderBytes) {
    ADD_FAILURE() << "file of " << b.size() << " bytes";
    return {};
  }
  EXPECT_EQ(b.left(4), "RIFF");
  EXPECT_EQ(u32(b, 4), quint32(b.size() - 8)) << "RIFF size";
  EXPECT_EQ(b.mid(8, 4), "WAVE");
  EXPECT_EQ(b.mid(12, 4), "fmt ");
  EXPECT_EQ(u32(b, 16), 16u) << "'fmt ' chunk size (an extensible header is longer)";
  EXPECT_EQ(u16(b, 20), 1u) << "format tag: PCM";
  EXPECT_EQ(u16(b, 22), 1u) << "channels";
  EXPECT_EQ(u32(b, 24), quint32(kSampleRate));
  EXPECT_EQ(u32(b, 28), quint32(kSampleRate * 2)) << "byte rate";
  EXPECT_EQ(u16(b, 32), 2u) << "block align";
  EXPECT_EQ(u16(b, 34), 16u) << "bits per sample";
  EXPECT_EQ(b.mid(36, 4), "data") << "the chunk after 'fmt ' must be 'data'";
  EXPECT_EQ(u32(b, 40), quint32(b.size() - kHeaderBytes)) << "nothing may follow the 'data' chunk";
  std::vector<qint16> samples((b.size() - kHeaderBytes) / 2);
  for (size_t i = 0; i < samples.size(); ++i)
    samples[i] = qFromLittleEndian<qint16>(b.constData() + kHeaderBytes + 2 * i);
  return samples;
}

int peakOf(const std::vector<qint16>& samples, size_t from = 0, size_t to = SIZE_MAX) {
  int peak = 0;
  for (size_t i = from; i < std::min(to, samples.size()); ++i) peak = std::max(peak, std::abs(int(samples[i])));
  return peak;
}

struct ManifestRow {
  QString text;
  QString phonemes;
};

std::map<QString, ManifestRow> readManifest() {
  QFile file(QStringLiteral(TORVAKI_SOURCE_DIR "/content/clips/phonemes.tsv"));
  std::map<QString, ManifestRow> rows;
  if (!file.open(QIODevice::ReadOnly | QIODevice::Text)) return rows;
  const QStringList lines = QString::fromUtf8(file.readAll()).split(u'\n', Qt::SkipEmptyParts);
  for (qsizetype i = 1; i < lines.size(); ++i) {  // line 0 names the columns
    const QStringList cells = lines[i].split(u'\t');
    if (cells.size() >= 3) rows[cells[0]] = {cells[1], cells[2]};
  }
  return rows;
}

class ClipTest : public testing::TestWithParam<ClipRow> {};

TEST_P(ClipTest, HasTheProgramsFormLengthAndLevel) {
  const ClipRow& row = GetParam();
  const QByteArray bytes = readEmbedded(row.name);
  ASSERT_FALSE(bytes.isEmpty()) << ":/clips/" << row.name << ".wav is not embedded";
  const std::vector<qint16> samples = parseClip(bytes);
  ASSERT_FALSE(samples.empty());

  const int count = int(samples.size());
  if (row.ms > 0) {
    EXPECT_EQ(count, row.ms * kSampleRate / 1000) << "samples";
  } else {
    EXPECT_GE(count, 408 * kSampleRate / 1000) << "a kana clip lasts at least 408 ms";
    EXPECT_LE(count, 616 * kSampleRate / 1000) << "a kana clip lasts at most 616 ms";
  }

  // Every clip peaks at the level of "a", with headroom: none clips.
  const std::vector<qint16> reference = parseClip(readEmbedded("a"));
  const int peak = peakOf(samples);
  EXPECT_EQ(peak, peakOf(reference)) << "peak level";
  EXPECT_GE(peak, 32767 / 2);
  EXPECT_LE(peak, 32767 * 95 / 100);

  // Silence at both ends: no click when a clip starts or stops.
  const size_t edge = kSampleRate / 100;
  EXPECT_EQ(samples.front(), 0);
  EXPECT_EQ(samples.back(), 0);
  EXPECT_LT(peakOf(samples, 0, edge), peak / 100) << "first 10 ms";
  EXPECT_LT(peakOf(samples, samples.size() - edge), peak / 100) << "last 10 ms";
}

TEST_P(ClipTest, SaysItsTextInTheManifest) {
  const ClipRow& row = GetParam();
  const auto manifest = readManifest();
  const auto found = manifest.find(QLatin1String(row.name));
  ASSERT_NE(found, manifest.end()) << row.name << " is missing from phonemes.tsv";
  EXPECT_EQ(found->second.phonemes.toStdString(), row.phonemes)
      << "fed the synthesizer: " << found->second.text.toStdString();
}

INSTANTIATE_TEST_SUITE_P(Clips, ClipTest, testing::ValuesIn(kClips),
                         [](const testing::TestParamInfo<ClipRow>& info) {
                           std::string name = info.param.name;
                           std::replace(name.begin(), name.end(), '-', '_');
                           return name;
                         });

TEST(Clips, NoTwoAlike) {
  std::map<QByteArray, const char*> seen;
  for (const ClipRow& row : kClips) {
    const QByteArray data = readEmbedded(row.name).mid(kHeaderBytes);
    const auto [at, isNew] = seen.emplace(data, row.name);
    EXPECT_TRUE(isNew) << row.name << " is the same recording as " << at->second;
  }
}

TEST(Clips, ManifestAndEmbeddedSetHoldTheseClipsOnly) {
  const auto manifest = readManifest();
  ASSERT_FALSE(manifest.empty()) << "cannot read content/clips/phonemes.tsv";
  for (const auto& [name, row] : manifest) {
    const bool known = std::any_of(std::begin(kClips), std::end(kClips),
                                   [&](const ClipRow& c) { return name == QLatin1String(c.name); });
    EXPECT_TRUE(known) << "phonemes.tsv lists an unknown clip " << name.toStdString();
  }
  const QStringList embedded = QDir(QStringLiteral(":/clips")).entryList({QStringLiteral("*.wav")});
  EXPECT_EQ(embedded.size(), qsizetype(std::size(kClips))) << embedded.join(u' ').toStdString();
  EXPECT_FALSE(embedded.contains(QStringLiteral("wo.wav"))) << "を plays the clip of お";
}

// The voice and the programs that the tools in tools/recordings need; empty where one is missing.
struct Synthesis {
  QString python;
  QString voice;
};

Synthesis findSynthesis() {
  QString voice = qEnvironmentVariable("TORVAKI_VOICE");
  if (voice.isEmpty()) voice = QStringLiteral(TORVAKI_SOURCE_DIR "/../shared/sources/voice/mei_normal.htsvoice");
  const QString python = QStandardPaths::findExecutable(QStringLiteral("python3"));
  if (!QFile::exists(voice) || python.isEmpty() ||
      QStandardPaths::findExecutable(QStringLiteral("open_jtalk")).isEmpty() ||
      QStandardPaths::findExecutable(QStringLiteral("sox")).isEmpty())
    return {};
  return {python, voice};
}

#define SKIP_WITHOUT_SYNTHESIS(s)                                                            \
  if ((s).python.isEmpty())                                                                 \
  GTEST_SKIP() << "needs python3, open_jtalk, sox and the voice " TORVAKI_SOURCE_DIR       \
                  "/../shared/sources/voice/mei_normal.htsvoice (or TORVAKI_VOICE)"

// Open JTalk's phonemes heard as frication before the vowel: fricatives and affricates.
bool opensWithFrication(const ClipRow& row) {
  const std::string first = std::string(row.phonemes).substr(0, std::string(row.phonemes).find(' '));
  for (const char* f : {"s", "sh", "z", "j", "h", "hy", "f", "ch", "ts"})
    if (first == f) return true;
  return false;
}

// A weak /s/ or /h/ starts far below the level at which the vowel sounds, so a clip cut
// at a level begins inside it, and す is heard nearer う. The measuring tool speaks each such
// text again, whole, and counts the frication (above 1 kHz, 5 ms frames louder than 50 dB
// under the loudest) before the vowel, in that rendition and in the committed clip.
TEST(Clips, KeepTheWholeFricationTheyOpenWith) {
  const Synthesis synthesis = findSynthesis();
  SKIP_WITHOUT_SYNTHESIS(synthesis);
  QProcess tool;
  tool.start(synthesis.python, {QStringLiteral(TORVAKI_SOURCE_DIR "/tools/recordings/measure_frication.py"),
                                QStringLiteral("--voice"), synthesis.voice, QStringLiteral("--clips"),
                                QStringLiteral(TORVAKI_SOURCE_DIR "/content/clips")});
  ASSERT_TRUE(tool.waitForFinished(5 * 60 * 1000)) << "measure_frication.py did not finish";
  ASSERT_EQ(tool.exitCode(), 0) << tool.readAllStandardError().toStdString();

  std::map<std::string, std::pair<int, int>> measured;  // name -> (rendition ms, clip ms)
  const QStringList lines = QString::fromUtf8(tool.readAllStandardOutput()).split(u'\n', Qt::SkipEmptyParts);
  for (qsizetype i = 1; i < lines.size(); ++i) {  // line 0 names the columns
    const QStringList cells = lines[i].split(u'\t');
    ASSERT_EQ(cells.size(), 5) << lines[i].toStdString();
    measured[cells[0].toStdString()] = {cells[2].toInt(), cells[3].toInt()};
  }
  for (const ClipRow& row : kClips) {
    if (!opensWithFrication(row)) continue;
    const auto found = measured.find(row.name);
    ASSERT_NE(found, measured.end()) << row.name << " was not measured";
    const auto [whole, kept] = found->second;
    EXPECT_GE(whole, 40) << row.name << ": the voice makes too little frication to judge";
    EXPECT_GE(4 * kept, 3 * whole) << row.name << " keeps " << kept << " ms of the " << whole
                                   << " ms of frication the voice makes before its vowel";
  }
}

// Reruns the generator and compares everything it writes with what is committed.
TEST(Clips, GeneratorReproducesThemByteForByte) {
  const Synthesis synthesis = findSynthesis();
  SKIP_WITHOUT_SYNTHESIS(synthesis);
  const QString &python = synthesis.python, &voice = synthesis.voice;

  QTemporaryDir out;
  ASSERT_TRUE(out.isValid());
  QProcess generator;
  generator.setProcessChannelMode(QProcess::MergedChannels);
  generator.start(python, {QStringLiteral(TORVAKI_SOURCE_DIR "/tools/recordings/make_recordings.py"),
                           QStringLiteral("--voice"), voice, QStringLiteral("--out"), out.path()});
  ASSERT_TRUE(generator.waitForFinished(10 * 60 * 1000)) << "generator did not finish";
  ASSERT_EQ(generator.exitStatus(), QProcess::NormalExit);
  ASSERT_EQ(generator.exitCode(), 0) << generator.readAll().toStdString();

  const QDir committed(QStringLiteral(TORVAKI_SOURCE_DIR "/content/clips"));
  const QDir made(out.path());
  const QStringList names = committed.entryList(QDir::Files, QDir::Name);
  EXPECT_EQ(made.entryList(QDir::Files, QDir::Name), names);
  for (const QString& name : names) {
    QFile a(committed.filePath(name)), b(made.filePath(name));
    ASSERT_TRUE(a.open(QIODevice::ReadOnly) && b.open(QIODevice::ReadOnly)) << name.toStdString();
    EXPECT_TRUE(a.readAll() == b.readAll()) << name.toStdString() << " differs from a fresh run";
  }
}

}  // namespace
