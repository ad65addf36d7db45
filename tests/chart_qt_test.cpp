// The chart window on the Qt platform, offscreen, driven by real mouse events on its
// widgets: cells fill the lines, "播放动画" starts and stops the movie at once, and the
// writing pad keeps pen-coloured strokes until a double click clears it.
#include <QApplication>
#include <QCheckBox>
#include <QImage>
#include <QLabel>
#include <QMouseEvent>
#include <QMovie>
#include <QTest>

#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "app/windows.h"
#include "chart/chart_window.h"
#include "chart/writing_pad.h"
#include "platform/qt/qt_platform.h"
#include "platform/qt/widgets.h"

namespace torvaki {
namespace {

constexpr WindowId kChart = WindowId::KanaChart;
const QRgb kPenColour = qRgb(0, 0, 160);

class ChartOnQt : public ::testing::Test {
protected:
    void SetUp() override {
        TheWritingPad() = {};
        platform_ = std::make_unique<QtPlatform>(&LayoutOf);
        platform_->OpenWindow(kChart, WindowId::Launcher, false);
        ASSERT_NE(platform_->Window(kChart), nullptr);
    }
    void TearDown() override { platform_.reset(); }

    template <class W>
    W* Control(const char* name) {
        auto* widget = qobject_cast<W*>(platform_->Control(kChart, name));
        EXPECT_NE(widget, nullptr) << name;
        return widget;
    }
    QString LineText(const char* name) { return Control<QLabel>(name)->text(); }
    QMovie* Movie() { return Control<PictureBoxControl>("图片框1")->Movie(); }
    CanvasControl* Pad() { return Control<CanvasControl>("画板1"); }

    // Clicks a check box on its indicator, as a learner would.
    void Click(const char* name) {
        auto* box = Control<QCheckBox>(name);
        QTest::mouseClick(box, Qt::LeftButton, {}, QPoint(8, box->height() / 2));
    }

    // The canvas reports positions inside its border; events are sent in widget
    // coordinates.
    QPoint OnPad(int x, int y) { return Pad()->contentsRect().topLeft() + QPoint(x, y); }
    void PadEvent(QEvent::Type type, QPoint at, Qt::MouseButtons held) {
        QMouseEvent event(type, at, Pad()->mapToGlobal(at),
                          type == QEvent::MouseMove ? Qt::NoButton : Qt::LeftButton, held,
                          Qt::NoModifier);
        QApplication::sendEvent(Pad(), &event);
    }
    void Stroke(std::initializer_list<QPoint> points) {
        auto it = points.begin();
        QTest::mousePress(Pad(), Qt::LeftButton, {}, OnPad(it->x(), it->y()));
        for (++it; it != points.end(); ++it)
            PadEvent(QEvent::MouseMove, OnPad(it->x(), it->y()), Qt::LeftButton);
        QPoint last = *(points.end() - 1);
        QTest::mouseRelease(Pad(), Qt::LeftButton, {}, OnPad(last.x(), last.y()));
    }

    static int PenPixels(const QImage& image) {
        int n = 0;
        for (int y = 0; y < image.height(); ++y)
            for (int x = 0; x < image.width(); ++x) n += image.pixel(x, y) == kPenColour;
        return n;
    }

