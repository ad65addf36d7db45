#!/usr/bin/python3
"""End-to-end tests of the real torvaki binary in a real X session with a real sound server.

The program is driven only from outside (xdotool presses, drags and double clicks) and read
only from outside (xwininfo and xprop for windows, ImageMagick screenshots, the recorded
monitor of the sound server's null sink). Each test runs in a session of its own
(session.py); screenshots, recordings and logs stay in --shots-dir/<test>/.

  torvaki_e2e.py --program build/torvaki --source-dir . --shots-dir build/e2e-shots TEST...
TEST is one of: launcher listening chart pad no-audio kill-server stall all.
"""

import argparse
import os
import shutil
import sys
import time
import traceback

# Debian package of each program the session needs (./dev test installs them all).
NEEDED = {"Xvfb": "xvfb", "openbox": "openbox", "xdotool": "xdotool", "xwininfo": "x11-utils",
          "xprop": "x11-utils", "import": "imagemagick", "pulseaudio": "pulseaudio",
          "pactl": "pulseaudio-utils", "parec": "pulseaudio-utils"}
try:
    import numpy as np
except ImportError:
    sys.exit(f"{sys.executable} has no numpy: install python3-numpy")
missing = sorted({package for program, package in NEEDED.items() if not shutil.which(program)})
if missing:
    sys.exit("missing programs for the end-to-end tests; install: " + " ".join(missing))

from session import (MONITOR_RATE, Failure, Session, best_match, read_wav_mono, upsample,
                     wait_until, write_wav_mono)

LAUNCHER_CAPTION = "Torvaki v3.6"
CHART_CAPTION = "学习五十音图"
HIRAGANA_TEST = "平假名听力自测"
KATAKANA_TEST = "片假名听力自测"

# Entry label, its place in the launcher, the caption and client size of the window it opens.
ENTRIES = [
    ("学习五十音图", (5, 2, 99, 30), CHART_CAPTION, (523, 451)),
    ("平假名听力自测§单词", (109, 2, 148, 30), HIRAGANA_TEST, (206, 469)),
    ("片假名听力自测§单词", (262, 2, 148, 30), KATAKANA_TEST, (206, 469)),
    ("平假名听力自测§句子", (109, 34, 148, 30), HIRAGANA_TEST, (430, 404)),
    ("片假名听力自测§句子", (262, 34, 148, 30), KATAKANA_TEST, (430, 404)),
]
ENTRY = {e[0]: e for e in ENTRIES}
BANNER = (5, 34, 99, 30)

# Chart window.
ORIGIN_LINE = (13, 171, 330, 24)
EXAMPLE_LINE = (13, 201, 330, 24)
ANIMATION_BOX = (356, 10, 148, 160)
PAD = (356, 224, 148, 160)
ANIMATION_SWITCH = (373, 173, 128, 23)   # "播放动画"
TEXT_SWITCH = (373, 198, 128, 23)        # "显示字源和例词"


def hiragana_cell(column, row):
    return (313 - 30 * column, 15 + 30 * row, 30, 30)


def katakana_cell(column, row):
    return (313 - 30 * column, 232 + 30 * row, 30, 30)


CELL_KA = hiragana_cell(1, 0)
CELL_N = hiragana_cell(10, 0)
CELL_KA2 = katakana_cell(1, 0)

# Listening windows: line width by window size.
LINE_WIDTH = {(206, 469): 199, (430, 404): 424}


def clip_line(item, width):
    return (0, 1 + 48 * (item - 1), width, 24)


def answer_line(item, width):
    return (0, 25 + 48 * (item - 1), width, 24)


BACKGROUND_TOLERANCE = 3     # inset from a control's edge so that its border is not counted
LOOK_BACK = 0.1              # seconds of monitor searched before a mark for a clip


# ---- what a picture shows -------------------------------------------------------------

def navy_text_pixels(rgb):
    """Pixels of the navy RGB(0,0,128) captions, anti-aliased onto the light background."""
    r, g, b = (rgb[..., i].astype(int) for i in range(3))
    return np.count_nonzero((b - r > 50) & (b - g > 40) & (r < 200))


