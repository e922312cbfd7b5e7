#!/usr/bin/env python3
"""The tempo of an LMMS (.mmp, .mmpz) or Hydrogen (.h2song) project, for its beat grid:
    project_tempo.py PROJECT
prints "BPM BEATS_IN_A_BAR" (0 where the bar is not a whole number of quarter notes) and
exits 1 where the tempo is not one number for the whole song (automated in LMMS, a tempo
timeline in Hydrogen): then the grid from the file alone would not be exact."""
import re
import sys
import zlib


def lmms(text):
    head = re.search(r"<head\b[^>]*>", text)
    # An automated tempo is saved as an element of its own, with an id to automate it by.
    if not head or re.search(r"<bpm\b", text):
        return None
    attrs = dict(re.findall(r'(\w+)="([^"]*)"', head.group(0)))
    if "bpm" not in attrs:
        return None
    num, den = int(attrs.get("timesig_numerator", 4)), int(attrs.get("timesig_denominator", 4))
    return float(attrs["bpm"]), num if den == 4 else 0


def hydrogen(text):
    bpm = re.search(r"<bpm>([0-9.]+)</bpm>", text)
    if not bpm or re.search(r"<newBPM>", text):
        return None
    # Hydrogen counts 48 ticks to a quarter note; a pattern of 192 is a bar of four.
    sizes = set(re.findall(r"<size>([0-9]+)</size>", text))
    return float(bpm.group(1)), 4 if sizes == {"192"} else 0


def main():
    if len(sys.argv) != 2:
        sys.exit(__doc__)
    path = sys.argv[1]
    data = open(path, "rb").read()
    if path.endswith(".h2song"):
        found = hydrogen(data.decode("utf-8", "replace"))
    else:
        if path.endswith(".mmpz"):  # Qt's qCompress: the length, then zlib
            data = zlib.decompress(data[4:])
        found = lmms(data.decode("utf-8", "replace"))
    if found is None:
        sys.exit(f"project_tempo: {path} has no single tempo.")
    print(f"{found[0]:g} {found[1]}")


if __name__ == "__main__":
    main()
