#!/usr/bin/env python3
"""Runs vodeza-cli batch and checks the school's page, school.html, of
examples/classes with a blueprint of its 20 items, beside a class of full
scores and a class of one student, and of schools of 8, 17 and 29 generated
classes of one test, named in Chinese:

- the page parses without a single error in html5lib and stands on its own
  (the HTML report's checks, check_html.py);
- no figure reads NaN or inf: the figures that cannot be computed are "—",
  and the note under the class table says why;
- it says when a difference between classes is within chance;
- both heat maps' scales name 0%, 50% and 100%, each inside its picture;
  the objectives' names are the heads of a table, not turned text.

With --print, each page is printed by headless Chromium and the PDF read
(pdftotext of poppler-utils): no heading stands at the foot of a page without
what follows it, every class's name stands whole on a line, and the scales'
0%, 50% and 100% are there. Usage:
  check_school_page.py VODEZA_CLI VODEZA_GENERATE EXAMPLES_FOLDER [--print]
"""
import os
import re
import shutil
import subprocess
import sys
import tempfile

from check_html import generated, parse_strictly
from check_student_sheets import headings_left_alone, print_pdf

FULL_AND_ONE = {
    "full.txt": ["020 0 9 05 N", "13124442111314143243", "44444444444444444444", "full",
                 "F0001" + "13124442111314143243", "F0002" + "13124442111314143243",
                 "F0003" + "13124442111314143243"],
    "one.txt": ["020 0 9 05 N", "13124442111314143243", "44444444444444444444", "one",
                "O0001" + "13124442111314143240"],
}


def write(path, data):
    with open(path, "wb") as f:
        f.write(data)


def schools(cli, generate, examples, folder):
    """Each school as (name, the path of its school.html, its classes' names)."""
    made = []
    classes = os.path.join(examples, "classes")
    files = [os.path.join(classes, name) for name in sorted(os.listdir(classes))]
    for name, lines in FULL_AND_ONE.items():
        path = os.path.join(folder, name)
        write(path, ("\r\n".join(lines) + "\r\n").encode("ascii"))
        files.append(path)
    with open(os.path.join(examples, "class40-blueprint.csv"), "rb") as f:
        rows = f.read().decode("utf-8-sig").splitlines()
    blueprint = os.path.join(folder, "blueprint.csv")
    write(blueprint, ("\n".join(rows[:21]) + "\n").encode("utf-8"))
    out = os.path.join(folder, "examples")
    subprocess.run([cli, "batch", *files, "--out", out, "--blueprint", blueprint],
                   stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL, check=False)
    made.append(("examples and blueprint", os.path.join(out, "school.html"),
                 [os.path.splitext(os.path.basename(f))[0] for f in files]))
    for count in (8, 17, 29):
        files = []
        for number in range(1, count + 1):
            path = os.path.join(folder, "七年級第%d班.txt" % number)
            write(path, generated(generate, number, 20 + number % 7, 30, "--test-seed", "5",
                                  "--id-length", "6"))
            files.append(path)
        out = os.path.join(folder, "school%d" % count)
        subprocess.run([cli, "batch", *files, "--out", out], stdout=subprocess.DEVNULL,
                       stderr=subprocess.DEVNULL, check=False)
        made.append(("%d classes" % count, os.path.join(out, "school.html"),
                     ["七年級第%d班" % n for n in range(1, count + 1)]))
    return made


def headings_of(document):
    return [("".join(e.itertext())).strip() for e in document.iter() if e.tag in ("h1", "h2")]


def check_page(name, page, class_names):
    document, problems = parse_strictly(name, page)
    if document is None:
        return problems, []
    text = " ".join(document.itertext())
    if re.search(r"\bnan\b|\binf\b", text, re.I):
        problems.append("%s: a figure reads NaN or inf" % name)
    for class_name in class_names:
        if class_name not in text:
            problems.append("%s: the class %s is missing" % (name, class_name))
    if "差異在機率範圍內" not in text:
        problems.append("%s: nothing says when a difference is within chance" % name)
    legends = re.findall(r'<svg class="legend"[^>]* width="(\d+)".*?</svg>',
                         page.decode("utf-8"), re.S)
    pictures = re.findall(r'<svg class="legend".*?</svg>', page.decode("utf-8"), re.S)
    for width, picture in zip(legends, pictures):
        for end in ("0%", "50%", "100%"):
            at = re.search(r'<text x="(\d+)"[^>]*>%s</text>' % end, picture)
            # "100%" is about 24 pixels wide at 11 pixels, centred on its tick.
            if at is None or int(at.group(1)) + 12 > int(width):
                problems.append("%s: the scale's %s is missing or cut" % (name, end))
    if "各班各學習目標答對率" in text:
        if len(legends) != 2:
            problems.append("%s: %d scales for two heat maps" % (name, len(legends)))
        heat = [e for e in document.iter() if e.tag == "table" and e.get("class") == "heat"]
        heads = ["".join(th.itertext()) for t in heat for th in t.iter() if th.tag == "th"]
        for objective in ("負數與數線", "整數的加減", "記憶", "應用"):
            if objective not in heads:
                problems.append("%s: the objective %s is no head of the heat map" % (name, objective))
    if name.startswith("examples"):
        for reason in ("只有一人時無法計算 (one)", "全班得分不全相同才能計算 (full、one)"):
            if reason not in text:
                problems.append("%s: the reason %r is missing" % (name, reason))
    return problems, headings_of(document)


def check_print(name, path, folder, headings, class_names):
    problems = []
    pdf = print_pdf(path, folder)
    if pdf is None:
        return ["%s: Chromium printed no PDF" % name]
    text = subprocess.run(["pdftotext", "-layout", pdf, "-"], capture_output=True,
                          check=True).stdout.decode("utf-8")
    lines = text.splitlines()
    for class_name in class_names:
        if not any(re.search(r"(^|\s)%s(\s|$)" % re.escape(class_name), line) for line in lines):
            problems.append("%s: the class %s is not whole on any line" % (name, class_name))
    for end in ("0%", "50%", "100%"):
        if not re.search(r"(^|\s)%s(\s|$)" % re.escape(end), text):
            problems.append("%s: the scale's %s is not printed" % (name, end))
    for heading in headings_left_alone(pdf, headings, {}):
        problems.append("%s: a heading left alone at the foot of %s" % (name, heading))
    return problems


def main():
    cli, generate, examples = sys.argv[1], sys.argv[2], sys.argv[3]
    printing = "--print" in sys.argv[4:]
    if printing and not all(shutil.which(tool) for tool in ("chromium", "pdftotext")):
        print("chromium and pdftotext are needed (scripts/packages.txt)")
        return 1
    problems = []
    with tempfile.TemporaryDirectory() as folder:
        for name, path, class_names in schools(cli, generate, examples, folder):
            if not os.path.exists(path):
                problems.append("%s: no school.html" % name)
                continue
            with open(path, "rb") as f:
                found, headings = check_page(name, f.read(), class_names)
            problems += found
            if printing and headings:
                problems += check_print(name, path, folder, headings, class_names)
    for problem in problems:
        print(problem)
    print("school pages %s, %d problems" % ("printed" if printing else "checked", len(problems)))
    return 1 if problems else 0


if __name__ == "__main__":
    sys.exit(main())
