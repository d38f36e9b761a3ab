#!/usr/bin/env python3
"""Runs vodeza-cli analyze --json on many data files and validates every
document against the result schema with a real JSON Schema validator.

The files: the examples, the test data, and a set of runs made by
vodeza-generate that end in every way a run can end: complete (classes of 1
to 60 examinees and 1 to 250 items, with a criterion or not, with Chinese IDs
in Big5 and in UTF-8), stopped at either limit, failed on the control line, on
loading, on the reliability with an item deleted, on KR-20 and on the item
analysis, and unreadable (which writes no document); and runs given a blueprint (every example whose
name has a NAME-blueprint.csv beside it, and a blueprint of one dimension
that leaves items out, on complete, failed and stopped runs). Usage:
  validate_results.py VODEZA_CLI VODEZA_GENERATE SCHEMA DATA_FOLDER...
"""
import json
import os
import subprocess
import sys
import tempfile

import jsonschema


def data_file(lines):
    return ("\r\n".join(lines) + "\r\n").encode("ascii")


def generated(generate, seed, examinees, items, *options, id_length=4):
    """The bytes of vodeza-generate's data file of `seed`."""
    return subprocess.run([generate, "-", "--seed", str(seed), "--examinees", str(examinees),
                           "--items", str(items), "--id-length", str(id_length), *options],
                          check=True, stdout=subprocess.PIPE).stdout


def generated_runs(generate):
    runs = {}
    seed = 14
    for n in (1, 2, 3, 4, 7, 12, 39, 40, 51, 60):
        for k in (1, 2, 3, 17, 50, 51, 120, 250):
            seed += 1
            criterion = ["--criterion"] if (n + k) % 2 == 0 else []
            runs["class %dx%d" % (n, k)] = generated(generate, seed, n, k, *criterion)
    for chinese in ("big5", "utf-8"):
        runs["Chinese IDs in %s" % chinese] = generated(generate, 3, 40, 20, "--chinese", chinese,
                                                        "--criterion", id_length=8)
    for fault in ("letter-answer", "all-alike", "criterion-text", "letter-options", "letter-key",
                  "short-line", "empty-last-line"):
        for n, k in ((5, 4), (45, 30)):
            seed += 1
            runs["%s %dx%d" % (fault, n, k)] = generated(generate, seed, n, k, "--criterion",
                                                         "--fault", fault)
    runs["too many examinees"] = generated(generate, 1, 10001, 2)
    runs["too many items"] = data_file(["251 0 9 01 N", "1", "4", "x", "a1"])
    runs["no item count"] = data_file(["0x3 0 9 01 N", "123", "444", "x", "a123"])
    runs["one line"] = data_file(["003 0 9 01 N"])
    runs["no examinees"] = data_file(["003 0 9 01 N", "123", "444", "x"])
    runs["no Big5 form"] = "003 0 9 01 N\r\n\U0001F600\r\n".encode("utf-8")
    return runs


def main():
    cli, generate, schema_path, folders = sys.argv[1], sys.argv[2], sys.argv[3], sys.argv[4:]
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
        for name, data in generated_runs(generate).items():
            path = os.path.join(folder, "generated.txt")
            with open(path, "wb") as f:
                f.write(data)
            inputs.append((name, path))
            run_one(cli, name, path, folder, validator, problems, outcomes)
        for name, path in inputs:
            if not path.startswith(folder):
                run_one(cli, name, path, folder, validator, problems, outcomes)
                blueprint = path[:-len(".txt")] + "-blueprint.csv"
                if os.path.exists(blueprint):
                    run_one(cli, name + " with its blueprint", path, folder, validator, problems,
                            outcomes, blueprint, expect_blueprint=True)
        # One dimension, items left out: 未分類, no grid, a KR-20 of one item.
        partial = os.path.join(folder, "partial-blueprint.csv")
        with open(partial, "w", encoding="utf-8") as f:
            f.write("item,單元\n1,A\n2,A\n")
        for name, data in generated_runs(generate).items():
            if not name.startswith(("class 40x", "letter-answer", "too many items")):
                continue
            path = os.path.join(folder, "generated.txt")
            with open(path, "wb") as f:
                f.write(data)
            run_one(cli, name + " with a blueprint", path, folder, validator, problems, outcomes,
                    partial, expect_blueprint=name != "class 40x1")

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


def run_json(cli, path, folder, blueprint=None):
    out = os.path.join(folder, "result.json")
    if os.path.exists(out):
        os.remove(out)
    options = ["--blueprint", blueprint] if blueprint else []
    status = subprocess.run([cli, "analyze", path, "--report", os.path.join(folder, "r.out"),
                             "--json", out, *options], capture_output=True).returncode
    if not os.path.exists(out):
        return status, None
    with open(out, encoding="utf-8") as f:
        return status, f.read()


def run_one(cli, name, path, folder, validator, problems, outcomes, blueprint=None,
            expect_blueprint=False):
    status, text = run_json(cli, path, folder, blueprint)
    if text is None:
        # A blueprint past the test's items, or a data file that cannot be
        # read: nothing is written.
        if status == 2 and not blueprint:
            outcomes.add("unreadable")
        elif not (blueprint and status == 2 and not expect_blueprint):
            problems.append("%s: no document (exit status %d)" % (name, status))
        return
    document = json.loads(text)
    if expect_blueprint and "blueprint" not in document:
        problems.append("%s: no blueprint in the document" % name)
    outcomes.add(document["outcome"])
    for error in validator.iter_errors(document):
        problems.append("%s: %s at %s" % (name, error.message, list(error.absolute_path)))
    if document["outcome"] == "completed" and status != 0:
        problems.append("%s: exit status %d of a completed run" % (name, status))


if __name__ == "__main__":
    sys.exit(main())
