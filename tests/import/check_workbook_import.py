#!/usr/bin/python3
"""vodeza-cli import reading workbooks that openpyxl writes (a writer apart
from the reader), against the same tables written as CSV:

- numbers, inline strings, empty cells, dates, a second sheet (--sheet by name
  and by number), and shared strings and a formula with its cached value (put
  in by editing the sheet's XML, as openpyxl writes neither): the data file
  equals the one imported from the CSV of the texts Excel shows;
- a whole grade with a class column: import --class writes one data file per
  class equal to importing each class's hand-split CSV, and vodeza-cli batch
  over both folders writes the same files;
- a corrupt workbook, a zip bomb, an Excel 97-2003 .xls and a workbook saved
  with a password are refused with their message and nothing written.
Usage: check_workbook_import.py VODEZA_CLI
"""
import csv
import datetime
import filecmp
import os
import re
import subprocess
import sys
import tempfile
import zipfile

import openpyxl

HEADER = ["時間戳記", "班級", "學號", "Q1", "Q2", "Q3", "Q4", "Q5", "分數"]
KEY = [1, 2, 3, 4, 1]


def rows_of_grade():
    """(row values as the workbook holds them, the same as Excel shows them)."""
    rows = [(HEADER, HEADER)]
    when = datetime.datetime(2026, 3, 1, 9, 30)
    rows.append(([when, None, "答案"] + KEY + [None],
                 ["2026/3/1 9:30", "", "答案"] + [str(k) for k in KEY] + [""]))
    answers = [[1, 2, 3, 4, 1], [2, 2, 3, 1, 1], [1, 3, 3, 4, 2], [4, 2, 1, 4, 1],
               [1, 2, 3, 3, 1], [3, 1, 2, 4, 4], [1, 2, None, 4, 1], [2, 4, 3, 4, 3],
               [1, 1, 3, 2, 1], [1, 2, 4, 4, 1], [4, 3, 2, 1, 4], [1, 2, 3, 4, 2]]
    scores = [92.5, 61, 77.25, 58, 88, 30.5, 71, 45, 64, 83, 12, 95]
    for i, (given, score) in enumerate(zip(answers, scores)):
        cls = ["701", "702", "703"][i % 3]
        when = datetime.datetime(2026, 3, 1, 10, i)
        shown_answers = ["" if a is None else str(a) for a in given]
        score_text = ("%g" % score)
        rows.append(([when, cls, "S%02d" % (i + 1)] + given + [score],
                     ["2026/3/1 10:%02d" % i, cls, "S%02d" % (i + 1)] + shown_answers +
                     [score_text]))
    return rows


def write_workbook(path, rows, second_sheet=True):
    book = openpyxl.Workbook()
    sheet = book.active
    sheet.title = "七年級"
    for values, _ in rows:
        sheet.append(values)
    for row in sheet.iter_rows(min_row=2, max_col=1):
        row[0].number_format = "yyyy/m/d h:mm"
    if second_sheet:
        other = book.create_sheet("備註")
        other.append(["這一頁不是作答表"])
    book.save(path)


def write_csv(path, rows):
    with open(path, "w", encoding="utf-8-sig", newline="") as f:
        writer = csv.writer(f, lineterminator="\r\n")
        for _, shown in rows:
            writer.writerow(shown)


def run(cli, *args):
    return subprocess.run([cli, *args], stdout=subprocess.PIPE, stderr=subprocess.PIPE)


