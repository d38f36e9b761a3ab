#!/usr/bin/python3
"""One figure, one value, everywhere.

Runs vodeza-cli analyze with every output (the report, the JSON document,
every CSV table, the workbook, the HTML report and the students' sheets), with
and without a blueprint, and vodeza-cli batch with every output, on the
examples and on data files made by vodeza-generate; reads each file with a
reader apart from the writers (the report decoded from code page 950 and read
by its fixed layout, the document with json, the tables with csv, the
workbooks with openpyxl, the HTML pages with html5lib) and checks that every
figure that two or more of them show is the same number: a figure shown
rounded is the full value rounded as the report rounds it (its 18 significant
digits, then half away from zero), a count or a text is the same everywhere.
The workbooks' headings are read through their 說明 sheet: a column without a
Chinese heading fails. Usage:
  check_same_figures.py VODEZA_CLI VODEZA_GENERATE EXAMPLES_FOLDER TEST_DATA_FOLDER
"""
import csv
import json
import os
import re
import struct
import subprocess
import sys
import tempfile
from decimal import Decimal, ROUND_HALF_EVEN, ROUND_HALF_UP

import html5lib
import openpyxl

# Two full values of one figure: the document's shortest text of a double,
# the workbook's 16 significant digits, a percent the checker makes as 100 p.
RELATIVE = 1e-12
NS = "{http://www.w3.org/1999/xhtml}"
CJK = re.compile(r"[\u4e00-\u9fff]")
# The Rasch model's figures of an item and of a student, and its flags (a
# student has no `extreme`).
RASCH_ITEM_FIGURES = ("difficulty", "se", "infit", "outfit", "infit_zstd", "outfit_zstd")
RASCH_STUDENT_FIGURES = ("measure", "se", "infit", "outfit", "infit_zstd", "outfit_zstd")
RASCH_FLAGS = ("extreme", "underfit", "overfit")


# ---- Numbers as the outputs show them

def float32(value):
    return struct.unpack("f", struct.pack("f", value))[0]


def report_rounding(value, decimals):
    """`value` as the report's patterns round it: its decimal expansion to 18
    significant digits (a tie to the even digit), then to `decimals` places,
    half away from zero."""
    exact = Decimal(value)
    if exact != 0:
        exact = exact.quantize(Decimal(1).scaleb(exact.adjusted() - 17), ROUND_HALF_EVEN)
    rounded = exact.quantize(Decimal(1).scaleb(-decimals), ROUND_HALF_UP)
    return rounded + 0  # no minus sign on a zero


def roundings(value, decimals):
    """The texts a figure whose full value reads `value` may show: a single
    value is written as the shortest text of the single, an extended one as
    the nearest double, either a hair from a tie."""
    values = {value, float32(value), value * (1 - 1e-15), value * (1 + 1e-15)}
    return {report_rounding(v, decimals) for v in values}


def number_text(text):
    """A shown figure: its number and decimals; None for a figure shown as
    not computable (NAN, —, 無法計算, empty)."""
    text = text.strip().rstrip("%").replace("−", "-").lstrip("+")
    if not re.fullmatch(r"-?\d*\.?\d+", text):
        return None
    decimals = len(text) - text.index(".") - 1 if "." in text else 0
    return Decimal(text), decimals


def as_number(value):
    """A cell, a field or a JSON value as a number; None for none."""
    if value is None or value == "" or isinstance(value, bool):
        return value or None
    return float(value)


# ---- What each output says of each figure

class Figures:
    """Every figure of one batch of runs: for each key, what each output
    says of it (a full value, a rounded text, or an exact value)."""

    def __init__(self):
        self.seen = {}
        self.sources = {}

    def _add(self, key, source, kind, value):
        self.seen.setdefault(key, []).append((source, kind, value))
        self.sources.setdefault(source, set()).add(key)

    def full(self, key, source, value):
        """An unrounded number; None for null or an empty cell."""
        self._add(key, source, "full", as_number(value))

    def shown(self, key, source, text):
        """A number as a writer rounded it to text ("46.67", ".28", "NAN")."""
        self._add(key, source, "shown", (text, number_text(text)))

    def exact(self, key, source, value):
        """A count, a text, a list: the same everywhere."""
        if isinstance(value, float) and value.is_integer():
            value = int(value)
        self._add(key, source, "exact", value)

    def check(self, problems):
        compared = 0
        for key, said in self.seen.items():
            if len({source for source, _, _ in said}) < 2:
                continue
            compared += 1
            problem = disagreement(said)
            if problem:
                problems.append("%s: %s" % (" ".join(str(k) for k in key), problem))
        return compared


def disagreement(said):
    fulls = [(s, v) for s, kind, v in said if kind == "full"]
    exacts = [(s, v) for s, kind, v in said if kind == "exact"]
    shown = [(s, v) for s, kind, v in said if kind == "shown"]
    if exacts:
        source, value = exacts[0]
        for other, v in exacts[1:]:
            if v != value:
                return "%s %r, %s %r" % (source, value, other, v)
        for other, v in fulls:
            if v != (None if value is None else float(value)):
                return "%s %r, %s %r" % (source, value, other, v)
    if fulls:
        source, value = fulls[0]
        for other, v in fulls[1:]:
            if (value is None) != (v is None) or (
                    value is not None and abs(v - value) > RELATIVE * max(1.0, abs(value))):
                return "%s %r, %s %r" % (source, value, other, v)
        for other, (text, parsed) in shown:
            if value is None or parsed is None:
                if (value is None) != (parsed is None):
                    return "%s %r, %s shows %r" % (source, value, other, text)
                continue
            number, decimals = parsed
            if number not in roundings(value, decimals):
                return "%s %r, %s shows %r (%s rounded to %d decimals)" % (
                    source, value, other, text, ",".join(map(str, sorted(roundings(value, decimals)))),
                    decimals)
    elif shown:
        # Only rounded texts: the most precise, rounded again, is each of the others.
        finest_source, (finest_text, finest) = max(
            shown, key=lambda s: -1 if s[1][1] is None else s[1][1][1])
        for other, (text, parsed) in shown:
            if (finest is None) != (parsed is None):
                return "%s shows %r, %s %r" % (finest_source, finest_text, other, text)
            if parsed and finest[0].quantize(Decimal(1).scaleb(-parsed[1]),
                                             ROUND_HALF_UP) != parsed[0]:
                return "%s shows %r, %s %r" % (finest_source, finest_text, other, text)
    return None


# ---- Readers, one per output

def read_csv(path):
    with open(path, encoding="utf-8-sig", newline="") as f:
        rows = list(csv.reader(f))
    return [dict(zip(rows[0], row)) for row in rows[1:]], rows[0]


def parse_html(path):
    with open(path, "rb") as f:
        return html5lib.parse(f.read().decode("utf-8"))


def text_of(element):
    return "".join(element.itertext()).strip()


