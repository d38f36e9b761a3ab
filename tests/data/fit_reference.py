#!/usr/bin/python3
"""The standardized infit and outfit (ZSTD) of the Rasch model, computed apart
from the program in plain Python, as Wright and Masters give them (Rating
Scale Analysis, 1982): each answer's variance W and fourth central moment C
summed over its two outcomes, the model variance of each mean square, and
Wilson and Hilferty's cube root, q held at most sqrt(2). The measures are
Warm's, found by bisection.

    /usr/bin/python3 tests/data/fit_reference.py tests/data/raschdat1.txt
        over the difficulties R's eRm estimates for raschdat1 (those of
        rasch_reference.py): every item's ZSTD and examinees 1-5's
    /usr/bin/python3 tests/data/fit_reference.py examples/class40.txt
        a data file scored by its key, the difficulties by conditional
        maximum likelihood here (one item at a time, Newton's steps, until
        no difficulty moves by 1e-12): the items' and examinees' figures and
        which underfit (a mean square above 1.3 with its ZSTD at least 2) or
        overfit (below 0.7 with its ZSTD at most -2)

The Rasch test keeps what these print.
"""
import math
import sys

ERM_RASCHDAT1 = [
    -1.565270, -0.051172, -0.782190, 0.650232, 1.300579, -0.099296, -0.681697, -0.731734,
    -0.533662, 1.107727, 0.650232, -0.387904, 1.511192, 2.116117, -0.339649, 0.597111,
    -0.339649, 0.093927, 0.758721, -0.681697, -0.936549, -0.989173, -0.681697, -0.002950,
    0.814227, -1.207133, 0.093927, 0.290443, 0.758721, -0.731734]


def chance(theta, b):
    return 1 / (1 + math.exp(b - theta))


def warm(d, score):
    low, high = -40.0, 40.0
    for _ in range(200):
        t = (low + high) / 2
        p = [chance(t, b) for b in d]
        w = [q * (1 - q) for q in p]
        if score - sum(p) + sum(wi * (1 - 2 * q) for wi, q in zip(w, p)) / (2 * sum(w)) > 0:
            low = t
        else:
            high = t
    return (low + high) / 2


def moments(x, p):
    """An answer's squared residual, variance and fourth central moment."""
    w = sum((k - p) ** 2 * pk for k, pk in ((0, 1 - p), (1, p)))
    c = sum((k - p) ** 4 * pk for k, pk in ((0, 1 - p), (1, p)))
    return (x - p) ** 2, w, c


def zstd(mean_square, variance):
    q = min(math.sqrt(variance), math.sqrt(2))
    return (mean_square ** (1 / 3) - 1) * (3 / q) + q / 3


def fit(cells):
    """Infit, its ZSTD, outfit and its ZSTD of (y, w, c) answers."""
    n = len(cells)
    sum_w = sum(w for _, w, _ in cells)
    infit = sum(y for y, _, _ in cells) / sum_w
    outfit = sum(y / w for y, w, _ in cells) / n
    infit_var = sum(c - w * w for _, w, c in cells) / sum_w ** 2
    outfit_var = sum(c / w ** 2 for _, w, c in cells) / n ** 2 - 1 / n
    return infit, zstd(infit, infit_var), outfit, zstd(outfit, outfit_var)


def symmetric(eps):
    g = [1.0] + [0.0] * len(eps)
    for j, e in enumerate(eps):
        for r in range(j + 1, 0, -1):
            g[r] += e * g[r - 1]
    return g


def cml(x):
    """Difficulties, centred, of the examinees scoring neither 0 nor all."""
    k = len(x[0])
    rows = [r for r in x if 0 < sum(r) < k]
    counts = [0] * (k + 1)
    for r in rows:
        counts[sum(r)] += 1
    totals = [sum(r[i] for r in rows) for i in range(k)]
    b = [math.log((len(rows) - t) / t) for t in totals]
    for _ in range(10000):
        largest = 0
        for i in range(k):
            eps = [math.exp(-v) for v in b]
            g = symmetric(eps)
            g_without = symmetric(eps[:i] + eps[i + 1:])
            expected = variance = 0
            for r in range(1, k):
                p = eps[i] * g_without[r - 1] / g[r]
                expected += counts[r] * p
                variance += counts[r] * p * (1 - p)
            step = (expected - totals[i]) / variance
            b[i] += step
            largest = max(largest, abs(step))
        if largest < 1e-12:
            break
    mean = sum(b) / k
    return [v - mean for v in b]


def data_file(path):
    """The scored rows of a data file: its key on the second line, the ID's
    width in the control line's fourth field."""
    lines = open(path, "rb").read().split(b"\r\n")
    k = int(lines[0][:3])
    id_width = int(lines[0].split()[3])
    key = lines[1][:k]
    return [[int(r[id_width + j] == key[j]) for j in range(k)]
            for r in lines[4:] if len(r) >= id_width + k]


def figures(x, d):
    k = len(d)
    kept = [s for s, r in enumerate(x) if 0 < sum(r) < k]
    theta = {s: warm(d, sum(x[s])) for s in kept}
    cell = {(s, i): moments(x[s][i], chance(theta[s], d[i])) for s in kept for i in range(k)}
    items = [fit([cell[s, i] for s in kept]) for i in range(k)]
    examinees = {s: fit([cell[s, i] for i in range(k)]) for s in kept}
    return items, examinees


def flag(infit, infit_z, outfit, outfit_z):
    if (infit > 1.3 and infit_z >= 2) or (outfit > 1.3 and outfit_z >= 2):
        return "underfit"
    if (infit < 0.7 and infit_z <= -2) or (outfit < 0.7 and outfit_z <= -2):
        return "overfit"
    return ""


def main(path):
    first = open(path, "rb").readline()
    if b" " in first:
        x = data_file(path)
        d = cml(x)
    else:
        x = [[int(c) for c in line.strip()] for line in open(path) if line.strip()]
        d = ERM_RASCHDAT1
    items, examinees = figures(x, d)
    print("item: infit, zstd, outfit, zstd")
    for i, f in enumerate(items):
        print("%d: %.6f, %.6f, %.6f, %.6f %s" % ((i + 1,) + f + (flag(*f),)))
    print("examinee (1 on): infit, zstd, outfit, zstd")
    for s, f in examinees.items():
        print("%d: %.6f, %.6f, %.6f, %.6f %s" % ((s + 1,) + f + (flag(*f),)))


if __name__ == "__main__":
    main(sys.argv[1])
