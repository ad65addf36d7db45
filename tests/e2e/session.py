"""A private desktop session for driving the real program from outside.

Session starts, each on its own and each tracked by its process id:
  - Xvfb on a free display number that the server picks itself (-displayfd),
  - openbox as the window manager,
  - a PulseAudio daemon with a null sink "e2e", in private runtime, home and config folders,
  - a low-latency reader on the sink's monitor for the whole run (an idle null sink works in
    2 s blocks, so without one a new stream can start up to 2 s late),
  - a recorder of the monitor (raw 48 kHz mono, so that it can be read while it grows),
  - the program itself, as often as a test asks.
Session.close() stops every one of them by its own id, in reverse order, also after a
failure; each child also gets SIGTERM from the kernel if this script dies first.

Only standard-library modules and numpy.
"""

import ctypes
import os
import re
import shutil
import signal
import struct
import subprocess
import tempfile
import time
import wave
import zlib

import numpy as np

MONITOR_RATE = 48000
SINK = "e2e"

_libc = ctypes.CDLL(None, use_errno=True)
_PR_SET_PDEATHSIG = 1


def _die_with_parent():
    _libc.prctl(_PR_SET_PDEATHSIG, signal.SIGTERM)


class Failure(Exception):
    """A check that makes the rest of a test pointless."""


def wait_until(what, predicate, timeout, interval=0.05):
    """Polls predicate until it returns something true; returns it or raises Failure."""
    deadline = time.monotonic() + timeout
    while True:
        value = predicate()
        if value:
            return value
        if time.monotonic() > deadline:
            raise Failure(f"timed out after {timeout:.1f} s waiting for {what}")
        time.sleep(interval)


def write_png(path, rgb):
    """Writes an (h, w, 3) uint8 array as an RGB PNG."""
    h, w, _ = rgb.shape
    raw = b"".join(b"\x00" + rgb[y].tobytes() for y in range(h))

    def chunk(kind, data):
        body = kind + data
        return struct.pack(">I", len(data)) + body + struct.pack(">I", zlib.crc32(body))

    with open(path, "wb") as f:
        f.write(b"\x89PNG\r\n\x1a\n")
        f.write(chunk(b"IHDR", struct.pack(">IIBBBBB", w, h, 8, 2, 0, 0, 0)))
        f.write(chunk(b"IDAT", zlib.compress(raw, 6)))
        f.write(chunk(b"IEND", b""))


def read_ppm(data):
    """Parses a binary P6 picture into an (h, w, 3) uint8 array."""
    fields = []
    pos = 0
    while len(fields) < 4:
        m = re.compile(rb"\s*(#[^\n]*\n\s*)*(\S+)").match(data, pos)
        fields.append(m.group(2))
        pos = m.end()
    magic, w, h, maxval = fields[0], int(fields[1]), int(fields[2]), int(fields[3])
    if magic != b"P6" or maxval != 255:
        raise Failure(f"unexpected picture format from import: {magic!r} {maxval}")
    pixels = np.frombuffer(data, np.uint8, w * h * 3, pos + 1)
    return pixels.reshape(h, w, 3)


def read_wav_mono(path):
    """Returns (samples as float64 in [-1, 1), rate) of a 16-bit PCM WAVE file."""
    with wave.open(path, "rb") as w:
        if w.getsampwidth() != 2:
            raise Failure(f"{path}: not 16-bit PCM")
        frames = np.frombuffer(w.readframes(w.getnframes()), "<i2").astype(np.float64)
        channels = w.getnchannels()
        if channels > 1:
            frames = frames.reshape(-1, channels).mean(axis=1)
        return frames / 32768.0, w.getframerate()


def write_wav_mono(path, samples, rate):
    with wave.open(path, "wb") as w:
        w.setnchannels(1)
        w.setsampwidth(2)
        w.setframerate(rate)
        w.writeframes(np.clip(samples * 32768.0, -32768, 32767).astype("<i2").tobytes())


