#!/usr/bin/env python3
"""Runs the shell blocks of Markdown files that are marked for it.

A block is marked by the line `<!-- test -->` right before its opening
```sh fence. Each marked block runs with bash in a fresh folder holding a copy
of the project's examples/, with the build's programs first on the PATH. A
block whose lines start with `$ ` shows commands and what they print: each
command runs in turn and must print exactly the lines that follow it. Any
other block runs as one script under `set -e`.

usage: run_doc_blocks.py --source DIR --bin DIR [FILE.md ...]
(default files: README.md and docs/*.md of the source folder)
"""
import argparse
import os
import pathlib
import shutil
import subprocess
import sys
import tempfile

MARK = "<!-- test -->"
# A command shown in the docs that runs longer than this has gone wrong.
COMMAND_SECONDS = 120


def marked_blocks(path):
    """(first line number, lines) of each marked block of a Markdown file."""
    lines = path.read_text(encoding="utf-8").splitlines()
    blocks = []
    i = 0
    while i < len(lines):
        if lines[i].strip() == MARK:
            fence = i + 1
            if fence >= len(lines) or lines[fence].strip() != "```sh":
                raise SystemExit(f"{path}:{i + 1}: {MARK} is not followed by a ```sh block")
            end = fence + 1
            while end < len(lines) and lines[end].strip() != "```":
                end += 1
            if end == len(lines):
                raise SystemExit(f"{path}:{fence + 1}: the block is never closed")
            blocks.append((fence + 2, lines[fence + 1:end]))
            i = end
        i += 1
    return blocks


def run(command, folder, env):
    return subprocess.run(["bash", "-c", command], cwd=folder, env=env, capture_output=True,
                          timeout=COMMAND_SECONDS)


def check_transcript(lines, folder, env):
    """Problems of a block of `$ ` commands and the lines they print."""
    steps = []
    for line in lines:
        if line.startswith("$ "):
            steps.append((line[2:], []))
        elif not steps:
            return [f"output before any command: {line}"]
        else:
            steps[-1][1].append(line)
    problems = []
    for command, expected in steps:
        result = run(command, folder, env)
        printed = result.stdout.decode("utf-8", "replace").splitlines()
        if result.returncode != 0:
            problems.append(f"`{command}` exited with {result.returncode}:\n"
                            + result.stderr.decode("utf-8", "replace"))
            break
        if printed != expected:
            problems.append(f"`{command}` printed\n" + "\n".join(printed)
                            + "\ninstead of\n" + "\n".join(expected))
    return problems


def check_script(lines, folder, env):
    result = run("set -e\n" + "\n".join(lines), folder, env)
    if result.returncode == 0:
        return []
    return [f"the block exited with {result.returncode}:\n"
            + result.stdout.decode("utf-8", "replace") + result.stderr.decode("utf-8", "replace")]


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--source", required=True, type=pathlib.Path)
    parser.add_argument("--bin", required=True, action="append", type=pathlib.Path)
    parser.add_argument("files", nargs="*", type=pathlib.Path)
    args = parser.parse_args()
    files = args.files or [args.source / "README.md", *sorted((args.source / "docs").glob("*.md"))]
    env = dict(os.environ)
    env["PATH"] = os.pathsep.join([str(b.resolve()) for b in args.bin] + [env.get("PATH", "")])
    env["LC_ALL"] = "C.UTF-8"
    failed = count = 0
    for path in files:
        for first_line, lines in marked_blocks(path):
            count += 1
            where = f"{path}:{first_line}"
            with tempfile.TemporaryDirectory(prefix="vodeza-docs-") as folder:
                shutil.copytree(args.source / "examples", pathlib.Path(folder) / "examples")
                transcript = any(line.startswith("$ ") for line in lines)
                problems = (check_transcript if transcript else check_script)(lines, folder, env)
            print(f"{'FAIL' if problems else 'ok  '} {where}")
            for problem in problems:
                print("    " + problem.replace("\n", "\n    "))
            failed += bool(problems)
    if count == 0:
        print("no block is marked for the test")
        return 1
    print(f"{count - failed} of {count} blocks ran as shown")
    return 1 if failed else 0


if __name__ == "__main__":
    sys.exit(main())