def header_texts(rows):
    """The column headings of header rows (rows of th cells only, spanning
    columns and rows), each column's texts from the top joined by a space:
    a heading 內適配 over 均方 and 標準化值 heads "內適配 均方", "內適配 標準化值"."""
    grid = {}
    for r, row in enumerate(rows):
        c = 0
        for cell in row:
            while (r, c) in grid:
                c += 1
            for dr in range(int(cell.get("rowspan", "1"))):
                for dc in range(int(cell.get("colspan", "1"))):
                    grid[(r + dr, c + dc)] = text_of(cell)
            c += int(cell.get("colspan", "1"))
    width = max((c for _, c in grid), default=-1) + 1
    headings = []
    for c in range(width):
        texts = []
        for r in range(len(rows)):
            text = grid.get((r, c))
            if text is not None and (not texts or texts[-1] != text):
                texts.append(text)
        headings.append(" ".join(texts))
    return headings


def tables_under(element):
    """Each table under `element` as its heading texts and rows of cell texts."""
    tables = []
    for table in element.iter(NS + "table"):
        cells = [[c for c in tr if c.tag in (NS + "th", NS + "td")] for tr in table.iter(NS + "tr")]
        cells = [row for row in cells if row]
        if not cells:
            continue
        head = 1
        while head < len(cells) and all(c.tag == NS + "th" for c in cells[head]) and any(
                c.get("rowspan") or c.get("colspan") for c in cells[head - 1]):
            head += 1
        tables.append((header_texts(cells[:head]), [[text_of(c) for c in row]
                                                   for row in cells[head:]]))
    return tables


def table_headed(element, first_headings):
    for headings, rows in tables_under(element):
        if headings[:len(first_headings)] == first_headings:
            return headings, rows
    return None, None


def by_id(root, tag, ident):
    for element in root.iter(NS + tag):
        if element.get("id") == ident:
            return element
    return None


def by_class(root, tag, name):
    return [e for e in root.iter(NS + tag) if name in (e.get("class") or "").split()]


class Workbook:
    """A workbook read with openpyxl, its tables' columns named by the field
    names its 說明 sheet gives them."""

    def __init__(self, path, label, problems):
        self.book = openpyxl.load_workbook(path)
        self.label = label
        self.fields = {}  # sheet -> [(heading, source, field)]
        guide = list(self.book["說明"].iter_rows(values_only=True))
        start = next(i for i, row in enumerate(guide) if row[:4] == ("工作表", "標題", "來源", "欄位名稱"))
        for sheet, heading, source, field in (row[:4] for row in guide[start + 1:]):
            if sheet:
                self.fields.setdefault(sheet, []).append((heading, source, field))
        for sheet, columns in self.fields.items():
            for heading, source, field in columns:
                if not heading or not CJK.search(heading) or heading == field:
                    problems.append("%s %s: the column %s has no Chinese heading (%r)" %
                                    (label, sheet, field, heading))

    def table(self, sheet, problems):
        """The sheet's rows as dictionaries by field name; its header row must
        be the headings 說明 gives."""
        rows = list(self.book[sheet].iter_rows(values_only=True))
        columns = self.fields.get(sheet, [])
        headings = [h for h, _, _ in columns]
        if list(rows[0][:len(headings)]) != headings:
            problems.append("%s %s: headings %s, 說明 %s" % (self.label, sheet, rows[0], headings))
            return []
        fields = [f for _, _, f in columns]
        return [dict(zip(fields, row)) for row in rows[1:] if any(v is not None for v in row)]


# ---- One run's files

GROUP_WORDS = {"高分組": "high", "中分組": "middle", "低分組": "low"}

# The report's summary lines, by their label without spaces.
SUMMARY_LINES = {
    "總和(Sum)": "sum", "平均每人得分(Average)": "mean", "最小值(Minimum)": "minimum",
    "最大值(Maximum)": "maximum", "全距(Range)": "range", "變異數(Variance)": "variance_sample",
    "變異數(樣本)": "variance_population", "標準差(SD)": "sd_sample",
    "標準差(樣本)": "sd_population", "偏態(Skewness)": "skewness", "峰度(Kurtosis)": "kurtosis",
    "平均答對人數": "mean_number_right", "受試者總數(N)": "examinees", "平均答對率(P)": "mean_p",
    "問題總數(K)": "items", "效標關聯係數": "criterion_validity", "內部一致性係數": "kr20",
    "差異係數": "disparity_coefficient",
}


def read_document(run, figures, path):
    document = json.load(open(path, encoding="utf-8"))
    src = run + " JSON"
    inputs = document["inputs"] or {}
    for field, value in (document["summary"] or {}).items():
        figures.full((run, "summary", field), src, value)
    if document["summary"] and document["summary"]["mean_p"] is not None:
        figures.full((run, "summary", "mean_p_percent"), src + " (100 P)",
                     100 * document["summary"]["mean_p"])
    for field, value in (document["disparity"] or {}).items():
        figures.full((run, "summary", "disparity_" + field), src, value)
    counts = {}
    scores = [s["score"] for s in document["students"]]
    for s in document["students"]:
        seq = s["seq_no"]
        figures.exact((run, "student", seq, "id"), src, s["id"])
        if s["sp_position"] is not None:
            figures.exact((run, "student", seq, "rank"), src + " (1 + higher scores)",
                          1 + sum(score > s["score"] for score in scores))
        for field in ("score", "sp_position", "caution_mark", "caution_class", "group"):
            figures.exact((run, "student", seq, field), src, s[field])
        for field in ("percent", "caution", "modified_caution"):
            figures.full((run, "student", seq, field), src, s[field])
        if s["sp_position"] is not None:
            figures.exact((run, "sp_row", s["sp_position"], "id"), src, s["id"])
            figures.exact((run, "sp_row", s["sp_position"], "score"), src, s["score"])
        for field in ("unexpected_wrong", "unexpected_right"):
            if s[field] is not None:
                figures.exact((run, "unexpected", seq, field), src, tuple(s[field]))
        if s["caution_class"] is not None:
            counts[s["caution_class"]] = counts.get(s["caution_class"], 0) + 1
    if document["students"] and document["students"][0]["caution_class"] is not None:
        for name in ("A", "A'", "B", "B'", "C", "C'"):
            figures.exact((run, "class_count", name), src, counts.get(name, 0))
    for i in document["items"]:
        n = i["item_no"]
        for field in ("key", "num_right", "caution_mark", "caution_class", "sp_position"):
            figures.exact((run, "item", n, field), src, i[field])
        for field in ("p", "pq", "reliability_if_deleted", "criterion_r", "caution",
                      "modified_caution", "high_p", "low_p", "difficulty", "discrimination"):
            figures.full((run, "item", n, field), src, i[field])
        if i["p"] is not None:
            figures.full((run, "item", n, "percent"), src + " (100 p)", i["p"] * 100)
        if i["sp_position"] is not None:
            figures.exact((run, "sp_column", i["sp_position"], "item"), src, n)
            figures.exact((run, "sp_column", i["sp_position"], "num_right"), src, i["num_right"])
        if i["option_counts"]:
            for group, values in i["option_counts"].items():
                size = sum(values)
                for c, count in enumerate(values, 1):
                    figures.exact((run, "option", n, group, c, "count"), src, count)
                    if size:
                        figures.full((run, "option", n, group, c, "rate"), src + " (count / group)",
                                     count / size)
    rasch = document["rasch"] or {}
    for r in rasch.get("items", []):
        for field in RASCH_ITEM_FIGURES:
            figures.full((run, "rasch_item", r["item"], field), src, r[field])
        for field in RASCH_FLAGS:
            figures.exact((run, "rasch_item", r["item"], field), src, r[field])
    for r in rasch.get("students", []):
        for field in RASCH_STUDENT_FIGURES:
            figures.full((run, "rasch_student", r["seq_no"], field), src, r[field])
        for field in RASCH_FLAGS[1:]:
            figures.exact((run, "rasch_student", r["seq_no"], field), src, r[field])
    blueprint = document.get("blueprint")
    if blueprint:
        for o in blueprint["objectives"]:
            key = (run, "objective", o["dimension"], o["name"])
            figures.exact(key + ("items",), src, " ".join(map(str, o["items"])))
            figures.exact(key + ("reached_count",), src, o["reached_count"])
            for field in ("percent_right", "kr20", "mean_caution"):
                figures.full(key + (field,), src, o[field])
        for c in blueprint["grid"]:
            figures.full((run, "grid", c["content"], c["level"], "percent_right"), src,
                         c["percent_right"])
        not_reached = {}
        for s in blueprint["students"]:
            for o in s["objectives"]:
                key = (run, "standing", s["seq_no"], o["dimension"], o["name"])
                for field in ("right", "items", "reached"):
                    figures.exact(key + (field,), src, o[field])
                figures.full(key + ("percent",), src, o["percent"])
                not_reached.setdefault((o["dimension"], o["name"]), [])
                if not o["reached"]:
                    not_reached[(o["dimension"], o["name"])].append(s["id"])
        for (dimension, name), ids in not_reached.items():
            figures.exact((run, "not_reached", dimension, name), src, tuple(ids))
    return document, inputs


