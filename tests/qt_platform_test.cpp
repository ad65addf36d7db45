// The Qt platform layer, offscreen: windows built from small test layouts, the mouse
// events that reach bound handlers, properties, the canvas, sound and the shell.
#include <QApplication>
#include <QDesktopServices>
#include <QElapsedTimer>
#include <QFile>
#include <QMovie>
#include <QSignalSpy>
#include <QTest>
#include <QTimer>

#include <gtest/gtest.h>

#include <csignal>
#include <string>
#include <unistd.h>
#include <vector>

#include "platform/layout.h"
#include "platform/qt/qt_platform.h"
#include "platform/qt/sound.h"
#include "platform/qt/widgets.h"
#include "wave_builder.h"

namespace torvaki {
namespace {

// What the bound handlers saw, in order.
struct Call {
    // Drives the Qt platform layer against two small layouts of its own. TestLayouts gives kParent
    // the parent window and every other id the eight-control test window. Free functions bound in
    // those layouts record each call into g_calls, and the pad handlers keep g_pen, so presses,
    // moves and releases draw on the canvas as a writing pad would. The fixture clears both before
    // each test, and OpenTestWindow opens the parent first so the test window can take it as its
    // parent widget. The sound and EndProcess tests run in child processes through EXPECT_EXIT,
    // since they change the environment or end the process.
    std::string what;
    // Coordinates exactly as the handler received them; left at the default for the check and
    // created calls.
    MouseArgs args;
    std::int32_t value = 0;  // a property read inside the handler
};
// Bound handlers receive only the platform and the event arguments, so they report here; SetUp
// empties it.
std::vector<Call> g_calls;

// A tiny writing pad, enough to drive the canvas as the program does.
struct Pen {
    // Set by a press and cleared by a release. While it is false, moves are recorded but draw
    // nothing.
    bool down = false;
    // The last point drawn to, in the pad's own coordinates. Each move draws from here and then
    // moves it.
    int x = 0, y = 0;
} g_pen;

// Any id other than kParent gets the test layout, so this choice only picks which id the tests
// use.
constexpr WindowId kTest = WindowId::KanaChart;
constexpr WindowId kParent = WindowId::Launcher;

void OnLabelPressed(Platform&, const MouseArgs& a) { g_calls.push_back({"label", a}); }
void OnPicturePressed(Platform&, const MouseArgs& a) { g_calls.push_back({"picture", a}); }
// Reads the state inside the handler, so the tests can see whether the click is reported before or
// after the box toggles. std::get throws if the read is not an integer.
void OnBoxClicked(Platform& p) {
    const ReadValue state = p.GetProperty(kTest, "选择框1", ControlProperty::CheckedState);
    g_calls.push_back({"check", {}, std::get<std::int32_t>(state)});
}
void OnPadPressed(Platform&, const MouseArgs& a) {
    g_calls.push_back({"press", a});
    g_pen = {true, a.x, a.y};
}
void OnPadMoved(Platform& p, const MouseArgs& a) {
    g_calls.push_back({"move", a});
    if (!g_pen.down) return;
    // Drawing from the previous point makes a run of moves into one connected path.
    p.DrawLine(kTest, "画板1", g_pen.x, g_pen.y, a.x, a.y);
    g_pen.x = a.x;
    g_pen.y = a.y;
}
void OnPadReleased(Platform&, const MouseArgs& a) {
    g_calls.push_back({"release", a});
    g_pen.down = false;
}
// Clears the whole canvas and leaves the pen to the release that follows the double click.
void OnPadDoubleClicked(Platform& p, const MouseArgs& a) {
    g_calls.push_back({"double", a});
    p.ClearCanvas(kTest, "画板1");
}
// Records whether the parent is already visible when the created event fires, then moves it to top
// edge 0. The startup test checks both: the handler runs before showing, and its write survives
// the showing.
void OnParentCreated(Platform& p) {
    auto* platform = static_cast<QtPlatform*>(&p);
    g_calls.push_back({"created", {}, platform->Window(kParent)->isVisible() ? 1 : 0});
    p.SetProperty(kParent, kWindowItself, ControlProperty::TopEdge, std::int32_t(0));
}

// kBoxBack differs from kWindowBack only in green, 251 against 250, and the canvas tests compare
// pixels against kBoxBack exactly.
constexpr Rgb kWindowBack{244, 250, 255};
constexpr Rgb kBoxBack{244, 251, 255};
constexpr Rgb kNavy{0, 0, 128};
constexpr Rgb kPen{0, 0, 160};

// Covers every control kind and border style. Handlers sit only on 标签1, 图片框1, 选择框1 and 画板1, so a
// press on 图片框2 must go unreported. 标签3 and 标签4 set no colours, so the colour checks skip them.
const ControlLayout kControls[] = {
    {.name = "标签1", .kind = ControlKind::Label, .left = 5, .top = 2, .width = 99, .height = 30,
     .caption = "学习五十音图", .font = {.height = -12}, .textColor = kNavy,
     .background = kWindowBack, .border = BorderStyle::Raised,
     .bindings = {{Bind<OnLabelPressed>(Event::LeftButtonPressed)}}},
    {.name = "标签2", .kind = ControlKind::Label, .left = 13, .top = 171, .width = 330,
     .height = 24, .font = {.height = -16, .weight = 700}, .textColor = kNavy,
     .background = kWindowBack, .border = BorderStyle::Single},
    {.name = "标签3", .kind = ControlKind::Label, .left = 13, .top = 201, .width = 330,
     .height = 24, .caption = "あ", .font = {.height = -29}, .border = BorderStyle::Sunken,
     .align = Align::Center},
    {.name = "标签4", .kind = ControlKind::Label, .left = 357, .top = 394, .width = 148,
     .height = 38, .caption = "用鼠标在上方练习书写；双击左键清除。", .wordWrap = true},
    {.name = "图片框1", .kind = ControlKind::PictureBox, .left = 356, .top = 10, .width = 148,
     .height = 160, .picture = Picture{PictureKind::StrokeAnimation, "a"},
     .background = kBoxBack, .border = BorderStyle::Single,
     .bindings = {{Bind<OnPicturePressed>(Event::LeftButtonPressed)}}},
    {.name = "图片框2", .kind = ControlKind::PictureBox, .left = 5, .top = 250, .width = 99,
     .height = 30, .picture = Picture{PictureKind::Banner, {}}, .border = BorderStyle::Raised},
    {.name = "选择框1", .kind = ControlKind::CheckBox, .left = 373, .top = 173, .width = 128,
     .height = 23, .caption = "播放动画", .checked = true, .textColor = kNavy,
     .background = kBoxBack, .bindings = {{Bind<OnBoxClicked>(Event::CheckBoxClicked)}}},
    {.name = "画板1", .kind = ControlKind::Canvas, .left = 356, .top = 224, .width = 148,
     .height = 160, .textColor = kPen, .background = kBoxBack, .border = BorderStyle::Single,
     .bindings = {{Bind<OnPadPressed>(Event::LeftButtonPressed),
                   Bind<OnPadMoved>(Event::PointerMoved),
                   Bind<OnPadReleased>(Event::LeftButtonReleased),
                   Bind<OnPadDoubleClicked>(Event::LeftDoubleClick)}}},
};

// 523 by 451, and every control must lie inside that area.
const WindowLayout kTestWindow{.id = kTest, .caption = "学习五十音图", .left = 50, .top = 50,
                               .width = 523, .height = 451, .background = kWindowBack,
                               .controls = kControls};
// The only layout with an onCreated binding, used by the startup test.
const WindowLayout kParentWindow{.id = kParent, .caption = "Torvaki v3.6", .left = 50,
                                 .top = 50, .width = 421, .height = 92,
                                 .background = kWindowBack, .frameStyle = 2,
                                 .onCreated = Bind<OnParentCreated>(Event::WindowCreated)};

// Layout lookup handed to QtPlatform. Any id other than kParent gets the test window's layout,
// though only windows actually opened hold controls.
const WindowLayout& TestLayouts(WindowId id) {
    return id == kParent ? kParentWindow : kTestWindow;
}

QColor ToQColor(Rgb c) { return QColor(c.r, c.g, c.b); }

class QtPlatformTest : public ::testing::Test {
protected:
    // Handlers write to globals, so each test starts with no calls and the pen lifted.
    void SetUp() override {
        g_calls.clear();
        g_pen = {};
    }

