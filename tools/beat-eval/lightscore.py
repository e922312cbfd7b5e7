#!/usr/bin/python3
"""Scores beat roads on the renders of tools/beat-train/render.sh and prints markdown:
    lightscore.py DATA_DIR SPLIT WORK_DIR ROAD...
WORK_DIR/ID.ROAD holds each road's beats ("seconds [beat-in-bar]"). Within each stretch the
truth holds for (ID.spans) and from 5 s on, as mir_eval's evaluation: beat-F (+/- 70 ms), CMLt
and AMLt against the notated grid, and light-F and light-CMLt, the best of each over the notated
grid, double tempo, and half tempo on either phase (for lights all of them are right; the
off-beat and the 2/3 levels are not). Downbeat: of a road's beats within 70 ms of a true one
whose place in the bar is known, the share that has it. Lock time: from the first stretch's
start to the first of four beats running within 70 ms of one light level."""
import os
import sys
from collections import defaultdict

import mir_eval
import numpy as np

FROM = 5.0


def load(path):
    rows = []
    if os.path.exists(path):
        for line in open(path):
            f = line.split()
            if f:
                rows.append((float(f[0]), int(f[1]) if len(f) > 1 else 0))
    return rows


def variants(ref):
    mids = (ref[:-1] + ref[1:]) / 2
    return [ref, np.sort(np.concatenate([ref, mids])), ref[0::2], ref[1::2]]


def lock_time(ref_variants, det, start):
    """Seconds from start to the first of four estimated beats running that each fall within
    70 ms of a beat of one light level; None where that never happens."""
    hit = [any(len(v) and np.min(np.abs(v - t)) <= 0.07 for v in ref_variants) for t in det]
    for i in range(len(det) - 3):
        if all(hit[i:i + 4]):
            return det[i] - start
    return None


def scores(truth, est, spans):
    """beat-F, CMLt, light-F, light-CMLt, AMLt over the spans, weighted by their true beats,
    and the lock time in the first span (None where it never locks)."""
    sums = np.zeros(5)
    lock = None
    first = True
    weight = 0
    for start, b in spans:
        if first:
            # Locking is timed from the first stretch's own start, scores from FROM on.
            whole = np.array([t for t, _ in truth if start <= t <= b])
            if len(whole) >= 4:
                lock = lock_time(variants(whole),
                                 np.array([t for t, _ in est if start - 0.07 <= t <= b + 0.07]),
                                 start)
            first = False
        a = max(start, FROM)
        ref = np.array([t for t, _ in truth if a <= t <= b])
        det = np.array([t for t, _ in est if a - 0.07 <= t <= b + 0.07])
        if len(ref) < 4:
            continue
        vs = variants(ref)
        f = [mir_eval.beat.f_measure(v, det) if len(v) >= 2 else 0.0 for v in vs]
        cont = [mir_eval.beat.continuity(v, det) if len(v) >= 2 and len(det) >= 2 else (0.0,) * 4
                for v in vs]
        c = [x[1] for x in cont]
        sums += len(ref) * np.array([f[0], c[0], max(f), max(c), cont[0][3]])
        weight += len(ref)
    return (sums / weight, lock) if weight else None


def downbeat(truth, est):
    hit = right = 0
    for t, bar in est:
        if t < FROM:
            continue
        near = [b for s, b in truth if abs(s - t) <= 0.07 and b > 0]
        if near and bar > 0:
            hit += 1
            right += near[0] == bar
    return hit, right


def main():
    if len(sys.argv) < 5:
        sys.exit(__doc__)
    data, split, work, roads = sys.argv[1], sys.argv[2], sys.argv[3], sys.argv[4:]
    items = [l.split() for l in open(os.path.join(data, "items.txt")) if l.split()[1] == split]
    by_kind = defaultdict(list)
    for it in items:
        by_kind[it[2]].append(it)
    for kind in ("midi", "module", "real", "project"):
        rows = by_kind.get(kind)
        if not rows:
            continue
        print(f"#### {split}: {kind} ({len(rows)} renders, packages {', '.join(sorted({r[3] for r in rows}))})")
        print()
        print("| render | " + " | ".join(roads) + " |")
        print("|---|" + "---|" * len(roads))
        means = defaultdict(list)
        down = defaultdict(lambda: [0, 0])
        ahead = defaultdict(int)
        locks = defaultdict(list)
        for it in rows:
            base = os.path.join(data, split, it[0])
            truth = load(base + ".beats")
            spans = [tuple(map(float, l.split())) for l in open(base + ".spans")]
            cells = []
            per = {}
            for r in roads:
                est = load(os.path.join(work, f"{it[0]}.{r}"))
                res = scores(truth, est, spans)
                if res is None:
                    cells.append("-")
                    continue
                s, lock = res
                locks[r].append(lock)
                per[r] = s
                means[r].append(s)
                h, ok = downbeat(truth, est)
                down[r][0] += h
                down[r][1] += ok
                cells.append(f"{s[2]:.2f} / {s[3]:.2f}")
            if "aubiotrack" in per:
                for r in per:
                    ahead[r] += per[r][2] > per["aubiotrack"][2]
            if per:
                print(f"| {it[0]} | " + " | ".join(cells) + " |")
        print("| **mean light-F / light-CMLt** | " + " | ".join(
            f"**{np.mean([m[2] for m in means[r]]):.3f} / {np.mean([m[3] for m in means[r]]):.3f}**" if means[r] else "-"
            for r in roads) + " |")
        print("| mean beat-F / CMLt / AMLt | " + " | ".join(
            f"{np.mean([m[0] for m in means[r]]):.3f} / {np.mean([m[1] for m in means[r]]):.3f}"
            f" / {np.mean([m[4] for m in means[r]]):.3f}" if means[r] else "-"
            for r in roads) + " |")
        print("| lock time, median s (never locked) | " + " | ".join(
            f"{np.median([x for x in locks[r] if x is not None]):.1f} ({sum(x is None for x in locks[r])})"
            if any(x is not None for x in locks[r]) else "-" for r in roads) + " |")
        print("| downbeat right (of beats hit) | " + " | ".join(
            f"{down[r][1] / down[r][0]:.2f} ({down[r][0]})" if down[r][0] else "-" for r in roads) + " |")
        if "aubiotrack" in roads:
            print("| light-F ahead of aubiotrack (renders) | " + " | ".join(
                f"{ahead[r]} of {len(means[r])}" if r != "aubiotrack" else "" for r in roads) + " |")
        print()


if __name__ == "__main__":
    main()
