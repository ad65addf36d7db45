// Facts of the four listening test tables: what the masks hide, which characters the
// texts may hold, that every item has a recording of its own, and that each recording
// says the item's answer.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <fstream>
#include <map>
#include <set>
#include <span>
#include <sstream>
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

std::string ReadSourceFile(const std::string& path) {
    std::ifstream file(std::string(TORVAKI_SOURCE_DIR) + "/" + path, std::ios::binary);
    std::ostringstream text;
    text << file.rdbuf();
    return text.str();
}

// The rows of a Python table: from the line "NAME = " to the next line that starts in
// column 0 with the closing bracket, each line's double-quoted strings (the tables hold
// no escaped quotes); comment lines are left out.
std::vector<std::vector<std::string>> PythonTableRows(const std::string& source,
                                                      const std::string& name, char close) {
    std::vector<std::vector<std::string>> rows;
    std::istringstream lines(source);
    std::string line;
    while (std::getline(lines, line) && !line.starts_with(name + " = ")) {
    }
    while (std::getline(lines, line) && !line.starts_with(close)) {
        if (line.find_first_not_of(' ') == std::string::npos ||
            line[line.find_first_not_of(' ')] == '#')
            continue;
        std::vector<std::string> quoted;
        for (auto open = line.find('"'); open != std::string::npos;) {
            const auto end = line.find('"', open + 1);
            if (end == std::string::npos) break;
            quoted.push_back(line.substr(open + 1, end - open - 1));
            open = line.find('"', end + 1);
        }
        rows.push_back(quoted);
    }
    return rows;
}

// Each line's recording, as the generator made it: in tools/recordings/clip_texts.py the
// text the test shows (TESTS) and the spelling fed to the synthesizer where it differs
// (SPOKEN_FORMS); in content/clips/phonemes.tsv, which the generator wrote with the
// committed clips, the text each clip was actually spoken from.
struct Recording {
    std::string shown;
    std::string spoken;
};

std::map<std::string, Recording> GeneratorTexts() {
    const std::string py = ReadSourceFile("tools/recordings/clip_texts.py");
    std::map<std::string, Recording> texts;
    for (const auto& row : PythonTableRows(py, "TESTS", ']'))  // ("name", "text", ms),
        if (row.size() == 2) texts[row[0]] = {row[1], row[1]};
    for (const auto& row : PythonTableRows(py, "SPOKEN_FORMS", '}')) {  // "name": "text",
        const auto found = row.size() == 2 ? texts.find(row[0]) : texts.end();
        if (found != texts.end()) found->second.spoken = row[1];
    }
    return texts;
}

std::map<std::string, std::string> ManifestTexts() {
    std::istringstream tsv(ReadSourceFile("content/clips/phonemes.tsv"));
    std::map<std::string, std::string> texts;
    std::string line;
    std::getline(tsv, line);  // the column names
    while (std::getline(tsv, line)) {
        const auto tab = line.find('\t');
        const auto next = line.find('\t', tab + 1);
        if (tab != std::string::npos && next != std::string::npos)
            texts[line.substr(0, tab)] = line.substr(tab + 1, next - tab - 1);
    }
    return texts;
}

// A line wired to another line's recording would have the learner hear one text and read
// another as its answer; each of the 30 is held against the text its recording was made from.
TEST(TestItems, EachLinesRecordingWasMadeFromItsAnswerText) {
    const auto generator = GeneratorTexts();
    const auto manifest = ManifestTexts();
    ASSERT_EQ(generator.size(), 30u) << "cannot read TESTS in tools/recordings/clip_texts.py";
    ASSERT_FALSE(manifest.empty()) << "cannot read content/clips/phonemes.tsv";
    for (const Table& table : kTables)
        for (std::size_t i = 0; i < table.items.size(); ++i) {
            const TestItem& item = table.items[i];
            const std::string clip(item.clip.name);
            const std::string where = Where(table, i) + " (plays " + clip + ")";
            const auto made = generator.find(clip);
            ASSERT_NE(made, generator.end()) << where << ": clip_texts.py has no such recording";
            // Compared as truth values so that the message shows the texts, not escaped bytes.
            EXPECT_TRUE(made->second.shown == item.answerText)
                << where << ": the learner hears \"" << made->second.shown
                << "\" (clip_texts.py) and reads \"" << item.answerText << "\" as the answer";
            const auto spoken = manifest.find(clip);
            ASSERT_NE(spoken, manifest.end()) << where << ": not in phonemes.tsv";
            EXPECT_TRUE(spoken->second == made->second.spoken)
                << where << ": the committed recording was spoken from \"" << spoken->second
                << "\" (phonemes.tsv), clip_texts.py gives \"" << made->second.spoken
                << "\"; rerun tools/recordings/make_recordings.py";
        }
}

}  // namespace
}  // namespace torvaki
