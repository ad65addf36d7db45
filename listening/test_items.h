// The items of the four listening self-tests, as constant tables in line order (item 1
// at the top). Each item is a clip line showing the masked text, which plays the item's
// recording, and the answer line beneath it, which shows or hides the full text.
//
// Both texts are stored as shown; neither is derived from the other. Katakana word 8 is
// the one item whose answer does not line up with its mask: its answer begins with an
// ASCII blank.
#pragma once

#include <array>
#include <string_view>

#include "platform/platform.h"

namespace torvaki {

struct TestItem {
    std::string_view clipLine;    // label 标签i for item i
    std::string_view maskedText;  // the clip line's caption, hidden kana as "○"
    SoundClip clip;               // this item's own recording
    std::string_view answerLine;  // label 标签(i + 8), directly beneath the clip line
    std::string_view answerText;  // shown on the answer line; never empty
};

inline constexpr std::size_t kSentenceCount = 7;
inline constexpr std::size_t kWordCount = 8;

// clang-format off
inline constexpr std::array<TestItem, kSentenceCount> kHiraganaSentenceItems{{
    {"标签1", "○○は○○○で○。", SoundClip{"hira-sentence-1"}, "标签9", "これはやすいです。"},
    {"标签2", "○○た○○どう○○○○？", SoundClip{"hira-sentence-2"}, "标签10", "あなたならどうしますか？"},
    {"标签3", "○○は○○○○ほんです。", SoundClip{"hira-sentence-3"}, "标签11", "これはわたしのほんです。"},
    {"标签4", "でん○○てから○○○○。", SoundClip{"hira-sentence-4"}, "标签12", "でんわしてからいきます。"},
    {"标签5", "○○てがみ○○○てい○○。", SoundClip{"hira-sentence-5"}, "标签13", "いまてがみをかいています。"},
    {"标签6", "○○は○○だち○○○て○○○○した。", SoundClip{"hira-sentence-6"}, "标签14", "これはともだちにかしてもらいました。"},
    {"标签7", "○○○○○○て○○どうか○はでき○○○でした。", SoundClip{"hira-sentence-7"}, "标签15", "あめにふられてうんどうかいはできませんでした。"},
}};

inline constexpr std::array<TestItem, kSentenceCount> kKatakanaSentenceItems{{
    {"标签1", "○○バ○カ○○○。", SoundClip{"kata-sentence-1"}, "标签9", "ヨメバワカリマス。"},
    {"标签2", "○○○○○デクダ○○。", SoundClip{"kata-sentence-2"}, "标签10", "ワスレナイデクダサイ。"},
    {"标签3", "○○プラガ○ベ○○デス。", SoundClip{"kata-sentence-3"}, "标签11", "テンプラガタベタイデス。"},
    {"标签4", "○○○トハ○タ○ガ○○。", SoundClip{"kata-sentence-4"}, "标签12", "アノヒトハアタマガいい。"},
    {"标签5", "○○○タ○ダ○ガ○○○○？", SoundClip{"kata-sentence-5"}, "标签13", "キノシタニダレガイマスカ？"},
    {"标签6", "○タ○ハ○○ダ○○○○○シタ。", SoundClip{"kata-sentence-6"}, "标签14", "ワタシハトモダチニアイマシタ。"},
    {"标签7", "○○○○○○○ダ○○ガ○○○○○？", SoundClip{"kata-sentence-7"}, "标签15", "コノホンヲヨンダコトガアリマスカ？"},
}};

inline constexpr std::array<TestItem, kWordCount> kHiraganaWordItems{{
    {"标签1", "○○", SoundClip{"hira-word-1"}, "标签9", "かに"},
    {"标签2", "○○", SoundClip{"hira-word-2"}, "标签10", "りす"},
    {"标签3", "○○", SoundClip{"hira-word-3"}, "标签11", "ふた"},
    {"标签4", "○○", SoundClip{"hira-word-4"}, "标签12", "まつ"},
    {"标签5", "○○", SoundClip{"hira-word-5"}, "标签13", "なし"},
    {"标签6", "○だ", SoundClip{"hira-word-6"}, "标签14", "えだ"},
    {"标签7", "○ず○", SoundClip{"hira-word-7"}, "标签15", "ねずみ"},
    {"标签8", "○じ○○", SoundClip{"hira-word-8"}, "标签16", "ふじさん"},
}};

inline constexpr std::array<TestItem, kWordCount> kKatakanaWordItems{{
    {"标签1", "○○", SoundClip{"kata-word-1"}, "标签9", "ネコ"},
    {"标签2", "○○", SoundClip{"kata-word-2"}, "标签10", "ハエ"},
    {"标签3", "○○", SoundClip{"kata-word-3"}, "标签11", "カメ"},
    {"标签4", "○○", SoundClip{"kata-word-4"}, "标签12", "クツ"},
    {"标签5", "○ビ", SoundClip{"kata-word-5"}, "标签13", "ヘビ"},
    {"标签6", "ポ○○", SoundClip{"kata-word-6"}, "标签14", "ポスト"},
    {"标签7", "○○○", SoundClip{"kata-word-7"}, "标签15", "レンキ"},
    {"标签8", "プ○ペ○", SoundClip{"kata-word-8"}, "标签16", " プロペラ"},
}};

// clang-format on

}  // namespace torvaki
