// A seeded random monkey over the whole program on the Qt platform, offscreen. It starts
// the launcher as the program does, opens every window by pressing its launcher entry,
// then sends random mouse input through Qt's window-system layer, so that Qt itself
// finds the widget under the pointer, grabs it while the button is held and turns quick
// presses into double clicks: presses, moves, releases, double clicks (mostly on the
// writing pad), check-box clicks, window closes and reopens, and now and then a restart
// of the launcher with everything it opened. The banner's web page goes to a stand-in
// for the browser; clips play if there is a sound server and are silent otherwise.
//
// It fails on a window that does not open from its entry or a banner that opens
// another page, and when memory at the end is more than 1 MB away from memory after the
// first 10,000 events, both taken in the same state: every window closed and opened
// afresh from the launcher. Built with sanitizers (tests/soak/run_soak.sh) it must also
// end without a sanitizer report.
//
//   monkey_test [--events N] [--seed S]    (or TORVAKI_SOAK_EVENTS, TORVAKI_SOAK_SEED)
#include <QApplication>
#include <QCheckBox>
#include <QDesktopServices>
#include <QElapsedTimer>
#include <QPointer>
#include <QTest>
#include <QUrl>
#include <QWindow>

#include <cinttypes>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <random>
#include <string>
#include <vector>

#include <unistd.h>
#ifdef __GLIBC__
#include <malloc.h>
#endif
#if defined(__SANITIZE_ADDRESS__)
// From the sanitizer runtime (its header ships with clang, not with GCC).
extern "C" std::size_t __sanitizer_get_current_allocated_bytes();
extern "C" void __sanitizer_purge_allocator();
#endif

#include "app/launcher.h"
#include "app/windows.h"
#include "platform/qt/qt_platform.h"

namespace torvaki {
namespace {

constexpr long kDefaultEvents = 100000;
constexpr std::uint64_t kDefaultSeed = 20240817;
constexpr long kBaselineEvents = 10000;
constexpr long kAllowedChange = 1024 * 1024;

// The launcher entries and the windows they open, in the launcher's own order.
struct Entry {
    const char* label;
    WindowId window;
};
constexpr Entry kEntries[] = {
    {"标签1", WindowId::KanaChart},
    {"标签2", WindowId::HiraganaWordTest},
    {"标签3", WindowId::KatakanaWordTest},
    {"标签7", WindowId::HiraganaSentenceTest},
    {"标签8", WindowId::KatakanaSentenceTest},
};

constexpr std::string_view kPad = "画板1";

enum class Action {
    PressControl,   // on a random control, released at once or held
    PressAnywhere,  // at a random point of a window
    Move,
    Release,
    DoubleClick,
    CheckBoxClick,
    CloseWindow,
    PressEntry,  // a launcher entry: opens its window or raises it
    RestartLauncher,
};
struct WeightedAction {
    Action action;
    int perThousand;
};
constexpr WeightedAction kActions[] = {
    {Action::PressControl, 280}, {Action::PressAnywhere, 80}, {Action::Move, 300},
    {Action::Release, 180},      {Action::DoubleClick, 60},   {Action::CheckBoxClick, 50},
    {Action::CloseWindow, 20},   {Action::PressEntry, 29},    {Action::RestartLauncher, 1},
};

QString ToQString(std::string_view text) {
    return QString::fromUtf8(text.data(), qsizetype(text.size()));
}

// Stands in for the desktop's browser: the banner's web page is counted, not opened.
class BrowserStandIn : public QObject {
    Q_OBJECT
public:
    int opened = 0;
    QUrl last;
public slots:
    void open(const QUrl& url) {
        ++opened;
        last = url;
    }
};

// The process's memory at one moment: what it holds resident, and the heap bytes it has
// allocated and not freed.
struct Memory {
    long resident = 0;
    long heap = 0;
};

// Under AddressSanitizer, resident memory also holds the sanitizer's shadow of every
// heap page ever touched and its quarantine of freed blocks, and so grows with the
// spread of the heap rather than with the program's own use. There the live heap, as
// the sanitizer counts it, is the figure held to the limit; a build without
// sanitizers holds both.
#if defined(__SANITIZE_ADDRESS__)
constexpr bool kResidentIsTheProgram = false;
#else
constexpr bool kResidentIsTheProgram = true;
#endif

// Gives back freed memory the allocator still holds (it is not the program's), then
// measures.
Memory Measure() {
#if defined(__SANITIZE_ADDRESS__)
    __sanitizer_purge_allocator();
#elif defined(__GLIBC__)
    malloc_trim(0);
#endif
    Memory memory;
    long pages = 0;
    if (FILE* statm = std::fopen("/proc/self/statm", "r")) {
        if (std::fscanf(statm, "%ld %ld", &pages, &memory.resident) != 2) memory.resident = 0;
        std::fclose(statm);
    }
    memory.resident *= sysconf(_SC_PAGESIZE);
#if defined(__SANITIZE_ADDRESS__)
    memory.heap = long(__sanitizer_get_current_allocated_bytes());
#elif defined(__GLIBC__)
    const struct mallinfo2 info = mallinfo2();
    memory.heap = long(info.uordblks + info.hblkhd);
#endif
    return memory;
}

void Print(const char* when, long events, const Memory& memory, const QElapsedTimer& clock) {
    std::printf("monkey: %s %ld events: resident %ld KiB, heap %ld KiB (%.1f s)\n", when, events,
                memory.resident / 1024, memory.heap / 1024, double(clock.elapsed()) / 1000);
    std::fflush(stdout);
}

bool WithinLimit(const char* what, long before, long after) {
    if (std::labs(after - before) <= kAllowedChange) return true;
    std::fprintf(stderr, "monkey: %s changed by %ld KiB, more than 1 MiB\n", what,
                 (after - before) / 1024);
    return false;
}

// The offscreen platform cannot raise a window; a launcher entry whose window is open
// asks it to, thousands of times in a run.
QtMessageHandler qtMessages = nullptr;
void QuietRaise(QtMsgType type, const QMessageLogContext& context, const QString& message) {
    if (message == u"This plugin does not support raise()") return;
    if (qtMessages) return qtMessages(type, context, message);
    std::fprintf(stderr, "%s\n", qPrintable(message));
}

// Runs what the input queued, including the deletion of windows closed since: there is
// no event loop to do that for a window deleted later.
void Settle() {
    QCoreApplication::processEvents();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    QCoreApplication::processEvents();
}

bool Fail(const char* what) {
    std::fprintf(stderr, "monkey: %s\n", what);
    return false;
}

class Monkey {
public:
    explicit Monkey(std::uint64_t seed) : random_(seed) {
        std::vector<int> weights;
        for (const WeightedAction& row : kActions) weights.push_back(row.perThousand);
        actions_ = std::discrete_distribution<int>(weights.begin(), weights.end());
    }

