#!/usr/bin/env python3
"""Writes a seeded set of data files of mixed shapes into a folder, for
comparing the outputs of two builds file by file: small and large, with and
without a criterion, short lines and odd answers, and files that end in an
input error or at a limit. Same seed, same files."""
import random
import sys


def data_file(rnd, n, k, id_length, criterion, flaw):
    key = [rnd.choice("1234") for _ in range(k)]
    options = ["4"] * k
    difficulty = [rnd.gauss(0, 1) for _ in range(k)]
    lines = ["%03d 0 9 %02d %s" % (k, id_length, "Y" if criterion else "N"),
             "".join(key), "".join(options), "compare set"]
    for i in range(n):
        ident = str(i + 1).rjust(id_length, "0")[-id_length:] if id_length else ""
        ability = rnd.gauss(0, 1)
        answers = []
        for j in range(k):
            if rnd.random() < 1 / (1 + 2.718281828 ** (-1.7 * (ability - difficulty[j]))):
                answers.append(key[j])
            else:
                answers.append(rnd.choice("0123456789" if flaw == "wide" else "012345"))
        line = ident + "".join(answers)
        if criterion:
            value = 60 + 10 * ability + 5 * rnd.gauss(0, 1)
            line += rnd.choice([" %.1f", " %.3f", "%8.2f", " %g"]) % value
        lines.append(line)
    body = lines[4:]
    if flaw == "letter" and body:  # an answer that is not a digit
        i = rnd.randrange(len(body))
        j = id_length + rnd.randrange(k)
        body[i] = body[i][:j] + "A" + body[i][j + 1:]
    elif flaw == "criterion" and body and criterion:  # a criterion that is no number
        i = rnd.randrange(len(body))
        body[i] = body[i][:id_length + k] + " x1"
    elif flaw == "short" and body:  # a line shorter than the answers
        i = rnd.randrange(len(body))
        body[i] = body[i][:id_length + rnd.randrange(k)]
    elif flaw == "same" and body:  # everybody gives the same answers
        body = [body[0]] * len(body)
    elif flaw == "key":  # a key that is no digit
        j = rnd.randrange(k)
        lines[1] = lines[1][:j] + "X" + lines[1][j + 1:]
    lines[4:] = body
    return "\r\n".join(lines) + "\r\n"


def main():
    out, count, seed = sys.argv[1], int(sys.argv[2]), int(sys.argv[3])
    rnd = random.Random(seed)
    shapes = [(1, 1), (2, 3), (3, 5), (10, 10), (40, 20), (50, 50), (120, 40), (700, 60),
              (2000, 100), (10000, 250), (10001, 20), (100, 251), (5000, 250), (300, 2)]
    flaws = ["none"] * 6 + ["wide", "letter", "criterion", "short", "same", "key"]
    for index in range(count):
        n, k = rnd.choice(shapes)
        flaw = rnd.choice(flaws)
        criterion = rnd.random() < 0.6
        id_length = rnd.choice([0, 4, 8, 10])
        text = data_file(rnd, n, k, id_length, criterion, flaw)
        with open("%s/set%03d.txt" % (out, index), "w", newline="") as f:
            f.write(text)


main()