def as_excel_writes_it(path):
    """The workbook as Excel itself writes it: openpyxl writes every text as
    an inline string, Excel in the shared string table; here every text but
    C4's moves there, and Q1 of the first examinee (D3) becomes a formula
    holding its cached value, which openpyxl does not write."""
    with zipfile.ZipFile(path) as z:
        parts = {name: z.read(name) for name in z.namelist()}
    sheet = parts["xl/worksheets/sheet1.xml"].decode("utf-8")
    shared = []

    def share(match):
        if match.group(1) == "C4":
            return match.group(0)
        shared.append(match.group(3))
        return '<c r="%s"%s t="s"><v>%d</v></c>' % (match.group(1), match.group(2) or "",
                                                    len(shared) - 1)
    sheet = re.sub(r'<c r="([A-Z]+\d+)"( s="\d+")? t="inlineStr"><is><t>([^<]*)</t></is></c>',
                   share, sheet)
    sheet, n = re.subn(r'<c r="D3"( s="\d+")? t="n"><v>1</v></c>',
                       r'<c r="D3"\1><f>2-1</f><v>1</v></c>', sheet)
    assert n == 1 and shared, "the sheet is not as openpyxl wrote it before"
    parts["xl/worksheets/sheet1.xml"] = sheet.encode("utf-8")
    parts["xl/sharedStrings.xml"] = (
        '<?xml version="1.0" encoding="UTF-8"?><sst xmlns="http://schemas.openxmlformats.org/'
        'spreadsheetml/2006/main" count="%d" uniqueCount="%d">%s</sst>' %
        (len(shared), len(shared), "".join("<si><t>%s</t></si>" % t for t in shared))).encode()
    types = parts["[Content_Types].xml"].decode("utf-8")
    parts["[Content_Types].xml"] = types.replace(
        "</Types>", '<Override PartName="/xl/sharedStrings.xml" ContentType="application/'
        'vnd.openxmlformats-officedocument.spreadsheetml.sharedStrings+xml"/></Types>').encode()
    with zipfile.ZipFile(path, "w", zipfile.ZIP_DEFLATED) as z:
        for name, data in parts.items():
            z.writestr(name, data)


