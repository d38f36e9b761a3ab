#!/usr/bin/env python3
"""Runs vodeza-cli analyze --json on many data files and validates every
document against the result schema with a real JSON Schema validator.

The files: the examples, the test data, and a seeded set of generated runs
that end in every way a run can end: complete (classes of 1 to 60 examinees
and 1 to 250 items, with a criterion or not), stopped at either limit, failed
on the control line, on loading, on the reliability with an item deleted, on
KR-20 and on the item analysis, and unreadable. Usage:
  validate_results.py VODEZA_CLI SCHEMA DATA_FOLDER...
"""
import json
import os
import random
import subprocess
import sys
import tempfile

import jsonschema


def data_file(lines):
    return ("\r\n".join(lines) + "\r\n").encode("ascii")


def generated_class(rng, n, k, criterion, flaw=None):
    """A class after a simple ability model; `flaw` breaks one step."""
    key = "".join(str(rng.randint(1, 4)) for _ in range(k))
    lines = ["%03d 0 9 04 %s" % (k, "Y" if criterion else "N"), key, "4" * k, "generated"]
    for i in range(n):
        ability = rng.random()
        answers = "".join(key[j] if rng.random() < ability else str(rng.randint(0, 5))
                          for j in range(k))
        if flaw == "letter" and i == n // 2:
            answers = answers[:-1] + "x"
        if flaw == "equal":
            answers = key
        tail = " %.2f" % (rng.random() * 100) if criterion else ""
        if flaw == "criterion" and i == n - 1:
            tail = " abc"
        lines.append("%04d" % (i + 1) + answers + tail)
    if flaw == "options":
        lines[2] = "4" * (k - 1) + "x"
    if flaw == "letter key":
        lines[1] = key[:-1] + "A"
    return data_file(lines)


def generated_runs(seed=14):
    rng = random.Random(seed)
    runs = {}
    for n in (1, 2, 3, 4, 7, 12, 39, 40, 51, 60):
        for k in (1, 2, 3, 17, 50, 51, 120, 250):
            runs["class %dx%d" % (n, k)] = generated_class(rng, n, k, (n + k) % 2 == 0)
    for flaw in ("letter", "equal", "criterion", "options", "letter key"):
        for n, k in ((5, 4), (45, 30)):
            runs["%s %dx%d" % (flaw, n, k)] = generated_class(rng, n, k, True, flaw)
    runs["too many examinees"] = generated_class(rng, 10001, 2, False)
    runs["too many items"] = data_file(["251 0 9 01 N", "1", "4", "x", "a1"])
    runs["no item count"] = data_file(["0x3 0 9 01 N", "123", "444", "x", "a123"])
    runs["one line"] = data_file(["003 0 9 01 N"])
    runs["no examinees"] = data_file(["003 0 9 01 N", "123", "444", "x"])
    runs["no Big5 form"] = "003 0 9 01 N\r\n\U0001F600\r\n".encode("utf-8")
    return runs


def main():
    cli, schema_path, folders = sys.argv[1], sys.argv[2], sys.argv[3:]
    with open(schema_path, encoding="utf-8") as f:
        schema = json.load(f)
    validator_class = jsonschema.validators.validator_for(schema)
    validator_class.check_schema(schema)
    validator = validator_class(schema)

    problems = []
    outcomes = set()
    with tempfile.TemporaryDirectory() as folder:
        inputs = []
        for data_folder in folders:
            for name in sorted(os.listdir(data_folder)):
                if name.endswith(".txt"):
                    inputs.append((name, os.path.join(data_folder, name)))
        for name, data in generated_runs().items():
            path = os.path.join(folder, "generated.txt")
            with open(path, "wb") as f:
                f.write(data)
            inputs.append((name, path))
            run_one(cli, name, path, folder, validator, problems, outcomes)
        for name, path in inputs:
            if not path.startswith(folder):
                run_one(cli, name, path, folder, validator, problems, outcomes)

        # The validator bites: a stray field and an index out of its range.
        broken = json.loads(run_json(cli, inputs[0][1], folder)[1])
        broken["extra"] = 1
        if broken["students"]:
            broken["students"][0]["modified_caution"] = 1.5
        if validator.is_valid(broken):
            problems.append("a broken document passes")

    expected = {"completed", "failed", "stopped_at_limit", "unreadable"}
    if not expected <= outcomes:
        problems.append("outcomes seen: %s" % sorted(outcomes))
    for problem in problems:
        print(problem)
    return 1 if problems else 0


def run_json(cli, path, folder):
    out = os.path.join(folder, "result.json")
    if os.path.exists(out):
        os.remove(out)
    status = subprocess.run([cli, "analyze", path, "--report", os.path.join(folder, "r.out"),
                             "--json", out], capture_output=True).returncode
    with open(out, encoding="utf-8") as f:
        return status, f.read()


def run_one(cli, name, path, folder, validator, problems, outcomes):
    status, text = run_json(cli, path, folder)
    document = json.loads(text)
    outcomes.add(document["outcome"])
    for error in validator.iter_errors(document):
        problems.append("%s: %s at %s" % (name, error.message, list(error.absolute_path)))
    if document["outcome"] == "completed" and status != 0:
        problems.append("%s: exit status %d of a completed run" % (name, status))


if __name__ == "__main__":
    sys.exit(main())