    bool Start() {
        platform_.OpenStartupWindow(WindowId::Launcher);
        Settle();
        return OpenEveryWindow();
    }

    // Every window from its launcher entry, with the caption its layout gives it.
    bool OpenEveryWindow() {
        for (const Entry& entry : kEntries) {
            if (!PressLauncherEntry(entry)) return Fail("a launcher entry is missing");
            QWidget* window = platform_.Window(entry.window);
            if (!window || !window->isVisible())
                return Fail("a launcher entry did not open its window");
            if (window->windowTitle() != ToQString(LayoutOf(entry.window).caption))
                return Fail("a window opened with the wrong caption");
        }
        return true;
    }

    // Closes every window but the launcher and opens them all again, so that memory is
    // always measured in the same state.
    bool Reset() {
        if (!platform_.Window(WindowId::Launcher)) RestartLauncher();
        for (const Entry& entry : kEntries)
            if (QWidget* window = platform_.Window(entry.window)) window->close();
        Release();
        Settle();
        return OpenEveryWindow();
    }

    void Step() {
        switch (kActions[std::size_t(actions_(random_))].action) {
        case Action::PressControl: PressControl(); break;
        case Action::PressAnywhere: At(QTest::MousePress, AnyWindow(), {}); break;
        case Action::Move: Move(); break;
        case Action::Release: At(QTest::MouseRelease, AnyWindow(), {}); break;
        case Action::DoubleClick: DoubleClick(); break;
        case Action::CheckBoxClick: ClickCheckBox(); break;
        case Action::CloseWindow: CloseWindow(); break;
        case Action::PressEntry: PressLauncherEntry(kEntries[Pick(std::size(kEntries))]); break;
        case Action::RestartLauncher: RestartLauncher(); break;
        }
        QCoreApplication::processEvents();
        if (++events_ % 64 == 0) Settle();
    }