def main(cli):
    problems = []

    def expect(condition, what):
        if not condition:
            problems.append(what)

    with tempfile.TemporaryDirectory() as work:
        join = lambda *p: os.path.join(work, *p)
        rows = rows_of_grade()
        write_workbook(join("grade.xlsx"), rows)
        write_csv(join("grade.csv"), rows)

        # One table, read from the workbook and from its CSV.
        for name, extra in [("first sheet", []), ("by name", ["--sheet", "七年級"]),
                            ("by number", ["--sheet", "1"])]:
            a = run(cli, "import", join("grade.xlsx"), "--out", join("a.txt"), "--key", "row:2",
                    "--label", "grade", *extra)
            b = run(cli, "import", join("grade.csv"), "--out", join("b.txt"), "--key", "row:2",
                    "--label", "grade")
            expect(a.returncode == 0 and b.returncode == 0,
                   "%s: status %d, %d: %s" % (name, a.returncode, b.returncode, a.stderr))
            expect(filecmp.cmp(join("a.txt"), join("b.txt"), shallow=False),
                   "%s: the workbook's data file differs from the CSV's" % name)
        other = run(cli, "import", join("grade.xlsx"), "--out", join("c.txt"), "--sheet", "2")
        expect(other.returncode != 0 and not os.path.exists(join("c.txt")),
               "the second sheet, which holds no answers, was imported")
        missing = run(cli, "import", join("grade.xlsx"), "--out", join("c.txt"), "--sheet", "九年級")
        expect(missing.returncode == 1 and "九年級" in missing.stderr.decode("utf-8") and
               "七年級" in missing.stderr.decode("utf-8"),
               "a missing sheet: %r" % missing.stderr)

        # Shared strings, a formula's cached value and an inline string.
        as_excel_writes_it(join("grade.xlsx"))
        a = run(cli, "import", join("grade.xlsx"), "--out", join("a.txt"), "--key", "row:2",
                "--label", "grade")
        expect(a.returncode == 0 and filecmp.cmp(join("a.txt"), join("b.txt"), shallow=False),
               "a shared string, a formula's cached value or an inline string read otherwise: %r"
               % a.stderr)

        # A whole grade, split by its class column, against hand-split tables.
        split = run(cli, "import", join("grade.xlsx"), "--out", join("split"), "--key", "row:2",
                    "--class", "B", "--label", "grade")
        expect(split.returncode == 0, "the split: %r" % split.stderr)
        os.makedirs(join("hand"))
        for cls in ("701", "702", "703"):
            own = [r for r in rows if r[1][1] in ("", cls, "班級")]
            write_csv(join("hand", cls + ".csv"), own)
            hand = run(cli, "import", join("hand", cls + ".csv"), "--out",
                       join("hand", cls + ".txt"), "--key", "row:2", "--label", "grade")
            expect(hand.returncode == 0, "class %s by hand: %r" % (cls, hand.stderr))
            os.remove(join("hand", cls + ".csv"))
            expect(filecmp.cmp(join("split", cls + ".txt"), join("hand", cls + ".txt"),
                               shallow=False), "class %s: the split differs from the hand's" % cls)
        for folder in ("split", "hand"):
            files = sorted(join(folder, f) for f in os.listdir(join(folder)))
            done = run(cli, "batch", *files, "--out", join(folder + "-school"))
            expect(done.returncode == 0, "batch of %s: %r" % (folder, done.stderr))
        for name in sorted(os.listdir(join("split-school"))):
            a, b = join("split-school", name), join("hand-school", name)
            if name.endswith(".out"):  # the file-name and date lines name what differs
                same = open(a, "rb").read().split(b"\r\n")[2:] == open(b, "rb").read().split(b"\r\n")[2:]
            else:
                same = filecmp.cmp(a, b, shallow=False)
            expect(same, "batch: %s differs between the split and the hand-split classes" % name)

        # Files that are no workbook to read.
        refused = {}
        open(join("cut.xlsx"), "wb").write(open(join("grade.xlsx"), "rb").read()[:700])
        refused["a corrupt workbook"] = "cut.xlsx"
        with zipfile.ZipFile(join("bomb.xlsx"), "w", zipfile.ZIP_DEFLATED) as z:
            z.writestr("[Content_Types].xml", "<Types/>")
            z.writestr("xl/workbook.xml",
                       '<workbook><sheets><sheet name="a" sheetId="1" r:id="rId1" '
                       'xmlns:r="r"/></sheets></workbook>')
            z.writestr("xl/_rels/workbook.xml.rels",
                       '<Relationships><Relationship Id="rId1" Target="worksheets/sheet1.xml"/>'
                       "</Relationships>")
            with z.open("xl/worksheets/sheet1.xml", "w", force_zip64=True) as sheet:
                block = b" " * (1 << 20)
                for _ in range(600):
                    sheet.write(block)
        refused["a zip bomb"] = "bomb.xlsx"
        compound = b"\xD0\xCF\x11\xE0\xA1\xB1\x1A\xE1" + bytes(504)
        open(join("old.xls"), "wb").write(compound + b"Workbook".ljust(64, b"\0"))
        refused["an Excel 97-2003 .xls"] = "old.xls"
        open(join("locked.xlsx"), "wb").write(
            compound + "EncryptedPackage".encode("utf-16-le") + bytes(64))
        refused["a workbook with a password"] = "locked.xlsx"
        for what, name in refused.items():
            out = join(name + ".txt")
            done = run(cli, "import", join(name), "--out", out)
            expect(done.returncode == 1 and not os.path.exists(out) and done.stderr,
                   "%s: status %d, %r" % (what, done.returncode, done.stderr))
        expect("password" in run(cli, "import", join("locked.xlsx"), "--out",
                                 join("x.txt")).stderr.decode("utf-8"),
               "the password is not named")
        expect(".xls" in run(cli, "import", join("old.xls"), "--out",
                             join("x.txt")).stderr.decode("utf-8"),
               "the old format is not named")

    for p in problems:
        print("FAIL", p)
    print("workbook import: %d problems" % len(problems))
    return 1 if problems else 0


if __name__ == "__main__":
    sys.exit(main(sys.argv[1]))
