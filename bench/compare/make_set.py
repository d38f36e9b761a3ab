#!/usr/bin/env python3
"""Writes a set of data files of mixed shapes into a folder, for comparing
the outputs of two builds file by file: small and large, with and without a
criterion in its several forms, Chinese IDs in Big5 and UTF-8, wide answers,
files with a flaw and files at a limit. The files are made by vodeza-generate;
the seed picks their shapes and seeds. Same seed, same files. Usage:
  make_set.py VODEZA_GENERATE DIR COUNT SEED
"""
import random
import subprocess
import sys

SHAPES = [(1, 1), (2, 3), (3, 5), (10, 10), (40, 20), (50, 50), (120, 40), (700, 60),
          (2000, 100), (10000, 250), (10001, 20), (100, 251), (5000, 250), (300, 2)]
FAULTS = ["none"] * 6 + ["letter-answer", "letter-key", "letter-options", "short-line",
                         "criterion-text", "all-alike", "empty-last-line"]


def main():
    generate, out, count, seed = sys.argv[1], sys.argv[2], int(sys.argv[3]), int(sys.argv[4])
    rnd = random.Random(seed)
    for index in range(count):
        n, k = rnd.choice(SHAPES)
        fault = rnd.choice(FAULTS)
        criterion = rnd.random() < 0.6 or fault == "criterion-text"
        options = ["--seed", str(rnd.randrange(1 << 32)), "--examinees", str(n), "--items", str(k),
                   "--id-length", str(rnd.choice([0, 4, 8, 10])),
                   "--options", rnd.choice(["4", "4", "2-5", "1-9"]),
                   "--chinese", rnd.choice(["none", "none", "big5", "utf-8"]),
                   "--fault", fault]
        if rnd.random() < 0.3:
            options.append("--any-digit")
        if criterion:
            options += ["--criterion", "--mixed-criterion"]
        subprocess.run([generate, "%s/set%03d.txt" % (out, index), *options], check=True)


main()
