#!/usr/bin/env python3
"""Benchmarks of the Release build against a bare Qt 6 window, in a private X session
with a real sound server (the end-to-end tests' session, tests/e2e/session.py).

Every figure is measured from outside the program where it can be: xprobe (bench/xprobe.c)
sends presses through XTEST and sees windows mapped and painted; the null sink's monitor
is recorded and the clip is found in it by cross-correlation and its first loud sample timed as it arrives; memory and CPU time come
from /proc. All times are on CLOCK_MONOTONIC.

Each round runs the bare window and then the program, one after the other, so that the
start-up ratio compares neighbours. The program's run then goes on: chart window, press
to sound, the other four windows, memory, CPU with the animation running and stopped.
"""

import argparse
import json
import os
import platform as host
import re
import signal
import statistics
import subprocess
import sys
import threading
import time

import numpy as np

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, os.path.join(HERE, "..", "tests", "e2e"))
import session as e2e  # noqa: E402

LAUNCHER = "Torvaki v3.6"
BARE = "Bare Qt window"
CHART = "学习五十音图"
BACKGROUND = "F4FAFF"        # the program's window background, 244 250 255
ENTRY_CHART = (5, 2, 99, 30)   # launcher entry that opens the chart (client coordinates)
OTHER_ENTRIES = [("平假名听力自测§单词", (109, 2), "平假名听力自测"),
                 ("片假名听力自测§单词", (262, 2), "片假名听力自测"),
                 ("平假名听力自测§句子", (109, 34), "平假名听力自测"),
                 ("片假名听力自测§句子", (262, 34), "片假名听力自测")]
CELL_KA = (283, 15, 30, 30)    # か on the chart
CELL_A_LOWER = (313, 232, 30, 30)  # ア: painted when its background shows
ANIMATION_SWITCH = (373, 173)  # "播放动画", 128 x 23

TICK = os.sysconf("SC_CLK_TCK")

TARGETS = {
    "cold start ratio": ("≤ 1.10×", lambda s: statistics.median(s) <= 1.10),
    "chart window (press → painted)": ("≤ 50 ms median", lambda s: statistics.median(s) <= 50),
    "press → sound": ("≤ 40 ms median", lambda s: statistics.median(s) <= 40),
    "press → handler done, p99": ("≤ 0.5 ms p99", lambda s: max(s) <= 0.5),
    "memory over bare window": ("≤ 15 MB", lambda s: statistics.median(s) <= 15),
    "idle CPU, 10 s": ("≤ 10 ms", lambda s: statistics.median(s) <= 10),
    "animation CPU, 10 s": ("≤ 2 % of a core", lambda s: statistics.median(s) <= 2),
}


def log(message):
    print(f"[{time.monotonic():10.3f}] {message}", file=sys.stderr, flush=True)


# ---- /proc -----------------------------------------------------------------------------

def peak_rss_mb(pid):
    with open(f"/proc/{pid}/status") as f:
        kb = int(re.search(r"VmHWM:\s+(\d+) kB", f.read()).group(1))
    return kb / 1024.0


def cpu_ticks(pid):
    """utime + stime of the process (all its threads), in clock ticks."""
    with open(f"/proc/{pid}/stat") as f:
        fields = f.read().rsplit(")", 1)[1].split()
    return int(fields[11]) + int(fields[12])


def cpu_ns(pid):
    """Time on a CPU of every live thread, in ns (schedstat: finer than ticks)."""
    total = 0
    for task in os.listdir(f"/proc/{pid}/task"):
        try:
            with open(f"/proc/{pid}/task/{task}/schedstat") as f:
                total += int(f.read().split()[0])
        except (FileNotFoundError, ProcessLookupError):
            pass
    return total


def cpu_over(pid, seconds):
    """CPU time in ms used over the next seconds: (from schedstat, from stat ticks)."""
    ns0, t0, w0 = cpu_ns(pid), cpu_ticks(pid), time.monotonic()
    time.sleep(seconds)
    ns1, t1, w1 = cpu_ns(pid), cpu_ticks(pid), time.monotonic()
    return (ns1 - ns0) / 1e6, (t1 - t0) * 1000.0 / TICK, w1 - w0


# ---- the monitor's clock -----------------------------------------------------------------