    // Opens the parent, then the test window under it. It waits until the window is exposed so
    // that mouse events reach it, then drops the calls made while opening.
    QWidget* OpenTestWindow() {
        platform_.OpenWindow(kParent, kParent, false);  // no parent of its own yet
        platform_.OpenWindow(kTest, kParent, false);
        QWidget* window = platform_.Window(kTest);
        EXPECT_TRUE(QTest::qWaitForWindowExposed(window));
        g_calls.clear();
        return window;
    }

    // qobject_cast yields null when the control is absent or of another class, and the tests
    // assert on that.
    template <class T>
    T* ControlOf(std::string_view name) {
        return qobject_cast<T*>(platform_.Control(kTest, name));
    }

    std::vector<std::string> CallNames() const {
        std::vector<std::string> names;
        for (const Call& c : g_calls) names.push_back(c.what);
        return names;
    }

    // One platform per test, built from the local layouts.
    QtPlatform platform_{&TestLayouts};
};

// Checks the window frame, then each control's geometry, visibility, font and colours against its
// layout entry.
TEST_F(QtPlatformTest, BuildsWindowsWithTheirLayoutsGeometryAndLook) {
    QWidget* window = OpenTestWindow();
    EXPECT_EQ(window->windowTitle(), QStringLiteral("学习五十音图"));
    EXPECT_EQ(window->size(), QSize(523, 451));  // the area inside the frame
    // Equal minimum and maximum sizes keep the window at its laid-out size.
    EXPECT_EQ(window->minimumSize(), window->maximumSize());
    EXPECT_EQ(window->pos(), QPoint(50, 50));
    EXPECT_EQ(window->parentWidget(), platform_.Window(kParent));
    EXPECT_TRUE(window->isWindow());
    EXPECT_EQ(window->palette().color(QPalette::Window), ToQColor(kWindowBack));

    for (const ControlLayout& c : kControls) {
        SCOPED_TRACE(std::string(c.name));
        QWidget* widget = platform_.Control(kTest, c.name);
        ASSERT_NE(widget, nullptr);
        EXPECT_EQ(widget->geometry(), QRect(c.left, c.top, c.width, c.height));
        EXPECT_TRUE(window->rect().contains(widget->geometry()));
        EXPECT_TRUE(widget->isVisible());
        if (c.kind == ControlKind::Label || c.kind == ControlKind::CheckBox) {
            // Layout font heights are negative pixel sizes, so -16 must become a 16-pixel font.
            EXPECT_EQ(widget->font().pixelSize(), -c.font.height);
            EXPECT_EQ(widget->font().weight(), c.font.weight);
            // 宋体 must be asked for first, with the named fallback family also in the list.
            EXPECT_EQ(widget->font().families().value(0), QStringLiteral("宋体"));
            EXPECT_TRUE(widget->font().families().contains(QStringLiteral("Noto Serif CJK SC")));
        }
        // A canvas uses its text colour as the pen colour, as the canvas test shows, so it is not
        // checked as WindowText.
        if (c.textColor && c.kind != ControlKind::Canvas) {
            EXPECT_EQ(widget->palette().color(QPalette::WindowText), ToQColor(*c.textColor));
        }
        if (c.background) {
            EXPECT_TRUE(widget->autoFillBackground());
            EXPECT_EQ(widget->palette().color(QPalette::Window), ToQColor(*c.background));
        }
    }
    auto* wrapped = ControlOf<QLabel>("标签4");
    EXPECT_TRUE(wrapped->wordWrap());
    EXPECT_EQ(wrapped->alignment(), Qt::AlignLeft | Qt::AlignVCenter);
    EXPECT_EQ(ControlOf<QLabel>("标签3")->alignment(), Qt::AlignCenter);
    EXPECT_TRUE(ControlOf<QCheckBox>("选择框1")->isChecked());
    EXPECT_EQ(ControlOf<QCheckBox>("选择框1")->text(), QStringLiteral("播放动画"));
}

// None becomes NoFrame, Sunken and Raised become panels, and Single becomes a plain box. Controls
// that share a style must get the same frame, and every drawn frame is one pixel wide.
TEST_F(QtPlatformTest, BorderStylesDifferAndEqualValuesLookAlike) {
    OpenTestWindow();
    struct Row {
        const char* control;
        int style;
    } rows[] = {
        {"标签4", QFrame::NoFrame},
        {"标签3", QFrame::Panel | QFrame::Sunken},
        {"标签1", QFrame::Panel | QFrame::Raised},
        {"图片框2", QFrame::Panel | QFrame::Raised},
        {"标签2", QFrame::Box | QFrame::Plain},
        {"图片框1", QFrame::Box | QFrame::Plain},
        {"画板1", QFrame::Box | QFrame::Plain},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.control);
        auto* frame = ControlOf<QFrame>(row.control);
        ASSERT_NE(frame, nullptr);
        EXPECT_EQ(frame->frameStyle(), row.style);
        EXPECT_EQ(frame->frameWidth(), row.style == QFrame::NoFrame ? 0 : 1);
    }
}

// OpenStartupWindow must fire the created binding while the window is still hidden and keep the
// top edge the handler wrote. The window is then shown with its laid-out left edge and size.
TEST_F(QtPlatformTest, WindowCreatedRunsBeforeShowAndMayMoveTheWindow) {
    platform_.OpenStartupWindow(kParent);
    QWidget* window = platform_.Window(kParent);
    ASSERT_EQ(CallNames(), std::vector<std::string>{"created"});
    EXPECT_EQ(g_calls[0].value, 0);  // not yet visible
    EXPECT_TRUE(window->isVisible());
    EXPECT_EQ(window->pos(), QPoint(50, 0));
    EXPECT_EQ(window->size(), QSize(421, 92));
    EXPECT_EQ(std::get<std::int32_t>(
                  platform_.GetProperty(kParent, kWindowItself, ControlProperty::TopEdge)),
              0);
}

// Counts visible top-level windows with the test caption, so a second OpenWindow must raise the
// first rather than add a copy.
TEST_F(QtPlatformTest, OpeningAnOpenWindowRaisesItInsteadOfASecondCopy) {
    QWidget* first = OpenTestWindow();
    platform_.OpenWindow(kTest, kParent, false);
    EXPECT_EQ(platform_.Window(kTest), first);
    int copies = 0;
    for (QWidget* w : QApplication::topLevelWidgets())
        if (w->isVisible() && w->windowTitle() == QStringLiteral("学习五十音图")) ++copies;
    EXPECT_EQ(copies, 1);
}

// The label is written before closing, so the reopened window can be shown to start from its
// layout's empty caption rather than the written x.
TEST_F(QtPlatformTest, ClosingTheParentClosesItsWindowsAndReopeningBuildsAfresh) {
    QWidget* window = OpenTestWindow();
    platform_.SetProperty(kTest, "标签2", ControlProperty::LabelText, std::string_view("x"));
    // QPointer turns null once the widget is deleted, so QTRY_VERIFY waits for the deletion
    // itself, not just for hiding.
    QPointer<QWidget> guard(window);
    platform_.Window(kParent)->close();
    QTRY_VERIFY(guard.isNull());
    // Once closed, reads fall back to NoText, as for any window that is not open.
    EXPECT_EQ(platform_.Window(kTest), nullptr);
    EXPECT_EQ(platform_.GetProperty(kTest, "标签2", ControlProperty::LabelText),
              ReadValue(NoText{}));
    OpenTestWindow();
    EXPECT_EQ(platform_.GetProperty(kTest, "标签2", ControlProperty::LabelText),
              ReadValue(Text("")));
}

// The first timer closes the startup window. The second quits after five seconds, so a loop that
// never ends fails instead of hanging.
TEST_F(QtPlatformTest, ClosingTheStartupWindowEndsTheEventLoop) {
    platform_.OpenStartupWindow(kParent);
    platform_.OpenWindow(kTest, kParent, false);
    QTimer::singleShot(50, [this] { platform_.Window(kParent)->close(); });
    bool timedOut = false;
    QTimer::singleShot(5000, [&] {
        timedOut = true;
        QCoreApplication::quit();
    });
    platform_.RunEventLoop();
    EXPECT_FALSE(timedOut);
    EXPECT_EQ(platform_.Window(kParent), nullptr);
    EXPECT_EQ(platform_.Window(kTest), nullptr);
}

// Only a left press counts: the right button is ignored, and the release that completes a click
// adds nothing. A press dragged out and released outside still reports its own press point, 60
// rather than 200.
TEST_F(QtPlatformTest, LabelActsOnThePressAloneWithItsOwnCoordinates) {
    OpenTestWindow();
    QWidget* label = platform_.Control(kTest, "标签1");
    QTest::mousePress(label, Qt::RightButton, {}, QPoint(7, 9));
    QTest::mouseRelease(label, Qt::RightButton, {}, QPoint(7, 9));
    EXPECT_TRUE(g_calls.empty());
    QTest::mousePress(label, Qt::LeftButton, {}, QPoint(7, 9));
    ASSERT_EQ(CallNames(), std::vector<std::string>{"label"});
    EXPECT_EQ(g_calls[0].args.x, 7);
    EXPECT_EQ(g_calls[0].args.y, 9);
    QTest::mouseRelease(label, Qt::LeftButton, {}, QPoint(7, 9));
    EXPECT_EQ(g_calls.size(), 1u);  // the click it completes is not a second press
    QTest::mousePress(label, Qt::LeftButton, {}, QPoint(60, 20));
    QTest::mouseMove(label, QPoint(200, 20));
    QTest::mouseRelease(label, Qt::LeftButton, {}, QPoint(200, 20));  // released outside
    ASSERT_EQ(g_calls.size(), 2u);
    EXPECT_EQ(g_calls[1].args.x, 60);
}

// The box starts checked (1), so the first click must report 0 and the second 1. Because the
// handler reads the state, this proves the click is reported after the toggle.
TEST_F(QtPlatformTest, CheckBoxReportsItsClickAfterTheStateChanged) {
    OpenTestWindow();
    auto* box = ControlOf<QCheckBox>("选择框1");
    EXPECT_EQ(platform_.GetProperty(kTest, "选择框1", ControlProperty::CheckedState),
              ReadValue(std::int32_t(1)));
    QTest::mouseClick(box, Qt::LeftButton, {}, QPoint(8, box->height() / 2));
    ASSERT_EQ(CallNames(), std::vector<std::string>{"check"});
    EXPECT_EQ(g_calls[0].value, 0);
    QTest::mouseClick(box, Qt::LeftButton, {}, QPoint(8, box->height() / 2));
    ASSERT_EQ(g_calls.size(), 2u);
    EXPECT_EQ(g_calls[1].value, 1);
}

// The text must read back exactly, including its <b>, so labels must show markup-like text as
// written.
TEST_F(QtPlatformTest, PropertiesRoundTripAndMissingOnesAreIgnored) {
    OpenTestWindow();
    const std::string_view example = "かえす【返す】（动词）归还  <b>";
    platform_.SetProperty(kTest, "标签2", ControlProperty::LabelText, example);
    EXPECT_EQ(platform_.GetProperty(kTest, "标签2", ControlProperty::LabelText),
              ReadValue(Text(example)));
    platform_.SetProperty(kTest, "标签2", ControlProperty::LabelText, std::string_view(""));
    EXPECT_EQ(platform_.GetProperty(kTest, "标签2", ControlProperty::LabelText),
              ReadValue(Text("")));

    // Writing the window's top edge moves it while its left edge stays at 50.
    platform_.SetProperty(kTest, kWindowItself, ControlProperty::TopEdge, std::int32_t(17));
    EXPECT_EQ(platform_.Window(kTest)->pos(), QPoint(50, 17));
    EXPECT_EQ(platform_.GetProperty(kTest, kWindowItself, ControlProperty::TopEdge),
              ReadValue(std::int32_t(17)));

    // Absent windows and controls: nothing read, nothing written, nothing broken.
    EXPECT_EQ(platform_.GetProperty(kTest, "标签99", ControlProperty::LabelText),
              ReadValue(NoText{}));
    EXPECT_EQ(platform_.GetProperty(WindowId::HiraganaWordTest, "标签1",
                                    ControlProperty::LabelText),
              ReadValue(NoText{}));
    platform_.SetProperty(kTest, "标签99", ControlProperty::LabelText, std::string_view("x"));
    platform_.SetProperty(WindowId::HiraganaWordTest, kWindowItself, ControlProperty::TopEdge,
                          std::int32_t(0));
    // A picture written to a label is ignored, like the other mismatches that follow: drawing in a
    // window that is not open, and clearing a control that is not a canvas.
    platform_.SetProperty(kTest, "标签2", ControlProperty::PictureData,
                          Picture{PictureKind::Banner, {}});
    platform_.DrawLine(WindowId::KatakanaWordTest, "画板1", 0, 0, 5, 5);
    platform_.ClearCanvas(kTest, "标签2");
    // A surviving label still reads its caption, showing nothing was disturbed. The Text is handed
    // back through ReleaseText as the program does.
    Text text = std::get<Text>(platform_.GetProperty(kTest, "标签1", ControlProperty::LabelText));
    EXPECT_EQ(text, "学习五十音图");
    platform_.ReleaseText(std::move(text));
}

// Handler-driven presses, moves and releases draw a right-angled path from (20,30) to (80,30) to
// (80,90). Pixels on the path must be pen colour and pixels beside it background.
TEST_F(QtPlatformTest, CanvasKeepsStrokesAlongThePathAndDoubleClickClearsIt) {
    OpenTestWindow();
    auto* pad = ControlOf<CanvasControl>("画板1");
    ASSERT_NE(pad, nullptr);
    const QPoint inside(1, 1);  // the pad's coordinates start inside its border
    QTest::mouseMove(pad, inside + QPoint(10, 10));  // pen up: draws nothing
    QTest::mousePress(pad, Qt::LeftButton, {}, inside + QPoint(20, 30));
    QTest::mouseMove(pad, inside + QPoint(80, 30));
    QTest::mouseMove(pad, inside + QPoint(80, 90));
    QTest::mouseRelease(pad, Qt::LeftButton, {}, inside + QPoint(80, 90));
    ASSERT_EQ(CallNames(), (std::vector<std::string>{"move", "press", "move", "move", "release"}));
    EXPECT_EQ(g_calls[1].args.x, 20);
    EXPECT_EQ(g_calls[1].args.y, 30);

    const QColor pen = ToQColor(kPen), back = ToQColor(kBoxBack);
    // Grabs the pad afresh for each sample and applies the same border offset the events used.
    auto shown = [&](QPoint at) { return pad->grab().toImage().pixelColor(inside + at); };
    // (50,29) and (50,31) are one pixel off the horizontal stroke, so the stroke must cover at
    // least three rows there.
    for (QPoint on : {QPoint(20, 30), QPoint(50, 30), QPoint(80, 30), QPoint(80, 60),
                      QPoint(80, 90), QPoint(50, 29), QPoint(50, 31)}) {
        SCOPED_TRACE(QTest::toString(on));
        EXPECT_EQ(shown(on), pen);
    }
    // (10,10) was passed only with the pen up, (50,60) lies inside the bend of the path, and
    // (50,35) is five pixels off the stroke.
    for (QPoint off : {QPoint(10, 10), QPoint(50, 60), QPoint(50, 35), QPoint(100, 30)}) {
        SCOPED_TRACE(QTest::toString(off));
        EXPECT_EQ(shown(off), back);
    }
    // Covered and uncovered: the strokes come back from the backing image.
    pad->hide();
    pad->show();
    EXPECT_EQ(shown({50, 30}), pen);

    // Cleared so the counts below see only the double click.
    g_calls.clear();
    // Through the window, as the system delivers it: Qt makes the second press a
    // double-click event (press, release, double-click, release).
    QTest::mouseDClick(pad->window()->windowHandle(), Qt::LeftButton, {},
                       pad->mapTo(pad->window(), inside + QPoint(40, 40)));
    const auto names = CallNames();
    EXPECT_EQ(std::count(names.begin(), names.end(), "double"), 1);
    EXPECT_EQ(std::count(names.begin(), names.end(), "press"), 1);  // the first press only
    // The release after the double click lifts the pen, so a later move cannot draw from the old
    // point.
    EXPECT_FALSE(g_pen.down);
    const QImage after = pad->grab().toImage();
    // Skips the one-pixel border all round and requires every inside pixel to be background.
    for (int y = 1; y < after.height() - 1; ++y)
        for (int x = 1; x < after.width() - 1; ++x)
            ASSERT_EQ(after.pixelColor(x, y), back) << x << "," << y;
}

// Skipped until the banner resource exists. Presses on 图片框2, which has no handler, go unreported,
// while 图片框1 reports its own coordinates.
TEST_F(QtPlatformTest, PictureBoxFitsItsPictureAndReportsPresses) {
    if (!QFile::exists(":/banner.gif")) GTEST_SKIP() << "banner not generated yet";
    OpenTestWindow();
    auto* banner = ControlOf<PictureBoxControl>("图片框2");
    ASSERT_NE(banner, nullptr);
    // 150 by 50 into the 97 by 28 inside a raised border: scaled, aspect kept.
    EXPECT_EQ(banner->Movie()->scaledSize(), QSize(84, 28));
    // Waits for the first frame to load before reading its size.
    QTRY_VERIFY(!banner->Movie()->currentPixmap().isNull());
    EXPECT_EQ(banner->Movie()->currentPixmap().size(), QSize(84, 28));
    QTest::mousePress(banner, Qt::LeftButton, {}, QPoint(3, 4));
    EXPECT_TRUE(g_calls.empty());  // this one has no handler
    QTest::mousePress(platform_.Control(kTest, "图片框1"), Qt::LeftButton, {}, QPoint(30, 40));
    ASSERT_EQ(CallNames(), std::vector<std::string>{"picture"});
    EXPECT_EQ(g_calls[0].args.x, 30);
}

// Pausing through AnimationRunning must hold the current frame. A new picture must show its first
// frame without starting, and writing 1 must run it again.
TEST_F(QtPlatformTest, AnimationRunsStopsAndRestartsWithANewPicture) {
    if (!QFile::exists(":/strokes/a.gif") || !QFile::exists(":/strokes/ka.gif"))
        GTEST_SKIP() << "stroke animations not generated yet";
    OpenTestWindow();
    auto* box = ControlOf<PictureBoxControl>("图片框1");
    QMovie* movie = box->Movie();
    // Inside the one-pixel box, 148 by 160 leaves 146 by 158, so this size is bound by the width.
    EXPECT_EQ(movie->scaledSize(), QSize(146, 146));
    QTRY_COMPARE(movie->state(), QMovie::Running);  // running once loaded
    QTRY_VERIFY(movie->currentFrameNumber() >= 1);

    platform_.SetProperty(kTest, "图片框1", ControlProperty::AnimationRunning, std::int32_t(0));
    EXPECT_EQ(movie->state(), QMovie::Paused);
    const int still = movie->currentFrameNumber();
    QTest::qWait(300);
    EXPECT_EQ(movie->currentFrameNumber(), still);

    platform_.SetProperty(kTest, "图片框1", ControlProperty::PictureData,
                          Picture{PictureKind::StrokeAnimation, "ka"});
    EXPECT_EQ(movie->currentFrameNumber(), 0);  // the new picture's first frame, held
    EXPECT_NE(movie->state(), QMovie::Running);
    platform_.SetProperty(kTest, "图片框1", ControlProperty::AnimationRunning, std::int32_t(1));
    EXPECT_EQ(movie->state(), QMovie::Running);
    QTRY_VERIFY(movie->currentFrameNumber() >= 1);
}

// The desktop's URL handler is replaced by a recorder.
class UrlRecorder : public QObject {
    Q_OBJECT
public:
    // Each URL handed to the desktop, fully encoded, so the expected strings compare as written.
    QStringList opened;
public slots:
    void Open(const QUrl& url) { opened << url.toString(QUrl::FullyEncoded); }
};

// Every scheme the rows use is routed to the recorder. Only start, a space and a well-formed http
// or https address with a host and no blank or semicolon may open anything. Other schemes,
// malformed addresses, other commands and start with no space open nothing.
TEST_F(QtPlatformTest, CommandLineOpensOnlyWebAddresses) {
    UrlRecorder recorder;
    for (const char* scheme : {"http", "https", "ftp", "file", "mailto"})
        QDesktopServices::setUrlHandler(scheme, &recorder, "Open");
    struct Row {
        const char* commandLine;
        const char* opened;  // null: nothing
    } rows[] = {
        {"start https://zh.wikipedia.org/wiki/%E4%BA%94%E5%8D%81%E9%9F%B3",
         "https://zh.wikipedia.org/wiki/%E4%BA%94%E5%8D%81%E9%9F%B3"},
        {"start http://example.org/kana", "http://example.org/kana"},
        {"start ftp://example.org/", nullptr},
        {"start file:///etc/passwd", nullptr},
        {"start mailto:someone@example.org", nullptr},
        {"start https://exa mple.org/", nullptr},
        {"start https://example.org/a;rm -rf ~", nullptr},
        {"start https:///nohost", nullptr},
        {"start ", nullptr},
        {"", nullptr},
        {"notepad.exe https://example.org/", nullptr},
        {"starthttps://example.org/", nullptr},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.commandLine);
        recorder.opened.clear();
        QElapsedTimer clock;
        clock.start();
        // Must return within a second whatever it does with the line.
        platform_.RunCommandLine(row.commandLine, false, 1);
        EXPECT_LT(clock.elapsed(), 1000);
        EXPECT_EQ(recorder.opened, row.opened ? QStringList{row.opened} : QStringList{});
    }
    // Unregistered so that nothing later calls into the recorder after it is destroyed.
    for (const char* scheme : {"http", "https", "ftp", "file", "mailto"})
        QDesktopServices::unsetUrlHandler(scheme);
}

