#!/usr/bin/python3
"""Checks beat_score --grid against mir_eval (Debian's python3-mir-eval).

    tools/beat-eval/check_beat_score.py BEAT_SCORE [TRUTH DETECTED]...

Scores made-up trackers (jittered, double and half tempo, off-beat, drifting, with gaps,
random) and every TRUTH/DETECTED pair given with both, from 5 s on, and prints the largest
difference per measure; exits 1 when one is above 1e-3.
"""
import subprocess
import sys
import tempfile

import numpy as np
import mir_eval


def ours(tool, truth, detected):
    out = subprocess.run([tool, "--grid", truth, detected], check=True, capture_output=True,
                         text=True).stdout.split()
    return [float(x) for x in out[:5]]


def times(path):
    # The first column: beat files also carry the beat's place in the bar.
    with open(path) as f:
        return np.array([float(line.split()[0]) for line in f if line.split()])


def theirs(truth, detected):
    ref = mir_eval.beat.trim_beats(times(truth))
    est = mir_eval.beat.trim_beats(times(detected))
    f = mir_eval.beat.f_measure(ref, est)
    return [f, *mir_eval.beat.continuity(ref, est)]


def made_up(rng):
    period = rng.uniform(0.3, 0.9)
    truth = np.cumsum(np.full(int(60 / period), period) * rng.uniform(0.98, 1.02)) + 0.5
    kind = rng.integers(6)
    if kind == 0:
        det = truth + rng.normal(0, 0.03, truth.size)
    elif kind == 1:
        det = np.sort(np.concatenate([truth, truth[:-1] + np.diff(truth) / 2]))
    elif kind == 2:
        half = truth[rng.integers(2)::2]
        det = half + rng.normal(0, 0.02, half.size)
    elif kind == 3:
        det = truth[:-1] + np.diff(truth) / 2
    elif kind == 4:
        det = truth * rng.uniform(0.97, 1.03)
        det = np.delete(det, rng.choice(det.size, det.size // 5, replace=False))
    else:
        det = np.sort(rng.uniform(0, truth[-1], truth.size))
    return truth, np.sort(det[det > 0])


def main():
    tool = sys.argv[1]
    pairs = list(zip(sys.argv[2::2], sys.argv[3::2]))
    worst = np.zeros(5)
    rng = np.random.default_rng(22)
    with tempfile.TemporaryDirectory() as tmp:
        for i in range(200):
            truth, det = made_up(rng)
            t, d = f"{tmp}/t{i}", f"{tmp}/d{i}"
            np.savetxt(t, truth, fmt="%.6f")
            np.savetxt(d, det, fmt="%.6f")
            pairs.append((t, d))
        for truth, det in pairs:
            diff = np.abs(np.array(ours(tool, truth, det)) - np.array(theirs(truth, det)))
            if diff.max() > 1e-3:
                print(f"differs: {truth} {det}: {diff}")
            worst = np.maximum(worst, diff)
    names = ["F", "CMLc", "CMLt", "AMLc", "AMLt"]
    print(f"{len(pairs)} pairs; largest difference: " +
          ", ".join(f"{n} {w:.5f}" for n, w in zip(names, worst)))
    return 0 if worst.max() <= 1e-3 else 1


if __name__ == "__main__":
    sys.exit(main())