    bool Finish() {
        if (browser_.opened == 0) return Fail("no banner press reached the web page");
        constexpr std::string_view kStart = "start ";
        if (browser_.last != QUrl(ToQString(kWebPageCommandLine.substr(kStart.size()))))
            return Fail("the banner opened another page");
        std::printf("monkey: %ld events, %d launcher restarts, %d web page opens\n", events_,
                    restarts_, browser_.opened);
        return true;
    }

    BrowserStandIn& Browser() { return browser_; }

private:
    std::size_t Pick(std::size_t n) { return std::uniform_int_distribution<std::size_t>(0, n - 1)(random_); }
    int Between(int low, int high) { return std::uniform_int_distribution<int>(low, high)(random_); }
    bool Chance(int percent) { return Between(0, 99) < percent; }

    // A random open window, the launcher included.
    QWidget* AnyWindow() {
        std::vector<QWidget*> open;
        for (int id = 0; id < kWindowCount; ++id)
            if (QWidget* window = platform_.Window(WindowId(id)); window && window->isVisible())
                open.push_back(window);
        if (open.empty()) {
            RestartLauncher();
            return platform_.Window(WindowId::Launcher);
        }
        return open[Pick(open.size())];
    }

    WindowId IdOf(const QWidget* window) const {
        for (int id = 0; id < kWindowCount; ++id)
            if (platform_.Window(WindowId(id)) == window) return WindowId(id);
        return WindowId::Launcher;
    }

    // A random point inside `area` of `window`, or anywhere in it for an empty area.
    QPoint Inside(QWidget* window, QRect area) {
        if (area.isEmpty()) area = window->rect();
        QPoint at(Between(area.left(), area.right()), Between(area.top(), area.bottom()));
        if (at.isNull()) at.setX(1);  // QTest takes (0, 0) to mean the window's centre
        return at;
    }

    void At(QTest::MouseAction what, QWidget* window, QRect area) {
        if (!window || !window->windowHandle()) return;
        const QPoint at = Inside(window, area);
        if (what == QTest::MousePress) held_ = true, pressed_ = window;
        if (what != QTest::MousePress) held_ = false;
        QTest::mouseEvent(what, window->windowHandle(), Qt::LeftButton, {}, at);
    }

    QRect ControlArea(QWidget* window, std::string_view name) {
        QWidget* control = platform_.Control(IdOf(window), name);
        return control ? control->geometry() : QRect();
    }

    // A press on one of the window's controls (a cell, a line, a label, the banner),
    // released at once or held for the moves that follow.
    void PressControl() {
        QWidget* window = AnyWindow();
        const auto controls = LayoutOf(IdOf(window)).controls;
        const QRect area = ControlArea(window, controls[Pick(controls.size())].name);
        At(QTest::MousePress, window, area);
        if (Chance(50)) At(QTest::MouseRelease, window, area);
    }

    // Moves with or without the button held; while it is held, mostly over the window
    // pressed (a drag); on the chart half of them over the pad.
    void Move() {
        QWidget* window = held_ && pressed_ && Chance(75) ? pressed_.data() : AnyWindow();
        const QRect area = IdOf(window) == WindowId::KanaChart && Chance(50) ? ControlArea(window, kPad)
                                                                          : QRect();
        if (!window->windowHandle()) return;
        QTest::mouseMove(window->windowHandle(), Inside(window, area));
    }

    void DoubleClick() {
        QWidget* chart = platform_.Window(WindowId::KanaChart);
        QWidget* window = chart && Chance(80) ? chart : AnyWindow();
        const QRect area = window == chart ? ControlArea(window, kPad) : QRect();
        At(QTest::MouseDClick, window, area);
    }

    // A click on the indicator of one of the chart's check boxes.
    void ClickCheckBox() {
        QWidget* chart = platform_.Window(WindowId::KanaChart);
        if (!chart) return;
        const auto boxes = chart->findChildren<QCheckBox*>(Qt::FindDirectChildrenOnly);
        if (boxes.isEmpty()) return;
        const QRect box = boxes[qsizetype(Pick(std::size_t(boxes.size())))]->geometry();
        At(QTest::MouseClick, chart, QRect(box.left() + 2, box.top() + box.height() / 2 - 3, 8, 6));
    }

    void CloseWindow() {
        const Entry& entry = kEntries[Pick(std::size(kEntries))];
        if (QWidget* window = platform_.Window(entry.window)) window->close();
    }