// Plays with the sound server made unreachable, in a fresh process: no crash, no hang,
// and malformed files are refused before any output is opened.
TEST(QtPlatformSoundTest, WithoutASoundServerPlayingDoesNothing) {
    // The threadsafe style re-runs the test binary for the child instead of forking a process that
    // already runs Qt threads.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    // In the child, the alarm kills a hang, and PULSE_SERVER points at a path that cannot exist. A
    // full wave and its first 30 bytes must both be refused, and clip plays, one with an unknown
    // name, must not crash. After 100 ms nothing may be playing, and exit codes 2 to 4 tell which
    // check failed.
    EXPECT_EXIT(
        {
            alarm(20);  // a hang fails the test instead of stalling it
            qputenv("PULSE_SERVER", "unix:/nonexistent/torvaki-no-sound");
            QtPlatform platform(&TestLayouts);
            const auto good = testing::GoodWave(4000);
            const QByteArray bytes(reinterpret_cast<const char*>(good.data()), qsizetype(good.size()));
            if (platform.PlayWave(bytes)) std::exit(2);
            if (platform.PlayWave(bytes.left(30))) std::exit(3);
            platform.PlayClip(SoundClip{"a"});
            platform.PlayClip(SoundClip{"no such clip"});
            QTest::qWait(100);
            if (platform.Sound() && platform.Sound()->Playing()) std::exit(4);
            std::exit(0);
        },
        ::testing::ExitedWithCode(0), "");
}

