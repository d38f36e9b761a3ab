#!/usr/bin/env python3
"""Runs vodeza-cli analyze --html on the examples, a 50 x 50 class with Chinese
IDs, the limits (10000 examinees, 250 items) and runs that stop or fail (the
generated ones made by vodeza-generate), and each example with a
NAME-blueprint.csv beside it once more with its blueprint, and checks every
page (a data file that cannot be read must write none):

- it parses without a single error in html5lib, a parser of the HTML
  standard (Debian's python3-html5lib);
- it refers to nothing outside itself: no scripts, no external style sheets,
  no address but a fragment (#...) in any link, source or CSS url();
- every SVG element is well-formed XML;
- a completed run has one trace plot per item, the page at the limits stays
  under 15 MB; a run given a blueprint has its section of learning objectives;
- no figure reads NAN (a class with every score full among the runs): what
  cannot be computed is said so.

With --print, each completed page is also printed by headless Chromium to a
PDF whose text (pdftotext, poppler-utils) must hold the test's label, the
KR-20 figure of the text report and every student's ID, which only the
students' table (folded on the screen, open in print) holds for most of them
(and, given a blueprint, the section's heading and its reteaching groups);
no printed page may end in a heading or in the line that opens a table.
Usage:
  check_html.py VODEZA_CLI VODEZA_GENERATE EXAMPLES_FOLDER [--print]
"""
import os
import re
import shutil
import subprocess
import sys
import tempfile
import xml.etree.ElementTree as ElementTree

import html5lib

# Elements that fetch or run something.
FORBIDDEN_ELEMENTS = {"script", "link", "iframe", "object", "embed", "img", "base", "frame",
                      "audio", "video", "source", "track", "portal"}
# Attributes that hold an address.
ADDRESS_ATTRIBUTES = {"href", "src", "action", "formaction", "poster", "srcset", "data",
                      "{http://www.w3.org/1999/xlink}href", "background", "cite"}
MAX_PAGE_BYTES = 15 * 1024 * 1024


def data_file(lines):
    return ("\r\n".join(lines) + "\r\n").encode("ascii")


def generated(generate, seed, examinees, items, *options):
    """The bytes of vodeza-generate's data file of `seed`."""
    return subprocess.run([generate, "-", "--seed", str(seed), "--examinees", str(examinees),
                           "--items", str(items), *options],
                          check=True, stdout=subprocess.PIPE).stdout


def runs(generate, examples):
    found = {}
    for name in sorted(os.listdir(examples)):
        if name.endswith(".txt"):
            with open(os.path.join(examples, name), "rb") as f:
                found[name] = (f.read(), "completed")
            blueprint = os.path.join(examples, name[:-len(".txt")] + "-blueprint.csv")
            if os.path.exists(blueprint):
                found[name + " with its blueprint"] = (found[name][0], "completed", blueprint)
    found["50x50"] = (generated(generate, 15, 50, 50, "--criterion", "--id-length", "8",
                                "--chinese", "big5"), "completed")
    found["limits"] = (generated(generate, 16, 10000, 250, "--criterion", "--id-length", "6"),
                       "completed")
    found["letter answer"] = (generated(generate, 17, 45, 30, "--id-length", "6", "--fault",
                                        "letter-answer"), "failed")
    found["full marks"] = (data_file(["003 0 9 01 N", "123", "444", "full marks", "a123", "b123",
                                      "c123"]), "completed")
    found["251 items"] = (data_file(["251 0 9 01 N", "1", "4", "x", "a1"]), "stopped")
    found["no Big5 form"] = ("003 0 9 01 N\r\n\U0001F600\r\n".encode("utf-8"), "unreadable")
    return found


def references_outside(css):
    """The url() and @import addresses of CSS text that are no fragment."""
    bad = [u for u in re.findall(r"url\(\s*['\"]?([^'\")]*)", css) if not u.startswith("#")]
    if "@import" in css:
        bad.append("@import")
    return bad


