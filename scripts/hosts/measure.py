#!/usr/bin/env python3
"""Measures exported WAV files for the host checks, with the standard library only.

  measure.py pitch FILE CHANNEL                  the frequency of a steady tone, in Hz
  measure.py lag FILE REF_CHANNEL TEST_CHANNEL   how many samples TEST lags REF (clicks)
"""
import math
import struct
import sys


def read_wav(path):
    """Channels of a PCM (16/24/32-bit) or 32-bit float WAV file as lists of floats, and the rate."""
    with open(path, "rb") as f:
        data = f.read()
    if data[:4] != b"RIFF" or data[8:12] != b"WAVE":
        raise ValueError(f"{path}: not a WAV file")
    pos, fmt, frames = 12, None, None
    while pos + 8 <= len(data):
        tag, size = data[pos:pos + 4], struct.unpack("<I", data[pos + 4:pos + 8])[0]
        body = data[pos + 8:pos + 8 + size]
        if tag == b"fmt ":
            fmt = struct.unpack("<HHIIHH", body[:16])
        elif tag == b"data":
            frames = body
        pos += 8 + size + (size & 1)
    if fmt is None or frames is None:
        raise ValueError(f"{path}: no fmt or data chunk")
    code, channels, rate, _, block, bits = fmt
    if code == 0xFFFE:  # WAVE_FORMAT_EXTENSIBLE: the sub-format decides
        code = 3 if bits == 32 and b"\x03\x00\x00\x00\x00\x00\x10\x00" in data[:200] else 1
    count = len(frames) // block
    if code == 3 and bits == 32:
        values = struct.unpack(f"<{count * channels}f", frames[:count * block])
    elif code == 1 and bits in (16, 32):
        scale = float(1 << (bits - 1))
        values = [v / scale for v in struct.unpack(f"<{count * channels}{'h' if bits == 16 else 'i'}",
                                                    frames[:count * block])]
    elif code == 1 and bits == 24:
        values = [int.from_bytes(frames[i:i + 3], "little", signed=True) / 8388608.0
                  for i in range(0, count * block, 3)]
    else:
        raise ValueError(f"{path}: unsupported format {code}/{bits} bit")
    return [list(values[c::channels]) for c in range(channels)], rate


def pitch(samples, rate):
    """Mean frequency from the upward zero crossings (interpolated) of the steady middle half."""
    n = len(samples)
    part = samples[n // 4: 3 * n // 4]
    crossings = [i + part[i] / (part[i] - part[i + 1])
                 for i in range(len(part) - 1) if part[i] <= 0.0 < part[i + 1]]
    if len(crossings) < 10:
        raise ValueError("no steady tone")
    periods = [b - a for a, b in zip(crossings, crossings[1:])]
    mean = (crossings[-1] - crossings[0]) / (len(crossings) - 1)
    spread = max(abs(p - mean) for p in periods)
    return rate / mean, spread / mean


def lag(ref, test, max_lag=4096):
    """The lag of TEST behind REF that best matches REF's clicks (a sparse cross-correlation)."""
    peak = max(abs(v) for v in ref)
    if peak <= 0.0:
        raise ValueError("no clicks in the reference channel")
    clicks = [i for i, v in enumerate(ref) if abs(v) > 0.5 * peak]
    best, best_score = None, -math.inf
    for d in range(-max_lag, max_lag + 1):
        score = sum(ref[i] * test[i + d] for i in clicks if 0 <= i + d < len(test))
        if score > best_score:
            best, best_score = d, score
    return best, len(clicks), best_score


def main(argv):
    channels, rate = read_wav(argv[2])
    if argv[1] == "pitch":
        frequency, jitter = pitch(channels[int(argv[3])], rate)
        print(f"{frequency:.2f} {jitter:.4f}")
    elif argv[1] == "lag":
        d, n, score = lag(channels[int(argv[3])], channels[int(argv[4])])
        print(f"{d} {n} {score:.3f}")
    else:
        raise SystemExit(__doc__)


if __name__ == "__main__":
    main(sys.argv)
