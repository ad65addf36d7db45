// The 92 kana cells of the chart: what a press on each cell plays, shows and writes.
// Hiragana first, in chart order (column by column from あ to ん, each top to bottom),
// then the katakana in the same order. A katakana cell plays its hiragana twin's
// recording, and を, オ and ヲ play the recording of お, so 45 clips serve 92 cells;
// every cell has its own stroke animation, named like the cell.
#pragma once

#include <array>
#include <cstddef>
#include <string_view>

#include "platform/platform.h"

namespace torvaki {

struct KanaCell {
    std::string_view cellName;     // the cell's label in the chart window
    std::string_view kana;         // the label's caption
    SoundClip clip;                // the recording a press plays
    Picture animation;             // the cell's own stroke-order animation
    std::string_view originText;   // for the origin line 标签1
    std::string_view exampleText;  // for the example line 标签2; "" for ん, を, ン, ヲ
};

namespace kana_cells_detail {
constexpr KanaCell Cell(std::string_view name, std::string_view kana, std::string_view clip,
                        std::string_view origin, std::string_view example) {
    return {name, kana, SoundClip{clip}, Picture{PictureKind::StrokeAnimation, name}, origin,
            example};
}
}  // namespace kana_cells_detail

inline constexpr std::size_t kHiraganaCellCount = 46;
inline constexpr std::size_t kKanaCellCount = 92;

// Texts are shown exactly as they stand here, blanks included: the two blanks inside
// many katakana origins and the leading blank of ヒ's origin are part of the text.
inline constexpr std::array<KanaCell, kKanaCellCount> kKanaCells = [] {
    using kana_cells_detail::Cell;
    return std::array<KanaCell, kKanaCellCount>{{
        Cell("a", "あ", "a", "安的草书体", "あき【秋】（名词）秋天"),
        Cell("i", "い", "i", "以的草书体", "いく【行く】（动词）行。走"),
        Cell("u", "う", "u", "宇的草书体", "うき【雨季】（名词）雨季"),
        Cell("e", "え", "e", "衣的草书体", "えき【液】（名词）液体"),
        Cell("o", "お", "o", "於的草书体", "おか【丘】（名词）山冈"),
        Cell("ka", "か", "ka", "加的草书体", "かえす【返す】（动词）归还"),
        Cell("ki", "き", "ki", "幾的草书体", "きそ【基礎】（名词）基础"),
        Cell("ku", "く", "ku", "久的草书体", "くさ【草】（名词）草"),
        Cell("ke", "け", "ke", "計的草书体", "けす【消す】（动词）熄灭"),
        Cell("ko", "こ", "ko", "己的草书体", "こいし【小石】（名词）小石头"),
        Cell("sa", "さ", "sa", "左的草书体", "さつ【札】（名词）纸币"),
        Cell("si", "し", "si", "之的草书体", "した【下】（名词）下面"),
        Cell("su", "す", "su", "寸的草书体", "すうち【数値】（名词）数值"),
        Cell("se", "せ", "se", "世的草书体", "せたけ【背丈】（名词）身高"),
        Cell("so", "そ", "so", "曽的草书体", "そと【外】（名词）外面"),
        Cell("ta", "た", "ta", "太的草书体", "たに【谷】（名词）山谷"),
        Cell("ti", "ち", "ti", "知的草书体", "ちのう【知能】（名词）智能"),
        Cell("tu", "つ", "tu", "川的草书体", "つねに【常に】（副词）经常"),
        Cell("te", "て", "te", "天的草书体", "てのこう【手の甲】（名词）手背"),
        Cell("to", "と", "to", "止的草书体", "とない【都内】（名词）东京都的市区"),
        Cell("na", "な", "na", "奈的草书体", "なきひと【亡き人】（名词）死者"),
        Cell("ni", "に", "ni", "仁的草书体", "にほん【日本】（名词）日本"),
        Cell("nu", "ぬ", "nu", "奴的草书体", "ぬう【縫う】（动词）缝"),
        Cell("ne", "ね", "ne", "祢的草书体", "ねこ【猫】（名词）猫"),
        Cell("no", "の", "no", "乃的草书体", "のち【後】（名词）后来。将来"),
        Cell("ha", "は", "ha", "波的草书体", "はま【浜】（名词）海滨。河岸"),
        Cell("hi", "ひ", "hi", "比的草书体", "ひま【暇】（名词）闲暇"),
        Cell("hu", "ふ", "hu", "不的草书体", "ふむ【踏む】（动词）踩。踏"),
        Cell("he", "へ", "he", "部的草书体的省略形", "へいめん【平面】（名词）平面"),
        Cell("ho", "ほ", "ho", "保的草书体", "ほめもの【褒め者】（名词）被赞扬的人"),
        Cell("ma", "ま", "ma", "末的草书体", "まゆ【眉】（名词）眉毛"),
        Cell("mi", "み", "mi", "美的草书体", "みやこ【都】（名词）京城"),
        Cell("mu", "む", "mu", "武的草书体", "むよう【無用】（名词）没有用处"),
        Cell("me", "め", "me", "女的草书体", "め【目】（名词）眼睛"),
        Cell("mo", "も", "mo", "毛的草书体", "もやす【燃やす】（动词）燃烧"),
        Cell("ya", "や", "ya", "也的草书体", "やろう【野郎】（名词）小子。混蛋"),
        Cell("yu", "ゆ", "yu", "由的草书体", "ゆれる【揺れる】（动词）摇动"),
        Cell("yo", "よ", "yo", "与的草书体", "よる【夜】（名词）夜晚"),
        Cell("ra", "ら", "ra", "良的草书体", "らいねん【来年】（名词）来年"),
        Cell("ri", "り", "ri", "利的草书体", "りよう【利用】（名词）利用"),
        Cell("ru", "る", "ru", "留的草书体", "るい【類】（名词）种类"),
        Cell("re", "れ", "re", "礼的草书体", "れきし【歴史】（名词）历史"),
        Cell("ro", "ろ", "ro", "呂的草书体", "ろてい【路程】（名词）路程"),
        Cell("wa", "わ", "wa", "和的草书体", "わたし【私】（名词）我"),
        Cell("wo", "を", "o", "遠的草书体", ""),
        Cell("n", "ん", "n", "无的草书体", ""),

        Cell("a2", "ア", "a", "阿的草书体的略形  偏旁阝", "アキ【秋】（名词）秋天"),
        Cell("i2", "イ", "i", "伊的省略形  偏旁亻", "イク【行く】（动词）行。走"),
        Cell("u2", "ウ", "u", "宇的省略形  字头宀", "ウシ【牛】（名词）牛"),
        Cell("e2", "エ", "e", "江的省略形  右旁工", "エキ【液】（名词）液体"),
        Cell("o2", "オ", "o", "於的草书体的略形  偏旁方", "オカ【丘】（名词）山冈"),
        Cell("ka2", "カ", "ka", "加的省略形  偏旁力", "カエス【返す】（动词）归还"),
        Cell("ki2", "キ", "ki", "幾的草书体的略形", "キソ【基礎】（名词）基础"),
        Cell("ku2", "ク", "ku", "久的省略形  左侧", "クサ【草】（名词）草"),
        Cell("ke2", "ケ", "ke", "介的草书体的略形", "ケス【消す】（动词）熄灭"),
        Cell("ko2", "コ", "ko", "己的省略形  上部", "コイシ【小石】（名词）小石头"),
        Cell("sa2", "サ", "sa", "散的草书体的略形  起笔", "サツ【札】（名词）纸币"),
        Cell("si2", "シ", "si", "之的草书体的变形", "シタ【下】（名词）下面"),
        Cell("su2", "ス", "su", "须的草书体的部分变形", "スウチ【数値】（名词）数值"),
        Cell("se2", "セ", "se", "世的草书体的略形", "セタケ【背丈】（名词）身高"),
        Cell("so2", "ソ", "so", "曽的省略形  头部", "ソト【外】（名词）外面"),
        Cell("ta2", "タ", "ta", "多的省略形  下半部或上半部", "タニ【谷】（名词）山谷"),
        Cell("ti2", "チ", "ti", "千的部分变形", "チノウ【知能】（名词）智能"),
        Cell("tu2", "ツ", "tu", "川的草书体的变形", "ツネニ【常に】（副词）经常"),
        Cell("te2", "テ", "te", "天的草书体的略形", "テノコウ【手の甲】（名词）手背"),
        Cell("to2", "ト", "to", "止的省略形", "トナイ【都内】（名词）东京都的市区"),
        Cell("na2", "ナ", "na", "奈的省略形", "ナキヒト【亡き人】（名词）死者"),
        Cell("ni2", "ニ", "ni", "仁的省略形", "ニホン【日本】（名词）日本"),
        Cell("nu2", "ヌ", "nu", "奴的省略形  右旁又", "ヌウ【縫う】（动词）缝"),
        Cell("ne2", "ネ", "ne", "祢的省略形  偏旁礻", "ネコ【猫】（名词）猫"),
        Cell("no2", "ノ", "no", "乃的省略形  起笔", "ノチ【後】（名词）后来。将来"),
        Cell("ha2", "ハ", "ha", "八的草书体", "ハマ【浜】（名词）海滨。河岸"),
        Cell("hi2", "ヒ", "hi", " 比的省略形  偏旁或右旁", "ヒマ【暇】（名词）闲暇"),
        Cell("hu2", "フ", "hu", "不的草书体的略形", "フム【踏む】（动词）踩。踏"),
        Cell("he2", "ヘ", "he", "部的草书体的略形", "ヘイメン【平面】（名词）平面"),
        Cell("ho2", "ホ", "ho", "保的省略形  右下部", "ホメモノ【褒め者】（名词）被赞扬的人"),
        Cell("ma2", "マ", "ma", "末的草书体的略形  起笔", "マユ【眉】（名词）眉毛"),
        Cell("mi2", "ミ", "mi", "三的草书体的变形", "ミヤコ【都】（名词）京城"),
        Cell("mu2", "ム", "mu", "牟的省略形  头部", "ムヨウ【無用】（名词）没有用处"),
        Cell("me2", "メ", "me", "女的省略形  右下部", "メ【目】（名词）眼睛"),
        Cell("mo2", "モ", "mo", "毛的草书体的变形", "モヤス【燃やす】（动词）燃烧"),
        Cell("ya2", "ヤ", "ya", "也的草书体的略形", "ヤロウ【野郎】（名词）小子。混蛋"),
        Cell("yu2", "ユ", "yu", "由的草书体的略形", "ユレル【揺れる】（动词）摇动"),
        Cell("yo2", "ヨ", "yo", "与的省略形", "ヨル【夜】（名词）夜晚"),
        Cell("ra2", "ラ", "ra", "良的草书体的略形  起笔", "ライネン【来年】（名词）来年"),
        Cell("ri2", "リ", "ri", "利的省略形  右旁刂", "リヨウ【利用】（名词）利用"),
        Cell("ru2", "ル", "ru", "流的省略形  右下部", "ルイ【類】（名词）种类"),
        Cell("re2", "レ", "re", "礼的省略形  右旁乚", "レキシ【歴史】（名词）历史"),
        Cell("ro2", "ロ", "ro", "呂的省略形  下部", "ロテイ【路程】（名词）路程"),
        Cell("wa2", "ワ", "wa", "和的草书体的略形  右旁口", "ワタシ【私】（名词）我"),
        Cell("wo2", "ヲ", "o", "乎的草书体的略形  起笔", ""),
        Cell("n2", "ン", "n", "尔的草书体的略形  起笔", ""),
    }};
}();

namespace kana_cells_detail {
constexpr bool NamesAreUniqueAndTwinned() {
    for (std::size_t i = 0; i < kKanaCellCount; ++i)
        for (std::size_t j = i + 1; j < kKanaCellCount; ++j)
            if (kKanaCells[i].cellName == kKanaCells[j].cellName) return false;
    // The katakana half repeats the hiragana order: ka2 stands where ka does.
    for (std::size_t i = 0; i < kHiraganaCellCount; ++i) {
        std::string_view hiragana = kKanaCells[i].cellName;
        std::string_view katakana = kKanaCells[kHiraganaCellCount + i].cellName;
        if (katakana.size() != hiragana.size() + 1 || !katakana.starts_with(hiragana) ||
            !katakana.ends_with('2'))
            return false;
        if (kKanaCells[kHiraganaCellCount + i].clip != kKanaCells[i].clip) return false;
    }
    return true;
}
}  // namespace kana_cells_detail
static_assert(kana_cells_detail::NamesAreUniqueAndTwinned());

}  // namespace torvaki