def read_tables(run, figures, folder):
    src = run + " CSV "
    students, _ = read_csv(os.path.join(folder, "students.csv"))
    for s in students:
        seq = int(s["seq_no"])
        figures.exact((run, "student", seq, "id"), src + "students", s["id"])
        for field in ("score", "sp_position"):
            figures.exact((run, "student", seq, field), src + "students",
                          int(s[field]) if s[field] else None)
        for field in ("caution_class", "group"):
            figures.exact((run, "student", seq, field), src + "students", s[field] or None)
        # An empty mark is no mark once the classes are known.
        figures.exact((run, "student", seq, "caution_mark"), src + "students",
                      s["caution_mark"] if s["caution_class"] else None)
        for field in ("percent", "caution", "modified_caution"):
            figures.full((run, "student", seq, field), src + "students", s[field])
    items, header = read_csv(os.path.join(folder, "items.csv"))
    for i in items:
        n = int(i["item_no"])
        figures.exact((run, "item", n, "key"), src + "items", i["key"])
        for field in ("num_right", "sp_position"):
            figures.exact((run, "item", n, field), src + "items", int(i[field]) if i[field] else None)
        for field in ("caution_mark", "caution_class"):
            figures.exact((run, "item", n, field), src + "items",
                          i[field] if i["caution_class"] else None)
        for field in ("p", "pq", "reliability_if_deleted", "criterion_r", "caution",
                      "modified_caution", "high_p", "low_p", "difficulty", "discrimination"):
            figures.full((run, "item", n, field), src + "items", i[field])
        for group in ("whole", "high", "low"):
            for c in range(1, 6):
                value = i[group + "_%d" % c]
                if value:
                    figures.exact((run, "option", n, group, c, "count"), src + "items", int(value))
    rasch_items, _ = read_csv(os.path.join(folder, "rasch_items.csv"))
    for r in rasch_items:
        for field in RASCH_ITEM_FIGURES:
            figures.full((run, "rasch_item", int(r["item"]), field), src + "rasch_items", r[field])
        for field in RASCH_FLAGS:
            figures.exact((run, "rasch_item", int(r["item"]), field), src + "rasch_items",
                          r[field] == "true")
    rasch_students, _ = read_csv(os.path.join(folder, "rasch_students.csv"))
    for r in rasch_students:
        for field in RASCH_STUDENT_FIGURES:
            figures.full((run, "rasch_student", int(r["seq_no"]), field), src + "rasch_students",
                         r[field])
        for field in RASCH_FLAGS[1:]:
            figures.exact((run, "rasch_student", int(r["seq_no"]), field), src + "rasch_students",
                          r[field] == "true")
    feedback, _ = read_csv(os.path.join(folder, "student_feedback.csv"))
    read_feedback(run, figures, src + "student_feedback", feedback)
    path = os.path.join(folder, "objectives.csv")
    if os.path.exists(path):
        objectives, _ = read_csv(path)
        standings, _ = read_csv(os.path.join(folder, "student_objectives.csv"))
        read_objectives(run, figures, src + "objectives", objectives)
        read_standings(run, figures, src + "student_objectives", standings)


def read_feedback(run, figures, src, rows):
    lists = {}
    for f in rows:
        seq, item = int(f["seq_no"]), int(f["item_no"])
        lists.setdefault((seq, f["list"]), []).append(item)
        key = (run, "feedback", seq, f["list"], item)
        figures.exact(key + ("answer",), src, (f["answer"] or "").strip() or None)
        figures.exact((run, "item", item, "key"), src, f["key"])
        figures.full((run, "item", item, "percent"), src, f["item_percent"])
    for (seq, name), items in lists.items():
        figures.exact((run, "unexpected", seq, name), src, tuple(items))


def read_objectives(run, figures, src, rows):
    for o in rows:
        key = (run, "objective", o["dimension"], o["name"])
        figures.exact(key + ("items",), src, o["items"])
        figures.exact(key + ("reached_count",), src, int(o["reached_count"]))
        for field in ("percent_right", "kr20", "mean_caution"):
            figures.full(key + (field,), src, o[field])


def read_standings(run, figures, src, rows):
    not_reached = {}
    for s in rows:
        key = (run, "standing", int(s["seq_no"]), s["dimension"], s["name"])
        for field in ("right", "items"):
            figures.exact(key + (field,), src, int(s[field]))
        reached = s["reached"] in ("true", "是")
        figures.exact(key + ("reached",), src, reached)
        figures.full(key + ("percent",), src, s["percent"])
        not_reached.setdefault((s["dimension"], s["name"]), [])
        if not reached:
            not_reached[(s["dimension"], s["name"])].append(s["id"])
    for (dimension, name), ids in not_reached.items():
        figures.exact((run, "not_reached", dimension, name), src, tuple(ids))


