// Facts of the four listening test tables: what the masks hide, which characters the
// texts may hold, and that every item has a recording of its own.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <set>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "listening/test_items.h"

namespace torvaki {
namespace {

struct Table {
    std::string_view name;
    std::span<const TestItem> items;
    bool sentences;
};

const Table kTables[] = {
    {"hiragana sentences", kHiraganaSentenceItems, true},
    {"katakana sentences", kKatakanaSentenceItems, true},
    {"hiragana words", kHiraganaWordItems, false},
    {"katakana words", kKatakanaWordItems, false},
};

constexpr char32_t kMask = U'○';

std::u32string Decode(std::string_view utf8) {
    std::u32string out;
    for (std::size_t i = 0; i < utf8.size();) {
        const auto lead = static_cast<unsigned char>(utf8[i]);
        const int extra = lead < 0x80 ? 0 : lead < 0xE0 ? 1 : lead < 0xF0 ? 2 : 3;
        char32_t c = extra == 0 ? lead : lead & (0x3F >> extra);
        for (int k = 1; k <= extra && i + k < utf8.size(); ++k)
            c = (c << 6) | (static_cast<unsigned char>(utf8[i + k]) & 0x3F);
        out.push_back(c);
        i += extra + 1;
    }
    return out;
}

// Full-width only: the mask, hiragana, katakana, and the full-width full stop and
// question mark. Half-width katakana or an ASCII "?" would show narrower than the mask.
bool IsFullWidthTestCharacter(char32_t c) {
    return c == kMask || c == U'。' || c == U'？' || (c >= U'ぁ' && c <= U'ゖ') ||
           (c >= U'ァ' && c <= U'ヺ') || c == U'ー';
}

std::string Where(const Table& table, std::size_t index) {
    return std::string(table.name) + " item " + std::to_string(index + 1);
}

TEST(TestItems, TextsAreFullWidthAndEachMaskHidesKanaOfItsOwnAnswer) {
    int mismatched = 0;
    for (const Table& table : kTables) {
        ASSERT_EQ(table.items.size(), table.sentences ? 7u : 8u) << table.name;
        for (std::size_t i = 0; i < table.items.size(); ++i) {
            const TestItem& item = table.items[i];
            const std::string where = Where(table, i);
            const std::u32string mask = Decode(item.maskedText);
            std::u32string answer = Decode(item.answerText);
            ASSERT_FALSE(answer.empty()) << where;

            // The one answer that does not line up with its mask: a leading ASCII blank.
            if (answer.front() == U' ') {
                ++mismatched;
                EXPECT_EQ(where, "katakana words item 8");
                EXPECT_EQ(answer.size(), mask.size() + 1) << where;
                answer.erase(0, 1);
            }
            for (char32_t c : mask) EXPECT_TRUE(IsFullWidthTestCharacter(c)) << where;
            for (char32_t c : answer) {
                EXPECT_TRUE(IsFullWidthTestCharacter(c)) << where;
                EXPECT_NE(c, kMask) << where;
            }

            ASSERT_EQ(mask.size(), answer.size()) << where;
            int hidden = 0;
            for (std::size_t k = 0; k < mask.size(); ++k) {
                if (mask[k] == kMask)
                    ++hidden;
                else
                    EXPECT_EQ(mask[k], answer[k]) << where << ", character " << k + 1;
            }
            EXPECT_GT(hidden, 0) << where;

            const bool endsAsSentence = answer.back() == U'。' || answer.back() == U'？';
            EXPECT_EQ(endsAsSentence, table.sentences) << where;
            if (table.sentences) {
                EXPECT_EQ(mask.back(), answer.back()) << where << ": the mark stands";
            }
        }
    }
    EXPECT_EQ(mismatched, 1);
}

TEST(TestItems, WordMasksLeaveStandingOnlyTheirHintKana) {
    std::u32string standing;
    for (const Table& table : kTables)
        if (!table.sentences)
            for (const TestItem& item : table.items)
                for (char32_t c : Decode(item.maskedText))
                    if (c != kMask) standing.push_back(c);
    EXPECT_EQ(standing, U"だずじビポプペ");
}

TEST(TestItems, KatakanaSentenceFourEndsInHiraganaThatTheMaskHides) {
    const TestItem& item = kKatakanaSentenceItems[3];
    EXPECT_TRUE(item.answerText.ends_with("ガいい。"));
    EXPECT_TRUE(item.maskedText.ends_with("ガ○○。"));
}

TEST(TestItems, KatakanaWordEightKeepsItsLeadingBlank) {
    EXPECT_EQ(kKatakanaWordItems[7].answerText, " プロペラ");
    EXPECT_EQ(kKatakanaWordItems[7].maskedText, "プ○ペ○");
}

TEST(TestItems, EveryItemHasARecordingOfItsOwn) {
    std::set<std::string_view> clips;
    for (const Table& table : kTables)
        for (const TestItem& item : table.items) {
            EXPECT_FALSE(item.clip.name.empty());
            clips.insert(item.clip.name);
        }
    EXPECT_EQ(clips.size(), 30u);
}

}  // namespace
}  // namespace torvaki
