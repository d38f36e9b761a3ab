#!/usr/bin/env python3
"""same_numbers.py A.json B.json TOLERANCE: exits 0 when two JSON documents
hold the same texts and shapes and numbers that differ by at most TOLERANCE
times their size (at least 1), else prints the first place they differ."""
import json
import sys


def differs(a, b, tolerance, where):
    if isinstance(a, bool) or isinstance(b, bool) or a is None or b is None:
        return None if a == b else where
    if isinstance(a, (int, float)) and isinstance(b, (int, float)):
        return None if abs(a - b) <= tolerance * max(1.0, abs(a), abs(b)) else where
    if isinstance(a, dict) and isinstance(b, dict):
        if list(a) != list(b):
            return where + " (fields)"
        for key in a:
            found = differs(a[key], b[key], tolerance, f"{where}.{key}")
            if found:
                return found
        return None
    if isinstance(a, list) and isinstance(b, list):
        if len(a) != len(b):
            return where + " (length)"
        for i, (x, y) in enumerate(zip(a, b)):
            found = differs(x, y, tolerance, f"{where}[{i}]")
            if found:
                return found
        return None
    return None if a == b else where


def main(first, second, tolerance):
    with open(first, encoding="utf-8") as f:
        a = json.load(f)
    with open(second, encoding="utf-8") as f:
        b = json.load(f)
    place = differs(a, b, float(tolerance), "$")
    if place:
        print(place)
        return 1
    return 0


if __name__ == "__main__":
    sys.exit(main(*sys.argv[1:4]))
