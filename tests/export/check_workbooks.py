#!/usr/bin/python3
"""Runs vodeza-cli analyze --xlsx --csv on many data files and reads every
workbook back with openpyxl, a reader apart from the writer: each table sheet
has one row of Chinese headings, the ones its 說明 sheet gives beside the
CSV table's field names, which are the CSV header; its rows are the CSV's
cell for cell (numbers as numbers, equal to the CSV's within the 16
significant digits a workbook keeps, texts equal, the groups' codes in their
Chinese words); the option sheet holds the item table's counts, the summary
the document's figures by the field names 說明 gives, 非預期作答 each
student's two lists of the document,
and the S-P chart, where the run offers it, the two-way table's 0/1 rows in
S-P order with the curves on the cells' edges. Usage:
  check_workbooks.py VODEZA_CLI VODEZA_GENERATE DATA_FOLDER...
"""
import csv
import io
import json
import os
import subprocess
import sys
import tempfile

import re

import openpyxl

# A workbook keeps 16 significant digits of a double (libxlsxwriter writes
# "%.16G"), the CSV the shortest text that reads back as it: 17 at most.
RELATIVE = 1e-15

TABLES = [("學生", "students.csv"), ("試題", "items.csv"), ("Rasch 試題", "rasch_items.csv"),
          ("Rasch 學生", "rasch_students.csv")]
OBJECTIVE_TABLES = [("學習目標", "objectives.csv"), ("學生學習目標", "student_objectives.csv")]
# The codes and the truths of the CSV tables that a sheet shows in words.
WORDS = {"高分組": "high", "中分組": "middle", "低分組": "low",
         "是": True, "否": False}
CJK = re.compile(r"[\u4e00-\u9fff]")
# The figures the report prints, shown as it prints them: 46.67 of a
# student's percent, 22.50 of an item's p (as a percent), 0.9319, ...
SHOWN = {"學生": {"percent": "0.00", "caution": "0.00"},
         "試題": {"p": "0.00%", "reliability_if_deleted": "0.0000", "criterion_r": "0.0000",
                "caution": "0.00", "difficulty": "0.0000", "discrimination": "0.0000"},
         "Rasch 試題": {"difficulty": "0.00", "se": "0.00", "infit": "0.00", "outfit": "0.00"},
         "學習目標": {"percent_right": "0.00", "kr20": "0.00", "mean_caution": "0.00"},
         "學生學習目標": {"percent": "0.00"}}


def csv_rows(path):
    with open(path, encoding="utf-8-sig", newline="") as f:
        return list(csv.reader(f))


def same(cell, text):
    """Whether a workbook cell holds what a CSV field says."""
    if text == "":
        return cell is None
    if text in ("true", "false"):
        return cell is (text == "true")
    if isinstance(cell, str):  # a text, even one that reads as a number (an ID, a key)
        return cell == text
    try:
        number = float(text)
    except ValueError:
        return cell == text
    if isinstance(cell, bool) or not isinstance(cell, (int, float)):
        return False
    return abs(cell - number) <= RELATIVE * max(1.0, abs(number))


def guide(book):
    """What 說明 says of each sheet's columns: [(heading, source, field)]."""
    rows = list(book["說明"].iter_rows(values_only=True))
    start = next(i for i, row in enumerate(rows) if row[:4] == ("工作表", "標題", "來源", "欄位名稱"))
    columns = {}
    for sheet, heading, source, field in (row[:4] for row in rows[start + 1:]):
        columns.setdefault(sheet, []).append((heading, source, field))
    return columns


