#!/usr/bin/python3
"""Warm's measures and the infit and outfit mean squares of tests/data/raschdat1.txt,
computed apart from the program (numpy, bisection) over the difficulties R's eRm
estimates for it (RM(raschdat1, sum0 = TRUE), difficulty = -betapar). The Rasch
test keeps what this prints:

    /usr/bin/python3 tests/data/rasch_reference.py tests/data/raschdat1.txt
"""
import sys

import numpy as np

DIFFICULTIES = np.array([
    -1.565270, -0.051172, -0.782190, 0.650232, 1.300579, -0.099296, -0.681697, -0.731734,
    -0.533662, 1.107727, 0.650232, -0.387904, 1.511192, 2.116117, -0.339649, 0.597111,
    -0.339649, 0.093927, 0.758721, -0.681697, -0.936549, -0.989173, -0.681697, -0.002950,
    0.814227, -1.207133, 0.093927, 0.290443, 0.758721, -0.731734])


def warm(d, score):
    """The root of Warm's equation for a score, and its standard error."""
    low, high = -40.0, 40.0
    for _ in range(200):
        t = (low + high) / 2
        p = 1 / (1 + np.exp(d - t))
        w = p * (1 - p)
        if score - p.sum() + (w * (1 - 2 * p)).sum() / (2 * w.sum()) > 0:
            low = t
        else:
            high = t
    t = (low + high) / 2
    p = 1 / (1 + np.exp(d - t))
    return t, 1 / np.sqrt((p * (1 - p)).sum())


def main(path):
    x = np.array([[int(c) for c in line.strip()] for line in open(path) if line.strip()], float)
    d = DIFFICULTIES
    scores = x.sum(1)
    keep = (scores > 0) & (scores < len(d))
    theta = np.array([warm(d, s)[0] for s in scores[keep]])
    errors = np.array([warm(d, s)[1] for s in scores[keep]])
    p = 1 / (1 + np.exp(d[None, :] - theta[:, None]))
    w = p * (1 - p)
    r2 = (x[keep] - p) ** 2
    print("measures of scores 0, 5, 30:", ", ".join("%.6f" % warm(d, s)[0] for s in (0, 5, 30)))
    print("its error at 5: %.6f" % warm(d, 5)[1])
    print("item infit:", ", ".join("%.6f" % v for v in r2.sum(0) / w.sum(0)))
    print("item outfit:", ", ".join("%.6f" % v for v in (r2 / w).mean(0)))
    print("examinees 1-5 infit:", ", ".join("%.6f" % v for v in (r2.sum(1) / w.sum(1))[:5]))
    print("examinees 1-5 outfit:", ", ".join("%.6f" % v for v in (r2 / w).mean(1)[:5]))
    spread = theta.var(ddof=1)
    print("person reliability: %.6f" % ((spread - (errors ** 2).mean()) / spread))


if __name__ == "__main__":
    main(sys.argv[1])