def read_workbook(run, figures, path, problems, name="r.xlsx"):
    book = Workbook(path, run + " " + name, problems)
    src = run + " " + name + " "
    summary = {label: value for label, value in book.book["摘要"].iter_rows(min_row=2, values_only=True)}
    for label, source, field in book.fields.get("摘要", []):
        if field.startswith("summary."):
            figures.full((run, "summary", field[len("summary."):]), src + "摘要", summary[label])
        elif field.startswith("disparity."):
            figures.full((run, "summary", "disparity_" + field[len("disparity."):]), src + "摘要",
                         summary[label])
        elif field == "outcome":
            figures.exact((run, "outcome"), src + "摘要", summary[label])
    students = book.table("學生", problems)
    for s in students:
        seq = s["seq_no"]
        figures.exact((run, "student", seq, "id"), src + "學生", s["id"])
        for field in ("score", "sp_position", "caution_class"):
            figures.exact((run, "student", seq, field), src + "學生", s[field])
        figures.exact((run, "student", seq, "caution_mark"), src + "學生",
                      (s["caution_mark"] or "") if s["caution_class"] else None)
        figures.exact((run, "student", seq, "group"), src + "學生",
                      GROUP_WORDS.get(s["group"], s["group"]))
        for field in ("percent", "caution", "modified_caution"):
            figures.full((run, "student", seq, field), src + "學生", s[field])
    for i in book.table("試題", problems):
        n = i["item_no"]
        for field in ("key", "num_right", "caution_class", "sp_position"):
            figures.exact((run, "item", n, field), src + "試題", i[field])
        figures.exact((run, "item", n, "caution_mark"), src + "試題",
                      (i["caution_mark"] or "") if i["caution_class"] else None)
        for field in ("p", "pq", "reliability_if_deleted", "criterion_r", "caution",
                      "modified_caution", "high_p", "low_p", "difficulty", "discrimination"):
            figures.full((run, "item", n, field), src + "試題", i[field])
        for group in ("whole", "high", "low"):
            for c in range(1, 6):
                if i[group + "_%d" % c] is not None:
                    figures.exact((run, "option", n, group, c, "count"), src + "試題",
                                  i[group + "_%d" % c])
    groups = {"全體": "whole", "高分組": "high", "低分組": "low"}
    options = list(book.book["選項"].iter_rows(values_only=True))
    for row in options[1:]:
        n, group = row[0], groups[row[2]]
        for c in range(1, 6):
            if row[2 + c] is not None:
                figures.exact((run, "option", n, group, c, "count"), src + "選項", row[2 + c])
            if len(row) > 7 + c and row[7 + c] is not None:
                figures.full((run, "option", n, group, c, "rate"), src + "選項", row[7 + c])
    for r in book.table("Rasch 試題", problems):
        for field in RASCH_ITEM_FIGURES:
            figures.full((run, "rasch_item", r["item"], field), src + "Rasch 試題", r[field])
        for field in RASCH_FLAGS:
            figures.exact((run, "rasch_item", r["item"], field), src + "Rasch 試題",
                          r[field] == "是")
    for r in book.table("Rasch 學生", problems):
        for field in RASCH_STUDENT_FIGURES:
            figures.full((run, "rasch_student", r["seq_no"], field), src + "Rasch 學生", r[field])
        for field in RASCH_FLAGS[1:]:
            figures.exact((run, "rasch_student", r["seq_no"], field), src + "Rasch 學生",
                          r[field] == "是")
    if "S-P 表" in book.book.sheetnames:
        chart = list(book.book["S-P 表"].iter_rows(values_only=True))
        items = [v for v in chart[0][1:-1]]
        for j, item in enumerate(items, 1):
            figures.exact((run, "sp_column", j, "item"), src + "S-P 表", item)
        for p, row in enumerate(chart[1:], 1):
            if row[0] is None:
                break
            figures.exact((run, "sp_row", p, "id"), src + "S-P 表", row[0])
            figures.exact((run, "sp_row", p, "score"), src + "S-P 表", row[len(items) + 1])
    for r in book.table("非預期作答", problems):
        for field in ("unexpected_wrong", "unexpected_right"):
            items = tuple(int(n) for n in (r[field] or "").split())
            figures.exact((run, "unexpected", r["seq_no"], field), src + "非預期作答", items)
    if "學習目標" in book.book.sheetnames:
        read_objectives(run, figures, src + "學習目標", book.table("學習目標", problems))
        read_standings(run, figures, src + "學生學習目標", book.table("學生學習目標", problems))
        relearn = {}
        for row in book.table("補救名單", problems):
            ids = relearn.setdefault((row["dimension"], row["name"]), [])
            if row["seq_no"] is None:
                continue  # every student reached it
            ids.append(row["id"])
            key = (run, "standing", row["seq_no"], row["dimension"], row["name"])
            figures.exact(key + ("right",), src + "補救名單", row["right"])
            figures.exact(key + ("items",), src + "補救名單", row["items"])
            figures.full(key + ("percent",), src + "補救名單", row["percent"])
            figures.exact(key + ("reached",), src + "補救名單", False)
        for (dimension, name), ids in relearn.items():
            figures.exact((run, "not_reached", dimension, name), src + "補救名單", tuple(ids))


def read_report(run, figures, path, id_length):
    src = run + " report"
    lines = open(path, "rb").read().split(b"\r\n")
    text = [line.decode("cp950", errors="replace") for line in lines]

    def find(title, start=0):
        for k in range(start, len(text)):
            if text[k].strip() == title:
                return k
        return None

    def rows_after(k):
        """The rows of the table whose title is at k: a rule, the header, a
        rule, the rows, a rule."""
        rules = 0
        for line_no in range(k + 1, len(text)):
            if text[line_no].startswith("-----"):
                rules += 1
                if rules == 3:
                    return
                continue
            if rules == 2:
                yield line_no

    k = find("學生注意係數表")
    if k is not None:
        for seq, line_no in enumerate(rows_after(k), 1):
            raw = lines[line_no]
            ident = raw[:id_length].decode("cp950", errors="replace")
            fields = raw[id_length:].decode("ascii").split()
            figures.exact((run, "student", seq, "id"), src, ident)
            figures.exact((run, "student", seq, "score"), src, int(fields[0]))
            figures.shown((run, "student", seq, "percent"), src, fields[1])
            caution = re.fullmatch(r"(.*?)(\**)", fields[2])
            figures.shown((run, "student", seq, "caution"), src, caution.group(1))
            figures.exact((run, "student", seq, "caution_mark"), src, caution.group(2))
            figures.exact((run, "student", seq, "caution_class"), src, fields[3])
    k = find("受試者與試題雙向表")
    if k is not None:
        header = lines[k + 2]
        prefix = 4 + max(1, id_length - 4)
        body = [line_no for line_no in rows_after(k)]
        count = len(lines[body[0]][id_length:].split()) - 1 if body else 0
        for j in range(count):
            figures.exact((run, "sp_column", j + 1, "item"), src,
                          int(header[prefix + 2 * j:prefix + 2 * j + 2]))
        for p, line_no in enumerate(body, 1):
            raw = lines[line_no]
            figures.exact((run, "sp_row", p, "id"), src,
                          raw[:id_length].decode("cp950", errors="replace"))
            figures.exact((run, "sp_row", p, "score"), src, int(raw[id_length:].split()[-1]))
    k = find("問題注意係數表")
    if k is not None:
        for line_no in rows_after(k):
            fields = text[line_no].split()
            n = int(fields[0])
            figures.exact((run, "item", n, "num_right"), src, int(fields[1]))
            figures.shown((run, "item", n, "percent"), src, fields[2])
            figures.shown((run, "item", n, "reliability_if_deleted"), src, fields[3])
            caution = re.fullmatch(r"(.*?)(\**)", fields[4])
            figures.shown((run, "item", n, "caution"), src, caution.group(1))
            figures.exact((run, "item", n, "caution_mark"), src, caution.group(2))
            figures.exact((run, "item", n, "caution_class"), src, fields[5])
            if len(fields) > 6:
                figures.shown((run, "item", n, "criterion_r"), src, fields[6])
    for line in text:
        if ":" in line and not line.startswith("題號"):
            label, value = line.rsplit(":", 1)
            field = SUMMARY_LINES.get(label.replace(" ", ""))
            if field:
                figures.shown((run, "summary", field), src, value)
    n = None
    for line in text:
        match = re.match(r"題號:(\d+)$", line)
        if match:
            n = int(match.group(1))
            continue
        for label, group, figure, field in (("選項率", "whole", "通過率", "percent"),
                                            ("高分組", "high", "難  度", "difficulty"),
                                            ("低分組", "low", "鑑別度", "discrimination")):
            if n is not None and line.startswith(label):
                values, _, tail = line[len(label):].partition(figure + ":")
                for c, value in enumerate(values.split(), 1):
                    figures.shown((run, "option", n, group, c, "rate"), src, value)
                figures.shown((run, "item", n, field), src, tail)


