#!/usr/bin/python3
# Reads the raw output of SDL's disk audio driver (signed 16-bit little-endian, stereo, 44100 Hz)
# and prints the sequence of tones heard: each stretch of sound is cut into windows, each window
# is given the nearest expected frequency by its zero crossings, and runs of one frequency are
# joined. Args: raw file, expected frequencies in Hz (name=hz ...).
import array
import sys

RATE = 44100
WINDOW = 2048  # frames

raw = open(sys.argv[1], "rb").read()
names = {}
for arg in sys.argv[2:]:
    name, hz = arg.split("=")
    names[name] = float(hz)

samples = array.array("h")
samples.frombytes(raw[: len(raw) // 4 * 4])
if sys.byteorder != "little":
    samples.byteswap()
left = samples[0::2]

labels = []
for start in range(0, len(left) - WINDOW, WINDOW):
    w = left[start : start + WINDOW]
    energy = sum(abs(x) for x in w) / WINDOW
    if energy < 500:
        labels.append(None)
        continue
    crossings = sum(1 for a, b in zip(w, w[1:]) if (a < 0) != (b < 0))
    hz = crossings * RATE / (2.0 * WINDOW)
    name = min(names, key=lambda n: abs(names[n] - hz))
    labels.append(name if abs(names[name] - hz) < 40 else "?")

# Runs of at least three windows (about 0.14 s); a new run starts after silence or a change.
sequence = []
run, length = None, 0
for label in labels + [None]:
    if label == run:
        length += 1
        continue
    if run is not None and length >= 3:
        sequence.append(run)
    run, length = label, 1
print(" ".join(sequence))
