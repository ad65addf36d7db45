// Press → handler done, in process: the left-button binding of each of the 92 kana cells,
// called as the cell's label calls it, on a real chart window built by the Qt platform.
// Each press is timed on its own; between presses the event loop runs (untimed), so the
// movie, the sound feeder and the repaints a press queues are handled as in the program.
// Every repetition reports the median, 99th percentile and maximum of its presses.
#include <QApplication>
#include <QElapsedTimer>

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <vector>

#include "app/windows.h"
#include "chart/chart_window.h"
#include "chart/kana_cells.h"
#include "platform/qt/qt_platform.h"

namespace torvaki {
namespace {

// The press binding of every cell, as the chart window's layout holds it.
std::vector<const Binding*> CellBindings() {
    std::vector<const Binding*> bindings;
    for (const KanaCell& cell : kKanaCells)
        for (const ControlLayout& control : kKanaChartLayout.controls)
            if (control.name == cell.cellName)
                if (const Binding* b = control.BindingFor(Event::LeftButtonPressed))
                    bindings.push_back(b);
    return bindings;
}

// Runs the event loop for a while, as the time between two presses of a learner.
void RunEvents(int ms) {
    QElapsedTimer timer;
    timer.start();
    do QCoreApplication::processEvents(QEventLoop::AllEvents, 1);
    while (timer.elapsed() < ms);
}

double Percentile(std::vector<double> samples, double p) {
    std::sort(samples.begin(), samples.end());
    const auto at = std::size_t(p * double(samples.size() - 1) + 0.5);
    return samples[std::min(at, samples.size() - 1)];
}

void PressEveryCell(benchmark::State& state) {
    const std::vector<const Binding*> bindings = CellBindings();
    if (bindings.size() != kKanaCellCount) {
        state.SkipWithError("the chart layout does not bind all 92 cells");
        return;
    }
    QtPlatform platform(&LayoutOf);
    platform.OpenWindow(WindowId::KanaChart, WindowId::Launcher, false);
    RunEvents(50);
    std::vector<double> micros;
    for (auto _ : state) {
        double total = 0;
        for (const Binding* binding : bindings) {
            const auto start = std::chrono::steady_clock::now();
            (*binding)(platform, WindowId::KanaChart, MouseArgs{15, 15, 0});
            const std::chrono::duration<double> took = std::chrono::steady_clock::now() - start;
            total += took.count();
            micros.push_back(took.count() * 1e6);
            RunEvents(2);
        }
        state.SetIterationTime(total);
    }
    state.counters["presses"] = double(micros.size());
    state.counters["p50_us"] = Percentile(micros, 0.50);
    state.counters["p99_us"] = Percentile(micros, 0.99);
    state.counters["max_us"] = Percentile(micros, 1.0);
}
BENCHMARK(PressEveryCell)->Iterations(5)->Repetitions(10)->UseManualTime()->Unit(
    benchmark::kMicrosecond);

}  // namespace
}  // namespace torvaki

int main(int argc, char** argv) {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