def read_html_report(run, figures, path, problems):
    src = run + " HTML "
    root = parse_html(path)
    overview = by_id(root, "section", "overview")
    if overview is not None:
        for tr in overview.iter(NS + "tr"):
            cells = [text_of(c) for c in tr]
            if len(cells) != 2:
                continue
            label, value = cells
            key = None
            if label.startswith("受試者總數"):
                figures.exact((run, "summary", "examinees"), src + "總覽", int(value))
            elif label.startswith("問題總數"):
                figures.exact((run, "summary", "items"), src + "總覽", int(value))
            elif label.startswith("平均每人得分"):
                key = "mean"
            elif label.startswith("標準差"):
                key = "sd_population" if "分母 N)" in label else "sd_sample"
            elif label.startswith("最小值"):
                low, high = value.split("–")
                figures.shown((run, "summary", "minimum"), src + "總覽", low)
                figures.shown((run, "summary", "maximum"), src + "總覽", high)
            elif label.startswith("全距"):
                key = "range"
            elif label.startswith("效標關聯係數"):
                key = "criterion_validity"
            elif label.startswith("內部一致性係數"):
                key = "kr20"
            elif label.startswith("差異係數"):
                key = "disparity_coefficient"
            if key:
                figures.shown((run, "summary", key), src + "總覽", value)
    attention = by_id(root, "section", "attention")
    if attention is not None:
        keyed = []
        for li in attention.iter(NS + "li"):
            found = re.match(r"第 (\d+) 題：", text_of(li))
            if found and "請檢查正確答案是否有誤" in text_of(li):
                keyed.append(int(found.group(1)))
        figures.exact((run, "likely_miskeyed"), src + "需要注意", sorted(keyed))
    ids = []  # the students' IDs in input order, as the page lists them
    students = by_id(root, "section", "students")
    if students is not None:
        headings, rows = table_headed(students, ["編號", "得分"])
        if headings is None:
            problems.append("%s: no table of students in the HTML report" % run)
        else:
            for seq, row in enumerate(rows, 1):
                cell = dict(zip(headings, row))
                ids.append(cell["編號"])
                figures.exact((run, "student", seq, "id"), src + "學生", cell["編號"])
                figures.exact((run, "student", seq, "score"), src + "學生", int(cell["得分"]))
                figures.shown((run, "student", seq, "percent"), src + "學生", cell["答對率"])
                figures.shown((run, "student", seq, "caution"), src + "學生", cell["注意指標"])
                figures.exact((run, "student", seq, "caution_mark"), src + "學生", cell["記號"])
                figures.exact((run, "student", seq, "caution_class"), src + "學生", cell["判定類別"])
    chart = by_id(root, "section", "sp-chart")
    if chart is not None:
        headings, rows = table_headed(chart, ["S-P 順序", "題號"])
        for row in rows or []:
            figures.exact((run, "sp_column", int(row[0]), "item"), src + "S-P 表", int(row[1]))
            figures.exact((run, "sp_column", int(row[0]), "num_right"), src + "S-P 表", int(row[2]))
    item_map = by_id(root, "section", "item-map")
    if item_map is not None:
        headings, rows = table_headed(item_map, ["題號", "答對人數"])
        for row in rows or []:
            cell = dict(zip(headings, row))
            n = int(cell["題號"])
            figures.exact((run, "item", n, "num_right"), src + "試題", int(cell["答對人數"]))
            for heading, field in (("答對率", "percent"), ("難度", "difficulty"),
                                   ("鑑別度", "discrimination"), ("注意指標", "caution")):
                if cell[heading] != "—":
                    figures.shown((run, "item", n, field), src + "試題", cell[heading])
            if cell["判定類別"] != "—":
                figures.exact((run, "item", n, "caution_mark"), src + "試題", cell["記號"])
                figures.exact((run, "item", n, "caution_class"), src + "試題", cell["判定類別"])
    items = by_id(root, "section", "items")
    if items is not None:
        for article in items.iter(NS + "article"):
            n = int(article.get("id").split("-")[1])
            for table in by_class(article, "table", "options"):
                rows = [[text_of(c) for c in tr] for tr in table.iter(NS + "tr")]
                for row in rows[1:]:
                    group = {"選項率": "whole", "高分組": "high", "低分組": "low"}[row[0]]
                    for c, value in enumerate(row[1:6], 1):
                        figures.shown((run, "option", n, group, c, "rate"), src + "選項", value)
                    field = {"通過率": "percent", "難度": "difficulty", "鑑別度": "discrimination"}
                    figures.shown((run, "item", n, field[row[6]]), src + "選項", row[7])
    rasch = by_id(root, "section", "rasch")
    if rasch is not None:
        for headings, rows in tables_under(rasch):
            if headings[:1] != ["題號"]:
                continue
            names = {}
            for c, heading in enumerate(headings):
                if heading.startswith("難度"):
                    names[c] = "difficulty"
                elif heading.startswith("標準誤"):
                    names[c] = "se"
                elif "infit" in heading or "內適配" in heading:
                    names[c] = "infit_zstd" if "標準化值" in heading else "infit"
                elif "outfit" in heading or "外適配" in heading:
                    names[c] = "outfit_zstd" if "標準化值" in heading else "outfit"
            for row in rows:
                if len(row) != len(headings):
                    continue  # an item everyone or no one answered right
                for c, field in names.items():
                    figures.shown((run, "rasch_item", int(row[0]), field), src + "Rasch", row[c])
    objectives = by_id(root, "section", "objectives")
    if objectives is not None:
        headings, figure_rows = table_headed(objectives, ["分類", "學習目標", "題號"])
        for row in figure_rows or []:
            cell = dict(zip(headings, row))
            key = (run, "objective", cell["分類"], cell["學習目標"])
            figures.exact(key + ("items",), src + "學習目標", cell["題號"].replace("、", " "))
            figures.shown(key + ("percent_right",), src + "學習目標", cell["答對率"])
            figures.exact(key + ("reached_count",), src + "學習目標", int(cell["達標人數"]))
            figures.shown(key + ("kr20",), src + "學習目標", cell["KR-20"])
            figures.shown(key + ("mean_caution",), src + "學習目標", cell["平均問題注意指標"])
        for table in by_class(objectives, "table", "blueprint"):
            rows = [[c for c in tr if c.tag in (NS + "th", NS + "td")] for tr in table.iter(NS + "tr")]
            contents, levels = text_of(rows[0][0]).split("＼")
            contents, levels = contents.strip(), levels.strip()
            level_names = [text_of(c) for c in rows[0][1:-1]]

            def percent(cell):
                match = re.search(r"題\s*([-\d.]+)%", text_of(cell))
                return match.group(1) if match else None

            for row in rows[1:-1]:
                content = text_of(row[0])
                for level, cell in zip(level_names, row[1:-1]):
                    if percent(cell):
                        figures.shown((run, "grid", content, level, "percent_right"),
                                      src + "細目表", percent(cell))
                figures.shown((run, "objective", contents, content, "percent_right"),
                              src + "細目表", percent(row[-1]))
            for level, cell in zip(level_names, rows[-1][1:-1]):
                figures.shown((run, "objective", levels, level, "percent_right"), src + "細目表",
                              percent(cell))
            figures.shown((run, "summary", "mean_p_percent"), src + "細目表", percent(rows[-1][-1]))
        # The reteaching groups: each objective's students who have not reached it.
        groups = {}
        for group in by_class(objectives, "ul", "groups"):
            for li in group.iter(NS + "li"):
                whole = text_of(li)
                name = text_of(li.find(NS + "strong"))
                if "已達到的" in whole:  # more than half not reached: those who reached it
                    reached = set(whole.split("：")[-1].split("、"))
                    groups[name] = tuple(i for i in ids if i not in reached)
                elif "人都未達" in whole:
                    groups[name] = tuple(ids)
                elif "人未達：" in whole:
                    groups[name] = tuple(whole.split("人未達：", 1)[1].split("、"))
                elif "全班都已達到" in whole:
                    groups[name] = ()
        for row in figure_rows or []:
            name = row[0] + " " + row[1]
            if name in groups:
                figures.exact((run, "not_reached", row[0], row[1]), src + "補救教學分組",
                              groups[name])


