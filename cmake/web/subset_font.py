#!/usr/bin/env python3
"""Cuts the game's font down to the characters the game can show, for the page's first download
(DejaVu Sans is 760 kB, most of it scripts the game never writes). Kept: printable ASCII, Latin-1,
the general punctuation block, and every other character found in the text files under the
folders given (the game's sources and data: labels, gun names, language files). Glyph shapes,
hinting and kerning stay as they are, so the text looks as on the desktop.

    subset_font.py FONT OUT FOLDER...
"""
import os
import sys

from fontTools import subset

TEXT = (".cpp", ".h", ".json", ".txt", ".gun", ".py", ".svg")
RANGES = "U+0020-007E,U+00A0-00FF,U+2000-206F"


def characters(folders):
    found = set()
    for folder in folders:
        for root, _, files in os.walk(folder):
            for name in files:
                if not name.endswith(TEXT) and "." in name:
                    continue
                try:
                    with open(os.path.join(root, name), encoding="utf-8") as f:
                        found.update(c for c in f.read() if ord(c) > 0x7E)
                except (UnicodeDecodeError, OSError):
                    continue  # not text
    return "".join(sorted(found))


def main():
    if len(sys.argv) < 4:
        sys.exit("usage: subset_font.py FONT OUT FOLDER...")
    font, out, folders = sys.argv[1], sys.argv[2], sys.argv[3:]
    os.makedirs(os.path.dirname(out) or ".", exist_ok=True)
    subset.main([font, "--unicodes=" + RANGES, "--text=" + characters(folders), "--layout-features=*",
                 "--output-file=" + out])
    print(f"subset_font: {os.path.getsize(font)} bytes -> {os.path.getsize(out)} bytes")


if __name__ == "__main__":
    main()