    std::unique_ptr<QtPlatform> platform_;
};

TEST_F(ChartOnQt, PressOnACellFillsTheLinesWithItsTextsAsStored) {
    EXPECT_EQ(platform_->Window(kChart)->windowTitle(), QStringLiteral("学习五十音图"));
    EXPECT_EQ(LineText("标签1"), QString());
    EXPECT_EQ(Movie()->state(), QMovie::Running) << "あ animates from the start";

    QTest::mousePress(Control<QLabel>("ka"), Qt::LeftButton, {}, QPoint(3, 27));
    EXPECT_EQ(LineText("标签1"), QStringLiteral("加的草书体"));
    EXPECT_EQ(LineText("标签2"), QStringLiteral("かえす【返す】（动词）归还"));
    EXPECT_EQ(Movie()->state(), QMovie::Running);
    EXPECT_GT(Movie()->frameCount(), 1) << "the animation of か is loaded";

    // Blanks are shown untouched; ヲ blanks the example line.
    QTest::mousePress(Control<QLabel>("hi2"), Qt::LeftButton, {}, QPoint(15, 15));
    EXPECT_EQ(LineText("标签1"), QStringLiteral(" 比的省略形  偏旁或右旁"));
    QTest::mousePress(Control<QLabel>("wo2"), Qt::LeftButton, {}, QPoint(15, 15));
    EXPECT_EQ(LineText("标签1"), QStringLiteral("乎的草书体的略形  起笔"));
    EXPECT_EQ(LineText("标签2"), QString());

    // The right button and blank labels do nothing.
    QTest::mousePress(Control<QLabel>("ka"), Qt::RightButton, {}, QPoint(15, 15));
    QTest::mousePress(Control<QLabel>("标签53"), Qt::LeftButton, {}, QPoint(15, 15));
    EXPECT_EQ(LineText("标签1"), QStringLiteral("乎的草书体的略形  起笔"));

    // With the text switch unticked the next press blanks both lines.
    Click("选择框2");
    EXPECT_FALSE(Control<QCheckBox>("选择框2")->isChecked());
    EXPECT_EQ(LineText("标签1"), QStringLiteral("乎的草书体的略形  起笔"));
    QTest::mousePress(Control<QLabel>("ne"), Qt::LeftButton, {}, QPoint(15, 15));
    EXPECT_EQ(LineText("标签1"), QString());
    EXPECT_EQ(LineText("标签2"), QString());
}

TEST_F(ChartOnQt, AnimationSwitchStopsAndStartsTheMovieAtOnce) {
    ASSERT_TRUE(Control<QCheckBox>("选择框1")->isChecked());
    Click("选择框1");
    EXPECT_FALSE(Control<QCheckBox>("选择框1")->isChecked());
    EXPECT_NE(Movie()->state(), QMovie::Running);
    Click("选择框1");
    EXPECT_EQ(Movie()->state(), QMovie::Running);

    // Unticked, a press shows the cell's animation standing still.
    Click("选择框1");
    QTest::mousePress(Control<QLabel>("a2"), Qt::LeftButton, {}, QPoint(15, 15));
    EXPECT_NE(Movie()->state(), QMovie::Running);
    EXPECT_EQ(LineText("标签1"), QStringLiteral("阿的草书体的略形  偏旁阝"));
}

// The program is used with the mouse alone: a click leaves no control with the keyboard
// focus, so keys that would toggle a focused check box or move the focus change nothing.
TEST_F(ChartOnQt, KeysChangeNothing) {
    QWidget* window = platform_->Window(kChart);
    QApplication::setActiveWindow(window);
    Click("选择框2");
    Click("选择框2");
    Click("选择框1");
    Click("选择框1");
    for (Qt::Key key : {Qt::Key_Space, Qt::Key_Tab, Qt::Key_Space, Qt::Key_Backtab, Qt::Key_Space,
                        Qt::Key_Return}) {
        QWidget* focus = QApplication::focusWidget();
        EXPECT_TRUE(!focus || focus == window) << focus->objectName().toStdString() << " has the focus";
        QTest::keyClick(focus ? focus : window, key);
    }
    EXPECT_TRUE(Control<QCheckBox>("选择框1")->isChecked());
    EXPECT_TRUE(Control<QCheckBox>("选择框2")->isChecked());
    EXPECT_EQ(Movie()->state(), QMovie::Running);
}

TEST_F(ChartOnQt, PadKeepsPenColouredStrokesUntilADoubleClick) {
    const QImage blank = Pad()->Image();
    ASSERT_EQ(PenPixels(blank), 0);

    // Press and release alone leave no mark.
    QTest::mouseClick(Pad(), Qt::LeftButton, {}, OnPad(70, 70));
    EXPECT_EQ(Pad()->Image(), blank);

    Stroke({{20, 20}, {60, 60}, {100, 40}});
    const QImage drawn = Pad()->Image();
    for (QPoint on : {QPoint(20, 20), QPoint(40, 40), QPoint(60, 60), QPoint(80, 50),
                      QPoint(100, 40)})
        EXPECT_EQ(drawn.pixel(on), kPenColour) << on.x() << "," << on.y();
    // Nothing far from the path, and no segment between two strokes.
    EXPECT_NE(drawn.pixel(20, 120), kPenColour);
    Stroke({{20, 130}, {40, 130}});
    EXPECT_NE(Pad()->Image().pixel(60, 85), kPenColour) << "strokes joined";
    EXPECT_EQ(TheWritingPad().penDown, 0);

    // What is drawn is painted again whenever the pad is exposed.
    const QImage shown = Pad()->grab().toImage();
    EXPECT_EQ(shown.pixel(OnPad(40, 40)), kPenColour);

    QTest::mouseDClick(Pad(), Qt::LeftButton, {}, OnPad(70, 70));
    EXPECT_EQ(PenPixels(Pad()->Image()), 0);
    EXPECT_EQ(PenPixels(Pad()->grab().toImage()), 0);
    EXPECT_EQ(TheWritingPad().penDown, 0) << "a double click leaves the pen up";
}

TEST_F(ChartOnQt, PenOutlivesTheWindowButTheDrawingDoesNot) {
    QTest::mousePress(Pad(), Qt::LeftButton, {}, OnPad(30, 30));
    PadEvent(QEvent::MouseMove, OnPad(50, 30), Qt::LeftButton);
    platform_->Window(kChart)->close();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    ASSERT_EQ(platform_->Window(kChart), nullptr);

    platform_->OpenWindow(kChart, WindowId::Launcher, false);
    EXPECT_EQ(PenPixels(Pad()->Image()), 0) << "a new window starts blank";
    EXPECT_EQ(TheWritingPad().penDown, 1);
    PadEvent(QEvent::MouseMove, OnPad(50, 90), Qt::NoButton);
    EXPECT_EQ(Pad()->Image().pixel(50, 60), kPenColour) << "goes on from the old last point";
}

}  // namespace
}  // namespace torvaki