def parse_strictly(name, page):
    """The document of `page` and what keeps it from standing on its own: an
    error of html5lib (then no document), an element that fetches or runs
    something, an address that is no fragment, an event handler."""
    problems = []
    try:
        document = html5lib.HTMLParser(strict=True, namespaceHTMLElements=False).parse(page)
    except html5lib.html5parser.ParseError as e:
        return None, ["%s: not valid HTML: %s" % (name, e)]
    for element in document.iter():
        tag = element.tag.split("}")[-1] if isinstance(element.tag, str) else ""
        if tag in FORBIDDEN_ELEMENTS:
            problems.append("%s: a <%s> element" % (name, tag))
        for attribute, value in element.attrib.items():
            if attribute in ADDRESS_ATTRIBUTES and not value.startswith("#"):
                problems.append("%s: %s=%r" % (name, attribute, value))
            if attribute == "style" or attribute.startswith("on"):
                if attribute != "style":
                    problems.append("%s: an event handler %s" % (name, attribute))
                problems += ["%s: style url %s" % (name, u) for u in references_outside(value)]
        if tag == "style":
            problems += ["%s: CSS reference %s" % (name, u)
                         for u in references_outside(element.text or "")]
        if tag == "meta" and element.get("http-equiv"):
            problems.append("%s: meta http-equiv" % name)
    return document, problems


def check_page(name, page, outcome, item_count, blueprint=None):
    document, problems = parse_strictly(name, page)
    if document is None:
        return problems

    text = page.decode("utf-8")
    if '<meta charset="utf-8">' not in text:
        problems.append("%s: no utf-8 charset" % name)
    svgs = re.findall(r"<svg\b.*?</svg>", text, re.S)
    for number, svg in enumerate(svgs):
        try:
            ElementTree.fromstring(svg)
        except ElementTree.ParseError as e:
            problems.append("%s: SVG %d is not well-formed XML: %s" % (name, number + 1, e))
    if outcome == "completed":
        traces = text.count('class="plot trace"')
        if traces != item_count:
            problems.append("%s: %d trace plots for %d items" % (name, traces, item_count))
        for section in ("overview", "histogram", "sp-chart", "students", "item-map", "items",
                        "attention"):
            if 'id="%s"' % section not in text:
                problems.append("%s: no section %s" % (name, section))
        if blueprint and 'id="objectives"' not in text:
            problems.append("%s: no section objectives" % name)
    elif 'class="message"' not in text:
        problems.append("%s: the run's message is missing" % name)
    if re.search(r"\bnan\b", text, re.I):
        problems.append("%s: a figure reads NAN" % name)
    if len(page) >= MAX_PAGE_BYTES:
        problems.append("%s: %d bytes" % (name, len(page)))
    return problems


def report_figure(report, label):
    for line in report.splitlines():
        if line.startswith(label):
            return line[len(label):].strip()
    return None


# The lines a printed page must not end in: a section's heading, a heading
# within a section, the line above a table.
LONE_LINES = re.compile(r"^(\d+\. \S.*|試題|學生|雙向細目表|各目標的答對率|補救教學分組|"
                        r"(數據表|細目表)：.*)$")


def lone_headings(text):
    """The pages (from 1) of `text`, pdftotext's, whose last line is a heading,
    or whose last but one is a section's heading, with its line of their last."""
    pages = []
    for number, page in enumerate(text.split("\f"), 1):
        lines = [line.strip() for line in page.splitlines() if line.strip()]
        if lines and re.fullmatch(r"\d+\s*/\s*\d+", lines[-1]):
            lines.pop()  # the page's number
        if lines and LONE_LINES.match(lines[-1]):
            pages.append((number, lines[-1]))
        elif len(lines) > 1 and re.match(r"\d+\. \S", lines[-2]):
            pages.append((number, lines[-2]))
    return pages


def student_ids(report):
    """The IDs of the text report's table of students' caution indices."""
    lines = report.splitlines()
    start = next((i for i, line in enumerate(lines) if line.startswith("學生注意係數表")), None)
    if start is None:
        return []
    ids = []
    for line in lines[start + 4:]:
        if line.startswith("-") or not line.split():
            break
        ids.append(line.split()[0])
    return ids


