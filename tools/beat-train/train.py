#!/usr/bin/python3
"""Trains the beat and downbeat activation on what render.sh made, on the CPU:
    tools/beat-train/train.py DATA_DIR [--steps N] [--threads N] [--seed N] [--out DIR]
                              [--dilations 1,2,4,8,16,32] [--channels N] [--stretch N] [--shift N]
                              [--phase-task W]
(about 20-30 minutes on 6 threads of a 2020s x86 core, most of it the 8000 steps)
Writes src/follow/BeatNetWeights.inc (the weights, compiled into zrvfollow) and
tests/follow/data/beatnet_reference.txt (what this network says on a fixed signal, which
the C++ inference is tested against). Only the items of DATA_DIR/items.txt in the split
"train" are read; the held-out packages are never seen here.

The front end (written again in src/follow/BeatNet.cpp, and the two must agree): 44.1 kHz
mono, a frame every 441 samples (100 a second), a periodic Hann window over the newest
1024 samples, the FFT's magnitudes summed into bands a sixth of an octave wide from 30 Hz
(bins merged where a band is narrower than one), log10(1 + 100 x), and each band's rise
since the frame before (never below 0). The network: a causal convolution over three
frames, ReLU, then residual blocks of causal dilated convolutions (ReLU), and two outputs
(beat, downbeat) through a sigmoid; it never looks ahead of the newest frame."""
import argparse
import math
import os
import random
import sys
import time

import numpy as np
import torch

RATE = 44100
HOP = 441
WINDOW = 1024
CHANNELS = 32
KERNEL = 3
DILATIONS = (1, 2, 4, 8, 16, 32)  # it hears 1.3 s back
CHUNK = 600  # frames a training sequence holds (6 s)


def reach(dilations):
    """Frames the network hears, the newest one included."""
    return KERNEL + (KERNEL - 1) * sum(dilations)

here = os.path.dirname(os.path.abspath(__file__))
root = os.path.dirname(os.path.dirname(here))


def band_edges():
    """FFT bin edges of the bands: band i sums bins edges[i] .. edges[i + 1] - 1."""
    bin_hz = RATE / WINDOW
    edges = []
    f = 30.0
    while f < 16000.0:
        b = max(1, int(round(f / bin_hz)))
        if not edges or b > edges[-1]:
            edges.append(b)
        f *= 2 ** (1 / 6)
    edges.append(int(round(16000.0 / bin_hz)))
    return edges


EDGES = band_edges()
BANDS = len(EDGES) - 1
FEATURES = 2 * BANDS


def hann():
    n = np.arange(WINDOW)
    return 0.5 - 0.5 * np.cos(2 * np.pi * n / WINDOW)


def features(samples, hop=HOP):
    """Frames of the front end for mono float samples: [frames, FEATURES] float64. Another hop
    than the front end's hears the music faster (a longer hop) or slower, at the same pitch."""
    frames = (len(samples) - HOP) // hop + 1 if len(samples) >= HOP else 0
    padded = np.concatenate([np.zeros(WINDOW - HOP), samples])
    idx = np.arange(WINDOW)[None, :] + hop * np.arange(frames)[:, None]
    mag = np.abs(np.fft.rfft(padded[idx] * hann()[None, :], axis=1))
    bands = np.stack([mag[:, EDGES[i]:EDGES[i + 1]].sum(axis=1) for i in range(BANDS)], axis=1)
    level = np.log10(1 + 100 * bands)
    rise = np.maximum(0, np.diff(level, axis=0, prepend=np.zeros((1, BANDS))))
    return np.concatenate([level, rise], axis=1)


def read_wav(path):
    import wave

    with wave.open(path) as w:
        assert w.getframerate() == RATE and w.getnchannels() == 1 and w.getsampwidth() == 2, path
        data = np.frombuffer(w.readframes(w.getnframes()), dtype="<i2")
    return data.astype(np.float64) / 32768


def read_beats(beats_path, speed=1.0):
    """The truth's beats as (frame, place in bar), the frame fractional; speed is how much
    faster than written the frames hear the music."""
    beats = []
    for line in open(beats_path):
        t, in_bar = line.split()
        beats.append((float(t) / speed * 100, in_bar))
    return beats