def upsample(samples, rate_from, rate_to):
    """Band-limited resampling through the spectrum (rate_to a multiple of rate_from).

    The monitor is compared at its own rate, so that the clip may fall between two
    samples of the clip's rate: at 8000 Hz, a lag of half a sample alone costs several
    hundredths of correlation for a clip with much sound near 4 kHz."""
    factor = rate_to // rate_from
    n = len(samples)
    spectrum = np.fft.rfft(samples)
    padded = np.zeros(n * factor // 2 + 1, complex)
    padded[: len(spectrum)] = spectrum
    return np.fft.irfft(padded, n * factor) * factor


def best_match(reference, signal_):
    """Normalised cross-correlation of reference against every window of signal_.

    Returns (highest value, offset of its window in samples)."""
    n = len(reference)
    if len(signal_) < n:
        return 0.0, 0
    size = 1 << int(np.ceil(np.log2(len(signal_) + n)))
    corr = np.fft.irfft(np.fft.rfft(signal_, size) * np.conj(np.fft.rfft(reference, size)), size)
    corr = corr[: len(signal_) - n + 1]
    energy = np.concatenate(([0.0], np.cumsum(signal_ ** 2)))
    window = energy[n:] - energy[:-n]
    ref_norm = np.sqrt(np.sum(reference ** 2))
    quiet = window < 1e-9 * n
    ncc = np.where(quiet, 0.0, corr / (ref_norm * np.sqrt(np.maximum(window, 1e-30))))
    best = int(np.argmax(ncc))
    return float(ncc[best]), best


class Session:
    def __init__(self, program, shots_dir, log):
        self.program_path = program
        self.shots_dir = shots_dir
        self.log = log
        self.procs = []          # (name, Popen), in start order
        self.program = None
        self.pulse = None
        self.recorder = None
        self.folder = tempfile.mkdtemp(prefix="torvaki-e2e-")
        os.makedirs(shots_dir, exist_ok=True)
        self.runtime = self._private_dir("runtime")
        self.home = self._private_dir("home")
        self.config = self._private_dir("config")
        self.cache = self._private_dir("cache")
        os.makedirs(os.path.join(self.config, "pulse"), exist_ok=True)
        # Clients never start a sound server of their own; the no-audio test relies on it.
        self.client_conf = os.path.join(self.config, "pulse", "client.conf")
        with open(self.client_conf, "w") as f:
            f.write("autospawn = no\n")
        self.pulse_socket = os.path.join(self.runtime, "pulse.sock")
        self.pulse_starts = 0
        self.monitor_raw = None
        self.display = None

    def _private_dir(self, name):
        path = os.path.join(self.folder, name)
        os.makedirs(path, mode=0o700)
        return path

    # ---- processes -------------------------------------------------------------------

    def env(self, audio=True):
        env = {k: v for k, v in os.environ.items()
               if not k.startswith(("QT_", "PULSE_", "DBUS_", "XDG_", "DISPLAY", "WAYLAND"))}
        env.update({
            "HOME": self.home,
            "XDG_RUNTIME_DIR": self.runtime,
            "XDG_CONFIG_HOME": self.config,
            "XDG_CACHE_HOME": self.cache,
            # No session bus: nothing may start a dbus-daemon behind our back.
            "DBUS_SESSION_BUS_ADDRESS": "unix:path=" + os.path.join(self.folder, "no-bus"),
            "PULSE_CLIENTCONFIG": self.client_conf,
            "PULSE_SERVER": "unix:" + (self.pulse_socket if audio
                                       else os.path.join(self.folder, "no-sound-server")),
        })
        if self.display:
            env["DISPLAY"] = self.display
        return env

    def spawn(self, name, argv, env=None, stdout=None, **kw):
        log_path = os.path.join(self.shots_dir, f"{name}.log")
        log_file = open(log_path, "ab")
        proc = subprocess.Popen(argv, env=env or self.env(), stdin=subprocess.DEVNULL,
                                stdout=stdout or log_file, stderr=log_file,
                                preexec_fn=_die_with_parent, **kw)
        log_file.close()
        self.procs.append((name, proc))
        self.log(f"started {name} (pid {proc.pid})")
        return proc

    def stop(self, proc, sig=signal.SIGTERM, timeout=3.0):
        """Stops one process that this session started, by its id; returns its exit code."""
        if proc.poll() is None:
            try:
                proc.send_signal(sig)
                proc.wait(timeout)
            except subprocess.TimeoutExpired:
                proc.kill()
                proc.wait(5)
        return proc.returncode

    def close(self):
        for name, proc in reversed(self.procs):
            if proc.poll() is None:
                sig = signal.SIGINT if name.startswith("monitor") else signal.SIGTERM
                rc = self.stop(proc, sig)
                self.log(f"stopped {name} (pid {proc.pid}, exit {rc})")
        self.procs = []
        self.save_monitor()
        shutil.rmtree(self.folder, ignore_errors=True)

    # ---- start-up --------------------------------------------------------------------

    def start(self):
        self.start_x()
        self.start_window_manager()
        self.start_pulse()

    def start_x(self):
        read_fd, write_fd = os.pipe()
        proc = self.spawn("xvfb", ["Xvfb", "-displayfd", str(write_fd), "-screen", "0",
                                   "1280x800x24", "-dpi", "96", "-nolisten", "tcp"],
                          env=self.env(), pass_fds=(write_fd,))
        os.close(write_fd)
        number = b""
        deadline = time.monotonic() + 10
        while not number.endswith(b"\n"):
            if time.monotonic() > deadline or proc.poll() is not None:
                raise Failure("Xvfb did not report its display number (see xvfb.log)")
            chunk = os.read(read_fd, 16)
            if not chunk:
                raise Failure("Xvfb closed its display pipe (see xvfb.log)")
            number += chunk
        os.close(read_fd)
        self.display = ":" + number.decode().strip()
        self.log(f"X display {self.display}")

    def start_window_manager(self):
        self.spawn("openbox", ["openbox", "--sm-disable"])

        def managed():
            out = self.run(["xprop", "-root", "_NET_SUPPORTING_WM_CHECK"], check=False)
            return "window id" in out
        wait_until("openbox to manage the screen", managed, 10, 0.1)

    def start_pulse(self):
        """Starts the sound server, the monitor's reader and a new monitor recording."""
        self.save_monitor()
        self.pulse_starts += 1
        self.monitor_raw = os.path.join(self.folder, f"monitor-{self.pulse_starts}.raw")
        self.pulse = self.spawn("pulseaudio", [
            "pulseaudio", "-n", "--daemonize=no", "--exit-idle-time=-1", "--realtime=no",
            "--high-priority=no", "--disallow-exit", "--log-target=stderr",
            "--load=module-native-protocol-unix auth-anonymous=1 socket=" + self.pulse_socket,
            f"--load=module-null-sink sink_name={SINK} rate={MONITOR_RATE} channels=2"],
            env={k: v for k, v in self.env().items() if k != "DISPLAY"})

        def ready():
            if self.pulse.poll() is not None:
                raise Failure("pulseaudio ended at start (see pulseaudio.log)")
            return subprocess.run(["pactl", "info"], env=self.env(), capture_output=True,
                                  timeout=5).returncode == 0
        wait_until("the sound server", ready, 10, 0.1)
        self.spawn("monitor-reader", ["parec", "-d", SINK + ".monitor", "--latency-msec=10",
                                      "--rate=8000", "--channels=1", "--format=s16le"],
                   stdout=subprocess.DEVNULL)
        raw = open(self.monitor_raw, "wb")
        self.recorder = self.spawn("monitor-recorder", [
            "parec", "-d", SINK + ".monitor", "--latency-msec=10", f"--rate={MONITOR_RATE}",
            "--channels=1", "--format=s16le"], stdout=raw)
        raw.close()
        wait_until("the monitor recording to flow",
                   lambda: os.path.getsize(self.monitor_raw) > MONITOR_RATE // 10, 5)

    def start_program(self, audio=True, name="torvaki", args=()):
        env = self.env(audio)
        env["QT_QPA_PLATFORM"] = "xcb"
        self.program = self.spawn(name, [self.program_path, *args], env=env)
        return self.program

    def kill_pulse(self):
        """Kills the sound server outright; its clients see the connection drop."""
        self.stop(self.pulse, signal.SIGKILL)
        self.log(f"killed pulseaudio (pid {self.pulse.pid})")

    def stall_pulse(self):
        """Stops the sound server (SIGSTOP), as a server stalls while a device switches or
        the machine is busy; its clients stay connected."""
        self.pulse.send_signal(signal.SIGSTOP)
        self.log(f"stopped pulseaudio (pid {self.pulse.pid})")

    def resume_pulse(self):
        self.pulse.send_signal(signal.SIGCONT)
        self.log(f"pulseaudio goes on (pid {self.pulse.pid})")

    def program_alive(self):
        return self.program is not None and self.program.poll() is None

    # ---- X ---------------------------------------------------------------------------

    def run(self, argv, check=True, timeout=10):
        result = subprocess.run(argv, env=self.env(), capture_output=True, text=True,
                                timeout=timeout)
        if check and result.returncode != 0:
            raise Failure(f"{' '.join(argv)} failed ({result.returncode}): {result.stderr.strip()}")
        return result.stdout

    def xdo(self, *args):
        return self.run(["xdotool", *map(str, args)])

    def find_windows(self, caption):
        pattern = "^" + re.sub(r"([.^$*+?()\[\]{}|\\])", r"\\\1", caption) + "$"
        out = self.run(["xdotool", "search", "--onlyvisible", "--name", pattern], check=False)
        return [int(w) for w in out.split()]

    def wait_new_window(self, caption, known=(), timeout=5.0):
        def found():
            new = [w for w in self.find_windows(caption) if w not in known]
            return new[0] if new else None
        return wait_until(f'a window "{caption}"', found, timeout)

    def geometry(self, wid):
        """The client area: (left, top, width, height) on the screen, as xwininfo sees it."""
        out = self.run(["xwininfo", "-id", str(wid)])
        value = lambda label: int(re.search(label + r":\s+(-?\d+)", out).group(1))
        return (value("Absolute upper-left X"), value("Absolute upper-left Y"),
                value("Width"), value("Height"))

    def frame_extents(self, wid):
        """Openbox's frame around a client: (left, right, top, bottom)."""
        out = self.run(["xprop", "-id", str(wid), "_NET_FRAME_EXTENTS"], check=False)
        numbers = re.findall(r"\d+", out.split("=", 1)[-1]) if "=" in out else []
        return tuple(int(n) for n in numbers) if len(numbers) == 4 else (0, 0, 0, 0)

    def stable_geometry(self, wid, timeout=5.0):
        """Waits until the window stops moving (the manager places it after mapping)."""
        last = [None]

        def settled():
            now = (self.geometry(wid), self.frame_extents(wid))
            same = now == last[0]
            last[0] = now
            return now if same else None
        return wait_until(f"window {wid:#x} to settle", settled, timeout, 0.15)

    def pointer(self):
        out = self.run(["xdotool", "getmouselocation", "--shell"])
        values = dict(line.split("=", 1) for line in out.split())
        return int(values["X"]), int(values["Y"])

    def move_to(self, x, y):
        """Moves the pointer and waits until the server has it there."""
        # xdotool's --sync waits for the pointer to move, for ever when it is there already.
        if self.pointer() != (x, y):
            self.xdo("mousemove", "--sync", x, y)

    def click(self, x, y, button=1):
        self.move_to(x, y)
        self.xdo("click", button)

    def double_click(self, x, y):
        self.move_to(x, y)
        self.xdo("click", "--repeat", 2, "--delay", 80, 1)

    def drag(self, points, step=4):
        """Presses at the first point, moves through the others in small steps, releases."""
        self.move_to(*points[0])
        self.xdo("mousedown", 1)
        for (xa, ya), (xb, yb) in zip(points, points[1:]):
            steps = max(1, int(max(abs(xb - xa), abs(yb - ya)) / step))
            for i in range(1, steps + 1):
                self.move_to(round(xa + (xb - xa) * i / steps), round(ya + (yb - ya) * i / steps))
        self.xdo("mouseup", 1)

    def move_pointer(self, points):
        for x, y in points:
            self.move_to(x, y)

    def close_window(self, wid):
        """Asks the window manager to close a window, as alt+F4 does for a learner."""
        self.xdo("windowactivate", "--sync", wid)
        self.xdo("key", "--clearmodifiers", "alt+F4")

    def grab(self, region=None):
        """Screenshot of the screen, or of (left, top, width, height), as an array."""
        argv = ["import", "-silent", "-window", "root", "-depth", "8"]
        if region:
            left, top, width, height = region
            argv += ["-crop", f"{width}x{height}+{left}+{top}"]
        result = subprocess.run(argv + ["ppm:-"], env=self.env(), capture_output=True,
                                timeout=10)
        if result.returncode != 0:
            raise Failure(f"import failed: {result.stderr.decode(errors='replace').strip()}")
        return read_ppm(result.stdout)

    def shot(self, name, region=None):
        """A screenshot kept for people to look at; returns it as an array too."""
        picture = self.grab(region)
        write_png(os.path.join(self.shots_dir, name + ".png"), picture)
        return picture

    # ---- sound -----------------------------------------------------------------------

    def monitor_mark(self):
        """Where the monitor recording stands now, in samples."""
        return os.path.getsize(self.monitor_raw) // 2

    def monitor_since(self, mark):
        with open(self.monitor_raw, "rb") as f:
            f.seek(mark * 2)
            data = f.read()
        data = data[: len(data) - len(data) % 2]
        return np.frombuffer(data, "<i2").astype(np.float64) / 32768.0

    def wait_monitor(self, mark, seconds):
        wait_until(f"{seconds:.1f} s of monitor recording",
                   lambda: self.monitor_mark() - mark >= seconds * MONITOR_RATE,
                   seconds + 3.0, 0.05)
        return self.monitor_since(mark)

    def save_monitor(self):
        """Keeps the whole recording of the monitor as a WAVE file beside the screenshots."""
        if self.monitor_raw and os.path.exists(self.monitor_raw):
            name = os.path.basename(self.monitor_raw).replace(".raw", ".wav")
            write_wav_mono(os.path.join(self.shots_dir, name), self.monitor_since(0),
                           MONITOR_RATE)
