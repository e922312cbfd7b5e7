#!/usr/bin/python3
"""Scores beat roads on the renders of tools/beat-train/render.sh and prints markdown:
    lightscore.py DATA_DIR SPLIT WORK_DIR ROAD...
WORK_DIR/ID.ROAD holds each road's beats ("seconds [beat-in-bar]"). Within each stretch the
truth holds for (ID.spans) and from 5 s on, as mir_eval's evaluation: beat-F (+/- 70 ms) and
CMLt against the notated grid, and light-F and light-CMLt, the best of each over the notated
grid, double tempo, and half tempo on either phase (for lights all of them are right; the
off-beat and the 2/3 levels are not). Downbeat: of a road's beats within 70 ms of a true one
whose place in the bar is known, the share that has it."""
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


def scores(truth, est, spans):
    """beat-F, CMLt, light-F, light-CMLt over the spans, weighted by their true beats."""
    sums = np.zeros(4)
    weight = 0
    for a, b in spans:
        a = max(a, FROM)
        ref = np.array([t for t, _ in truth if a <= t <= b])
        det = np.array([t for t, _ in est if a - 0.07 <= t <= b + 0.07])
        if len(ref) < 4:
            continue
        vs = variants(ref)
        f = [mir_eval.beat.f_measure(v, det) if len(v) >= 2 else 0.0 for v in vs]
        c = [mir_eval.beat.continuity(v, det)[1] if len(v) >= 2 and len(det) >= 2 else 0.0 for v in vs]
        sums += len(ref) * np.array([f[0], c[0], max(f), max(c)])
        weight += len(ref)
    return sums / weight if weight else None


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
        for it in rows:
            base = os.path.join(data, split, it[0])
            truth = load(base + ".beats")
            spans = [tuple(map(float, l.split())) for l in open(base + ".spans")]
            cells = []
            per = {}
            for r in roads:
                est = load(os.path.join(work, f"{it[0]}.{r}"))
                s = scores(truth, est, spans)
                if s is None:
                    cells.append("-")
                    continue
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
        print("| mean beat-F / CMLt | " + " | ".join(
            f"{np.mean([m[0] for m in means[r]]):.3f} / {np.mean([m[1] for m in means[r]]):.3f}" if means[r] else "-"
            for r in roads) + " |")
        print("| downbeat right (of beats hit) | " + " | ".join(
            f"{down[r][1] / down[r][0]:.2f} ({down[r][0]})" if down[r][0] else "-" for r in roads) + " |")
        if "aubiotrack" in roads:
            print("| light-F ahead of aubiotrack (renders) | " + " | ".join(
                f"{ahead[r]} of {len(means[r])}" if r != "aubiotrack" else "" for r in roads) + " |")
        print()


if __name__ == "__main__":
    main()
