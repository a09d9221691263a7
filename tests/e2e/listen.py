"""What a player hears: the mixed output that SDL's disk audio driver writes
(raw samples), or that ALSA's file plugin writes under Wine (a WAV file still
growing), compared with the game's own WAV files."""

import array
import io
import sys
import wave

from harness import check

# The SDL device format: signed 16-bit native-endian samples, two channels.
OUTPUT_RATE = 44100
OUTPUT_CHANNELS = 2


def output_format(path):
    """(rate, channels, bytes per sample, offset of the first sample) of an
    output file: a WAV header when it has one, else the SDL device format."""
    with open(path, "rb") as f:
        head = f.read(44)
    if head[:4] != b"RIFF":
        return OUTPUT_RATE, OUTPUT_CHANNELS, 2, 0
    # The plugin writes its 44-byte header first and its sizes only at the end.
    check(head[8:16] == b"WAVEfmt " and head[36:40] == b"data", "unexpected output header")
    check(int.from_bytes(head[20:22], "little") == 1, "output is not integer PCM")
    rate = int.from_bytes(head[24:28], "little")
    channels = int.from_bytes(head[22:24], "little")
    width = int.from_bytes(head[34:36], "little") // 8
    check(width in (2, 4), "output samples of %d bytes" % width)
    return rate, channels, width, 44


def output_rate(path):
    return output_format(path)[0]


def read_output(path, start=0):
    """The output file as mono samples (the channels averaged) on the 16-bit
    scale, from sample `start` on."""
    rate, channels, width, offset = output_format(path)
    with open(path, "rb") as f:
        f.seek(offset + start * width * channels)
        blob = f.read()
    samples = array.array("h" if width == 2 else "i")
    samples.frombytes(blob[:len(blob) - len(blob) % (width * channels)])
    scale = 1 if width == 2 else 65536
    return [sum(samples[i:i + channels]) / channels / scale
            for i in range(0, len(samples), channels)]


def read_wav(blob, output_rate=OUTPUT_RATE):
    """A PCM WAV as mono samples at the output rate, on the 16-bit scale."""
    with wave.open(io.BytesIO(blob)) as w:
        rate, channels, width = w.getframerate(), w.getnchannels(), w.getsampwidth()
        frames = w.readframes(w.getnframes())
    check(width in (1, 2), "only 8- and 16-bit sounds are compared here")
    if width == 2:
        raw = array.array("h")
        raw.frombytes(frames)
        if sys.byteorder == "big":
            raw.byteswap()  # WAV samples are little-endian
        values = list(raw)
    else:
        values = [(b - 128) * 256 for b in frames]
    mono = [sum(values[i:i + channels]) / channels for i in range(0, len(values), channels)]
    # Linear resampling: enough for a correlation, whatever converter the game uses.
    out = []
    step = rate / output_rate
    for n in range(int(len(mono) / step)):
        pos = n * step
        i = int(pos)
        frac = pos - i
        nxt = mono[i + 1] if i + 1 < len(mono) else mono[i]
        out.append(mono[i] * (1 - frac) + nxt * frac)
    return out


def first_loud(samples, level, start=0):
    for i in range(start, len(samples)):
        if abs(samples[i]) > level:
            return i
    return None


def peak(samples):
    return max((abs(v) for v in samples), default=0)


def match(output, onset, sound, span=2048, search=96):
    """Best normalised correlation of the sound's opening with the output near
    `onset`, the output's first loud sample."""
    start = first_loud(sound, 0.05 * peak(sound)) or 0
    ref = sound[start:start + span]
    best = 0.0
    for lag in range(-search, search + 1):
        seg = output[onset + lag:onset + lag + len(ref)]
        if len(seg) < len(ref) or onset + lag < 0:
            continue
        sab = sum(a * b for a, b in zip(seg, ref))
        saa = sum(a * a for a in seg)
        sbb = sum(b * b for b in ref)
        if saa and sbb:
            best = max(best, sab / (saa * sbb) ** 0.5)
    return best
