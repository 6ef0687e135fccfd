"""The interface sounds: short, soft answers to a touch, a gift, a finished part, a page turned,
and a cheer when the reward of a finished part has played.

Made from sines and a little noise, 48 kHz mono, peaking at 0.15 of full scale so that they sit
well under the recitation (its placeholders peak at 0.35..0.4, recordings higher). Every one
fades in over a few milliseconds and out to silence, so no click starts or ends it. The noise
comes from a fixed seed: the same script always writes the same bytes.
"""

import io
import math
import random
import struct
import wave

RATE = 48000
PEAK = 0.15


def _bell(out, start_s, hz, length_s, level):
    """A soft bell: a sine with a quiet octave, a 4 ms rise and an exponential fall."""
    first = int(start_s * RATE)
    n = int(length_s * RATE)
    for i in range(n):
        k = first + i
        if k >= len(out):
            break
        t = i / RATE
        env = min(1.0, t / 0.004) * math.exp(-t * 5.0 / length_s)
        out[k] += level * env * (math.sin(2 * math.pi * hz * t) +
                                 0.2 * math.sin(4 * math.pi * hz * t))


def touch():
    """A round little "pop": a sine gliding down from 900 to 600 Hz in 90 ms."""
    n = int(0.09 * RATE)
    out = []
    phase = 0.0
    for i in range(n):
        t = i / n
        phase += 2 * math.pi * (900 - 300 * t) / RATE
        env = min(1.0, i / (0.003 * RATE)) * (1 - t) ** 2
        out.append(env * math.sin(phase))
    return out


def gift():
    """A twinkle: two bells a fifth apart, the second a moment after the first."""
    out = [0.0] * int(0.42 * RATE)
    _bell(out, 0.0, 1318.5, 0.3, 1.0)
    _bell(out, 0.07, 1975.5, 0.35, 0.8)
    return out


def stars():
    """A shimmer rising over half a second: five bells a pentatonic step apart, then a sparkle."""
    out = [0.0] * int(0.9 * RATE)
    for i, hz in enumerate((1046.5, 1174.7, 1318.5, 1568.0, 1760.0)):
        _bell(out, 0.06 * i, hz, 0.45, 0.7)
    _bell(out, 0.34, 2093.0, 0.5, 0.6)
    return out


def cheer():
    """A little cheer for a part heard to its end: a bright major arpeggio climbing to the top
    note, which rings on with a gentle wobble, over a soft bed of rustling "applause"."""
    out = [0.0] * int(1.6 * RATE)
    for i, hz in enumerate((784.0, 987.8, 1174.7, 1568.0)):
        _bell(out, 0.11 * i, hz, 0.4, 0.8)
    start = int(0.44 * RATE)
    n = int(1.1 * RATE)
    for i in range(n):
        t = i / RATE
        env = min(1.0, t / 0.01) * math.exp(-t * 2.6)
        wobble = 1 + 0.004 * math.sin(2 * math.pi * 5.5 * t)
        out[start + i] += 0.9 * env * (math.sin(2 * math.pi * 2093.0 * wobble * t) +
                                       0.3 * math.sin(2 * math.pi * 1568.0 * t))
    rng = random.Random(78)
    claps = int(1.2 * RATE)
    for i in range(claps):
        t = i / claps
        # Many small claps: noise gated by a fast random flutter, swelling then dying away.
        gate = 1.0 if rng.random() < 0.35 else 0.2
        out[int(0.3 * RATE) + i] += 0.18 * gate * math.sin(math.pi * t) ** 2 * (rng.random() * 2 - 1)
    return out


def page():
    """A soft swish: noise through a resonant band sweeping from 500 Hz to 2.5 kHz."""
    rng = random.Random(104)
    n = int(0.22 * RATE)
    out = []
    y1 = y2 = 0.0
    for i in range(n):
        t = i / n
        f = 500 + 2000 * t
        r = 0.985
        c = 2 * r * math.cos(2 * math.pi * f / RATE)
        y = (rng.random() * 2 - 1) * (1 - r) + c * y1 - r * r * y2
        y2, y1 = y1, y
        env = math.sin(math.pi * t) ** 2
        out.append(env * y)
    return out


def _wav(samples):
    top = max(abs(s) for s in samples) or 1.0
    fade = int(0.004 * RATE)
    data = bytearray()
    for i, s in enumerate(samples):
        # Silence at the very last sample, whatever the shape left there.
        tail = min(1.0, (len(samples) - 1 - i) / fade)
        data += struct.pack("<h", round(s / top * PEAK * tail * 32767))
    buf = io.BytesIO()
    with wave.open(buf, "wb") as w:
        w.setnchannels(1)
        w.setsampwidth(2)
        w.setframerate(RATE)
        w.writeframes(bytes(data))
    return buf.getvalue()


def all_sounds():
    """(file name, WAV bytes) of every interface sound."""
    return [(f"fx_{name}.wav", _wav(make())) for name, make in
            (("touch", touch), ("gift", gift), ("stars", stars), ("page", page),
             ("cheer", cheer))]