def targets(beats, spans_path, frames, speed=1.0):
    """Beat and downbeat targets per frame, and the weights that say where each is known."""
    beat = np.zeros(frames)
    down = np.zeros(frames)
    mask = np.zeros(frames)
    known_bar = False
    for line in open(spans_path):
        a, b = (float(x) for x in line.split())
        a, b = a / speed, b / speed
        mask[max(0, int(a * 100)):min(frames, int(b * 100) + 1)] = 1
    for at, in_bar in beats:
        k = int(math.floor(at))
        for j, v in ((k - 1, 0.5), (k, 1.0), (k + 1, 0.5)):
            if 0 <= j < frames:
                beat[j] = max(beat[j], v)
                if in_bar == "1":
                    down[j] = max(down[j], v)
        if in_bar != "0":
            known_bar = True
    return beat, down, mask, mask * (1.0 if known_bar else 0.0)


def beat_phase(beats, mask):
    """Where each frame is between its beats, as the cosine and sine of the beat's phase, and
    where that is known (within the truth's spans, between beats under 2 s apart)."""
    at = [frame for frame, _ in beats]
    frames = len(mask)
    out = np.zeros((frames, 3))
    for a, b in zip(at, at[1:]):
        if not 0 < b - a < 200:
            continue
        for k in range(max(0, math.ceil(a)), min(frames, math.ceil(b))):
            phase = 2 * math.pi * (k - a) / (b - a)
            out[k] = (math.cos(phase), math.sin(phase), mask[k])
    return out


class Net(torch.nn.Module):
    def __init__(self, dropout=0.0, dilations=DILATIONS, channels=CHANNELS, phase=False):
        super().__init__()
        self.dilations = tuple(dilations)
        self.drop = torch.nn.Dropout(dropout)
        self.first = torch.nn.Conv1d(FEATURES, channels, KERNEL)
        self.blocks = torch.nn.ModuleList(
            torch.nn.Conv1d(channels, channels, KERNEL, dilation=d) for d in self.dilations)
        # With phase, two more outputs learn where in the beat the music is; only the beat and
        # the downbeat are exported.
        self.out = torch.nn.Conv1d(channels, 4 if phase else 2, 1)

    def forward(self, x):  # x: [batch, frames, FEATURES], already normalised
        y = torch.relu(self.first(torch.nn.functional.pad(x.transpose(1, 2), (KERNEL - 1, 0))))
        for d, block in zip(self.dilations, self.blocks):
            y = y + self.drop(torch.relu(block(torch.nn.functional.pad(y, ((KERNEL - 1) * d, 0)))))
        return self.out(y).transpose(1, 2)  # logits [batch, frames, 2 or 4]


