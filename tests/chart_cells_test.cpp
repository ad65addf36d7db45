// The 92 kana cells as a learner meets them: each label of the chart, pressed with both
// check boxes ticked, plays the right recording, shows its own animation and writes its
// own texts; and every text is one the program can hold in GBK.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <iconv.h>

#include <array>
#include <cerrno>
#include <filesystem>
#include <optional>
#include <set>
#include <string>
#include <string_view>

#include "chart/chart_window.h"
#include "chart/kana_cells.h"
#include "layout_helpers.h"
#include "recording_platform.h"

namespace torvaki {
namespace {

using testing::RecordingPlatform;
using ::testing::ElementsAre;

// One row of the chart as the test expects it: the label's caption, the control name the label has
// in the layout, the recording it plays, and the two texts written to 标签1 and 标签2. The clip
// differs from the cell name for every katakana row ("ka2" plays "ka") and for を and ヲ, which play
// "o".
struct ExpectedCell {
    std::string_view kana;
    std::string_view cellName;
    std::string_view clip;
    std::string_view origin;
    std::string_view example;
};

// Chart order: hiragana column by column from あ, each top to bottom, then katakana.
constexpr std::array<ExpectedCell, 92> kExpected{{
    {"あ", "a", "a", "安的草书体", "あき【秋】（名词）秋天"},
    {"い", "i", "i", "以的草书体", "いく【行く】（动词）行。走"},
    {"う", "u", "u", "宇的草书体", "うき【雨季】（名词）雨季"},
    {"え", "e", "e", "衣的草书体", "えき【液】（名词）液体"},
    {"お", "o", "o", "於的草书体", "おか【丘】（名词）山冈"},
    {"か", "ka", "ka", "加的草书体", "かえす【返す】（动词）归还"},
    {"き", "ki", "ki", "幾的草书体", "きそ【基礎】（名词）基础"},
    {"く", "ku", "ku", "久的草书体", "くさ【草】（名词）草"},
    {"け", "ke", "ke", "計的草书体", "けす【消す】（动词）熄灭"},
    {"こ", "ko", "ko", "己的草书体", "こいし【小石】（名词）小石头"},
    {"さ", "sa", "sa", "左的草书体", "さつ【札】（名词）纸币"},
    {"し", "si", "si", "之的草书体", "した【下】（名词）下面"},
    {"す", "su", "su", "寸的草书体", "すうち【数値】（名词）数值"},
    {"せ", "se", "se", "世的草书体", "せたけ【背丈】（名词）身高"},
    {"そ", "so", "so", "曽的草书体", "そと【外】（名词）外面"},
    {"た", "ta", "ta", "太的草书体", "たに【谷】（名词）山谷"},
    {"ち", "ti", "ti", "知的草书体", "ちのう【知能】（名词）智能"},
    {"つ", "tu", "tu", "川的草书体", "つねに【常に】（副词）经常"},
    {"て", "te", "te", "天的草书体", "てのこう【手の甲】（名词）手背"},
    {"と", "to", "to", "止的草书体", "とない【都内】（名词）东京都的市区"},
    {"な", "na", "na", "奈的草书体", "なきひと【亡き人】（名词）死者"},
    {"に", "ni", "ni", "仁的草书体", "にほん【日本】（名词）日本"},
    {"ぬ", "nu", "nu", "奴的草书体", "ぬう【縫う】（动词）缝"},
    {"ね", "ne", "ne", "祢的草书体", "ねこ【猫】（名词）猫"},
    {"の", "no", "no", "乃的草书体", "のち【後】（名词）后来。将来"},
    {"は", "ha", "ha", "波的草书体", "はま【浜】（名词）海滨。河岸"},
    {"ひ", "hi", "hi", "比的草书体", "ひま【暇】（名词）闲暇"},
    {"ふ", "hu", "hu", "不的草书体", "ふむ【踏む】（动词）踩。踏"},
    {"へ", "he", "he", "部的草书体的省略形", "へいめん【平面】（名词）平面"},
    {"ほ", "ho", "ho", "保的草书体", "ほめもの【褒め者】（名词）被赞扬的人"},
    {"ま", "ma", "ma", "末的草书体", "まゆ【眉】（名词）眉毛"},
    {"み", "mi", "mi", "美的草书体", "みやこ【都】（名词）京城"},
    {"む", "mu", "mu", "武的草书体", "むよう【無用】（名词）没有用处"},
    {"め", "me", "me", "女的草书体", "め【目】（名词）眼睛"},
    {"も", "mo", "mo", "毛的草书体", "もやす【燃やす】（动词）燃烧"},
    {"や", "ya", "ya", "也的草书体", "やろう【野郎】（名词）小子。混蛋"},
    {"ゆ", "yu", "yu", "由的草书体", "ゆれる【揺れる】（动词）摇动"},
    {"よ", "yo", "yo", "与的草书体", "よる【夜】（名词）夜晚"},
    {"ら", "ra", "ra", "良的草书体", "らいねん【来年】（名词）来年"},
    {"り", "ri", "ri", "利的草书体", "りよう【利用】（名词）利用"},
    {"る", "ru", "ru", "留的草书体", "るい【類】（名词）种类"},
    {"れ", "re", "re", "礼的草书体", "れきし【歴史】（名词）历史"},
    {"ろ", "ro", "ro", "呂的草书体", "ろてい【路程】（名词）路程"},
    {"わ", "wa", "wa", "和的草书体", "わたし【私】（名词）我"},
    {"を", "wo", "o", "遠的草书体", ""},
    {"ん", "n", "n", "无的草书体", ""},
    {"ア", "a2", "a", "阿的草书体的略形  偏旁阝", "アキ【秋】（名词）秋天"},
    {"イ", "i2", "i", "伊的省略形  偏旁亻", "イク【行く】（动词）行。走"},
    {"ウ", "u2", "u", "宇的省略形  字头宀", "ウシ【牛】（名词）牛"},
    {"エ", "e2", "e", "江的省略形  右旁工", "エキ【液】（名词）液体"},
    {"オ", "o2", "o", "於的草书体的略形  偏旁方", "オカ【丘】（名词）山冈"},
    {"カ", "ka2", "ka", "加的省略形  偏旁力", "カエス【返す】（动词）归还"},
    {"キ", "ki2", "ki", "幾的草书体的略形", "キソ【基礎】（名词）基础"},
    {"ク", "ku2", "ku", "久的省略形  左侧", "クサ【草】（名词）草"},
    {"ケ", "ke2", "ke", "介的草书体的略形", "ケス【消す】（动词）熄灭"},
    {"コ", "ko2", "ko", "己的省略形  上部", "コイシ【小石】（名词）小石头"},
    {"サ", "sa2", "sa", "散的草书体的略形  起笔", "サツ【札】（名词）纸币"},
    {"シ", "si2", "si", "之的草书体的变形", "シタ【下】（名词）下面"},
    {"ス", "su2", "su", "须的草书体的部分变形", "スウチ【数値】（名词）数值"},
    {"セ", "se2", "se", "世的草书体的略形", "セタケ【背丈】（名词）身高"},
    {"ソ", "so2", "so", "曽的省略形  头部", "ソト【外】（名词）外面"},
    {"タ", "ta2", "ta", "多的省略形  下半部或上半部", "タニ【谷】（名词）山谷"},
    {"チ", "ti2", "ti", "千的部分变形", "チノウ【知能】（名词）智能"},
    {"ツ", "tu2", "tu", "川的草书体的变形", "ツネニ【常に】（副词）经常"},
    {"テ", "te2", "te", "天的草书体的略形", "テノコウ【手の甲】（名词）手背"},
    {"ト", "to2", "to", "止的省略形", "トナイ【都内】（名词）东京都的市区"},
    {"ナ", "na2", "na", "奈的省略形", "ナキヒト【亡き人】（名词）死者"},
    {"ニ", "ni2", "ni", "仁的省略形", "ニホン【日本】（名词）日本"},
    {"ヌ", "nu2", "nu", "奴的省略形  右旁又", "ヌウ【縫う】（动词）缝"},
    {"ネ", "ne2", "ne", "祢的省略形  偏旁礻", "ネコ【猫】（名词）猫"},
    {"ノ", "no2", "no", "乃的省略形  起笔", "ノチ【後】（名词）后来。将来"},
    {"ハ", "ha2", "ha", "八的草书体", "ハマ【浜】（名词）海滨。河岸"},
    {"ヒ", "hi2", "hi", " 比的省略形  偏旁或右旁", "ヒマ【暇】（名词）闲暇"},
    {"フ", "hu2", "hu", "不的草书体的略形", "フム【踏む】（动词）踩。踏"},
    {"ヘ", "he2", "he", "部的草书体的略形", "ヘイメン【平面】（名词）平面"},
    {"ホ", "ho2", "ho", "保的省略形  右下部", "ホメモノ【褒め者】（名词）被赞扬的人"},
    {"マ", "ma2", "ma", "末的草书体的略形  起笔", "マユ【眉】（名词）眉毛"},
    {"ミ", "mi2", "mi", "三的草书体的变形", "ミヤコ【都】（名词）京城"},
    {"ム", "mu2", "mu", "牟的省略形  头部", "ムヨウ【無用】（名词）没有用处"},
    {"メ", "me2", "me", "女的省略形  右下部", "メ【目】（名词）眼睛"},
    {"モ", "mo2", "mo", "毛的草书体的变形", "モヤス【燃やす】（动词）燃烧"},
    {"ヤ", "ya2", "ya", "也的草书体的略形", "ヤロウ【野郎】（名词）小子。混蛋"},
    {"ユ", "yu2", "yu", "由的草书体的略形", "ユレル【揺れる】（动词）摇动"},
    {"ヨ", "yo2", "yo", "与的省略形", "ヨル【夜】（名词）夜晚"},
    {"ラ", "ra2", "ra", "良的草书体的略形  起笔", "ライネン【来年】（名词）来年"},
    {"リ", "ri2", "ri", "利的省略形  右旁刂", "リヨウ【利用】（名词）利用"},
    {"ル", "ru2", "ru", "流的省略形  右下部", "ルイ【類】（名词）种类"},
    {"レ", "re2", "re", "礼的省略形  右旁乚", "レキシ【歴史】（名词）历史"},
    {"ロ", "ro2", "ro", "呂的省略形  下部", "ロテイ【路程】（名词）路程"},
    {"ワ", "wa2", "wa", "和的草书体的略形  右旁口", "ワタシ【私】（名词）我"},
    {"ヲ", "wo2", "o", "乎的草书体的略形  起笔", ""},
    {"ン", "n2", "n", "尔的草书体的略形  起笔", ""},
}};

std::string Quoted(std::string_view text) { return "\"" + std::string(text) + "\""; }

TEST(KanaCells, EachLabelPlaysItsClipShowsItsAnimationAndWritesItsTexts) {
    // Checked first so that indexing kKanaCells by the positions of kExpected never runs past its
    // end; ASSERT ends the whole test, not just one row.
    ASSERT_EQ(kKanaCells.size(), kExpected.size());
    for (std::size_t i = 0; i < kExpected.size(); ++i) {
        const ExpectedCell& e = kExpected[i];
        // Tags every failure raised in this iteration with the cell, for example "ka2 カ".
        SCOPED_TRACE(std::string(e.cellName) + " " + std::string(e.kana));
        EXPECT_EQ(kKanaCells[i].cellName, e.cellName) << "row " << i << " out of chart order";

        // An ASSERT inside the loop returns from the test body, so a label missing from the layout
        // stops all remaining rows too.
        const ControlLayout* label = testing::FindControl(kKanaChartLayout, e.cellName);
        ASSERT_NE(label, nullptr);
        EXPECT_EQ(label->caption, e.kana);

        // Where the press falls and the event's third integer make no difference.
        for (MouseArgs at : {MouseArgs{0, 0, 0}, MouseArgs{29, 29, -3}}) {
            // A fresh platform for each press, so the log holds only the calls this one press
            // causes.
            RecordingPlatform p;
            // With both boxes ticked the handler goes through every step; the expected log shows
            // it reads 选择框1 before touching the picture box and 选择框2 before writing the labels.
            p.SetChecked(WindowId::KanaChart, "选择框1", true);
            p.SetChecked(WindowId::KanaChart, "选择框2", true);
            ASSERT_TRUE(
                testing::Raise(p, kKanaChartLayout, e.cellName, Event::LeftButtonPressed, at));
            // ElementsAre demands this exact sequence and count: the clip plays first, then the
            // stroke animation named after the cell is loaded and started, then both texts are
            // written; any extra or reordered call fails.
            EXPECT_THAT(
                p.log,
                ElementsAre("PlayClip(" + std::string(e.clip) + ")",
                            "GetProperty(KanaChartWindow, 选择框1, CheckedState)",
                            "SetProperty(KanaChartWindow, 图片框1, PictureData, strokes:" +
                                std::string(e.cellName) + ")",
                            "SetProperty(KanaChartWindow, 图片框1, AnimationRunning, 1)",
                            "GetProperty(KanaChartWindow, 选择框2, CheckedState)",
                            "SetProperty(KanaChartWindow, 标签1, LabelText, " +
                                Quoted(e.origin) + ")",
                            "SetProperty(KanaChartWindow, 标签2, LabelText, " +
                                Quoted(e.example) + ")"));
        }
    }
}

// Each katakana cell reuses its hiragana twin's clip, and を reuses "o", so the 46 hiragana cells
// give 45 names; every cell has its own animation, so 92.
TEST(KanaCells, FortyFiveClipsServeNinetyTwoCellsAndNoAnimationIsShared) {
    std::set<std::string_view> clips, animations;
    for (const KanaCell& cell : kKanaCells) {
        clips.insert(cell.clip.name);
        animations.insert(cell.animation.name);
        EXPECT_EQ(cell.animation.kind, PictureKind::StrokeAnimation) << cell.cellName;
    }
    EXPECT_EQ(clips.size(), 45u);
    EXPECT_EQ(animations.size(), 92u);

    // Returns a copy of the matching cell; on a miss it records a failure and returns a default
    // cell, so the comparisons below still run and fail instead of stopping the test.
    auto cell = [](std::string_view name) {
        for (const KanaCell& c : kKanaCells)
            if (c.cellName == name) return c;
        ADD_FAILURE() << "no cell " << name;
        return KanaCell{};
    };
    // The only four cells that share the "o" recording.
    for (std::string_view name : {"o", "wo", "o2", "wo2"})
        EXPECT_EQ(cell(name).clip, SoundClip{"o"}) << name;
    EXPECT_EQ(cell("ka2").clip, cell("ka").clip);
    EXPECT_NE(cell("ka2").animation, cell("ka").animation);
}

// Every cell finds its recording and its animation among the content files that the
// build embeds.
TEST(KanaCells, EachCellResolvesToContentFiles) {
    // Example: cell "ka2" must find content/clips/ka.wav and content/strokes/<its animation
    // name>.gif under the source tree the build names.
    const std::filesystem::path content = std::filesystem::path(TORVAKI_SOURCE_DIR) / "content";
    for (const KanaCell& c : kKanaCells) {
        EXPECT_TRUE(std::filesystem::is_regular_file(content / "clips" /
                                                     (std::string(c.clip.name) + ".wav")))
            << c.cellName;
        EXPECT_TRUE(std::filesystem::is_regular_file(content / "strokes" /
                                                     (std::string(c.animation.name) + ".gif")))
            << c.cellName;
    }
}

// UTF-8 to code points, enough for the texts of the table.
std::u32string Decode(std::string_view utf8) {
    std::u32string out;
    for (std::size_t i = 0; i < utf8.size();) {
        auto b = static_cast<unsigned char>(utf8[i]);
        // The lead byte gives the count of continuation bytes: none below 0x80, one below 0xE0,
        // two below 0xF0, else three; 0x3F >> extra keeps its payload bits (0x1F, 0x0F or 0x07).
        int extra = b < 0x80 ? 0 : b < 0xE0 ? 1 : b < 0xF0 ? 2 : 3;
        char32_t c = extra == 0 ? b : b & (0x3F >> extra);
        // Example: あ is E3 81 82, so extra is 2 and c starts at 3, then becomes 0xC1 and 0x3042.
        for (int k = 1; k <= extra; ++k) c = (c << 6) | (utf8[i + k] & 0x3F);
        out.push_back(c);
        i += 1 + extra;
    }
    return out;
}

std::u32string ToKatakana(std::u32string text) {
    for (char32_t& c : text)
        if (c >= U'\u3041' && c <= U'\u3096') c += 0x60;
    return text;
}

// The texts keep their form: a katakana example is its twin's with the reading in
// katakana (ウ alone has another word); katakana origins have at most one second part
// after exactly two blanks, hiragana origins none.
TEST(KanaCells, TextsKeepTheirFormBlanksIncluded) {
    // Counts katakana origins with a second part; in the chart these are ア, イ, ウ, エ, オ, カ, ク, コ,
    // サ, ソ, タ, ヌ, ネ, ノ, ヒ, ホ, マ, ム, メ, ラ, リ, ル, レ, ロ, ワ, ヲ and ン, which makes 27.
    int twoPartOrigins = 0;
    for (std::size_t i = 0; i < kKanaCells.size(); ++i) {
        const KanaCell& c = kKanaCells[i];
        SCOPED_TRACE(std::string(c.cellName));
        EXPECT_EQ(Decode(c.kana).size(), 1u);
        EXPECT_FALSE(c.originText.empty());
        // ん, を and their katakana forms are the only cells with no example text.
        const bool noExample = c.cellName == "n" || c.cellName == "wo" || c.cellName == "n2" ||
                               c.cellName == "wo2";
        EXPECT_EQ(c.exampleText.empty(), noExample);
        if (!noExample) {
            // The example opens with the cell's own kana, as "あき【秋】…" does for あ.
            EXPECT_TRUE(c.exampleText.starts_with(c.kana));
        }

        // Hiragana cells come first; their origins may hold no blank at all, and they have no twin
        // to compare against.
        if (i < kHiraganaCellCount) {
            EXPECT_EQ(c.originText.find(' '), std::string_view::npos);
            continue;
        }
        std::string_view origin = c.originText;
        // ヒ's origin alone opens with a blank; exactly one is allowed, so it must be followed by a
        // character, not a second blank.
        if (c.cellName == "hi2") {
            ASSERT_TRUE(origin.starts_with(' '));
            origin.remove_prefix(1);
            EXPECT_NE(origin.front(), ' ');
        }
        // A two-blank gap must be the only blanks in the origin: "阿的草书体的略形  偏旁阝" splits into two
        // blank-free parts.
        const auto gap = origin.find("  ");
        if (gap != std::string_view::npos) {
            ++twoPartOrigins;
            EXPECT_EQ(origin.find(' ', gap + 2), std::string_view::npos);
            EXPECT_EQ(origin.substr(0, gap).find(' '), std::string_view::npos);
        } else {
            EXPECT_EQ(origin.find(' '), std::string_view::npos);
        }

        // Pairs katakana cell i with hiragana cell i minus the hiragana count, relying on both
        // halves listing cells in the same order.
        const KanaCell& twin = kKanaCells[i - kHiraganaCellCount];
        // ウ's example is ウシ, another word than うき, so it has no twin to match.
        if (noExample || c.cellName == "u2") continue;
        // Splits at 【: the reading is decoded to code points so it can be converted to katakana,
        // while the rest is compared byte for byte. Example: "カエス【返す】…" gives カエス, which must
        // equal ToKatakana of かえす.
        const auto split = [](std::string_view text) {
            const auto at = text.find("【");
            return std::pair{Decode(text.substr(0, at)), text.substr(at)};
        };
        auto [reading, rest] = split(c.exampleText);
        auto [twinReading, twinRest] = split(twin.exampleText);
        EXPECT_EQ(reading, ToKatakana(twinReading));
        EXPECT_EQ(rest, twinRest);
    }
    EXPECT_EQ(twoPartOrigins, 27);
}

// The bytes of `text` in GBK, or nothing when a character has no GBK code.
std::optional<std::string> ToGbk(std::string_view text) {
    iconv_t cd = iconv_open("GBK", "UTF-8");
    // iconv_open signals a missing converter with the value -1 cast to iconv_t, not with null.
    if (cd == reinterpret_cast<iconv_t>(-1)) {
        ADD_FAILURE() << "iconv has no GBK converter";
        return std::nullopt;
    }
    std::string in(text);
    // GBK uses at most two bytes per character and UTF-8 at least one, so twice the input length
    // always leaves room.
    std::string out(in.size() * 2 + 4, '\0');
    char* inPtr = in.data();
    char* outPtr = out.data();
    std::size_t inLeft = in.size(), outLeft = out.size();
    const std::size_t done = iconv(cd, &inPtr, &inLeft, &outPtr, &outLeft);
    iconv_close(cd);
    // A character with no GBK code makes iconv return -1 cast to size_t; input left unread also
    // counts as failure.
    if (done == static_cast<std::size_t>(-1) || inLeft != 0) return std::nullopt;
    // Trims the buffer to the bytes iconv actually wrote.
    out.resize(out.size() - outLeft);
    return out;
}

// Covers every cell text, every control caption and the window caption, each of which must convert
// whole.
TEST(KanaCells, EveryTextOfTheChartIsHeldInGbk) {
    for (const KanaCell& c : kKanaCells)
        for (std::string_view text : {c.kana, c.originText, c.exampleText})
            EXPECT_TRUE(ToGbk(text).has_value()) << c.cellName << ": " << text;
    for (const ControlLayout& control : kKanaChartLayout.controls)
        EXPECT_TRUE(ToGbk(control.caption).has_value()) << control.name;
    EXPECT_TRUE(ToGbk(kKanaChartLayout.caption).has_value());

    // The longest texts, whole: タ's origin and ホ's example.
    const auto byName = [](std::string_view name) {
        for (const KanaCell& c : kKanaCells)
            if (c.cellName == name) return c;
        // A miss returns an empty cell without a failure of its own; the size checks below then
        // fail on its empty texts.
        return KanaCell{};
    };
    // タ's origin has 12 CJK characters of two GBK bytes and two blanks of one byte: 12 × 2 + 2 =
    // 26 bytes for 14 characters. value_or turns a failed conversion into a size mismatch rather
    // than an exception.
    EXPECT_EQ(ToGbk(byName("ta2").originText).value_or("").size(), 26u);
    EXPECT_EQ(Decode(byName("ta2").originText).size(), 14u);
    // ホ's example has 18 characters, none of them ASCII, so each takes two GBK bytes: 36.
    EXPECT_EQ(ToGbk(byName("ho2").exampleText).value_or("").size(), 36u);
    EXPECT_EQ(Decode(byName("ho2").exampleText).size(), 18u);
    // A character GBK lacks is caught, not passed over.
    EXPECT_FALSE(ToGbk("\U0001F600").has_value());
}

}  // namespace
}  // namespace torvaki