def answer_text_pixels(rgb):
    """Pixels of the answer lines' RGB(255,80,128) text."""
    r, g, b = (rgb[..., i].astype(int) for i in range(3))
    return np.count_nonzero((r - g > 60) & (r > 150) & (b - g > 10))


def pen_mask(rgb):
    """Pixels of the writing pad's RGB(0,0,160) pen."""
    r, g, b = (rgb[..., i].astype(int) for i in range(3))
    return (b - r > 60) & (b - g > 60) & (r < 180)


def inner(region, inset=BACKGROUND_TOLERANCE):
    left, top, width, height = region
    return (left + inset, top + inset, width - 2 * inset, height - 2 * inset)


def colour_checks(t, picture, places):
    """Checks the colour that a learner sees at points of a window's picture."""
    for what, (x, y), rgb in places:
        seen = tuple(int(c) for c in picture[y, x])
        t.check(seen == rgb, f"{what} is RGB{rgb} on screen (got RGB{seen})")


def centre(region):
    left, top, width, height = region
    return (left + width // 2, top + height // 2)


class Window:
    """A top-level window of the program, found by caption, and where its client area is."""

    def __init__(self, session, wid):
        self.session = session
        self.wid = wid
        (self.left, self.top, self.width, self.height), extents = session.stable_geometry(wid)
        self.frame_left = self.left - extents[0]
        self.frame_top = self.top - extents[2]

    def on_screen(self, x, y):
        return (self.left + x, self.top + y)

    def region(self, region):
        left, top, width, height = region
        return (self.left + left, self.top + top, width, height)

    def press(self, region):
        self.session.click(*self.on_screen(*centre(region)))

    def grab(self, region):
        return self.session.grab(self.region(region))

    def shot(self, name):
        return self.session.shot(name, (self.left, self.top, self.width, self.height))


# ---- test bookkeeping -----------------------------------------------------------------

class Test:
    def __init__(self, name, args):
        self.name = name
        self.args = args
        self.failures = []
        self.measures = []
        self.shots_dir = os.path.join(args.shots_dir, name)
        shutil.rmtree(self.shots_dir, ignore_errors=True)  # only this run's pictures
        self.recordings = 0
        self.started = time.monotonic()
        self.session = Session(args.program, self.shots_dir, self.log)

    def log(self, text):
        print(f"[{self.name} {time.monotonic() - self.started:6.2f}] {text}", flush=True)

    def check(self, ok, what):
        self.log(("ok    " if ok else "FAIL  ") + what)
        if not ok:
            self.failures.append(what)
        return ok

    def measure(self, text):
        self.log("MEASURE " + text)
        self.measures.append(text)

    def clip_file(self, name):
        return os.path.join(self.args.source_dir, "content", "clips", name + ".wav")

    # The program ---------------------------------------------------------------------

    def start_program(self, audio=True, args=()):
        s = self.session
        s.start_program(audio, args=args)
        wid = s.wait_new_window(LAUNCHER_CAPTION, timeout=20)
        self.check(s.program_alive(), "the program runs")
        return Window(s, wid)

    def open_from(self, launcher, entry):
        """Presses a launcher entry; returns the window that it opened."""
        label, place, caption, _ = ENTRY[entry]
        s = self.session
        known = s.find_windows(caption)
        for attempt in range(2):
            s.xdo("windowactivate", "--sync", launcher.wid)  # above any window it opened
            launcher.press(place)
            try:
                wid = s.wait_new_window(caption, known, timeout=4 if attempt == 0 else 6)
                break
            except Failure:
                if attempt == 1 or not s.program_alive():
                    raise Failure(f'no window "{caption}" after a press on "{label}"')
                self.log(f'no window yet after a press on "{label}": pressing again')
        time.sleep(0.3)  # let the new window paint once before anyone looks at it
        return Window(s, wid)

    def close(self, window, closed, what):
        """Closes a window as a learner does (alt+F4 through openbox); a second try if the
        first key press went astray. Returns whether closed() came true."""
        for attempt in range(2):
            self.session.close_window(window.wid)
            try:
                wait_until(what, closed, 4 if attempt == 0 else 8)
                return True
            except Failure:
                if attempt == 0:
                    self.log(f"{what}: not yet, closing again")
        return False

    def end_program(self, launcher):
        s = self.session
        if not self.close(launcher, lambda: not s.program_alive(), "the program to end"):
            self.check(False, "closing the launcher ends the program within 12 s")
            return None
        rc = s.program.returncode
        self.check(rc == 0, f"closing the launcher ends the program with exit code 0 (got {rc})")
        return rc

    # Sound -----------------------------------------------------------------------------

    def heard(self, mark, clip, label, extra=1.2, required=True):
        """Compares the monitor since mark with a clip file; returns the correlation.

        The recording reaches its file in pieces, so the mark can stand a little behind
        what the server has already played: the search starts LOOK_BACK earlier, and a
        clip that began at once may show a small negative delay."""
        reference, rate = read_wav_mono(self.clip_file(clip))
        length_ms = len(reference) / rate * 1000
        back = min(mark, int(LOOK_BACK * MONITOR_RATE))
        recorded = self.session.wait_monitor(mark - back, length_ms / 1000 + extra + LOOK_BACK)
        reference = upsample(reference, rate, MONITOR_RATE)
        ncc, offset = best_match(reference, recorded)
        offset -= back
        tail = len(reference) - int(0.15 * MONITOR_RATE)
        at = offset + back
        tail_ncc, _ = best_match(reference[tail:], recorded[at + tail: at + len(reference)])
        self.recordings += 1
        kept = f"heard-{self.recordings}-{clip}.wav"
        write_wav_mono(os.path.join(self.shots_dir, kept), recorded, MONITOR_RATE)
        self.measure(f"{label}: clip {clip} ({length_ms:.0f} ms) correlation {ncc:.4f}, "
                     f"last 150 ms {tail_ncc:.4f}, sound began "
                     f"{offset / MONITOR_RATE * 1000:.0f} ms after the press was sent ({kept})")
        if required:
            self.check(ncc > 0.9, f"{label}: the monitor plays {clip}.wav "
                                  f"(normalised cross-correlation {ncc:.4f} > 0.9)")
        return ncc

    def silent(self, mark, seconds, label):
        recorded = self.session.wait_monitor(mark, seconds)
        peak = float(np.max(np.abs(recorded))) if len(recorded) else 0.0
        self.check(peak < 0.01, f"{label}: the monitor stays silent (peak {peak:.4f})")

    # Screen ----------------------------------------------------------------------------

    def wait_pixels(self, window, region, count, wanted, what, timeout=2.0):
        """Waits until count(pixels of region) satisfies wanted; checks and returns it."""
        last = [0]

        def seen():
            last[0] = count(window.grab(inner(region)))
            return wanted(last[0])
        try:
            wait_until(what, seen, timeout, 0.1)
            return self.check(True, f"{what} ({last[0]} text pixels)")
        except Failure:
            return self.check(False, f"{what} ({last[0]} text pixels after {timeout} s)")

    def lines_filled(self, chart, what, filled=(True, True)):
        for name, region, want in (("origin", ORIGIN_LINE, filled[0]),
                                   ("example", EXAMPLE_LINE, filled[1])):
            if want:
                self.wait_pixels(chart, region, navy_text_pixels, lambda n: n > 30,
                                 f"{what}: the {name} line shows text")
            else:
                self.wait_pixels(chart, region, navy_text_pixels, lambda n: n == 0,
                                 f"{what}: the {name} line is blank")

    def animation_frames(self, chart, seconds, interval=0.2):
        """How many different pictures the animation box showed over some seconds."""
        seen = set()
        end = time.monotonic() + seconds
        while time.monotonic() < end:
            seen.add(chart.grab(inner(ANIMATION_BOX)).tobytes())
            time.sleep(interval)
        return len(seen)


# ---- the tests ------------------------------------------------------------------------

def test_launcher(t):
    s = t.session
    # The program takes no command line: the toolkit's own options must change nothing.
    red = os.path.join(t.shots_dir, "red.qss")
    with open(red, "w") as sheet:
        sheet.write("* { background: rgb(255, 0, 0); color: rgb(255, 0, 0); }\n")
    launcher = t.start_program(args=["-stylesheet", red, "-reverse"])
    picture = launcher.shot("launcher")
    colour_checks(t, picture, [("the launcher's background", (107, 80), (244, 250, 255)),
                               ("an entry label's background", (110, 4), (244, 250, 255))])
    t.measure(f"launcher client area at ({launcher.left},{launcher.top}) "
              f"{launcher.width}x{launcher.height}, frame at "
              f"({launcher.frame_left},{launcher.frame_top})")
    t.check((launcher.width, launcher.height) == (421, 92),
            f"the launcher's client area is 421x92 (got {launcher.width}x{launcher.height})")
    t.check((launcher.frame_left, launcher.frame_top) == (50, 0),
            f"the launcher stands at left 50, top 0 "
            f"(got {launcher.frame_left}, {launcher.frame_top})")
    for label, place, _, _ in ENTRIES:
        left, top, width, height = inner(place)
        pixels = navy_text_pixels(picture[top:top + height, left:left + width])
        t.check(pixels > 30, f'the entry "{label}" shows its caption ({pixels} text pixels)')
    left, top, width, height = inner(BANNER)
    banner = picture[top:top + height, left:left + width].reshape(-1, 3)
    colours = len(np.unique(banner, axis=0))
    t.check(colours > 8, f"the banner shows a picture ({colours} colours)")

    for number, (label, _, caption, size) in enumerate(ENTRIES, 1):
        try:
            window = t.open_from(launcher, label)
        except Failure as e:
            t.check(False, str(e))
            continue
        t.check(True, f'"{label}" opens a window "{caption}"')
        window.shot(f"window-{number}")
        t.check((window.width, window.height) == size,
                f'"{caption}" from "{label}" has the client area {size[0]}x{size[1]} '
                f"(got {window.width}x{window.height})")
        t.check((window.frame_left, window.frame_top) == (50, 50),
                f'"{caption}" stands at left 50, top 50 '
                f"(got {window.frame_left}, {window.frame_top})")
        if not t.close(window, lambda: window.wid not in s.find_windows(caption),
                       f'"{caption}" to close'):
            t.check(False, f'closing "{caption}" with alt+F4')
    t.check(s.program_alive(), "the program still runs after all five windows were closed")
    # An open activity window does not keep the program alive once the launcher closes.
    t.open_from(launcher, "平假名听力自测§句子")
    t.end_program(launcher)


def test_listening(t):
    launcher = t.start_program()
    cases = [  # entry, item, clip
        ("平假名听力自测§单词", 1, "hira-word-1"),
        ("片假名听力自测§单词", 8, "kata-word-8"),
        ("片假名听力自测§句子", 7, "kata-sentence-7"),
    ]
    for entry, item, clip in cases:
        window = t.open_from(launcher, entry)
        width = LINE_WIDTH[(window.width, window.height)]
        label = f"{clip}"
        mark = t.session.monitor_mark()
        window.press(clip_line(item, width))
        t.heard(mark, clip, label)
        window.shot(f"{clip}-before-answer")
        mark = t.session.monitor_mark()
        window.press(answer_line(item, width))
        t.wait_pixels(window, answer_line(item, width), answer_text_pixels, lambda n: n > 20,
                      f"{label}: a press on the answer line shows the answer")
        window.shot(f"{clip}-answer")
        t.silent(mark, 0.8, f"{label}: a press on an answer line")
        window.press(answer_line(item, width))
        t.wait_pixels(window, answer_line(item, width), answer_text_pixels, lambda n: n == 0,
                      f"{label}: a second press hides it")
        items = 8 if width == LINE_WIDTH[(206, 469)] else 7
        others = [answer_text_pixels(window.grab(inner(answer_line(i, width))))
                  for i in range(1, items + 1) if i != item]
        t.check(sum(others) == 0, f"{label}: every other answer line stays blank")
        if item == 1:
            mark = t.session.monitor_mark()
            window.press(clip_line(item, width))
            time.sleep(0.1)
            window.press(clip_line(item, width))
            t.heard(mark, clip, f"{label} pressed twice in quick succession")
        t.session.close_window(window.wid)
    t.check(t.session.program_alive(), "the program still runs")
    t.end_program(launcher)


def test_chart(t):
    s = t.session
    launcher = t.start_program()
    chart = t.open_from(launcher, "学习五十音图")
    colour_checks(t, chart.shot("chart-open"), [
        ("the chart window's background", (348, 440), (244, 250, 255)),
        ("a blank chart label", (103 + 15, 45 + 15), (244, 250, 255)),
        ("the animation box's background", (356 + 5, 10 + 150), (244, 251, 255)),
        ("the writing pad's background", (356 + 74, 224 + 80), (244, 251, 255)),
        ("the 播放动画 box's background", (373 + 124, 173 + 11), (244, 251, 255)),
        ("the 显示字源和例词 box's background", (373 + 124, 198 + 11), (244, 251, 255)),
    ])
    t.lines_filled(chart, "at opening", (False, False))

    mark = s.monitor_mark()
    chart.press(CELL_KA)
    t.lines_filled(chart, "か with both boxes ticked")
    t.heard(mark, "ka", "press on か")
    chart.shot("chart-ka")

    frames = t.animation_frames(chart, 3.0)
    t.check(frames >= 2, f"with 播放动画 ticked the animation runs ({frames} pictures in 3 s)")
    chart.press(ANIMATION_SWITCH)
    time.sleep(0.3)
    frames = t.animation_frames(chart, 2.0)
    t.check(frames == 1, f"unticking 播放动画 stops the animation ({frames} pictures in 2 s)")
    chart.shot("chart-animation-stopped")
    chart.press(ANIMATION_SWITCH)
    frames = t.animation_frames(chart, 3.0)
    t.check(frames >= 2, f"ticking 播放动画 starts it again ({frames} pictures in 3 s)")

    chart.press(TEXT_SWITCH)
    time.sleep(0.3)
    t.lines_filled(chart, "unticking 显示字源和例词 alone")
    mark = s.monitor_mark()
    chart.press(CELL_KA)
    t.lines_filled(chart, "か with 显示字源和例词 unticked", (False, False))
    t.heard(mark, "ka", "second press on か")
    chart.shot("chart-ka-unticked")

    chart.press(TEXT_SWITCH)
    time.sleep(0.3)
    t.lines_filled(chart, "ticking 显示字源和例词 alone", (False, False))
    chart.press(CELL_N)
    t.lines_filled(chart, "ん", (True, False))
    chart.shot("chart-n")
    mark = s.monitor_mark()
    chart.press(CELL_KA2)
    t.lines_filled(chart, "カ")
    t.heard(mark, "ka", "press on カ")
    chart.shot("chart-ka2")
    t.check(s.program_alive(), "the program still runs")
    t.end_program(launcher)


def path_points(points, spacing=1.0):
    out = []
    for (xa, ya), (xb, yb) in zip(points, points[1:]):
        steps = max(1, int(np.hypot(xb - xa, yb - ya) / spacing))
        out += [(xa + (xb - xa) * i / steps, ya + (yb - ya) * i / steps) for i in range(steps)]
    out.append(points[-1])
    return np.array(out)


def pen_near_path(mask, strokes, origin):
    """(share of path points with pen pixels within 2 px, pen pixels farther than 4 px)."""
    ys, xs = np.nonzero(mask)
    pen = np.stack([xs + origin[0], ys + origin[1]], axis=1).astype(float)
    path = np.concatenate([path_points(stroke) for stroke in strokes])
    if len(pen) == 0:
        return 0.0, 0
    distance = np.sqrt(((path[:, None, :] - pen[None, :, :]) ** 2).sum(axis=2))
    covered = float(np.mean(distance.min(axis=1) <= 2.0))
    stray = int(np.count_nonzero(distance.min(axis=0) > 4.0))
    return covered, stray


def test_pad(t):
    s = t.session
    launcher = t.start_program()
    chart = t.open_from(launcher, "学习五十音图")
    pad = inner(PAD)
    origin = (pad[0] - PAD[0], pad[1] - PAD[1])   # pad coordinates of the grabbed corner

    def pen(name=None):
        picture = chart.grab(pad)
        if name:
            chart.shot(name)
        return pen_mask(picture)

    t.check(np.count_nonzero(pen()) == 0, "the pad starts blank")
    stroke1 = [(20, 20), (120, 30), (70, 90), (30, 140)]
    s.drag([chart.on_screen(PAD[0] + x, PAD[1] + y) for x, y in stroke1])
    time.sleep(0.3)
    covered, stray = pen_near_path(pen("pad-drag"), [stroke1], origin)
    t.check(covered > 0.9, f"a drag leaves pen-coloured pixels along its path "
                           f"({covered:.0%} of the path covered)")
    t.check(stray == 0, f"and nowhere else ({stray} pen pixels off the path)")

    s.move_pointer([chart.on_screen(PAD[0] + x, PAD[1] + 150) for x in range(10, 140, 10)])
    stroke2 = [(110, 60), (135, 150)]
    s.drag([chart.on_screen(PAD[0] + x, PAD[1] + y) for x, y in stroke2])
    time.sleep(0.3)
    covered, stray = pen_near_path(pen("pad-two-strokes"), [stroke1, stroke2], origin)
    t.check(covered > 0.9 and stray == 0,
            f"moves with the button up draw nothing, and a second stroke starts at its own "
            f"press ({covered:.0%} covered, {stray} pen pixels off the two paths)")

    s.double_click(*chart.on_screen(PAD[0] + 75, PAD[1] + 75))
    try:
        wait_until("the pad to clear", lambda: np.count_nonzero(pen()) == 0, 2.0, 0.1)
        t.check(True, "a double click clears the pad")
    except Failure:
        t.check(False, f"a double click clears the pad ({np.count_nonzero(pen())} pen "
                       "pixels left)")
    s.move_pointer([chart.on_screen(PAD[0] + x, PAD[1] + 40) for x in range(10, 140, 10)])
    t.check(np.count_nonzero(pen("pad-cleared")) == 0,
            "after the double click the pen is up: moves draw nothing")
    t.check(s.program_alive(), "the program still runs")
    t.end_program(launcher)


def test_no_audio(t):
    s = t.session
    launcher = t.start_program(audio=False)
    chart = t.open_from(launcher, "学习五十音图")
    mark = s.monitor_mark()
    chart.press(CELL_KA)
    t.lines_filled(chart, "no sound server, か")
    t.silent(mark, 1.0, "no sound server, か")
    chart.shot("no-audio-chart")
    chart.press(CELL_KA2)
    t.lines_filled(chart, "no sound server, カ")
    chart.press(TEXT_SWITCH)
    chart.press(CELL_KA)
    t.lines_filled(chart, "no sound server, か with 显示字源和例词 unticked", (False, False))
    s.close_window(chart.wid)

    window = t.open_from(launcher, "平假名听力自测§句子")
    mark = s.monitor_mark()
    for item in (1, 7, 7):
        window.press(clip_line(item, 424))
    t.silent(mark, 1.0, "no sound server, three clip line presses")
    window.press(answer_line(1, 424))
    t.wait_pixels(window, answer_line(1, 424), answer_text_pixels, lambda n: n > 20,
                  "no sound server: an answer line still shows its answer")
    window.shot("no-audio-test")
    t.check(s.program_alive(), "the program runs on without a sound server")
    t.end_program(launcher)
    with open(os.path.join(t.shots_dir, "torvaki.log"), errors="replace") as log:
        said = [line for line in log if line.startswith("sound:")]
    t.check(len(said) <= 1, f"the missing server is logged once at most ({len(said)} lines)")


def test_kill_server(t):
    s = t.session
    launcher = t.start_program()
    window = t.open_from(launcher, "平假名听力自测§句子")
    mark = s.monitor_mark()
    window.press(clip_line(7, 424))
    recorded = s.wait_monitor(mark, 0.8)
    level = float(np.sqrt(np.mean(recorded ** 2)))
    t.check(level > 0.01, f"the clip of item 7 plays (monitor level {level:.3f})")
    s.kill_pulse()
    time.sleep(1.0)
    t.check(s.program_alive(), "the program survives the sound server's death mid-clip")
    window.press(answer_line(7, 424))
    t.wait_pixels(window, answer_line(7, 424), answer_text_pixels, lambda n: n > 20,
                  "after the server died, an answer line still shows its answer")
    started = time.monotonic()
    window.press(clip_line(1, 424))
    window.press(answer_line(7, 424))
    t.wait_pixels(window, answer_line(7, 424), answer_text_pixels, lambda n: n == 0,
                  "a clip line press with no server left does not block the next press")
    t.measure(f"with the server dead, a clip press and an answer press took "
              f"{time.monotonic() - started:.2f} s to show")
    window.shot("kill-server-test")
    chart = t.open_from(launcher, "学习五十音图")
    chart.press(CELL_KA)
    t.lines_filled(chart, "after the server died, か")
    chart.shot("kill-server-chart")
    t.check(s.program_alive(), "the program goes on")

    # A new server on the same socket: the next press connects again and plays whole.
    s.start_pulse()
    up = time.monotonic()
    time.sleep(0.5)
    mark = s.monitor_mark()
    chart.press(CELL_KA)
    t.check(time.monotonic() - up < 5, "the press came within 5 s of the new server")
    t.heard(mark, "ka", "press on か after the server came back")
    s.xdo("windowactivate", "--sync", window.wid)
    mark = s.monitor_mark()
    window.press(clip_line(7, 424))
    t.heard(mark, "hira-sentence-7", "and a test line after it")
    t.check(s.program_alive(), "the program goes on with a new server")
    t.end_program(launcher)


def test_stall(t):
    """A press while the sound server stalls is not heard once it goes on, seconds after
    the press; the next press is heard whole."""
    stall = 3.0
    s = t.session
    launcher = t.start_program()
    chart = t.open_from(launcher, "学习五十音图")
    mark = s.monitor_mark()
    chart.press(CELL_KA)
    t.heard(mark, "ka", "press on か before the stall")
    s.stall_pulse()
    try:
        pressed = time.monotonic()
        chart.press(CELL_KA2)
        t.lines_filled(chart, "during the stall, カ")
        time.sleep(max(0.0, stall - (time.monotonic() - pressed)))
        mark = s.monitor_mark()  # the recording stalls with the server
    finally:
        s.resume_pulse()
    # The server may catch up on the stalled time at once: a late clip can come after it.
    t.silent(mark, stall + 2.0, f"a press {stall:.0f} s before the server went on")
    mark = s.monitor_mark()
    chart.press(CELL_KA)
    t.heard(mark, "ka", "the next press after the stall")
    t.check(s.program_alive(), "the program goes on after the stall")
    t.end_program(launcher)


TESTS = {
    "launcher": test_launcher,
    "listening": test_listening,
    "chart": test_chart,
    "pad": test_pad,
    "no-audio": test_no_audio,
    "kill-server": test_kill_server,
    "stall": test_stall,
}


def run(name, args):
    t = Test(name, args)
    try:
        t.session.start()
        TESTS[name](t)
    except Failure as e:
        t.check(False, f"stopped: {e}")
    except Exception:  # a fault of the harness itself: say where
        t.check(False, "stopped by an error in the test:\n" + traceback.format_exc())
    finally:
        if t.session.program is not None and t.session.program_alive():
            t.log("the program was still running at the end")
        t.session.close()
    t.log(f"{'PASSED' if not t.failures else 'FAILED'} in {time.monotonic() - t.started:.1f} s;"
          f" screenshots, recordings and logs in {t.shots_dir}")
    for failure in t.failures:
        t.log("  failed: " + failure)
    return t


def main():
    parser = argparse.ArgumentParser(description=__doc__.split("\n")[0])
    parser.add_argument("--program", required=True)
    parser.add_argument("--source-dir", required=True)
    parser.add_argument("--shots-dir", required=True)
    parser.add_argument("tests", nargs="+", choices=[*TESTS, "all"])
    args = parser.parse_args()
    names = list(TESTS) if "all" in args.tests else args.tests
    results = [run(name, args) for name in names]
    failed = [r.name for r in results if r.failures]
    if len(results) > 1:
        for r in results:
            for m in r.measures:
                print(f"{r.name}: {m}")
        print("failed: " + ", ".join(failed) if failed else "all passed")
    return 1 if failed else 0


if __name__ == "__main__":
    import signal
    # ctest's timeout and ^C end the run through the same clean-up as a failure.
    signal.signal(signal.SIGTERM, lambda *_: sys.exit(124))
    sys.exit(main())