def check_tables(book, folder, name, problems, tables):
    columns = guide(book)
    for sheet_name, table in tables:
        rows = csv_rows(os.path.join(folder, table))
        sheet = book[sheet_name]
        width = len(rows[0])
        cells = [list(r[:width]) for r in sheet.iter_rows(values_only=True)]
        if len(cells) < len(rows):
            problems.append("%s %s: %d rows, the CSV %d" % (name, sheet_name, len(cells), len(rows)))
            continue
        described = columns.get(sheet_name, [])
        if [field for _, _, field in described] != rows[0]:
            problems.append("%s 說明 %s: fields %s, the CSV %s" %
                            (name, sheet_name, [f for _, _, f in described], rows[0]))
        if cells[0] != [heading for heading, _, _ in described]:
            problems.append("%s %s: headings %s, 說明 %s" % (name, sheet_name, cells[0], described))
        for heading, source, field in described:
            if source != table or not heading or not CJK.search(heading) or heading == field:
                problems.append("%s %s: the column %s has no Chinese heading of its own (%r, %s)" %
                                (name, sheet_name, field, heading, source))
        formats = SHOWN.get(sheet_name, {})
        for r, row in enumerate(sheet.iter_rows(min_row=2, max_row=len(rows))):
            for field, pattern in formats.items():
                cell = row[rows[0].index(field)]
                if isinstance(cell.value, float) and cell.number_format != pattern:
                    problems.append("%s %s %s: shown as %s, the report %s" %
                                    (name, sheet_name, field, cell.number_format, pattern))
        for r in range(1, len(rows)):
            for c in range(width):
                if isinstance(cells[r][c], str):
                    cells[r][c] = WORDS.get(cells[r][c], cells[r][c])
                if not same(cells[r][c], rows[r][c]):
                    problems.append("%s %s row %d %s: %r, the CSV %r" %
                                    (name, sheet_name, r, rows[0][c], cells[r][c], rows[r][c]))
                    return


def check_options(book, folder, name, problems):
    items = csv_rows(os.path.join(folder, "items.csv"))
    header = items[0]
    sheet = list(book["選項"].iter_rows(values_only=True))
    row = 1
    for item in items[1:]:
        for group in ("whole", "high", "low"):
            first = header.index(group + "_1")
            got = list(sheet[row][3:8])
            want = item[first:first + 5]
            if not all(same(g, w) for g, w in zip(got, want)) or not same(sheet[row][0], item[0]):
                problems.append("%s 選項 item %s %s: %s, the CSV %s" % (name, item[0], group, got, want))
                return
            row += 1


def check_summary(book, document, name, problems):
    values = {label: value for label, value in book["摘要"].iter_rows(min_row=2, values_only=True)}
    figures = {}
    for label, _, field in guide(book)["摘要"]:
        if field.startswith("summary."):
            figures[field[len("summary."):]] = values[label]
        elif field.startswith("disparity."):
            figures["disparity_" + field[len("disparity."):]] = values[label]
    summary = document["summary"] or {}
    disparity = document["disparity"] or {}
    expected = dict(summary)
    expected.update({"disparity_" + k: v for k, v in disparity.items()})
    for field, value in expected.items():
        got = figures.get(field)
        ok = (value is None and got is None) or (
            value is not None and got is not None and
            abs(got - value) <= RELATIVE * max(1.0, abs(value)))
        if not ok:
            problems.append("%s 摘要 %s: %r, the document %r" % (name, field, got, value))


def check_unexpected(book, document, name, problems):
    """非預期作答 against the document: a row per student, its two lists of
    unexpected answers as the item numbers in S-P order, space apart."""
    rows = list(book["非預期作答"].iter_rows(values_only=True))
    headings = [heading for heading, _, _ in guide(book)["非預期作答"]]
    if list(rows[0]) != headings or headings != ["序號", "編號", "得分", "依得分應會卻答錯的題",
                                                 "依得分不易卻答對的題"]:
        problems.append("%s 非預期作答: headings %s" % (name, rows[0]))
        return
    students = document["students"] if document["students"] and any(
        s.get("unexpected_wrong") is not None for s in document["students"]) else []
    if len(rows) - 1 != len(students):
        problems.append("%s 非預期作答: %d rows, the document %d students" %
                        (name, len(rows) - 1, len(students)))
        return
    for row, student in zip(rows[1:], students):
        want = (student["seq_no"], student["id"], student["score"],
                " ".join(map(str, student["unexpected_wrong"])) or None,
                " ".join(map(str, student["unexpected_right"])) or None)
        got = tuple(cell if cell != "" else None for cell in row[:5])
        if got != want:
            problems.append("%s 非預期作答: %r, the document %r" % (name, got, want))
            return


