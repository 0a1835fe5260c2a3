#!/usr/bin/env python3
"""Compares two 32-bit float WAV files sample by sample: same channels, rate and length, and no
sample further apart than the tolerance. Usage: compare-wav.py A.wav B.wav TOLERANCE"""
import math
import struct
import sys


def read_float_wav(path):
    with open(path, "rb") as f:
        data = f.read()
    if data[0:4] != b"RIFF" or data[8:12] != b"WAVE":
        sys.exit(f"{path}: not a WAV file")
    pos, fmt, samples = 12, None, None
    while pos + 8 <= len(data):
        cid, size = data[pos:pos + 4], struct.unpack_from("<I", data, pos + 4)[0]
        body = data[pos + 8:pos + 8 + size]
        if cid == b"fmt ":
            tag, channels, rate = struct.unpack_from("<HHI", body, 0)
            bits = struct.unpack_from("<H", body, 14)[0]
            if tag == 0xFFFE:  # WAVE_FORMAT_EXTENSIBLE: the sub-format's first two bytes
                tag = struct.unpack_from("<H", body, 24)[0]
            if tag != 3 or bits != 32:
                sys.exit(f"{path}: not 32-bit float (format {tag}, {bits} bits)")
            fmt = (channels, rate)
        elif cid == b"data":
            samples = struct.unpack(f"<{size // 4}f", body[:size // 4 * 4])
        pos += 8 + size + (size & 1)
    if fmt is None or samples is None:
        sys.exit(f"{path}: no fmt or data chunk")
    return fmt, samples


(fmt_a, a), (fmt_b, b) = read_float_wav(sys.argv[1]), read_float_wav(sys.argv[2])
tolerance = float(sys.argv[3])
if fmt_a != fmt_b or len(a) != len(b):
    sys.exit(f"different formats or lengths: {fmt_a} {len(a)} vs {fmt_b} {len(b)} samples")
worst = max((abs(x - y) for x, y in zip(a, b)), default=0.0)
rms = math.sqrt(sum(x * x for x in a) / max(1, len(a)))
print(f"compare: {len(a) // fmt_a[0]} frames x {fmt_a[0]} channels at {fmt_a[1]} Hz, "
      f"rms {rms:.4f}, largest difference {worst:.3g} (tolerance {tolerance:g})")
if rms < 1e-3:
    sys.exit("compare: the reference render is silent")
sys.exit(0 if worst <= tolerance else 1)