def read_sheets(run, figures, path, problems):
    src = run + " students' sheets"
    root = parse_html(path)
    sheets = by_class(root, "article", "sheet")
    for article in sheets:
        seq = int(article.get("id").split("-")[1])
        ident = by_class(article, "dd", "id")
        figures.exact((run, "student", seq, "id"), src, text_of(ident[0]))
        score = by_class(article, "p", "figures")[0]
        bold = [text_of(b) for b in score.iter(NS + "b")]
        words = text_of(score)
        figures.exact((run, "student", seq, "score"), src, int(bold[0]))
        figures.shown((run, "student", seq, "percent"), src, bold[1])
        figures.shown((run, "summary", "mean"), src, bold[2])
        match = re.search(r"共 (\d+) 題", words)
        if match:
            figures.exact((run, "summary", "items"), src, int(match.group(1)))
        match = re.search(r"全班第 (\d+) 名 \(共 (\d+) 人", words)
        if match:
            figures.exact((run, "student", seq, "rank"), src, int(match.group(1)))
            figures.exact((run, "summary", "examinees"), src, int(match.group(2)))
        pattern = by_class(article, "p", "caution")[0]
        bold = [text_of(b) for b in pattern.iter(NS + "b")]
        figures.shown((run, "student", seq, "caution"), src, bold[0])
        mark = re.match(r"注意指標\s*\S+\s*(\**)", text_of(pattern))
        figures.exact((run, "student", seq, "caution_mark"), src, mark.group(1) if mark else "")
        figures.exact((run, "student", seq, "caution_class"), src, bold[1])
        for name, section in (("unexpected_wrong", "wrong"), ("unexpected_right", "right")):
            found = by_class(article, "section", section)
            if not found:
                problems.append("%s: no list %s on the sheet of student %d" % (run, section, seq))
                continue
            listed = []
            for headings, rows in tables_under(found[0]):
                for row in rows:
                    item = int(row[0])
                    listed.append(item)
                    key = (run, "feedback", seq, name, item)
                    # A blank's or an omission's code is followed by its name.
                    answer = row[1].split("（")[0].strip()
                    figures.exact(key + ("answer",), src, answer or None)
                    figures.exact((run, "item", item, "key"), src, row[2])
                    figures.shown((run, "item", item, "percent"), src, row[3])
            figures.exact((run, "unexpected", seq, name), src, tuple(listed))
        for section in by_class(article, "section", "objectives"):
            for headings, rows in tables_under(section):
                for row in rows:
                    cell = dict(zip(headings, row))
                    key = (run, "standing", seq, cell["分類"], cell["學習目標"])
                    right, items = re.match(r"(\d+)\s*/\s*(\d+)", cell["你答對"]).groups()
                    figures.exact(key + ("right",), src, int(right))
                    figures.exact(key + ("items",), src, int(items))
                    figures.shown(key + ("percent",), src, cell["答對率"])
                    figures.exact(key + ("reached",), src, False)
    return len(sheets)


def check_run(name, files, figures, problems):
    """Reads every output of one run (as analyze writes them, or a class of
    a batch) into `figures`."""
    document, inputs = read_document(name, figures, files["json"])
    figures.exact((name, "outcome"), name + " JSON", {
        "completed": "分析完成", "failed": "分析未完成：程式執行有錯",
        "stopped_at_limit": "分析在限制處停止", "unreadable": "無法讀取分析資料檔"}.get(
            document["outcome"], document["outcome"]))
    if os.path.isdir(files["csv"]):
        read_tables(name, figures, files["csv"])
    if os.path.exists(files["xlsx"]):
        read_workbook(name, figures, files["xlsx"], problems)
    if inputs and os.path.exists(files["report"]):
        read_report(name, figures, files["report"], inputs["id_length"])
    if os.path.exists(files["html"]):
        read_html_report(name, figures, files["html"], problems)
    if os.path.exists(files["students"]):
        read_sheets(name, figures, files["students"], problems)
    if os.path.exists(files.get("xlsx alone", "")):
        read_workbook(name, figures, files["xlsx alone"], problems, "the workbook alone")
    return document