    bool PressLauncherEntry(const Entry& entry) {
        QWidget* launcher = platform_.Window(WindowId::Launcher);
        if (!launcher) return false;
        QWidget* label = platform_.Control(WindowId::Launcher, entry.label);
        if (!label) return false;
        At(QTest::MouseClick, launcher, label->geometry());
        return true;
    }

    // Closing the launcher closes every window opened from it; the program would end
    // here, the monkey starts it again as main() does.
    void RestartLauncher() {
        if (QWidget* launcher = platform_.Window(WindowId::Launcher)) launcher->close();
        Release();
        Settle();
        platform_.OpenStartupWindow(WindowId::Launcher);
        ++restarts_;
    }

    // Lets go of a button still held over a window that has gone.
    void Release() {
        if (!held_) return;
        if (QWidget* launcher = platform_.Window(WindowId::Launcher); launcher && launcher->windowHandle())
            QTest::mouseRelease(launcher->windowHandle(), Qt::LeftButton, {}, QPoint(1, 1));
        held_ = false;
    }

    QtPlatform platform_{&LayoutOf};
    std::mt19937_64 random_;
    std::discrete_distribution<int> actions_;
    BrowserStandIn browser_;
    long events_ = 0;
    int restarts_ = 0;
    bool held_ = false;
    QPointer<QWidget> pressed_;  // the window of the last press
};

long Number(int argc, char** argv, const char* flag, const char* variable, long fallback) {
    for (int i = 1; i + 1 < argc; ++i)
        if (std::strcmp(argv[i], flag) == 0) return std::strtol(argv[i + 1], nullptr, 0);
    if (const char* value = std::getenv(variable); value && *value)
        return std::strtol(value, nullptr, 0);
    return fallback;
}

std::uint64_t Seed(int argc, char** argv) {
    for (int i = 1; i + 1 < argc; ++i)
        if (std::strcmp(argv[i], "--seed") == 0) return std::strtoull(argv[i + 1], nullptr, 0);
    if (const char* value = std::getenv("TORVAKI_SOAK_SEED"); value && *value)
        return std::strtoull(value, nullptr, 0);
    return kDefaultSeed;
}

int Run(int argc, char** argv) {
    const long events = std::max(Number(argc, argv, "--events", "TORVAKI_SOAK_EVENTS", kDefaultEvents),
                                 kBaselineEvents);
    const std::uint64_t seed = Seed(argc, argv);
    std::printf("monkey: seed %" PRIu64 ", %ld events\n", seed, events);
    std::fflush(stdout);

    Monkey monkey(seed);
    QDesktopServices::setUrlHandler(QStringLiteral("http"), &monkey.Browser(), "open");
    QDesktopServices::setUrlHandler(QStringLiteral("https"), &monkey.Browser(), "open");
    QElapsedTimer clock;
    clock.start();

    bool ok = monkey.Start();
    Memory baseline;
    // A line every few seconds, which tests/soak/run_soak.sh passes on as the runs' progress.
    constexpr qint64 kProgressMs = 5000;
    qint64 nextProgress = kProgressMs;
    for (long n = 1; ok && n <= events; ++n) {
        monkey.Step();
        if (clock.elapsed() >= nextProgress) {
            std::printf("monkey: %ld of %ld events done (%.0f s)\n", n, events,
                        double(clock.elapsed()) / 1000);
            std::fflush(stdout);
            nextProgress = clock.elapsed() + kProgressMs;
        }
        if (n % kBaselineEvents == 0 && n != events) Print("after", n, Measure(), clock);
        if (n == kBaselineEvents) {
            ok = monkey.Reset() && ok;
            baseline = Measure();
            Print("all windows reopened after", n, baseline, clock);
        }
    }
    ok = monkey.Reset() && ok;
    const Memory end = Measure();
    Print("all windows reopened after", events, end, clock);
    ok = monkey.Finish() && ok;
    ok = WithinLimit("live heap", baseline.heap, end.heap) && ok;
    if (kResidentIsTheProgram) ok = WithinLimit("resident memory", baseline.resident, end.resident) && ok;
    QDesktopServices::unsetUrlHandler(QStringLiteral("http"));
    QDesktopServices::unsetUrlHandler(QStringLiteral("https"));
    return ok ? 0 : 1;
}

}  // namespace
}  // namespace torvaki

int main(int argc, char** argv) {
    torvaki::qtMessages = qInstallMessageHandler(torvaki::QuietRaise);
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    return torvaki::Run(argc, argv);
}

#include "monkey_test.moc"
