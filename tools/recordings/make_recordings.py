#!/usr/bin/python3
"""Makes every recording the program plays: 45 kana clips and 30 listening-test clips.

Open JTalk speaks each text with an HTS voice; sox resamples to 8000 Hz; this script
trims the synthesizer's silence by its own phoneme timing, fades the speech in and out,
lays it into a clip of the required length, peak-normalises it and writes a plain PCM WAVE file (only the 'fmt ' and
'data' chunks). It also writes phonemes.tsv: for every clip the text fed to the
synthesizer, the phonemes it produced (from its label output) and the speaking rate.

Run from the repository root:
  python3 tools/recordings/make_recordings.py \
      --voice ../shared/sources/voice/mei_normal.htsvoice --out content/clips

Standard library only. The output is the same byte for byte on every run: Open JTalk is
deterministic, sox runs without dither (-D) and writes floats, and everything after that
is plain arithmetic here.
"""

import argparse
import array
import math
import os
import struct
import subprocess
import sys
import tempfile
import time

from clip_texts import KANA, KANA_RATES, TESTS, spoken

RATE_HZ = 8000
PEAK = round(0.8 * 32767)          # every clip peaks at this level (-1.9 dBFS)
# Open JTalk writes 16-bit samples and clips what passes full scale, which some texts do
# at its normal level (a lone ん by far). Each text is spoken at the first of these gains
# at which its loudest sample stays clear of full scale.
SYNTH_GAINS_DB = (-6, -18, -30)
KANA_MIN_MS, KANA_MAX_MS = 408, 616
LEAD_MS = 5                        # silence before the speech of every clip
KANA_MARGIN_MS = 100               # silence wished for on each side of a kana
TEST_MARGIN_MS = 60                # silence wished for on each side of a test clip
TEST_MIN_MARGIN_MS = 15            # the least silence left on each side
KEEP_BEFORE_MS = 5                 # kept before the first phoneme sounds
KEEP_AFTER_MS = 40                 # and after the last one ends (the voice's release)
FADE_IN_MS, FADE_OUT_MS = 5, 20    # the fade-in ends inside what is kept before the sound
# Open JTalk's vowels (capitals devoiced): these sound from the first state of their model.
VOWELS = set("aiueoAIUEO")
DEFAULT_RATE = 0.8                 # a little slower than the voice's habit: clearer
RATE_MIN, RATE_MAX = 0.8, 1.6


def ms_to_samples(ms):
    return ms * RATE_HZ // 1000