def check_school(folder, figures, problems, documents):
    """The school's files against each other and each class's own."""
    src = "school "
    rows, _ = read_csv(os.path.join(folder, "classes.csv"))
    book = Workbook(os.path.join(folder, "school.xlsx"), "school.xlsx", problems)
    sheet = book.table("班級", problems)
    root = parse_html(os.path.join(folder, "school.html"))
    page_headings, page_rows = table_headed(root, ["班級", "人數"])
    page = [dict(zip(page_headings, row)) for row in page_rows or []]
    if not page:
        problems.append("school.html: no table of classes")
    fields = {"examinees": "examinees", "mean": "mean", "sd": "sd_sample", "kr20": "kr20",
              "disparity": "disparity_coefficient"}
    page_columns = {"人數": "examinees", "平均": "mean", "標準差": "sd_sample", "KR-20": "kr20",
                    "差異係數": "disparity_coefficient"}
    for row in rows:
        for field, figure in fields.items():
            if field == "examinees":
                figures.exact((row["class"], "summary", figure), src + "classes.csv", int(row[field]))
            else:
                figures.full((row["class"], "summary", figure), src + "classes.csv", row[field])
        for name in ("A", "A'", "B", "B'", "C", "C'"):
            figures.exact((row["class"], "class_count", name), src + "classes.csv", int(row[name]))
    for row in sheet:
        for field, figure in fields.items():
            figures.full((row["class"], "summary", figure), src + "school.xlsx 班級", row[field])
        for name in ("A", "A'", "B", "B'", "C", "C'"):
            figures.exact((row["class"], "class_count", name), src + "school.xlsx 班級", row[name])
    for row in page:
        for heading, figure in page_columns.items():
            heading = next((h for h in page_headings if h.startswith(heading)), heading)
            if figure == "examinees":
                figures.exact((row["班級"], "summary", figure), src + "school.html", int(row[heading]))
            else:
                figures.shown((row["班級"], "summary", figure), src + "school.html", row[heading])
        for name in ("A", "A'", "B", "B'", "C", "C'"):
            figures.exact((row["班級"], "class_count", name), src + "school.html", int(row[name]))

    # The items' proportions correct: the school's over every examinee, each class's own.
    # The page shows them in percent: each is also kept as 100 p under a key of
    # its own, which the page's rounded percents are held to.
    items, header = read_csv(os.path.join(folder, "items.csv"))
    names = header[3:]
    for row in items:
        n = int(row["item"])
        figures.full(("school", "item", n, "all"), src + "items.csv", row["all"])
        figures.full(("school", "item", n, "all %"), src + "items.csv", 100 * float(row["all"]))
        for c in names:
            figures.full((c, "item", n, "p"), src + "items.csv", row[c])
            figures.full((c, "item", n, "p %"), src + "items.csv", 100 * float(row[c]))
    for row in book.table("試題", problems):
        n = row["item"]
        figures.full(("school", "item", n, "all"), src + "school.xlsx 試題", row["all"])
        for c in names:
            figures.full((c, "item", n, "p"), src + "school.xlsx 試題", row[c])
    headings, page_items = table_headed(root, ["題號"])
    marked = []
    for row in page_items or []:
        cell = dict(zip(headings, row))
        n = int(cell["題號"].rstrip("※"))
        if cell["題號"].endswith("※"):
            marked.append(n)
        figures.shown(("school", "item", n, "all %"), src + "school.html", cell["全校"])
        for c in names:
            figures.shown((c, "item", n, "p %"), src + "school.html", cell[c])
    # An item whose key a class's answers make likely wrong: marked ※ in the
    # table and named with its classes in the note, as each class's own report
    # asks for its key to be checked.
    listed = {c: [] for c in names}
    for li in root.iter(NS + "li"):
        found = re.fullmatch(r"第 (\d+) 題 \(正答 .*?\)：(.*)", text_of(li))
        if found:
            for c in found.group(2).split("、"):
                listed.setdefault(c, []).append(int(found.group(1)))
    if sorted({n for ns in listed.values() for n in ns}) != marked:
        problems.append("school.html: items marked ※ %s, named in the note %s" % (marked, listed))
    for c in names:
        figures.exact((c, "likely_miskeyed"), src + "school.html", sorted(listed[c]))
    if documents:
        examinees = sum(documents[c]["summary"]["examinees"] for c in names)
        for n in range(1, len(items) + 1):
            right = sum(documents[c]["items"][n - 1]["num_right"] for c in names)
            figures.full(("school", "item", n, "all"), src + "the classes' documents",
                         right / examinees)
    # The items where a class stands apart from the other classes together:
    # the class's percent, the others', the difference in percentage points.
    headings, differences = table_headed(root, ["班級", "題號", "該班答對率"])
    for row in differences or []:
        c, n = row[0], int(row[1])
        figures.shown((c, "item", n, "p %"), src + "school.html differences", row[2])
        if documents:
            others = [k for k in names if k != c]
            right = sum(documents[k]["items"][n - 1]["num_right"] for k in others)
            examinees = sum(documents[k]["summary"]["examinees"] for k in others)
            figures.full(("school", "others", c, n), src + "the other classes' documents",
                         100 * right / examinees)
            figures.shown(("school", "others", c, n), src + "school.html differences", row[3])
            p = documents[c]["items"][n - 1]["p"]
            figures.full(("school", "difference", c, n), src + "class p less the others'",
                         100 * (p - right / examinees))
            figures.shown(("school", "difference", c, n), src + "school.html differences", row[4])

    # The objectives.
    path = os.path.join(folder, "objectives.csv")
    if os.path.exists(path):
        objectives, header = read_csv(path)
        for row in objectives:
            key = ("school", "objective", row["dimension"], row["objective"])
            figures.full(key, src + "objectives.csv", row["all"])
            for c in names:
                figures.full((c, "objective", row["dimension"], row["objective"], "percent_right"),
                             src + "objectives.csv", row[c])
            if documents:
                right = total = 0
                for c in names:
                    o = next(o for o in documents[c]["blueprint"]["objectives"]
                             if (o["dimension"], o["name"]) == (row["dimension"], row["objective"]))
                    n = documents[c]["summary"]["examinees"]
                    right += o["percent_right"] * n * len(o["items"]) / 100
                    total += n * len(o["items"])
                figures.full(key, src + "the classes' documents", 100 * right / total)
        if "學習目標" not in book.book.sheetnames:
            problems.append("school.xlsx: no sheet 學習目標 with a blueprint")
        else:
            for row in book.table("學習目標", problems):
                key = ("school", "objective", row["dimension"], row["objective"])
                figures.full(key, src + "school.xlsx 學習目標", row["all"])
                for c in names:
                    figures.full((c, "objective", row["dimension"], row["objective"],
                                  "percent_right"), src + "school.xlsx 學習目標", row[c])
        headings, page_objectives = table_headed(root, ["分類", "學習目標"])
        for row in page_objectives or []:
            cell = dict(zip(headings, row))
            key = ("school", "objective", cell["分類"], cell["學習目標"])
            figures.shown(key, src + "school.html", cell["全校"])
            for c in names:
                figures.shown((c, "objective", cell["分類"], cell["學習目標"], "percent_right"),
                              src + "school.html", cell[c])


# ---- The runs

def generated(generate, seed, examinees, items, *options):
    return subprocess.run([generate, "-", "--seed", str(seed), "--examinees", str(examinees),
                           "--items", str(items), *options],
                          check=True, stdout=subprocess.PIPE).stdout


def analyze_outputs(folder):
    return {"report": os.path.join(folder, "r.out"), "json": os.path.join(folder, "r.json"),
            "csv": os.path.join(folder, "tables"), "xlsx": os.path.join(folder, "r.xlsx"),
            "html": os.path.join(folder, "r.html"), "students": os.path.join(folder, "s.html")}


# Each output and the figures it must have given for a completed run, so that
# a reader that finds nothing fails instead of passing.
REQUIRED = [" JSON", " CSV students", " CSV items", " r.xlsx 摘要", " r.xlsx 學生", " r.xlsx 試題",
            " r.xlsx 選項", " report", " HTML 總覽", " HTML 學生", " HTML 試題", " HTML 選項",
            " students' sheets"]
