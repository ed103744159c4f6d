#!/usr/bin/python3
"""Checks that a recording holds a note of the expected pitch: the strongest spectral peak of its
loudest second lies within 1 % of the expected frequency. Usage: pitch.py RECORDING.wav EXPECTED_HZ"""
import sys
import wave

import numpy as np

path, expected = sys.argv[1], float(sys.argv[2])
with wave.open(path, 'rb') as recording:
    rate, channels, width = recording.getframerate(), recording.getnchannels(), recording.getsampwidth()
    raw = recording.readframes(recording.getnframes())
if width == 4:
    samples = np.frombuffer(raw, '<f4')
elif width == 2:
    samples = np.frombuffer(raw, '<i2') / 32768.0
else:
    sys.exit(f'pitch.py: {path}: {width * 8}-bit samples are not read here')
left = samples[::channels].astype(float)

window = rate
if len(left) < window:
    sys.exit(f'pitch.py: {path}: shorter than one second')
energies = [np.sum(left[i:i + window] ** 2) for i in range(0, len(left) - window + 1, window // 4)]
start = int(np.argmax(energies)) * (window // 4)
peak = np.sqrt(np.max(energies) / window)
if peak < 1e-3:
    sys.exit(f'pitch.py: {path}: silence (RMS {peak:.2g})')

spectrum = np.abs(np.fft.rfft(left[start:start + window] * np.hanning(window)))
band = (np.arange(len(spectrum)) * rate / window > 40) & (np.arange(len(spectrum)) * rate / window < 5000)
k = int(np.argmax(np.where(band, spectrum, 0)))
a, b, c = np.log(spectrum[k - 1:k + 2] + 1e-30)
found = (k + 0.5 * (a - c) / (a - 2 * b + c)) * rate / window
print(f'pitch.py: loudest partial {found:.2f} Hz (expected {expected:.2f} Hz), RMS {peak:.3f}')
sys.exit(0 if abs(found / expected - 1) < 0.01 else 1)
