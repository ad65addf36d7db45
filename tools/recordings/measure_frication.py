#!/usr/bin/python3
"""Measures how much of its opening frication each clip keeps.

For every clip of the manifest whose text opens with a fricative or an affricate, the
text is spoken again, whole, by the same voice at the same rate, and both that rendition
and the clip are high-passed at 1 kHz and cut into 5 ms frames laid back from the start
of the first vowel (by the synthesizer's own timing). The frication is the frames before
the vowel louder than 50 dB below the signal's loudest frame. A weak /s/ or /h/ lies far
below the level at which a clip sounds loud, so this is where a clip cut too late shows.

Writes one tab-separated line per clip: name, first phoneme, frication of the rendition
and of the clip (ms), and how far into the clip its first such frame begins (ms). With
--least F it fails unless every clip keeps at least that part of its frication.

Run from the repository root:
  python3 tools/recordings/measure_frication.py \
      --voice ../shared/sources/voice/mei_normal.htsvoice --clips content/clips
"""

import argparse
import array
import math
import os
import sys
import tempfile

from make_recordings import RATE_HZ, Synthesizer

# Open JTalk's names: "f" is the /h/ of ふ, "j" the voiced affricate, "ch"/"ts" affricates.
OPENS_WITH_FRICATION = {"s", "sh", "z", "j", "h", "hy", "f", "ch", "ts"}
FRAME = RATE_HZ * 5 // 1000
FLOOR_DB = 50
CUTOFF_HZ = 1000


def highpassed(samples):
    """A second-order Butterworth high-pass (the audio EQ cookbook's biquad)."""
    w = 2 * math.pi * CUTOFF_HZ / RATE_HZ
    alpha = math.sin(w) / (2 * math.sqrt(0.5))
    a0 = 1 + alpha
    b0 = b2 = (1 + math.cos(w)) / 2 / a0
    b1 = -(1 + math.cos(w)) / a0
    a1, a2 = -2 * math.cos(w) / a0, (1 - alpha) / a0
    out, x1, x2, y1, y2 = [], 0.0, 0.0, 0.0, 0.0
    for x in samples:
        y = b0 * x + b1 * x1 + b2 * x2 - a1 * y1 - a2 * y2
        out.append(y)
        x1, x2, y1, y2 = x, x1, y, y1
    return out


def frication(samples, vowel_at):
    """(ms of frication before sample vowel_at, sample at which its first frame starts)."""
    hp = highpassed(samples)
    first = vowel_at % FRAME  # frames on a grid that meets the vowel's start
    energies = [sum(v * v for v in hp[i:i + FRAME]) for i in range(first, len(hp) - FRAME + 1, FRAME)]
    floor = max(energies) * 10 ** (-FLOOR_DB / 10)
    loud = [first + k * FRAME for k, e in enumerate(energies)
            if first + (k + 1) * FRAME <= vowel_at and e > floor]
    return len(loud) * 5, (loud[0] if loud else None)


def read_clip(path):
    with open(path, "rb") as f:
        data = f.read()
    pcm = array.array("h")
    pcm.frombytes(data[44:])
    if sys.byteorder != "little":
        pcm.byteswap()
    return [v / 32768 for v in pcm]


def offset_in(rendition, clip):
    """Where the clip's first sample lies in the rendition: the clip is a scaled stretch of
    it, so the two peaks meet; the best correlation nearby settles a tie."""
    peak_r = max(range(len(rendition)), key=lambda i: abs(rendition[i]))
    peak_c = max(range(len(clip)), key=lambda i: abs(clip[i]))

    def score(offset):
        return sum(c * rendition[offset + i] for i, c in enumerate(clip)
                   if 0 <= offset + i < len(rendition))
    return max(range(peak_r - peak_c - 8, peak_r - peak_c + 9), key=score)


def main():
    here = os.path.dirname(os.path.abspath(__file__))
    parser = argparse.ArgumentParser(description=__doc__.split("\n\n")[0])
    parser.add_argument("--voice", required=True)
    parser.add_argument("--clips", default=os.path.join(here, "..", "..", "content", "clips"))
    parser.add_argument("--dic", default="/var/lib/mecab/dic/open-jtalk/naist-jdic")
    parser.add_argument("--least", type=float, help="fail unless every clip keeps this part")
    args = parser.parse_args()

    with open(os.path.join(args.clips, "phonemes.tsv"), encoding="utf-8") as f:
        rows = [line.split("\t") for line in f.read().splitlines()[1:]]
    short = []
    print("name\tfirst\trendition_ms\tclip_ms\tclip_onset_ms")
    with tempfile.TemporaryDirectory() as work:
        synth = Synthesizer("open_jtalk", "sox", args.dic, args.voice, work)
        for name, text, phonemes, rate in (row[:4] for row in rows):
            if phonemes.split()[0] not in OPENS_WITH_FRICATION:
                continue
            labels, rendition = synth.speak_unclipped(text, float(rate))
            vowel_at = round(labels[1][0] * RATE_HZ)
            clip = read_clip(os.path.join(args.clips, name + ".wav"))
            offset = offset_in(rendition, clip)
            full_ms, _ = frication(rendition, vowel_at)
            kept_ms, onset = frication(clip, vowel_at - offset)
            print("%s\t%s\t%d\t%d\t%s" % (name, phonemes.split()[0], full_ms, kept_ms,
                                          "-" if onset is None else "%.1f" % (onset * 1000 / RATE_HZ)))
            if args.least is not None and kept_ms < args.least * full_ms:
                short.append(name)
    if short:
        print("keep less than %g of their frication: %s" % (args.least, " ".join(short)), file=sys.stderr)
        return 1
    return 0


if __name__ == "__main__":
    sys.exit(main())
