#!/usr/bin/env python3
"""Rewrites a Standard MIDI File for the training renders, keeping its beats exact:
    midi_variant.py IN OUT TEMPO_FACTOR [--programs SEED] [--drums GAIN]
TEMPO_FACTOR scales every tempo (1.2 plays 20 % faster; a file without a tempo gets one);
--programs moves each program change to another instrument of its family (seeded);
--drums scales the velocities of channel 10's notes (0 leaves the drums out)."""
import random
import struct
import sys


def read_var(data, i):
    value = 0
    while True:
        b = data[i]
        i += 1
        value = (value << 7) | (b & 0x7F)
        if b < 0x80:
            return value, i


def write_var(value):
    out = [value & 0x7F]
    value >>= 7
    while value:
        out.append(0x80 | (value & 0x7F))
        value >>= 7
    return bytes(reversed(out))


def rewrite_track(data, factor, rng, drums, first):
    out = bytearray()
    i = 0
    status = 0
    pending = 0  # delta time of dropped events, carried to the next one kept
    saw_tempo = False
    if first:
        # A tempo at tick 0 ahead of all else; a later one in the file still wins.
        out += b"\x00\xff\x51\x03" + struct.pack(">I", round(500000 / factor))[1:]
    while i < len(data):
        delta, i = read_var(data, i)
        delta += pending
        pending = 0
        b = data[i]
        if b == 0xFF:
            kind = data[i + 1]
            length, j = read_var(data, i + 2)
            body = bytes(data[j:j + length])
            if kind == 0x51 and length == 3:
                saw_tempo = True
                tempo = round(int.from_bytes(body, "big") / factor)
                body = struct.pack(">I", max(1, min(tempo, 0xFFFFFF)))[1:]
            out += write_var(delta) + bytes([0xFF, kind]) + write_var(len(body)) + body
            i = j + length
            continue
        if b in (0xF0, 0xF7):
            length, j = read_var(data, i + 1)
            out += write_var(delta) + bytes(data[i:j + length])
            i = j + length
            continue
        if b & 0x80:
            status = b
            i += 1
        kind, channel = status & 0xF0, status & 0x0F
        size = 1 if kind in (0xC0, 0xD0) else 2
        args = bytearray(data[i:i + size])
        i += size
        if kind == 0xC0 and rng is not None and channel != 9:
            args[0] = (args[0] // 8) * 8 + rng.randrange(8)
        if kind == 0x90 and channel == 9 and drums is not None and args[1] > 0:
            if drums <= 0:
                pending = delta
                continue
            args[1] = max(1, min(127, round(args[1] * drums)))
        out += write_var(delta) + bytes([status]) + args
    return bytes(out), saw_tempo


def main():
    args = sys.argv[1:]
    if len(args) < 3:
        sys.exit(__doc__)
    src, dst, factor = args[0], args[1], float(args[2])
    rng = None
    drums = None
    rest = args[3:]
    while rest:
        if rest[0] == "--programs":
            rng = random.Random(int(rest[1]))
        elif rest[0] == "--drums":
            drums = float(rest[1])
        else:
            sys.exit(__doc__)
        rest = rest[2:]
    data = open(src, "rb").read()
    if data[:4] != b"MThd":
        sys.exit(f"midi_variant: {src} is not a Standard MIDI File.")
    head_len = struct.unpack(">I", data[4:8])[0]
    out = bytearray(data[:8 + head_len])
    pos = 8 + head_len
    first = True
    while pos + 8 <= len(data):
        chunk, length = data[pos:pos + 4], struct.unpack(">I", data[pos + 4:pos + 8])[0]
        body = data[pos + 8:pos + 8 + length]
        if chunk == b"MTrk":
            body, _ = rewrite_track(body, factor, rng, drums, first)
            first = False
        out += chunk + struct.pack(">I", len(body)) + body
        pos += 8 + length
    open(dst, "wb").write(out)


if __name__ == "__main__":
    main()
