#!/usr/bin/python3
"""Checks a host's render note by note: each note must sound from its start (no silence while a
sample is still being analysed), at its expected pitch within a few cents, and no part of it far
from that pitch. A note is START:LENGTH in seconds; its sound may begin up to --latency s late.
Usage: check-render-pitch.py RENDER.wav --notes START:LENGTH... --expect-hz HZ... [--cents C]
       check-render-pitch.py --pitch-of RECORDING.wav NOMINAL_HZ START:LENGTH   (prints the note's pitch)"""
import argparse
import struct
import sys

import numpy as np

SEGMENT = 0.15      # seconds: the shortest stretch whose pitch is measured
ONSET = 0.05        # seconds: the stretch right after the start that must not be silent
QUIET = 1e-3        # RMS below this is silence
SEARCH_CENTS = 60   # the expected partial is looked for this close to the expected pitch


def read_wav(path):
    """Samples of the first channel as floats, and the rate: integer PCM of 16, 24 or 32 bits, or float."""
    with open(path, 'rb') as f:
        data = f.read()
    if data[:4] != b'RIFF' or data[8:12] != b'WAVE':
        sys.exit(f'check-render-pitch: {path}: not a WAV file')
    at, form, samples = 12, None, None
    while at + 8 <= len(data):
        name, size = data[at:at + 4], struct.unpack('<I', data[at + 4:at + 8])[0]
        body = data[at + 8:at + 8 + size]
        if name == b'fmt ':
            tag, channels, rate = struct.unpack('<HHI', body[:8])
            bits = struct.unpack('<H', body[14:16])[0]
            if tag == 0xFFFE:
                tag = struct.unpack('<H', body[24:26])[0]
            form = (tag, channels, rate, bits)
        elif name == b'data':
            samples = body
        at += 8 + size + (size & 1)
    if form is None or samples is None:
        sys.exit(f'check-render-pitch: {path}: no format or no data')
    tag, channels, rate, bits = form
    width = bits // 8
    samples = samples[:len(samples) - len(samples) % (width * channels)]
    if tag == 3 and bits in (32, 64):
        values = np.frombuffer(samples, '<f4' if bits == 32 else '<f8').astype(float)
    elif tag == 1 and bits in (16, 32):
        values = np.frombuffer(samples, f'<i{width}') / float(2 ** (bits - 1))
    elif tag == 1 and bits == 24:
        raw = np.frombuffer(samples, np.uint8).reshape(-1, 3).astype(np.int32)
        values = ((raw[:, 0] | (raw[:, 1] << 8) | (raw[:, 2] << 16)) << 8 >> 8) / float(2 ** 23)
    else:
        sys.exit(f'check-render-pitch: {path}: format {tag} with {bits}-bit samples is not read here')
    return values[::channels], rate


def partial_near(segment, rate, expected):
    """The frequency and strength of the strongest partial near expected, and the strongest anywhere
    in the audible range and near half of expected (a note an octave low has its own partial there)."""
    size = 1 << int(np.ceil(np.log2(len(segment) * 16)))
    magnitudes = np.abs(np.fft.rfft(segment * np.hanning(len(segment)), size))
    hz = np.arange(len(magnitudes)) * rate / size

    def strongest(low, high):
        band = np.flatnonzero((hz >= low) & (hz <= high))
        return band[np.argmax(magnitudes[band])] if len(band) else None

    k = strongest(expected * 2 ** (-SEARCH_CENTS / 1200), expected * 2 ** (SEARCH_CENTS / 1200))
    if not magnitudes[k - 1] < magnitudes[k] > magnitudes[k + 1]:
        # The slope of a partial outside the band, not a partial in it.
        return None, 0.0, 1.0, 0.0
    a, b, c = np.log(magnitudes[k - 1:k + 2] + 1e-30)
    found = (k + 0.5 * (a - c) / (a - 2 * b + c)) * rate / size
    loudest = magnitudes[strongest(30, min(10000, rate / 2 - 1))]
    octave_low = magnitudes[strongest(expected / 2 * 2 ** (-SEARCH_CENTS / 1200), expected / 2 * 2 ** (SEARCH_CENTS / 1200))]
    return found, magnitudes[k], loudest, octave_low