def reference_signal():
    """3 s that C++ makes the same way: a noise burst every 0.5 s and a quiet 220 Hz tone."""
    n = 3 * RATE
    out = np.zeros(n)
    x = 12345
    for i in range(n):
        x = (1103515245 * x + 12345) % 2147483648
        noise = x / 1073741824.0 - 1.0
        since = i % (RATE // 2)
        out[i] = 0.5 * noise * math.exp(-since / 2000.0) + 0.1 * math.sin(2 * math.pi * 220 * i / RATE)
    return out


def cpp_float(v):
    text = f"{v:.7g}"
    return text + ("f" if any(c in text for c in ".e") else ".0f")  # "1f" would not compile


def cpp_array(name, values):
    body = ", ".join(cpp_float(v) for v in np.asarray(values, dtype=np.float64).ravel())
    return f"constexpr std::array<float, {np.asarray(values).size}> {name} = {{{body}}};\n"


def export(net, mean, std, steps, seconds, threads, items, out):
    sd = {k: v.detach().numpy().astype(np.float64) for k, v in net.state_dict().items()}
    dil = net.dilations
    path = os.path.join(out or root, "src/follow/BeatNetWeights.inc")
    os.makedirs(os.path.dirname(path), exist_ok=True)
    with open(path, "w") as f:
        f.write("// Written by tools/beat-train/train.py "
                f"({steps} steps, {seconds / 60:.0f} min on {threads} threads, {items} renders).\n")
        f.write("// clang-format off\n")
        f.write(f"constexpr std::array<int, {len(EDGES)}> kBandEdges = {{{', '.join(map(str, EDGES))}}};\n")
        f.write(cpp_array("kFeatureMean", mean))
        f.write(cpp_array("kFeatureScale", 1.0 / std))
        f.write(f"constexpr std::array<int, {len(dil)}> kDilations = {{{', '.join(map(str, dil))}}};\n")
        f.write(cpp_array("kFirstWeight", sd["first.weight"]))  # [out][in][k], k = 2 newest
        f.write(cpp_array("kFirstBias", sd["first.bias"]))
        f.write(cpp_array("kBlockWeight", np.stack([sd[f"blocks.{i}.weight"] for i in range(len(dil))])))
        f.write(cpp_array("kBlockBias", np.stack([sd[f"blocks.{i}.bias"] for i in range(len(dil))])))
        f.write(cpp_array("kOutWeight", sd["out.weight"][:2]))  # [beat down][channel]
        f.write(cpp_array("kOutBias", sd["out.bias"][:2]))
        f.write("// clang-format on\n")
    feats = features(reference_signal())
    with torch.no_grad():
        x = torch.tensor((feats - mean) / std, dtype=torch.float32)[None]
        act = torch.sigmoid(net(x))[0].numpy()
    ref = os.path.join(out or root, "tests/follow/data/beatnet_reference.txt")
    os.makedirs(os.path.dirname(ref), exist_ok=True)
    with open(ref, "w") as f:
        f.write("# frame, the front end's first band and its rise, beat, downbeat (train.py)\n")
        for k in range(len(feats)):
            f.write(f"{k} {feats[k, 0]:.6f} {feats[k, BANDS]:.6f} {act[k, 0]:.6f} {act[k, 1]:.6f}\n")
    print(f"train: wrote {path} and {ref}")


def main():
    p = argparse.ArgumentParser()
    p.add_argument("data")
    p.add_argument("--steps", type=int, default=8000)
    p.add_argument("--threads", type=int, default=6)
    p.add_argument("--seed", type=int, default=1)
    p.add_argument("--batch", type=int, default=64)
    p.add_argument("--out", help="write the two files under this folder, not the tree's")
    p.add_argument("--dropout", type=float, default=0.0)
    p.add_argument("--weight-decay", type=float, default=0.0)
    p.add_argument("--exclude", default="", help="packages (comma-separated) left out, to validate on")
    p.add_argument("--tilt", type=float, default=0.0,
                   help="largest random tilt of the levels from the lowest band to the highest, in log10")
    p.add_argument("--band-mask", type=int, default=0,
                   help="hide a random run of up to this many bands in each sequence (0: none)")
    p.add_argument("--channels", type=int, default=CHANNELS, help="channels of each layer")
    p.add_argument("--phase-task", type=float, default=0.0,
                   help="also learn the beat's phase at every frame, its loss weighed so (0: not)")
    p.add_argument("--stretch", type=int, default=0,
                   help="also hear each render this many more times, each at a speed of 0.8-1.25")
    p.add_argument("--shift", type=int, default=0,
                   help="move each sequence's bands by up to this many, up or down (0: none)")
    p.add_argument("--dilations", default=",".join(map(str, DILATIONS)),
                   help="dilations of the residual blocks (comma-separated); each doubling hears twice as far back")
    a = p.parse_args()
    dilations = tuple(int(d) for d in a.dilations.split(","))
    if not dilations or min(dilations) < 1:
        sys.exit("train: --dilations takes whole numbers of at least 1, like 1,2,4,8.")
    if reach(dilations) > CHUNK // 2:  # most of each sequence should hear a full context
        sys.exit(f"train: the network hears {reach(dilations)} frames, more than half of a "
                 f"{CHUNK}-frame training sequence; use fewer or smaller dilations.")
    torch.set_num_threads(a.threads)
    torch.manual_seed(a.seed)
    rng = random.Random(a.seed)
    np.random.seed(a.seed)
    start = time.time()

    items = []
    renders = 0  # as written; items holds the stretched copies too
    for line in open(os.path.join(a.data, "items.txt")):
        name, split, kind, package = line.split()[:4]
        if split != "train" or package in a.exclude.split(","):
            continue
        base = os.path.join(a.data, split, name)
        samples = read_wav(base + ".wav")
        # Each render as written, and a.stretch more at speeds drawn from its name, so that
        # no tempo is learnt as a song's own.
        speeds = [1.0] + [random.Random(f"{a.seed} {name} {i}").uniform(math.log(0.8), math.log(1.25))
                          for i in range(a.stretch)]
        for i, sp in enumerate(speeds):
            hop = HOP if i == 0 else int(round(HOP * math.exp(sp)))
            x = features(samples, hop).astype(np.float32)
            beats = read_beats(base + ".beats", hop / HOP)
            beat, down, mask, dmask = targets(beats, base + ".spans", len(x), hop / HOP)
            if mask.sum() < CHUNK / 4:
                continue
            y = np.stack([beat, down, mask, dmask], axis=1)
            if a.phase_task:
                y = np.concatenate([y, beat_phase(beats, mask)], axis=1)
            items.append((kind, x, y.astype(np.float32)))
            renders += i == 0
    if not items:
        sys.exit("train: no training items; run render.sh first.")
    allx = np.concatenate([x for _, x, _ in items])
    mean, std = allx.mean(axis=0), allx.std(axis=0) + 1e-3
    kinds = sorted({k for k, _, _ in items})
    # A project's song is drawn as often as a module's: both are a sequencer's exact grid, and
    # the few projects would otherwise weigh as much as all the MIDI songs.
    pool_of = {"project": "module"}
    pools = {}
    for it in items:
        pools.setdefault(pool_of.get(it[0], it[0]), []).append(it)
    pool_names = sorted(pools)
    print(f"train: {renders} renders, {len(items)} with the stretched ones ({', '.join(f'{k} {sum(1 for i in items if i[0] == k)}' for k in kinds)}),"
          f" {len(allx) / 360000:.1f} h, {BANDS} bands; read in {time.time() - start:.0f} s")

    net = Net(a.dropout, dilations, a.channels, a.phase_task > 0)
    print(f"train: dilations {','.join(map(str, dilations))}, hears {reach(dilations) / 100:.2f} s back")
    opt = torch.optim.AdamW(net.parameters(), lr=2e-3, weight_decay=a.weight_decay)
    sched = torch.optim.lr_scheduler.OneCycleLR(opt, max_lr=3e-3, total_steps=a.steps)
    pos_weight = torch.tensor([4.0, 8.0])
    seen = 0.0
    for step in range(a.steps):
        xs, ys = [], []
        for _ in range(a.batch):
            pool = pools[pool_names[rng.randrange(len(pool_names))]]  # each kind of music as often
            _, x, y = pool[rng.randrange(len(pool))]
            at = rng.randrange(max(1, len(x) - CHUNK))
            cx, cy = x[at:at + CHUNK], y[at:at + CHUNK]
            if len(cx) < CHUNK:
                cx = np.pad(cx, ((0, CHUNK - len(cx)), (0, 0)))
                cy = np.pad(cy, ((0, CHUNK - len(cy)), (0, 0)))
            gain = rng.uniform(-0.3, 0.3)  # a louder or quieter master, as log10 levels move
            cx = cx.copy()
            cx[:, :BANDS] += gain
            if a.shift:  # another key or register; the bands at the edge are repeated
                k = rng.randint(-a.shift, a.shift)
                src = np.clip(np.arange(BANDS) - k, 0, BANDS - 1)
                cx = np.concatenate([cx[:, src], cx[:, BANDS + src]], axis=1)
            if a.tilt:  # a brighter or duller mix; the rises, differences of levels, stay
                cx[:, :BANDS] += rng.uniform(-a.tilt, a.tilt) * np.linspace(-0.5, 0.5, BANDS, dtype=np.float32)
            xs.append(cx)
            ys.append(cy)
        xn = (np.stack(xs) - mean) / std
        for b in range(len(xn) if a.band_mask else 0):  # the net may not lean on one band alone
            width = rng.randint(1, a.band_mask)
            lo = rng.randrange(BANDS - width + 1)
            xn[b, :, lo:lo + width] = 0
            xn[b, :, BANDS + lo:BANDS + lo + width] = 0
        x = torch.tensor(xn, dtype=torch.float32)
        y = torch.tensor(np.stack(ys))
        logits = net(x)
        loss_all = torch.nn.functional.binary_cross_entropy_with_logits(
            logits[..., :2], y[..., :2], pos_weight=pos_weight, reduction="none")
        w = y[..., 2:4]
        loss = (loss_all * w).sum() / w.sum().clamp(min=1)
        if a.phase_task:
            pw = y[..., 6]
            err = ((torch.tanh(logits[..., 2:4]) - y[..., 4:6]) ** 2).sum(dim=-1)
            loss = loss + a.phase_task * (err * pw).sum() / pw.sum().clamp(min=1)
        opt.zero_grad()
        loss.backward()
        torch.nn.utils.clip_grad_norm_(net.parameters(), 1.0)
        opt.step()
        sched.step()
        seen = 0.98 * seen + 0.02 * loss.item() if step else loss.item()
        if step % 200 == 0 or step == a.steps - 1:
            print(f"train: step {step} loss {seen:.4f} ({time.time() - start:.0f} s)", flush=True)
    seconds = time.time() - start
    net.eval()
    print(f"train: {a.steps} steps in {seconds / 60:.1f} min on {a.threads} threads"
          f" ({os.cpu_count()} cores here), seed {a.seed}")
    export(net, mean, std, a.steps, seconds, a.threads, renders, a.out)


if __name__ == "__main__":
    main()