// The platform plays a built-in clip through the program's own output (ctest gives
// the tests a private sound server), and a second clip takes the place of the first.
TEST(QtPlatformSoundTest, PlaysBuiltInClipsOneAtATime) {
    if (qEnvironmentVariableIsEmpty("PULSE_SERVER"))
        GTEST_SKIP() << "PULSE_SERVER is not set: run through ctest, which starts a private "
                        "sound server, so that no test plays on the desktop";
    QtPlatform platform(&TestLayouts);
    // The first clip is started so that the second, shorter one must cut it off.
    platform.PlayClip(SoundClip{"hira-sentence-7"});
    ASSERT_NE(platform.Sound(), nullptr);
    SoundOutput* sound = platform.Sound();
    EXPECT_TRUE(sound->Playing());
    QTest::qWait(100);
    platform.PlayClip(SoundClip{"a"});  // about half a second
    QElapsedTimer clock;
    clock.start();
    // Both playing and the open output must end, so the output is closed once the clip finishes.
    QTRY_VERIFY_WITH_TIMEOUT(!sound->Playing() && !sound->OutputOpen(), 3000);
    EXPECT_GT(clock.elapsed(), 350) << "the clip of あ was not played at the pace of playback";
    EXPECT_LT(clock.elapsed(), 1500) << "the first clip went on after the second";
    // Four bytes are only the start of a header and must be refused, even with a working server.
    EXPECT_FALSE(platform.PlayWave(QByteArray("RIFF")));
}

// EndProcess must close the windows and exit with the given code, so it runs in a child and the
// test checks for exit code 3.
TEST(QtPlatformEndTest, EndProcessClosesEverythingAndExitsWithTheCode) {
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_EXIT(
        {
            QtPlatform platform(&TestLayouts);
            platform.OpenStartupWindow(kParent);
            platform.OpenWindow(kTest, kParent, false);
            platform.EndProcess(3);
        },
        ::testing::ExitedWithCode(3), "");
}

}  // namespace
}  // namespace torvaki

#include "qt_platform_test.moc"