def check_print(name, html_path, folder, label, kr20, ids, blueprint=None):
    pdf = os.path.join(folder, "page.pdf")
    profile = tempfile.mkdtemp(dir=folder)
    browser = shutil.which("chromium") or shutil.which("chromium-browser")
    # --no-sandbox: the tests may run as root, where the sandbox refuses to start.
    subprocess.run([browser, "--headless", "--no-sandbox", "--disable-gpu",
                    "--no-pdf-header-footer", "--user-data-dir=" + profile,
                    "--print-to-pdf=" + pdf, "file://" + os.path.abspath(html_path)],
                   stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL, timeout=600, check=False)
    if not os.path.exists(pdf):
        return ["%s: Chromium printed no PDF" % name]
    text = subprocess.run(["pdftotext", "-layout", pdf, "-"], capture_output=True,
                          check=True).stdout.decode("utf-8")
    problems = []
    if label not in text:
        problems.append("%s: the PDF lacks the label %r" % (name, label))
    # What the text report prints as NAN the page says cannot be computed.
    kr20 = "無法計算" if kr20 == "NAN" else kr20
    if "KR-20" not in text or kr20 not in text:
        problems.append("%s: the PDF lacks the KR-20 figure %s" % (name, kr20))
    words = set(text.split())
    missing = [i for i in ids if i not in words]
    if missing:
        problems.append("%s: the PDF lacks %d of %d students' IDs, %s first" %
                        (name, len(missing), len(ids), missing[0]))
    for number, line in lone_headings(text):
        problems.append("%s: page %d ends in %r" % (name, number, line))
    if blueprint and ("9. 學習目標" not in text or "補救教學分組" not in text):
        problems.append("%s: the PDF lacks the learning objectives" % name)
    return problems


def main():
    cli, generate, examples = sys.argv[1], sys.argv[2], sys.argv[3]
    printing = "--print" in sys.argv[4:]
    if printing and not (shutil.which("chromium") and shutil.which("pdftotext")):
        print("chromium and pdftotext are needed (scripts/packages.txt)")
        return 1
    problems = []
    checked = 0
    with tempfile.TemporaryDirectory() as folder:
        for name, (bytes_, outcome, *blueprint) in runs(generate, examples).items():
            blueprint = blueprint[0] if blueprint else None
            data = os.path.join(folder, "data.txt")
            with open(data, "wb") as f:
                f.write(bytes_)
            html_path = os.path.join(folder, "page.html")
            report_path = os.path.join(folder, "report.txt")
            for path in (html_path, report_path):
                if os.path.exists(path):
                    os.remove(path)
            subprocess.run([cli, "analyze", data, "--html", html_path, "--report", report_path,
                            "--encoding", "utf-8"] + (["--blueprint", blueprint] if blueprint else []),
                           stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL, check=False)
            if outcome == "unreadable":
                # A data file that cannot be read writes nothing.
                if os.path.exists(html_path):
                    problems.append("%s: a page written for a file that cannot be read" % name)
                continue
            if not os.path.exists(html_path):
                problems.append("%s: no page written" % name)
                continue
            with open(html_path, "rb") as f:
                page = f.read()
            item_count = 0
            label = kr20 = None
            ids = []
            if os.path.exists(report_path):
                with open(report_path, encoding="utf-8") as f:
                    report = f.read()
                count = report_figure(report, "問題總數(K)           :")
                item_count = int(float(count)) if count else 0
                label = report_figure(report, "測驗別:")
                kr20 = report_figure(report, "內部一致性係數        :")
                ids = student_ids(report)
            problems += check_page(name, page, outcome, item_count, blueprint)
            if printing and outcome == "completed" and label and kr20:
                problems += check_print(name, html_path, folder, label, kr20, ids, blueprint)
            checked += 1
    for problem in problems:
        print(problem)
    print("%d pages checked%s, %d problems" % (checked, " and printed" if printing else "",
                                              len(problems)))
    return 1 if problems else 0


if __name__ == "__main__":
    sys.exit(main())