class Synthesizer:
    def __init__(self, open_jtalk, sox, dictionary, voice, work_dir):
        self.open_jtalk = open_jtalk
        self.sox = sox
        self.dictionary = dictionary
        self.voice = voice
        self.work_dir = work_dir

    def speak(self, text, rate, gain_db=SYNTH_GAINS_DB[0]):
        """Returns the labels (start s, end s, phoneme, first state's end s) of the
        speech, without the pauses around it, and the path of the 48 kHz wav."""
        wav = os.path.join(self.work_dir, "speech.wav")
        trace = os.path.join(self.work_dir, "speech.trace")
        subprocess.run(
            [self.open_jtalk, "-x", self.dictionary, "-m", self.voice,
             "-r", "%.2f" % rate, "-g", str(gain_db), "-ow", wav, "-ot", trace],
            input=text.encode("utf-8"), check=True,
            stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        with open(trace, encoding="utf-8") as f:
            labels = read_labels(f.read())
        speech = [lab for lab in labels if lab[2] != "sil"]
        if not speech:
            raise RuntimeError("no speech for %r" % text)
        return speech, wav

    def speech_ms(self, text, rate):
        """How long the speech that a clip keeps lasts, from its first sound."""
        speech, _ = self.speak(text, rate)
        return (speech[-1][1] - sound_start(speech[0])) * 1000

    def speak_unclipped(self, text, rate):
        """Like speak, but with the 8000 Hz samples (full scale = 1.0) in place of the path."""
        for gain in SYNTH_GAINS_DB:
            speech, wav = self.speak(text, rate, gain)
            samples = self.resampled(wav)
            if max(abs(v) for v in samples) < 0.95:
                return speech, samples
        raise RuntimeError("%r clips even at %d dB" % (text, SYNTH_GAINS_DB[-1]))

    def resampled(self, wav):
        # -D: no dither, so that the same input always gives the same output.
        raw = subprocess.run(
            [self.sox, "-D", "-V1", wav, "-t", "raw", "-e", "floating-point", "-b", "32",
             "-c", "1", "-", "rate", "-v", str(RATE_HZ)],
            check=True, stdout=subprocess.PIPE).stdout
        values = array.array("f")
        values.frombytes(raw)
        if sys.byteorder != "little":
            values.byteswap()
        return list(values)


def read_labels(trace):
    """(start s, end s, phoneme, end s of its first state) of each label of the trace's
    "[Output label]" section; the states' lengths come from its "[Generated sequence]"."""
    lines = trace.split("[Output label]\n", 1)[1].split("\n\n", 1)[0].splitlines()
    frame_s = float(trace.split("Frame period", 1)[1].split("\n", 2)[1].split("(msec)")[0]) / 1000
    models = trace.split("[Generated sequence]", 1)[1].split("HMM[")[1:]
    if len(models) != len(lines):
        raise RuntimeError("%d labels but %d models in the trace" % (len(lines), len(models)))
    labels = []
    for line, model in zip(lines, models):
        start, end, context = line.split(" ", 2)
        phoneme = context.split("-", 1)[1].split("+", 1)[0]
        first_state = int(model.split("Length", 1)[1].split("->", 1)[1].split("(frames)")[0])
        labels.append((int(start) / 1e7, int(end) / 1e7, phoneme, int(start) / 1e7 + first_state * frame_s))
    return labels


def sound_start(label):
    """When the phoneme of the label, coming out of a pause, starts to sound. The first of
    the five states of a consonant's model carries the voice in from the silence (for a
    stop, its closure) and is itself silent; a fricative's frication builds up from the
    second state on, however faint. A vowel sounds from its first state."""
    start, _, phoneme, first_state_end = label
    return start if phoneme in VOWELS else first_state_end


def fit_rate(synth, text, wished_ms, longest_ms):
    """The speaking rate whose speech lasts closest to wished_ms without passing longest_ms.

    Speech length goes roughly as 1 / rate, so a few corrections from 1.0 converge; rates
    are kept to two decimals so that the search always takes the same steps."""
    tried = {}
    rate = 1.0
    for _ in range(8):
        if rate in tried:
            break
        tried[rate] = synth.speech_ms(text, rate)
        wanted = rate * tried[rate] / wished_ms
        rate = round(min(max(wanted, RATE_MIN), RATE_MAX), 2)
    fitting = {r: ms for r, ms in tried.items() if ms <= longest_ms}
    if not fitting:
        raise RuntimeError("%r does not fit in %d ms even at rate %.2f" % (text, longest_ms, RATE_MAX))
    return min(fitting, key=lambda r: (abs(fitting[r] - wished_ms), r))


def phonemes_of(labels):
    return " ".join(lab[2] for lab in labels)


def cut_speech(samples, labels):
    # Timing, not level: a level that finds the start of a vowel lies inside a weak /s/.
    first = max(0, round(sound_start(labels[0]) * RATE_HZ) - ms_to_samples(KEEP_BEFORE_MS))
    last = min(len(samples), round(labels[-1][1] * RATE_HZ) + ms_to_samples(KEEP_AFTER_MS))
    speech = samples[first:last]
    fade_in, fade_out = ms_to_samples(FADE_IN_MS), ms_to_samples(FADE_OUT_MS)
    for i in range(min(fade_in, len(speech))):
        speech[i] *= 0.5 - 0.5 * math.cos(math.pi * i / fade_in)
    for i in range(min(fade_out, len(speech))):
        speech[-1 - i] *= 0.5 - 0.5 * math.cos(math.pi * i / fade_out)
    return speech


def lay_out(speech, total):
    """Lays the speech into a clip of total samples, right after a short lead of silence
    and followed by the rest: a press is heard at once, not after a pause."""
    if len(speech) > total:
        raise RuntimeError("speech of %d samples does not fit in %d" % (len(speech), total))
    lead = min(ms_to_samples(LEAD_MS), total - len(speech))
    return [0.0] * lead + speech + [0.0] * (total - lead - len(speech))


def pcm16(clip):
    peak = max(abs(v) for v in clip)
    scale = PEAK / peak
    return array.array("h", (round(v * scale) for v in clip))


def wave_bytes(pcm):
    data = pcm.tobytes() if sys.byteorder == "little" else _swapped(pcm).tobytes()
    fmt = struct.pack("<HHIIHH", 1, 1, RATE_HZ, RATE_HZ * 2, 2, 16)
    return (b"RIFF" + struct.pack("<I", 4 + 8 + len(fmt) + 8 + len(data)) + b"WAVE"
            + b"fmt " + struct.pack("<I", len(fmt)) + fmt
            + b"data" + struct.pack("<I", len(data)) + data)


def _swapped(pcm):
    copy = array.array("h", pcm)
    copy.byteswap()
    return copy


def make_kana(synth, text, rate):
    labels, samples = synth.speak_unclipped(text, rate)
    phonemes, speech = phonemes_of(labels), cut_speech(samples, labels)
    total = len(speech) + 2 * ms_to_samples(KANA_MARGIN_MS)
    total = min(max(total, ms_to_samples(KANA_MIN_MS)), ms_to_samples(KANA_MAX_MS))
    return phonemes, lay_out(speech, total)


def make_test_clip(synth, text, ms):
    total = ms_to_samples(ms)
    kept_ms = KEEP_BEFORE_MS + KEEP_AFTER_MS
    wished = ms - 2 * TEST_MARGIN_MS - kept_ms
    longest = ms - 2 * TEST_MIN_MARGIN_MS - kept_ms
    rate = fit_rate(synth, text, wished, longest)
    labels, samples = synth.speak_unclipped(text, rate)
    phonemes, speech = phonemes_of(labels), cut_speech(samples, labels)
    return phonemes, rate, lay_out(speech, total)


def main():
    here = os.path.dirname(os.path.abspath(__file__))
    parser = argparse.ArgumentParser(description=__doc__.split("\n\n")[0])
    parser.add_argument("--voice", required=True, help="the HTS voice (mei_normal.htsvoice)")
    parser.add_argument("--out", default=os.path.join(here, "..", "..", "content", "clips"))
    parser.add_argument("--dic", default="/var/lib/mecab/dic/open-jtalk/naist-jdic")
    parser.add_argument("--open-jtalk", default="open_jtalk")
    parser.add_argument("--sox", default="sox")
    args = parser.parse_args()

    os.makedirs(args.out, exist_ok=True)
    manifest = ["name\ttext\tphonemes\trate"]
    started, count = time.monotonic(), len(KANA) + len(TESTS)

    def made(done, name):  # a line per clip: the whole run takes a minute or more
        print("clip %d of %d made: %s (%.0f s)" % (done, count, name, time.monotonic() - started),
              flush=True)

    with tempfile.TemporaryDirectory() as work:
        synth = Synthesizer(args.open_jtalk, args.sox, args.dic, args.voice, work)
        clips = []
        for name, kana in KANA:
            text, rate = spoken(name, kana), KANA_RATES.get(name, DEFAULT_RATE)
            phonemes, clip = make_kana(synth, text, rate)
            clips.append((name, text, phonemes, rate, clip))
            made(len(clips), name)
        for name, shown, ms in TESTS:
            text = spoken(name, shown)
            phonemes, rate, clip = make_test_clip(synth, text, ms)
            clips.append((name, text, phonemes, rate, clip))
            made(len(clips), name)
    for name, text, phonemes, rate, clip in clips:
        with open(os.path.join(args.out, name + ".wav"), "wb") as f:
            f.write(wave_bytes(pcm16(clip)))
        manifest.append("%s\t%s\t%s\t%.2f" % (name, text, phonemes, rate))
    with open(os.path.join(args.out, "phonemes.tsv"), "w", encoding="utf-8", newline="\n") as f:
        f.write("\n".join(manifest) + "\n")
    return 0


if __name__ == "__main__":
    sys.exit(main())