def own_pitch(path, nominal, start, length):
    """The pitch of a recorded note from start for length seconds, looked for near its nominal pitch."""
    signal, rate = read_wav(path)
    found, *_ = partial_near(signal[int(start * rate):int((start + length) * rate)], rate, nominal)
    if found is None:
        sys.exit(f'check-render-pitch: {path}: no partial near {nominal:.2f} Hz')
    return found


def main():
    if len(sys.argv) == 5 and sys.argv[1] == '--pitch-of':
        start, length = (float(v) for v in sys.argv[4].split(':'))
        print(f'{own_pitch(sys.argv[2], float(sys.argv[3]), start, length):.4f}')
        return
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument('wav')
    parser.add_argument('--notes', nargs='+', required=True, help='START:LENGTH in seconds, one per note')
    parser.add_argument('--expect-hz', nargs='+', type=float, required=True, help='the pitch of each note')
    parser.add_argument('--cents', type=float, default=5.0, help='the largest error of a note\'s pitch')
    parser.add_argument('--segment-cents', type=float, default=30.0,
                        help=f'the largest error over any {SEGMENT} s of a note (vibrato, attacks)')
    parser.add_argument('--latency', type=float, default=0.03, help='seconds a note may start late')
    args = parser.parse_args()
    if len(args.notes) != len(args.expect_hz):
        parser.error('give as many --expect-hz as --notes')

    signal, rate = read_wav(args.wav)
    failures = 0
    for number, (note, expected) in enumerate(zip(args.notes, args.expect_hz), 1):
        start, length = (float(v) for v in note.split(':'))
        begin = int(round((start + args.latency) * rate))
        end = int(round((start + length) * rate))
        name = f'note {number} at {start:.3f} s ({expected:.2f} Hz)'
        if end > len(signal) or end - begin < int(SEGMENT * rate):
            print(f'{name}: the render ends at {len(signal) / rate:.3f} s, or the note is too short to measure')
            failures += 1
            continue
        onset = signal[begin:begin + int(ONSET * rate)]
        onset_rms = np.sqrt(np.mean(onset ** 2))
        if onset_rms < QUIET:
            print(f'{name}: silent at its start (RMS {onset_rms:.2g} in its first {ONSET * 1000:.0f} ms)')
            failures += 1
            continue
        # The held part as a whole for the pitch, and in equal stretches, so that a wrong note early
        # on shows, but not a real instrument's own vibrato.
        count = max(1, (end - begin) // int(SEGMENT * rate))
        step = (end - begin) // count
        stretches = [(begin + i * step, begin + (i + 1) * step, args.segment_cents) for i in range(count)]
        problems, measured = [], []
        for first, last, tolerance in stretches + [(begin, end, args.cents)]:
            segment = signal[first:last]
            at = first / rate
            whole = last - first > step
            where = 'over the note' if whole else f'from {at:.3f} s'
            rms = np.sqrt(np.mean(segment ** 2))
            if rms < QUIET:
                problems.append(f'silent {where} (RMS {rms:.2g})')
                continue
            found, strength, loudest, octave_low = partial_near(segment, rate, expected)
            if found is None:
                problems.append(f'{where} no partial within {SEARCH_CENTS} cents of {expected:.2f} Hz')
                continue
            cents = 1200 * np.log2(found / expected)
            measured.append(f'{found:.2f} Hz ({cents:+.1f} cents){" over the note" if whole else ""}')
            if strength < 0.1 * loudest:
                problems.append(f'{where} the partial near {expected:.2f} Hz is {20 * np.log10(strength / loudest):.0f} dB below the loudest')
            elif octave_low > 0.3 * strength:
                problems.append(f'{where} a partial an octave below, {20 * np.log10(octave_low / strength):.0f} dB from the expected one')
            elif abs(cents) > tolerance:
                problems.append(f'{where} at {found:.2f} Hz, {cents:+.1f} cents off')
        summary = ', '.join(measured)
        if problems:
            print(f'{name}: ' + '; '.join(problems) + (f' [measured {summary}]' if summary else ''))
            failures += 1
        else:
            print(f'{name}: {summary}; RMS {onset_rms:.3f} at its start')
    if failures:
        print(f'check-render-pitch: {failures} of {len(args.notes)} notes wrong in {args.wav}')
        sys.exit(1)
    print(f'check-render-pitch: all {len(args.notes)} notes at their pitch from their start')


if __name__ == '__main__':
    main()
