#!/usr/bin/python3
"""Writes a one-second tone: a fundamental and two harmonics (amplitudes 0.4, 0.2, 0.1), 24-bit mono WAV.
Usage: tone.py OUT.wav FREQUENCY_HZ RATE_HZ"""
import sys
import wave

import numpy as np

path, frequency, rate = sys.argv[1], float(sys.argv[2]), int(sys.argv[3])
t = np.arange(rate) / rate
w = 2 * np.pi * frequency * t
signal = 0.4 * np.cos(w) + 0.2 * np.cos(2 * w) + 0.1 * np.cos(3 * w)
frames = np.round(signal * (2**23 - 1)).astype('<i4')
data = b''.join(int(v).to_bytes(4, 'little', signed=True)[:3] for v in frames)
with wave.open(path, 'wb') as out:
    out.setnchannels(1)
    out.setsampwidth(3)
    out.setframerate(rate)
    out.writeframes(data)
