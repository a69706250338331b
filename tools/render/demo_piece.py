#!/usr/bin/env python3
"""Writes resources/demo.mid, the demo piece: a slow progression whose chords swell in the
Ensemble section while the melody rings in the Percussive section, with the sustain pedal changed
at every chord, a rise of the modulation wheel through the middle and pitch bends at the end.
Everything is on MIDI channel 1. Run it from anywhere; it writes next to itself."""

import os
import struct

PPQ = 480
BEAT = PPQ
BAR = 4 * BEAT
TEMPO_US = 625000  # 96 beats per minute: a bar lasts 2.5 s
CHANNEL = 0

# One chord a bar: the left hand's voicing (held with the pedal) and the melody of the right hand
# as (start in beats, length in beats, note, velocity).
PROGRESSION = [
    ([50, 57, 60, 65], [(0, 1.5, 74, 84), (1.5, 0.5, 76, 70), (2, 2, 77, 88)]),                 # Dm9
    ([43, 53, 57, 59, 64], [(0, 1, 79, 90), (1, 1, 77, 72), (2, 1.5, 76, 80), (3.5, 0.5, 74, 66)]),  # G13
    ([48, 55, 59, 62, 64], [(0, 3, 76, 86), (3, 1, 72, 64)]),                                    # Cmaj9
    ([45, 55, 60, 64], [(0, 1, 72, 80), (1, 1, 74, 74), (2, 2, 76, 84)]),                        # Am7
    ([50, 57, 60, 65], [(0, 0.5, 81, 96), (0.5, 0.5, 79, 80), (1, 1, 77, 84), (2, 2, 74, 78)]),
    ([43, 53, 57, 59, 64], [(0, 1.5, 77, 86), (1.5, 0.5, 79, 76), (2, 2, 83, 94)]),
    ([48, 55, 59, 62, 64], [(0, 1, 84, 100), (1, 1, 83, 82), (2, 1, 79, 80), (3, 1, 76, 72)]),
    ([45, 55, 60, 64], [(0, 4, 79, 90)]),                                                        # bent up and back
    ([46, 53, 57, 60, 62], [(0, 1.5, 77, 84), (1.5, 0.5, 74, 70), (2, 2, 72, 80)]),              # Bbmaj9
    ([45, 52, 55, 60, 64], [(0, 2, 76, 84), (2, 2, 69, 72)]),                                    # A7sus
    ([50, 57, 60, 64, 65], [(0, 4, 74, 88)]),                                                    # Dm(add9), held
    ([50, 57, 60, 64, 65], []),                                                                  # ring out, bend down
]


def vlq(value):
    out = [value & 0x7F]
    value >>= 7
    while value:
        out.insert(0, (value & 0x7F) | 0x80)
        value >>= 7
    return bytes(out)


def track(events):
    """events: (tick, bytes) in any order; simultaneous note-offs go before note-ons."""
    data = b""
    now = 0
    for tick, message in sorted(events, key=lambda e: (e[0], e[1][0] & 0xF0 != 0x80)):
        data += vlq(tick - now) + message
        now = tick
    data += vlq(0) + b"\xff\x2f\x00"
    return b"MTrk" + struct.pack(">I", len(data)) + data


def note(events, start, length, key, velocity):
    events.append((start, bytes([0x90 | CHANNEL, key, velocity])))
    events.append((start + length, bytes([0x80 | CHANNEL, key, 0])))


def controller(events, tick, number, value):
    events.append((tick, bytes([0xB0 | CHANNEL, number, value])))


def bend(events, tick, value):
    events.append((tick, bytes([0xE0 | CHANNEL, value & 0x7F, value >> 7])))


def bend_glide(events, start, end, low, high, steps):
    for i in range(steps + 1):
        bend(events, start + (end - start) * i // steps, low + (high - low) * i // steps)


def piece():
    events = []
    for bar, (chord, melody) in enumerate(PROGRESSION):
        start = bar * BAR
        # The pedal is lifted just before each chord and pressed again just after it.
        if bar:
            controller(events, start - 20, 64, 0)
        controller(events, start + 40, 64, 127)
        for i, key in enumerate(chord):
            note(events, start + 10 * i, 2 * BEAT, key, 62 + 4 * i)
        for beat, length, key, velocity in melody:
            note(events, start + int(beat * BEAT), int(length * BEAT) - 20, key, velocity)
    # The modulation wheel rises through bars 5 to 8 and falls back.
    for i in range(33):
        controller(events, 4 * BAR + i * BAR // 8, 1, min(127, i * 8))
    for i in range(17):
        controller(events, 8 * BAR + i * BAR // 8, 1, max(0, 127 - i * 8))
    # Bar 8: the held melody note bends up a whole tone and back; the last chord sinks a semitone.
    centre, top = 8192, 16383
    bend_glide(events, 7 * BAR + BEAT, 7 * BAR + 2 * BEAT, centre, top, 24)
    bend_glide(events, 7 * BAR + 3 * BEAT, 7 * BAR + 4 * BEAT - 40, top, centre, 24)
    bend(events, 7 * BAR + 4 * BEAT - 20, centre)
    bend_glide(events, 11 * BAR, 11 * BAR + 3 * BEAT, centre, centre // 2, 48)
    controller(events, 12 * BAR, 64, 0)
    bend(events, 12 * BAR + BEAT, centre)
    return events


def main():
    tempo = [(0, b"\xff\x51\x03" + TEMPO_US.to_bytes(3, "big")), (0, b"\xff\x58\x04\x04\x02\x18\x08")]
    header = b"MThd" + struct.pack(">IHHH", 6, 1, 2, PPQ)
    path = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "resources", "demo.mid")
    with open(path, "wb") as out:
        out.write(header + track(tempo) + track(piece()))
    print(os.path.normpath(path))


if __name__ == "__main__":
    main()
