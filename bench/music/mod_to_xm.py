#!/usr/bin/env python3
"""Converts a ProTracker-style MOD (4, 6 or 8 channels) into an XM module.

Real MODs are the commonest 4-channel tracker music, and the player reads only
XM, so this makes measurement input of them: the notes, instruments, effects
and sample data are kept as they are; the module uses the Amiga frequency
table, as MODs do. Only what a MOD has is carried over (no volume column, no
envelopes, centre panning).

    bench/music/mod_to_xm.py song.mod song.xm
"""
import struct
import sys

CHANNEL_TAGS = {b"M.K.": 4, b"M!K!": 4, b"FLT4": 4, b"4CHN": 4, b"6CHN": 6, b"8CHN": 8, b"OCTA": 8, b"CD81": 8}

# ProTracker periods for finetune 0, from C-1 to B-3.
PERIODS = [856, 808, 762, 720, 678, 640, 604, 570, 538, 508, 480, 453,
           428, 404, 381, 360, 339, 320, 302, 285, 269, 254, 240, 226,
           214, 202, 190, 180, 170, 160, 151, 143, 135, 127, 120, 113]


def note_of(period):
    """The XM note (1 = C-0) of a MOD period: C-1 (856) is C-3 of an XM."""
    if period == 0:
        return 0
    nearest = min(range(len(PERIODS)), key=lambda i: abs(PERIODS[i] - period))
    return 3 * 12 + nearest + 1


def convert(mod):
    if len(mod) < 1084:
        raise ValueError("too short for a MOD")
    channels = CHANNEL_TAGS.get(mod[1080:1084])
    if channels is None:
        raise ValueError("unknown MOD tag %r" % mod[1080:1084])
    title = mod[0:20]
    samples = []
    for i in range(31):
        name, length, finetune, volume, loop_start, loop_length = struct.unpack_from(">22sHBBHH", mod, 20 + 30 * i)
        samples.append(dict(name=name, length=length * 2, finetune=(finetune & 15) - 16 * (finetune & 8 > 0),
                            volume=min(volume, 64), loop_start=loop_start * 2, loop_length=loop_length * 2))
    song_length = mod[950]
    orders = list(mod[952:952 + 128])
    pattern_count = max(orders) + 1
    pattern_bytes = 64 * channels * 4
    offset = 1084

    out = bytearray()
    out += b"Extended Module: " + title.ljust(20, b"\0")[:20] + b"\x1a" + b"mod_to_xm".ljust(20, b"\0")
    out += struct.pack("<H", 0x0104)
    out += struct.pack("<IHHHHHHHH", 276, song_length, 0, channels, pattern_count, 31, 0, 6, 125)
    out += bytes(orders[:song_length]).ljust(256, b"\0")

    for p in range(pattern_count):
        cells = bytearray()
        for row in range(64):
            for channel in range(channels):
                a, b, c, d = mod[offset + (row * channels + channel) * 4:offset + (row * channels + channel) * 4 + 4]
                instrument = (a & 0xF0) | (c >> 4)
                period = ((a & 0x0F) << 8) | b
                effect, param = c & 0x0F, d
                cells += bytes([note_of(period), instrument, 0, effect, param])
        offset += pattern_bytes
        out += struct.pack("<IBHH", 9, 0, 64, len(cells)) + cells

    data_offset = offset
    for s in samples:
        data = mod[data_offset:data_offset + s["length"]]
        data_offset += s["length"]
        if len(data) == 0:
            out += struct.pack("<I22sBH", 29, s["name"], 0, 0)
            continue
        out += struct.pack("<I22sBH", 263, s["name"], 0, 1)
        out += struct.pack("<I", 40) + bytes(96) + bytes(48) + bytes(48)
        out += bytes([0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0]) + struct.pack("<HH", 0, 0) + bytes(20)
        looped = s["loop_length"] > 2 and s["loop_start"] + s["loop_length"] <= len(data)
        out += struct.pack("<IIIBbBBbB22s", len(data), s["loop_start"] if looped else 0,
                           s["loop_length"] if looped else 0, s["volume"], s["finetune"] * 16,
                           1 if looped else 0, 128, 0, 0, s["name"])
        previous = 0
        for value in data:  # XM stores 8-bit samples as differences
            value = value - 256 if value > 127 else value
            out.append((value - previous) & 0xFF)
            previous = value
    return bytes(out)


def main():
    if len(sys.argv) != 3:
        sys.exit("usage: mod_to_xm.py in.mod out.xm")
    with open(sys.argv[1], "rb") as f:
        xm = convert(f.read())
    with open(sys.argv[2], "wb") as f:
        f.write(xm)


if __name__ == "__main__":
    main()