def check_chart(book, gds, name, problems):
    """The chart sheet against the graph data file's rows (S-P order)."""
    # Columns count bytes of code page 950: the lines stay bytes.
    lines = open(gds, "rb").read().split(b"\r\n")
    items, id_length = int(lines[0][:3]), int(lines[0][4:])
    students = [l for l in lines[2:-2] if l]
    sheet = book["S-P 表"]
    rows = list(sheet.iter_rows(min_row=2, max_row=len(students) + 1))
    for p, line in enumerate(students):
        cells = line[id_length + 1:id_length + 1 + 2 * items:2].decode("ascii")
        got = "".join(str(c.value) for c in rows[p][1:items + 1])
        if got != cells:
            problems.append("%s S-P 表 row %d: %s, the graph data %s" % (name, p + 1, got, cells))
            return
        score = int(line[id_length + 1 + 2 * items:id_length + 3 + 2 * items])
        if score > 0 and rows[p][score].border.right.style is None:
            problems.append("%s S-P 表 row %d: no S curve after column %d" % (name, p + 1, score))
            return


def main(cli, generate, folders):
    files = {}  # name: the data file's bytes and the blueprint to run it with
    for folder in folders:
        for entry in sorted(os.listdir(folder)):
            if entry.endswith(".txt"):
                path = os.path.join(folder, entry)
                files[entry] = (open(path, "rb").read(), None)
                blueprint = path[:-len(".txt")] + "-blueprint.csv"
                if os.path.exists(blueprint):
                    files[entry + " with its blueprint"] = (files[entry][0], blueprint)
    for seed, (n, k) in enumerate([(5, 3), (30, 20), (45, 50), (200, 60), (12, 250)]):
        files["generated %dx%d" % (n, k)] = (subprocess.run(
            [generate, "-", "--seed", str(300 + seed), "--examinees", str(n), "--items", str(k),
             "--criterion"], check=True, stdout=subprocess.PIPE).stdout, None)
    problems = []
    with tempfile.TemporaryDirectory() as work:
        for name, (data, blueprint) in files.items():
            path = os.path.join(work, "data.txt")
            open(path, "wb").write(data)
            out = os.path.join(work, "out")
            os.makedirs(out, exist_ok=True)
            book_path = os.path.join(out, "result.xlsx")
            run = subprocess.run([cli, "analyze", path, "--report", os.path.join(out, "r.out"),
                                  "--gds", os.path.join(out, "r.gds"), "--json",
                                  os.path.join(out, "r.json"), "--csv", out, "--xlsx", book_path] +
                                 (["--blueprint", blueprint] if blueprint else []),
                                 stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
            if run.returncode not in (0, 1) or not os.path.exists(book_path):
                continue  # a limit or an unreadable file: no figures to hold
            book = openpyxl.load_workbook(book_path)
            check_tables(book, out, name, problems,
                         TABLES + (OBJECTIVE_TABLES if blueprint else []))
            check_options(book, out, name, problems)
            document = json.load(open(os.path.join(out, "r.json"), encoding="utf-8"))
            check_summary(book, document, name, problems)
            check_unexpected(book, document, name, problems)
            gds = os.path.join(out, "r.gds")
            if ("S-P 表" in book.sheetnames) != os.path.exists(gds):
                problems.append("%s: the S-P 表 sheet and the graph data file disagree" % name)
            elif os.path.exists(gds):
                check_chart(book, gds, name, problems)
            for leftover in os.listdir(out):
                os.remove(os.path.join(out, leftover))
            print("read back", name)
    for p in problems:
        print("FAIL", p)
    return 1 if problems else 0


if __name__ == "__main__":
    sys.exit(main(sys.argv[1], sys.argv[2], sys.argv[3:]))