class MonitorArrivals:
    """When each part of the monitor recording arrived, on CLOCK_MONOTONIC.

    A thread notes, every millisecond, how many samples the recording holds. The time at
    which sample n is on the monitor is the first note that holds it: the sink renders a
    block at a time and parec hands it over in pieces of at most 10 ms, so this is the
    moment the sound could first have been heard, give or take a millisecond of polling."""

    def __init__(self, sess):
        self.sess = sess
        self.notes = []
        self.running = True
        self.thread = threading.Thread(target=self._run, daemon=True)
        self.thread.start()

    def _run(self):
        while self.running:
            self.notes.append((time.monotonic(),
                               os.path.getsize(self.sess.monitor_raw) // 2))
            time.sleep(0.001)

    def arrival(self, sample):
        for t, n in reversed(self.notes):  # the newest notes are the nearest
            if n <= sample:
                break
            first = t
        return first

    def stop(self):
        self.running = False
        self.thread.join()


# ---- the session --------------------------------------------------------------------------

class Bench:
    def __init__(self, args):
        self.args = args
        self.logs = os.path.join(args.out_dir, "logs")
        self.sess = e2e.Session(args.program, self.logs, log)
        self.samples = {name: [] for name in TARGETS}
        self.bare_paint = (5, 66, 400, 20, args.bare_colour)  # below where the labels go
        self.info = {"cold start, bare window (exec → mapped), ms": [],
                     "cold start, bare window with five CJK labels (exec → mapped), ms": [],
                     "cold start, bare window linked with Qt Multimedia (exec → mapped), ms": [],
                     "cold start, program (exec → mapped), ms": [],
                     "cold start, bare window (exec → painted), ms": [],
                     "cold start, program (exec → painted), ms": [],
                     "chart window (press → mapped), ms": [],
                     "peak RSS, bare window, MB": [],
                     "peak RSS, bare window with five CJK labels, MB": [],
                     "peak RSS, bare window linked with Qt Multimedia, MB": [],
                     "peak RSS, program with six windows, MB": [],
                     "idle CPU from stat ticks, ms": [],
                     "animation CPU from stat ticks, ms": [],
                     "press → clip start on the monitor (sound path alone), ms": [],
                     "press → sound, correlation with the clip": []}
        self.reference, rate = e2e.read_wav_mono(os.path.join(args.source_dir, "content", "clips",
                                                              "ka.wav"))
        if rate != e2e.MONITOR_RATE:
            self.reference = e2e.upsample(self.reference, rate, e2e.MONITOR_RATE)
        # The clip's first sample that is not silence (1 % of its peak).
        loud = np.abs(self.reference) >= 0.01 * np.abs(self.reference).max()
        self.reference_onset = int(np.argmax(loud))
        self.info["leading silence of ka.wav (to its first sample ≥ 1 % of peak), ms"] = [
            self.reference_onset * 1000 / e2e.MONITOR_RATE]

    def probe(self, *argv, timeout=15):
        """Starts xprobe; returns (process, a function that reads its next event)."""
        proc = subprocess.Popen([self.args.xprobe, *map(str, argv)], env=self.sess.env(),
                                stdout=subprocess.PIPE, text=True)

        def next_event():
            line = proc.stdout.readline().split()
            if not line:
                proc.wait(timeout)
                raise e2e.Failure(f"xprobe {' '.join(map(str, argv))} ended without an answer")
            if line[0] == "timeout":
                raise e2e.Failure(f"xprobe {' '.join(map(str, argv))} timed out")
            return line[0], float(line[1]), line[2:]
        return proc, next_event

    def cold_start(self, program, caption, paint, name):
        """Starts a program; returns (process, exec → mapped, exec → painted, window id)."""
        proc, next_event = self.probe("--name", caption, "--paint", *paint, "--timeout", 20)
        kind, _, _ = next_event()
        assert kind == "ready"
        env = self.sess.env()
        env["QT_QPA_PLATFORM"] = "xcb"
        start = time.monotonic()
        program_proc = self.sess.spawn(name, program, env=env)
        kind, mapped, rest = next_event()
        assert kind == "mapped"
        kind, painted, _ = next_event()
        assert kind == "painted"
        proc.wait(5)
        return program_proc, (mapped - start) * 1000, (painted - start) * 1000, int(rest[0])

    def press(self, x, y, name=None, paint=None):
        argv = ["--press", x, y]
        if name:
            argv += ["--name", name, "--paint", *paint, "--timeout", 10]
        proc, next_event = self.probe(*argv)
        events = {}
        while True:
            try:
                kind, at, _ = next_event()
            except e2e.Failure:
                if name:
                    raise
                break
            events[kind] = at
            if kind == "painted" or (kind == "press" and not name):
                break
        proc.wait(5)
        return events

    def bare_round(self):
        # The first start after the long CPU measurements is slower: it is not counted.
        warm_up, _, _, _ = self.cold_start([self.args.bare], BARE, self.bare_paint, "bare-warm-up")
        self.sess.stop(warm_up)
        # Where the program's start-up goes beyond the floor: text, and the sound libraries.
        for argv, what in (([self.args.bare, "--text"], "with five CJK labels"),
                           ([self.args.bare_multimedia], "linked with Qt Multimedia")):
            variant, mapped, _, _ = self.cold_start(argv, BARE, self.bare_paint, "bare-variant")
            self.info[f"cold start, bare window {what} (exec → mapped), ms"].append(mapped)
            time.sleep(0.5)
            self.info[f"peak RSS, bare window {what}, MB"].append(peak_rss_mb(variant.pid))
            self.sess.stop(variant)
        bare, mapped, painted, _ = self.cold_start([self.args.bare], BARE, self.bare_paint, "bare")
        self.info["cold start, bare window (exec → mapped), ms"].append(mapped)
        self.info["cold start, bare window (exec → painted), ms"].append(painted)
        time.sleep(0.5)
        self.info["peak RSS, bare window, MB"].append(peak_rss_mb(bare.pid))
        self.sess.stop(bare)

    def program_round(self):
        s = self.sess
        prog, mapped, painted, launcher = self.cold_start(
            [self.args.program], LAUNCHER, (*ENTRY_CHART, BACKGROUND), "torvaki")
        self.info["cold start, program (exec → mapped), ms"].append(mapped)
        self.info["cold start, program (exec → painted), ms"].append(painted)
        bare_mapped = self.info["cold start, bare window (exec → mapped), ms"][-1]
        self.samples["cold start ratio"].append(mapped / bare_mapped)
        try:
            self.program_figures(prog, launcher)
        finally:
            s.stop(prog)

    def program_figures(self, prog, launcher):
        s = self.sess
        (lx, ly, _, _), _ = s.stable_geometry(launcher)

        # Chart window: the press on its entry to the window mapped and painted.
        ex, ey, ew, eh = ENTRY_CHART
        events = self.press(lx + ex + ew // 2, ly + ey + eh // 2, CHART, (*CELL_A_LOWER, BACKGROUND))
        self.samples["chart window (press → painted)"].append((events["painted"] - events["press"]) * 1000)
        self.info["chart window (press → mapped), ms"].append((events["mapped"] - events["press"]) * 1000)
        chart = s.wait_new_window(CHART)
        (cx, cy, _, _), _ = s.stable_geometry(chart)

        # Press → sound on か, twice (the first press opens the sound output).
        kx, ky, kw, kh = CELL_KA
        for _ in range(self.args.presses):
            mark = s.monitor_mark()
            at = self.press(cx + kx + kw // 2, cy + ky + kh // 2)["press"]
            heard = s.wait_monitor(mark, 1.2)
            score, offset = e2e.best_match(self.reference, heard)
            onset = self.monitor_clock.arrival(mark + offset + self.reference_onset)
            clip_start = self.monitor_clock.arrival(mark + offset)
            self.info["press → clip start on the monitor (sound path alone), ms"].append(
                (clip_start - at) * 1000)
            self.info["press → sound, correlation with the clip"].append(score)
            if score < 0.8:
                raise e2e.Failure(f"the clip of か was not heard after the press (correlation {score:.2f})")
            self.samples["press → sound"].append((onset - at) * 1000)

        # The other four windows.
        for entry, (x, y), caption in OTHER_ENTRIES:
            known = s.find_windows(caption)
            s.xdo("windowactivate", "--sync", launcher)  # new windows may cover it
            s.click(lx + x + 74, ly + y + 15)
            s.wait_new_window(caption, known)
        time.sleep(0.5)
        rss = peak_rss_mb(prog.pid)
        self.info["peak RSS, program with six windows, MB"].append(rss)
        self.samples["memory over bare window"].append(rss - self.info["peak RSS, bare window, MB"][-1])

        # CPU with the animation of か running, then with it stopped.
        ms, ticks_ms, wall = cpu_over(prog.pid, self.args.cpu_seconds)
        self.samples["animation CPU, 10 s"].append(ms / (wall * 1000) * 100)
        self.info["animation CPU from stat ticks, ms"].append(ticks_ms)
        s.xdo("windowactivate", "--sync", chart)  # the test windows may cover it
        s.click(cx + ANIMATION_SWITCH[0] + 8, cy + ANIMATION_SWITCH[1] + 11)
        time.sleep(0.5)
        ms, ticks_ms, _ = cpu_over(prog.pid, self.args.cpu_seconds)
        self.samples["idle CPU, 10 s"].append(ms)
        self.info["idle CPU from stat ticks, ms"].append(ticks_ms)

    def handler_figures(self):
        """Runs the Google Benchmark program offscreen, with the session's sound server."""
        out = os.path.join(self.args.out_dir, "handler_bench.json")
        env = self.sess.env()
        env["QT_QPA_PLATFORM"] = "offscreen"
        subprocess.run([self.args.handler_bench, f"--benchmark_out={out}",
                        "--benchmark_out_format=json"], env=env, check=True,
                       stdout=subprocess.DEVNULL)
        with open(out) as f:
            runs = [r for r in json.load(f)["benchmarks"] if r.get("run_type") == "iteration"]
        self.samples["press → handler done, p99"] = [r["p99_us"] / 1000 for r in runs]
        self.info["press → handler done, median, ms"] = [r["p50_us"] / 1000 for r in runs]
        self.info["press → handler done, max, ms"] = [r["max_us"] / 1000 for r in runs]


UNITS = {"cold start ratio": "×", "chart window (press → painted)": "ms", "press → sound": "ms",
         "press → handler done, p99": "ms", "memory over bare window": "MB",
         "idle CPU, 10 s": "ms", "animation CPU, 10 s": "% core"}


def summary(values):
    return {"min": min(values), "median": statistics.median(values), "max": max(values),
            "runs": len(values), "samples": values}


def report(bench, out_dir):
    figures = []
    for name, (target, met) in TARGETS.items():
        values = bench.samples[name]
        entry = {"figure": name, "unit": UNITS[name], "target": target, **summary(values)}
        entry["met"] = bool(values) and met(values)
        figures.append(entry)
    details = [{"figure": name, **summary(values)} for name, values in bench.info.items() if values]
    result = {"date": time.strftime("%Y-%m-%d %H:%M:%S"), "machine": host.node(),
              "cpus": os.cpu_count(), "figures": figures, "details": details}
    path = os.path.join(out_dir, "results.json")
    with open(path, "w") as f:
        json.dump(result, f, indent=2, ensure_ascii=False)

    def row(cells, widths):
        return "  ".join(c.ljust(w) if i == 0 else c.rjust(w) for i, (c, w) in enumerate(zip(cells, widths)))

    fmt = lambda v: f"{v:.3f}" if abs(v) < 10 else f"{v:.1f}"
    widths = [32, 8, 9, 9, 9, 6, 18, 4]
    lines = [row(["figure", "unit", "min", "median", "max", "runs", "target", ""], widths)]
    for e in figures:
        lines.append(row([e["figure"], e["unit"], fmt(e["min"]), fmt(e["median"]), fmt(e["max"]),
                          str(e["runs"]), e["target"], "ok" if e["met"] else "MISS"], widths))
    lines.append("")
    widths = [52, 9, 9, 9, 6]
    lines.append(row(["details", "min", "median", "max", "runs"], widths))
    for e in details:
        lines.append(row([e["figure"], fmt(e["min"]), fmt(e["median"]), fmt(e["max"]),
                          str(e["runs"])], widths))
    print("\n".join(lines))
    print(f"\n(written to {path})")


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--build-dir", required=True)
    parser.add_argument("--source-dir", default=os.path.join(HERE, ".."))
    parser.add_argument("--rounds", type=int, default=10)
    parser.add_argument("--presses", type=int, default=2, help="presses on か per round")
    parser.add_argument("--cpu-seconds", type=float, default=10.0)
    parser.add_argument("--bare-colour", default="EFEFEF", help="the bare window's background")
    args = parser.parse_args()
    build = os.path.abspath(args.build_dir)
    args.program = os.path.join(build, "torvaki", "torvaki")
    args.bare = os.path.join(build, "bare_window")
    args.bare_multimedia = os.path.join(build, "bare_window_multimedia")
    args.xprobe = os.path.join(build, "xprobe")
    args.handler_bench = os.path.join(build, "handler_bench")
    args.out_dir = os.path.join(build, "bench")
    os.makedirs(args.out_dir, exist_ok=True)

    bench = Bench(args)
    s = bench.sess
    s.start()
    bench.monitor_clock = MonitorArrivals(s)
    try:
        log("press → handler done (Google Benchmark, offscreen)")
        bench.handler_figures()
        for round_ in range(args.rounds):
            log(f"round {round_ + 1} of {args.rounds}")
            bench.bare_round()
            bench.program_round()
    finally:
        bench.monitor_clock.stop()
        s.close()
    report(bench, args.out_dir)


if __name__ == "__main__":
    signal.signal(signal.SIGTERM, lambda *_: sys.exit(1))
    main()
