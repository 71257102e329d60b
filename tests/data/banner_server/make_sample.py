#!/usr/bin/env python3
"""Draws the sample banner pictures (plain PNG, written with zlib only) into this folder.

The folder is a banner server: serve it on loopback and point the game at it, e.g.
  python3 -m http.server 8765 --bind 127.0.0.1 -d tests/data/banner_server
"""
import os
import struct
import zlib

HERE = os.path.dirname(os.path.abspath(__file__))


def png(width, height, pixel):
    rows = b"".join(b"\0" + b"".join(bytes(pixel(x, y)) for x in range(width)) for y in range(height))

    def chunk(kind, data):
        return struct.pack(">I", len(data)) + kind + data + struct.pack(">I", zlib.crc32(kind + data))

    return (b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", struct.pack(">IIBBBBB", width, height, 8, 6, 0, 0, 0))
            + chunk(b"IDAT", zlib.compress(rows, 9)) + chunk(b"IEND", b""))


def banner(width, height, base, accent, stripes):
    """A dark plate with a colour band, `stripes` rounds drawn as bars and a thin frame."""
    def pixel(x, y):
        if x < 3 or y < 3 or x >= width - 3 or y >= height - 3:
            return accent + (255,)
        t = y / height
        colour = tuple(int(c * (0.6 + 0.4 * (1 - t))) for c in base)
        slot = width // (stripes + 1)
        cx = (x + slot // 2) % slot
        if height * 0.25 < y < height * 0.75 and slot * 0.35 < cx < slot * 0.65 and slot // 2 < x < width - slot // 2:
            tip = y < height * 0.35
            colour = (235, 200, 90) if not tip else (190, 120, 60)
        return colour + (255,)
    return png(width, height, pixel)


def write(name, data):
    with open(os.path.join(HERE, name), "wb") as f:
        f.write(data)


themes = [((40, 60, 90), (230, 190, 80)), ((70, 40, 40), (240, 120, 60)), ((40, 70, 50), (140, 220, 120))]
for i, (base, accent) in enumerate(themes, 1):
    write("salvo.wide.play_%d.png" % i, banner(480, 120, base, accent, 3 + i))
    write("rotor.one.play_%d.png" % i, banner(160, 160, accent, base, i))
    write("rotor.two.play_%d.png" % i, banner(160, 160, base[::-1], accent[::-1], i + 1))
write("salvo.wide.play.txt", b"salvo sample banners")
write("rotor.one.play.txt", b"id=org.salvo.sample_one")
write("rotor.two.play.txt", b"id=org.salvo.sample_two")