REQUIRED_UNEXPECTED = [" CSV student_feedback", " r.xlsx 非預期作答"]
REQUIRED_RASCH = [" CSV rasch_items", " r.xlsx Rasch 試題", " HTML Rasch"]
REQUIRED_OBJECTIVES = [" CSV objectives", " CSV student_objectives", " r.xlsx 學習目標",
                       " r.xlsx 學生學習目標", " r.xlsx 補救名單", " HTML 學習目標",
                       " HTML 補救教學分組"]


def required_sources(document, with_blueprint, alone):
    """The outputs of a completed run that must tell figures of it."""
    unexpected = any(s["unexpected_wrong"] or s["unexpected_right"] for s in document["students"])
    rasch = bool(document["rasch"] and document["rasch"]["items"])
    required = REQUIRED + (REQUIRED_UNEXPECTED if unexpected else []) + (
        REQUIRED_RASCH if rasch else []) + (REQUIRED_OBJECTIVES if with_blueprint else [])
    if alone:
        required += [" the workbook alone 學生"] + (
            [" the workbook alone 非預期作答"] if unexpected else []) + (
            [" the workbook alone Rasch 試題"] if rasch else [])
    return required

SCHOOL_REQUIRED = ["classes.csv", "school.xlsx 班級", "school.html", "items.csv",
                   "school.xlsx 試題", "the classes' documents"]
SCHOOL_OBJECTIVES = ["objectives.csv", "school.xlsx 學習目標"]


def main(cli, generate, examples, test_data):
    blueprint = os.path.join(examples, "class40-blueprint.csv")
    runs = []  # (name, data bytes, with the blueprint)
    for folder in (examples, test_data):
        for entry in sorted(os.listdir(folder)):
            if entry.endswith(".txt"):
                data = open(os.path.join(folder, entry), "rb").read()
                runs.append((entry, data, False))
    runs.append(("class40.txt with its blueprint", open(os.path.join(examples, "class40.txt"),
                                                       "rb").read(), True))
    for seed, (n, k, options, with_blueprint) in enumerate([
            (5, 3, [], False), (30, 20, ["--criterion"], False), (45, 50, [], False),
            (60, 30, ["--criterion"], True), (12, 30, [], True), (150, 60, ["--criterion"], False),
            (40, 30, ["--chinese", "big5", "--id-length", "8"], True),
            (25, 30, ["--fault", "letter-answer"], True), (8, 30, ["--fault", "all-alike"], True),
            (4, 30, ["--fault", "short-line"], False)]):
        runs.append(("generated %dx%d%s" % (n, k, " with the blueprint" if with_blueprint else ""),
                     generated(generate, 700 + seed, n, k, *options), with_blueprint))

    problems = []
    compared = 0
    with tempfile.TemporaryDirectory() as work:
        for name, data, with_blueprint in runs:
            folder = os.path.join(work, "run%d" % len(os.listdir(work)))
            os.makedirs(folder)
            path = os.path.join(folder, "data.txt")
            open(path, "wb").write(data)
            files = analyze_outputs(folder)
            command = [cli, "analyze", path, "--report", files["report"], "--json", files["json"],
                       "--csv", files["csv"], "--xlsx", files["xlsx"], "--html", files["html"],
                       "--students", files["students"], "--rank"]
            if with_blueprint:
                command += ["--blueprint", blueprint]
            status = subprocess.run(command, stdout=subprocess.DEVNULL,
                                    stderr=subprocess.DEVNULL).returncode
            if with_blueprint or name == "class40.txt":
                # A run that writes the workbook alone computes what the workbook shows.
                files["xlsx alone"] = os.path.join(folder, "alone.xlsx")
                alone = [cli, "analyze", path, "--xlsx", files["xlsx alone"]]
                subprocess.run(alone + (["--blueprint", blueprint] if with_blueprint else []),
                               stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
            if not os.path.exists(files["json"]):
                print("no outputs of", name, "(exit status %d)" % status)
                continue
            figures = Figures()
            document = check_run(name, files, figures, problems)
            compared += check_figures(name, figures, problems,
                                      [(name, document, with_blueprint, "xlsx alone" in files)])

        # Batches: the example classes, and generated classes of one test with the blueprint.
        batches = [("examples/classes", [os.path.join(examples, "classes", f) for f in
                                         sorted(os.listdir(os.path.join(examples, "classes")))],
                    False)]
        classes = []
        for c, n in enumerate((40, 33, 27)):
            path = os.path.join(work, "7%02d.txt" % (c + 1))
            open(path, "wb").write(generated(generate, 800 + c, n, 30, "--test-seed", "9",
                                             "--criterion"))
            classes.append(path)
        batches.append(("generated classes with the blueprint", classes, True))
        for label, data_files, with_blueprint in batches:
            out = os.path.join(work, "batch%d" % len(os.listdir(work)))
            command = [cli, "batch", *data_files, "--out", out, "--json", "--csv", "--xlsx",
                       "--html", "--students", "--rank"]
            if with_blueprint:
                command += ["--blueprint", blueprint]
            status = subprocess.run(command, stdout=subprocess.DEVNULL,
                                    stderr=subprocess.DEVNULL).returncode
            if status != 0:
                problems.append("%s: batch exit status %d" % (label, status))
                continue
            figures = Figures()
            documents = {}
            for data_file in data_files:
                name = os.path.splitext(os.path.basename(data_file))[0]
                base = os.path.join(out, name)
                files = {"report": base + ".out", "json": base + ".json", "csv": base + "-tables",
                         "xlsx": base + ".xlsx", "html": base + ".html",
                         "students": base + "-students.html"}
                documents[name] = check_run(name, files, figures, problems)
            check_school(out, figures, problems, documents)
            compared += check_figures(
                label, figures, problems,
                [(name, document, with_blueprint, False) for name, document in documents.items()],
                school=with_blueprint)
    for p in problems:
        print("FAIL", p)
    print("%d figures compared across outputs" % compared)
    return 1 if problems else 0


def check_figures(label, figures, problems, runs, school=None):
    """Compares what every output said of each figure; and each output that a
    completed run writes must have told at least one figure that another
    output also tells, so that a reader that finds nothing fails."""
    found = []
    compared = figures.check(found)
    problems.extend("%s: %s" % (label, p) for p in found)

    def told(source):
        return any(len({s for s, _, _ in figures.seen[key]}) > 1
                   for key in figures.sources.get(source, ()))

    required = []
    for name, document, with_blueprint, alone in runs:
        if document["outcome"] == "completed":
            required += [name + source
                         for source in required_sources(document, with_blueprint, alone)]
    if school is not None:
        required += ["school " + source for source in SCHOOL_REQUIRED +
                     (SCHOOL_OBJECTIVES if school else [])]
    for source in required:
        if not told(source):
            problems.append("%s: no figure of %s compared with another output" % (label, source))
    print("checked %s: %d figures in two or more outputs" % (label, compared))
    return compared


if __name__ == "__main__":
    sys.exit(main(*sys.argv[1:5]))
