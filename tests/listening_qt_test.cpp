// The listening test windows as the Qt platform builds them: opened from the launcher,
// laid out as their layouts say, and answering real mouse presses on their lines.
#include <QByteArray>
#include <QFontMetrics>
#include <QLabel>
#include <QResource>
#include <QTest>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <ostream>
#include <set>
#include <span>
#include <string>
#include <string_view>

#include "app/windows.h"
#include "listening/listening_test_window.h"
#include "platform/content_paths.h"
#include "platform/qt/qt_platform.h"

namespace torvaki {
namespace {

// The explicit length means the string_view need not be NUL-terminated.
QString Q(std::string_view text) { return QString::fromUtf8(text.data(), qsizetype(text.size())); }

// Ties a listening window to the launcher entry that opens it and to its item table; PrintTo lets
// gtest name a failing case by its window.
struct QtWindowCase {
    WindowId id;
    std::string_view launcherEntry;
    std::span<const TestItem> items;

    friend void PrintTo(const QtWindowCase& c, std::ostream* os) { *os << NameOf(c.id); }
};

const QtWindowCase kWindows[] = {
    {WindowId::HiraganaSentenceTest, "标签7", kHiraganaSentenceItems},
    {WindowId::KatakanaSentenceTest, "标签8", kKatakanaSentenceItems},
    {WindowId::HiraganaWordTest, "标签2", kHiraganaWordItems},
    {WindowId::KatakanaWordTest, "标签3", kKatakanaWordItems},
};

// Returns null when the control is missing or is not a QLabel, because qobject_cast yields null on
// a type mismatch.
QLabel* LabelOf(const QtPlatform& platform, WindowId window, std::string_view name) {
    return qobject_cast<QLabel*>(platform.Control(window, name));
}

void Press(QWidget* widget, QPoint at = {5, 5}) {
    QTest::mousePress(widget, Qt::LeftButton, Qt::NoModifier, at);
}

class ListeningQtTest : public ::testing::TestWithParam<QtWindowCase> {};

// The window is opened by a real press on the launcher entry rather than by OpenWindow, so the
// parent check also covers the launcher's wiring.
TEST_P(ListeningQtTest, LauncherEntryOpensTheWindowAsItsLayoutDescribes) {
    const QtWindowCase& w = GetParam();
    const WindowLayout& layout = LayoutOf(w.id);
    QtPlatform platform(&LayoutOf);
    platform.OpenStartupWindow(WindowId::Launcher);
    QWidget* entry = platform.Control(WindowId::Launcher, w.launcherEntry);
    ASSERT_NE(entry, nullptr);
    Press(entry);

    QWidget* window = platform.Window(w.id);
    ASSERT_NE(window, nullptr);
    EXPECT_EQ(window->parentWidget(), platform.Window(WindowId::Launcher));
    EXPECT_EQ(window->windowTitle(), Q(layout.caption));
    EXPECT_EQ(window->size(), QSize(layout.width, layout.height));
    EXPECT_EQ(window->palette().color(QPalette::Window), QColor(244, 250, 255));

    for (const ControlLayout& c : layout.controls) {
        SCOPED_TRACE(std::string(c.name));
        QLabel* label = LabelOf(platform, w.id, c.name);
        ASSERT_NE(label, nullptr);
        EXPECT_EQ(label->geometry(), QRect(c.left, c.top, c.width, c.height));
        EXPECT_EQ(label->text(), Q(c.caption));
        EXPECT_EQ(label->wordWrap(), c.wordWrap);
        // Layout font heights are negative pixel heights, so -12 is expected as a pixel size of
        // 12.
        EXPECT_EQ(label->font().pixelSize(), -c.font.height);
        EXPECT_EQ(label->font().bold(), c.font.weight >= 700);
        EXPECT_EQ(label->palette().color(QPalette::WindowText),
                  QColor(c.textColor->r, c.textColor->g, c.textColor->b));
        // Only a Single border maps to a box frame; every other style is expected to show no
        // frame.
        EXPECT_EQ(label->frameShape(),
                  c.border == BorderStyle::Single ? QFrame::Box : QFrame::NoFrame);
    }

    // Every mask and every revealed answer fits its line without being cut off, and an
    // answer's characters fall beneath their places in the mask.
    for (const TestItem& item : w.items) {
        QLabel* clip = LabelOf(platform, w.id, item.clipLine);
        QLabel* answer = LabelOf(platform, w.id, item.answerLine);
        ASSERT_TRUE(clip && answer) << item.clipLine;
        const QFontMetrics clipMetrics(clip->font());
        const QFontMetrics answerMetrics(answer->font());
        const int maskWidth = clipMetrics.horizontalAdvance(Q(item.maskedText));
        const int answerWidth = answerMetrics.horizontalAdvance(Q(item.answerText));
        EXPECT_LE(maskWidth, clip->contentsRect().width()) << item.clipLine;
        EXPECT_LE(answerWidth, answer->contentsRect().width()) << item.answerLine;
        // Kerning of kana against marks shifts a line by a few pixels, never by half a
        // character.
        if (!item.answerText.starts_with(' ')) {
            // The tolerance is half the clip font's pixel size, so 6 px for a 12 px font. An
            // answer that starts with a blank is left out, because the blank adds width that the
            // mask does not have.
            EXPECT_NEAR(maskWidth, answerWidth, clip->font().pixelSize() / 2) << item.clipLine;
        }
    }
}

// Opened directly through the platform, with the launcher as parent and false as the third
// argument.
TEST_P(ListeningQtTest, PressesOnAnswerLinesToggleThemAndClipLinesOnlyPlay) {
    const QtWindowCase& w = GetParam();
    QtPlatform platform(&LayoutOf);
    platform.OpenWindow(w.id, WindowId::Launcher, false);
    ASSERT_NE(platform.Window(w.id), nullptr);

    for (const TestItem& item : w.items) {
        SCOPED_TRACE(std::string(item.answerLine));
        QLabel* answer = LabelOf(platform, w.id, item.answerLine);
        ASSERT_NE(answer, nullptr);
        EXPECT_EQ(answer->text(), "");
        // Show, hide, show again; where the press falls makes no difference.
        Press(answer, {1, 1});
        EXPECT_EQ(answer->text(), Q(item.answerText));
        Press(answer, {answer->width() - 2, answer->height() - 2});
        EXPECT_EQ(answer->text(), "");
        Press(answer);
        EXPECT_EQ(answer->text(), Q(item.answerText));
    }
    // Sound() staying null shows that no playback was started by any press on an answer line.
    EXPECT_EQ(platform.Sound(), nullptr) << "an answer line plays nothing";

    // A right-button press does nothing.
    QLabel* first = LabelOf(platform, w.id, w.items[0].answerLine);
    // The first answer line was left showing by the loop above, so a right-button press must leave
    // it showing.
    QTest::mousePress(first, Qt::RightButton, Qt::NoModifier, {5, 5});
    EXPECT_EQ(first->text(), Q(w.items[0].answerText));

    for (const TestItem& item : w.items) {
        QLabel* clip = LabelOf(platform, w.id, item.clipLine);
        ASSERT_NE(clip, nullptr);
        Press(clip);
        // Pressing a clip line must leave its text as the mask, never revealing the answer.
        EXPECT_EQ(clip->text(), Q(item.maskedText)) << item.clipLine;
        EXPECT_EQ(LabelOf(platform, w.id, item.answerLine)->text(), Q(item.answerText))
            << item.clipLine << " leaves its answer line alone";
    }
    EXPECT_NE(platform.Sound(), nullptr) << "a clip line plays its recording";
}

TEST_P(ListeningQtTest, AWindowOpenedAgainStartsWithItsAnswersHidden) {
    const QtWindowCase& w = GetParam();
    QtPlatform platform(&LayoutOf);
    platform.OpenWindow(w.id, WindowId::Launcher, false);
    Press(LabelOf(platform, w.id, w.items.back().answerLine));
    EXPECT_EQ(LabelOf(platform, w.id, w.items.back().answerLine)->text(),
              Q(w.items.back().answerText));

    QWidget* window = platform.Window(w.id);
    ASSERT_NE(window, nullptr);
    window->close();
    QTest::qWait(0);  // the closed window is deleted from the event loop
    // The window is waited on for up to 1000 ms until the platform no longer returns it, so the
    // second OpenWindow has to build fresh labels.
    ASSERT_TRUE(QTest::qWaitFor([&] { return platform.Window(w.id) == nullptr; }, 1000));

    platform.OpenWindow(w.id, WindowId::Launcher, false);
    for (const TestItem& item : w.items)
        EXPECT_EQ(LabelOf(platform, w.id, item.answerLine)->text(), "") << item.answerLine;
}

// Dark pixels of a widget's own drawing: its text, and its border where it has one.
int InkOf(QWidget* widget) {
    // grab() renders the widget into an image, and any pixel whose grey value is below 160 of 255
    // counts as ink.
    const QImage image = widget->grab().toImage();
    int ink = 0;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            ink += qGray(image.pixel(x, y)) < 160 ? 1 : 0;
    return ink;
}

// The hint is drawn whole in its label: a label three times as high shows no more of it.
TEST_P(ListeningQtTest, HintIsDrawnWholeInsideItsLabel) {
    const QtWindowCase& w = GetParam();
    QtPlatform platform(&LayoutOf);
    platform.OpenWindow(w.id, WindowId::Launcher, false);
    // A sentence table has 7 items and a word table 8, so the item count picks the hint label: 标签8
    // in sentence windows, 标签17 in word windows.
    const bool sentences = w.items.size() == 7;
    QLabel* hint = LabelOf(platform, w.id, sentences ? "标签8" : "标签17");
    ASSERT_NE(hint, nullptr);
    ASSERT_TRUE(hint->wordWrap());
    const int shown = InkOf(hint);
    EXPECT_GT(shown, 0);
    // If the hint had been cut off at the bottom, the taller label would show more of it and the
    // count would grow.
    hint->resize(hint->width(), hint->height() * 3);
    EXPECT_EQ(InkOf(hint), shown);
}

// Each test instance is named after its window, through NameOf.
INSTANTIATE_TEST_SUITE_P(Windows, ListeningQtTest, ::testing::ValuesIn(kWindows),
                         [](const auto& info) { return std::string(NameOf(info.param.id)); });

// Each item's recording is built into the program, as a WAVE file of its own.
TEST(ListeningClips, EveryItemsRecordingIsEmbeddedAndNoTwoAreAlike) {
    // Holding the recordings' bytes in a set turns any two identical recordings into a smaller
    // count; 30 is 7 + 7 + 8 + 8 items.
    std::set<QByteArray> recordings;
    int items = 0;
    for (const QtWindowCase& w : kWindows)
        for (const TestItem& item : w.items) {
            ++items;
            const QResource resource(QString::fromStdString(ResourcePath(item.clip)));
            ASSERT_TRUE(resource.isValid()) << item.clip.name;
            const QByteArray bytes = resource.uncompressedData();
            // 44 bytes is the RIFF header (12), the chunk header of "fmt " (8), a 16-byte format
            // body and the data chunk header (8), so a larger file has room for at least one
            // sample byte.
            ASSERT_GT(bytes.size(), 44) << item.clip.name;
            EXPECT_TRUE(bytes.startsWith("RIFF")) << item.clip.name;
            EXPECT_EQ(bytes.mid(8, 4), "WAVE") << item.clip.name;
            recordings.insert(bytes);
        }
    EXPECT_EQ(items, 30);
    EXPECT_EQ(recordings.size(), 30u);
}

}  // namespace
}  // namespace torvaki
