#!/usr/bin/env python3
"""Where two offline trackers agree, beat for beat:
    agree.py BEATS_A BEATS_B OUT_BEATS OUT_SPANS
Writes the beats both place within 70 ms of each other (their mean, "seconds 0": the bar is
not known) in runs of at least MIN_RUN in a row at a steady period, and those runs' stretches
("start end", from half a period before the first to half after the last). Elsewhere they
disagree, and nothing is said."""
import sys

WINDOW = 0.07
MIN_RUN = 8
STEADY = 0.15  # a period may differ this much from the run's last


def load(path):
    return [float(line.split()[0]) for line in open(path) if line.strip()]


def main():
    if len(sys.argv) != 5:
        sys.exit(__doc__)
    a, b = load(sys.argv[1]), load(sys.argv[2])
    pairs = []
    j = 0
    for t in a:
        while j < len(b) and b[j] < t - WINDOW:
            j += 1
        if j < len(b) and abs(b[j] - t) <= WINDOW:
            pairs.append(((t + b[j]) / 2, True))
            j += 1
        else:
            pairs.append((t, False))
    runs, run = [], []
    for t, ok in pairs:
        steady = len(run) < 2 or abs((t - run[-1]) - (run[-1] - run[-2])) <= STEADY * (run[-1] - run[-2])
        if ok and steady:
            run.append(t)
            continue
        if len(run) >= MIN_RUN:
            runs.append(run)
        run = [t] if ok else []
    if len(run) >= MIN_RUN:
        runs.append(run)
    with open(sys.argv[3], "w") as beats, open(sys.argv[4], "w") as spans:
        for r in runs:
            half = (r[-1] - r[0]) / (len(r) - 1) / 2
            spans.write(f"{r[0] - half:.4f} {r[-1] + half:.4f}\n")
            for t in r:
                beats.write(f"{t:.4f} 0\n")


if __name__ == "__main__":
    main()
