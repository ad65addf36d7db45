#!/usr/bin/env python3
"""Writes a seed corpus for the WAVE header fuzzer: the headers of the built-in clips with
a few samples each, and small files in every accepted format and chunk arrangement."""
import pathlib
import struct
import sys


def chunk(tag, body, declared=None):
    size = len(body) if declared is None else declared
    return tag + struct.pack("<I", size) + body + (b"\0" if len(body) % 2 else b"")


def riff(*chunks):
    body = b"WAVE" + b"".join(chunks)
    return b"RIFF" + struct.pack("<I", len(body)) + body


def fmt(channels, rate, bits, extra=b""):
    align = channels * bits // 8
    return chunk(b"fmt ", struct.pack("<HHIIHH", 1, channels, rate, rate * align, align, bits) + extra)


def samples(n):
    return bytes((i * 37) & 0xFF for i in range(n))


def clip_seed(wav, keep=64):
    """The clip's chunks in order, with its samples cut to `keep` bytes."""
    out, offset = [], 12
    while offset + 8 <= len(wav):
        tag, size = wav[offset:offset + 4], struct.unpack_from("<I", wav, offset + 4)[0]
        body = wav[offset + 8:offset + 8 + size]
        if tag == b"data":
            out.append(chunk(tag, body[:keep]))
            break
        out.append(chunk(tag, body))
        offset += 8 + size + (size & 1)
    return riff(*out)


def main(clips_dir, out_dir):
    out = pathlib.Path(out_dir)
    out.mkdir(parents=True, exist_ok=True)
    clips = sorted(pathlib.Path(clips_dir).glob("*.wav"))
    seeds = {f"clip-{c.stem}": clip_seed(c.read_bytes()) for c in clips[::8]}
    seeds.update({
        "u8-stereo-44100": riff(fmt(2, 44100, 8), chunk(b"data", samples(40))),
        "s32-8ch-192000": riff(fmt(8, 192000, 32), chunk(b"data", samples(64))),
        "s16-mono-1000-odd-tail": riff(fmt(1, 1000, 16), chunk(b"data", samples(9))),
        "fmt-extension": riff(fmt(1, 22050, 16, extra=b"\0\0\1"), chunk(b"data", samples(16))),
        "list-before-fmt": riff(chunk(b"LIST", b"INFOISFT\3\0\0\0ab\0"), fmt(1, 8000, 16),
                                chunk(b"data", samples(32))),
        "chunk-between": riff(fmt(2, 16000, 16), chunk(b"fact", b"\1\2\3"),
                              chunk(b"data", samples(32)), chunk(b"junk", b"x")),
        "data-before-fmt": riff(chunk(b"data", samples(8)), fmt(1, 8000, 16)),
        "data-too-long": riff(fmt(1, 8000, 16), chunk(b"data", samples(8), declared=4000)),
    })
    for name, data in seeds.items():
        (out / f"{name}.wav").write_bytes(data)
    print(f"{len(seeds)} seeds in {out}")


if __name__ == "__main__":
    main(*sys.argv[1:3])
