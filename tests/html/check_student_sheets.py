#!/usr/bin/env python3
"""Runs vodeza-cli analyze --students and checks the students' sheets:

- every page parses without a single error in html5lib and refers to nothing
  outside itself (the HTML report's checks, check_html.py);
- a label, an ID and a file name holding markup show as text: the parsed
  page has none of their elements and holds their characters;
- a run that does not reach the caution indices gives a page with its
  message and no sheet; --rank adds the rank, and only then;
- with --blueprint every sheet lists the objectives not reached, and the
  blueprint's names holding markup show as text.

With --print, the sheets are printed by headless Chromium and the PDF read
page by page (pdfinfo, pdftotext of poppler-utils): examples/class40.txt
gives exactly 40 A4 pages, each holding one student's ID and no other's,
with its blueprint as without; the
sheets of a 250-item test, some of them longer than a page, never share a
page: every page names one student, at its top, and a page that holds the
beginning of a sheet begins with it. No heading stands at the foot of a page
without its section under it. Usage:
  check_student_sheets.py VODEZA_CLI VODEZA_GENERATE EXAMPLES_FOLDER [--print]
"""
import html
import json
import os
import re
import shutil
import subprocess
import sys
import tempfile

from check_html import data_file, generated, parse_strictly

TITLE = "學生診斷單"
A4_POINTS = (595, 842)  # 210 x 297 mm, rounded


def write(path, data):
    with open(path, "wb") as f:
        f.write(data)


def sheets_of(cli, folder, data, name="data.txt", *options):
    """The page `analyze --students` writes for `data`, as bytes."""
    data_path = os.path.join(folder, name)
    page_path = os.path.join(folder, "sheets.html")
    write(data_path, data)
    if os.path.exists(page_path):
        os.remove(page_path)
    subprocess.run([cli, "analyze", data_path, "--students", page_path, *options],
                   stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL, check=False)
    if not os.path.exists(page_path):
        return None, page_path
    with open(page_path, "rb") as f:
        return f.read(), page_path


def ids_of(data, id_length, encoding):
    """The examinees' IDs of a data file, as the sheets show them."""
    lines = data.split(b"\r\n")[4:]
    return [line[:id_length].decode(encoding).rstrip() for line in lines if line]


def elements(document, tag):
    return [e for e in document.iter() if isinstance(e.tag, str) and e.tag == tag]


def document_text(document):
    return "".join(document.itertext())


def check_pages(cli, examples, generate, folder):
    problems = []
    with open(os.path.join(examples, "class40.txt"), "rb") as f:
        class40 = f.read()
    page, _ = sheets_of(cli, folder, class40, "class40.txt")
    document, found = parse_strictly("class40", page)
    problems += found
    if document is not None:
        sheets = [e for e in elements(document, "article") if e.get("class") == "sheet"]
        if len(sheets) != 40:
            problems.append("class40: %d sheets for 40 students" % len(sheets))
        text = document_text(document)
        for wanted in ("甲班01", "乙班20", "class40", "依你的分數應該會、卻答錯的題",
                       "依你的分數不容易、卻答對的題", "老師的話"):
            if wanted not in text:
                problems.append("class40: the page lacks %r" % wanted)
        if "名 (共" in text:
            problems.append("class40: a rank without --rank")
    blueprint = os.path.join(examples, "class40-blueprint.csv")
    page, _ = sheets_of(cli, folder, class40, "class40.txt", "--blueprint", blueprint)
    document, found = parse_strictly("class40 --blueprint", page)
    problems += found
    if document is not None:
        sheets = [e for e in elements(document, "article") if e.get("class") == "sheet"]
        lists = [e for sheet in sheets for e in sheet.iter()
                 if isinstance(e.tag, str) and e.get("class") == "objectives"]
        if len(sheets) != 40 or len(lists) != 40:
            problems.append("class40 --blueprint: %d sheets, %d lists of objectives"
                            % (len(sheets), len(lists)))
    ranked, _ = sheets_of(cli, folder, class40, "class40.txt", "--rank")
    if ranked is None or "全班第 <b>1</b> 名 (共 40 人)" not in ranked.decode("utf-8"):
        problems.append("class40 --rank: no rank on the sheets")

    # Markup in the label, in an ID and in the file's name shows as text.
    hostile = data_file(["003 0 9 06 N", "123", "444", "<em>label</em> & <script>x</script>",
                         "<i>1</123", "a&amp;213", "<!--x>323"])
    markup_blueprint = os.path.join(folder, "blueprint.csv")
    write(markup_blueprint, "題號,<s>單元</s>\n1,<kbd>甲&amp;</kbd>\n".encode("utf-8"))
    page, _ = sheets_of(cli, folder, hostile, "<u>class&amp;.txt", "--blueprint",
                        markup_blueprint, "--mastery", "100")
    document, found = parse_strictly("markup", page)
    problems += found
    if document is not None:
        for tag in ("em", "i", "u", "script", "s", "kbd"):
            if elements(document, tag):
                problems.append("markup: a <%s> element from the data" % tag)
        text = document_text(document)
        for wanted in ("<em>label</em> & <script>x</script>", "<i>1</", "a&amp;", "<!--x>",
                       "<u>class&amp;", "<s>單元</s>", "<kbd>甲&amp;</kbd>"):
            if wanted not in text:
                problems.append("markup: the text %r is not shown as it stands" % wanted)

    # A run that stops before the caution indices: its message, no sheet.
    page, _ = sheets_of(cli, folder, data_file(["251 0 9 01 N", "1", "4", "x", "a1"]))
    document, found = parse_strictly("stopped", page)
    problems += found
    if document is not None:
        if 'class="message"' not in page.decode("utf-8"):
            problems.append("stopped: the run's message is missing")
        if [e for e in elements(document, "article") if e.get("class") == "sheet"]:
            problems.append("stopped: a sheet of a run without caution indices")

    page, _ = sheets_of(cli, folder, generated(generate, 18, 60, 250, "--id-length", "6",
                                               "--chinese", "big5"))
    problems += parse_strictly("250 items", page)[1]
    return problems


def print_pdf(html_path, folder):
    """The PDF headless Chromium prints of a page, or None."""
    pdf = os.path.join(folder, "sheets.pdf")
    if os.path.exists(pdf):
        os.remove(pdf)
    profile = tempfile.mkdtemp(dir=folder)
    browser = shutil.which("chromium") or shutil.which("chromium-browser")
    # --no-sandbox: the tests may run as root, where the sandbox refuses to start.
    subprocess.run([browser, "--headless", "--no-sandbox", "--disable-gpu",
                    "--no-pdf-header-footer", "--user-data-dir=" + profile,
                    "--print-to-pdf=" + pdf, "file://" + os.path.abspath(html_path)],
                   stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL, timeout=600, check=False)
    return pdf if os.path.exists(pdf) else None


def pdf_pages(pdf):
    """The text of each page of a PDF, and whether every page is A4."""
    info = subprocess.run(["pdfinfo", "-f", "1", "-l", "9999", pdf], capture_output=True,
                          check=True).stdout.decode("utf-8")
    count = int(re.search(r"^Pages:\s+(\d+)", info, re.M).group(1))
    sizes = re.findall(r"^Page\s+\d+ size:\s+([\d.]+) x ([\d.]+)", info, re.M)
    a4 = all(abs(float(w) - A4_POINTS[0]) < 2 and abs(float(h) - A4_POINTS[1]) < 2
             for w, h in sizes)
    texts = []
    for number in range(1, count + 1):
        texts.append(subprocess.run(["pdftotext", "-layout", "-f", str(number), "-l",
                                     str(number), pdf, "-"], capture_output=True,
                                    check=True).stdout.decode("utf-8"))
    return texts, a4


# The headings of a sheet, and the room (points) the note's ruled lines take
# below its heading: four lines of 8 mm over the page's margin of 12 mm.
HEADINGS = ("成績", "作答型態", "依你的分數應該會、卻答錯的題", "依你的分數不容易、卻答對的題",
            "還沒達到的學習目標", "老師的話")
NOTE_ROOM = (4 * 8 + 12) / 25.4 * 72


def pdf_words(pdf):
    """Each page of a PDF as (height, words), a word (xMin, yMin, xMax, yMax, text)."""
    bbox = subprocess.run(["pdftotext", "-bbox", pdf, "-"], capture_output=True,
                          check=True).stdout.decode("utf-8")
    pages = []
    for part in bbox.split("<page ")[1:]:
        height = float(re.search(r'height="([\d.]+)"', part).group(1))
        words = [(float(a), float(b), float(c), float(d), html.unescape(t)) for a, b, c, d, t
                 in re.findall(r'<word xMin="([\d.]+)" yMin="([\d.]+)" xMax="([\d.]+)" '
                               r'yMax="([\d.]+)">([^<]*)</word>', part)]
        pages.append((height, words))
    return pages


def headings_left_alone(pdf, headings=HEADINGS, rooms=None):
    """The headings printed with nothing of their section below them on their
    page, as "page N: heading"; `rooms` gives a heading whose section draws
    rather than writes the room (points) it needs below it."""
    rooms = {"老師的話": NOTE_ROOM} if rooms is None else rooms
    alone = []
    for number, (height, words) in enumerate(pdf_words(pdf), 1):
        for word in words:
            if word[4] not in headings:
                continue
            if word[4] in rooms:
                if height - word[3] < rooms[word[4]]:
                    alone.append("page %d: %s" % (number, word[4]))
            elif not any(other[1] > word[3] for other in words):
                alone.append("page %d: %s" % (number, word[4]))
    return alone


def ids_on(text, ids):
    # An ID stands after 學號, apart from the figures of the tables.
    return {i for i in ids if re.search(r"學號\s*" + re.escape(i) + r"(\s|$)", text)}


def reversed_answers(cli, folder, data):
    """Answers to the test of `data` wrong on the half of its items most
    answered right and right on the other half."""
    data_path = os.path.join(folder, "order.txt")
    json_path = os.path.join(folder, "order.json")
    write(data_path, data)
    subprocess.run([cli, "analyze", data_path, "--json", json_path], stdout=subprocess.DEVNULL,
                   stderr=subprocess.DEVNULL, check=True)
    with open(json_path, encoding="utf-8") as f:
        items = json.load(f)["items"]
    easiest = sorted(items, key=lambda i: i["sp_position"])[:len(items) // 2]
    answers = [item["key"] for item in items]
    for item in easiest:
        answers[item["item_no"] - 1] = "2" if item["key"] == "1" else "1"
    return "".join(answers).encode("ascii")


def check_print(cli, examples, generate, folder):
    problems = []
    with open(os.path.join(examples, "class40.txt"), "rb") as f:
        class40 = f.read()
    ids = ids_of(class40, 6, "big5")
    blueprint = os.path.join(examples, "class40-blueprint.csv")
    for name, options in (("class40", ()), ("class40 --blueprint", ("--blueprint", blueprint))):
        _, page_path = sheets_of(cli, folder, class40, "class40.txt", *options)
        pdf = print_pdf(page_path, folder)
        if pdf is None:
            return problems + ["%s: Chromium printed no PDF" % name]
        texts, a4 = pdf_pages(pdf)
        if len(texts) != 40 or not a4:
            problems.append("%s: %d pages%s for 40 students"
                            % (name, len(texts), "" if a4 else " not all A4"))
        seen = []
        for number, text in enumerate(texts, 1):
            on_page = ids_on(text, ids)
            if len(on_page) != 1:
                problems.append("%s: page %d holds the IDs %s" % (name, number, sorted(on_page)))
            seen += sorted(on_page)
        if seen != ids:
            problems.append("%s: the pages' IDs are not the students' in input order" % name)
        for heading in headings_left_alone(pdf):
            problems.append("%s: a heading left alone at the foot of %s" % (name, heading))

    # 250 items: a student who answers the easiest half wrong and the hardest
    # right has lists of 125 items each, a sheet longer than a page.
    data = generated(generate, 19, 24, 250, "--id-length", "6")
    data += b"ZZ9999" + reversed_answers(cli, folder, data) + b"\r\n"
    _, page_path = sheets_of(cli, folder, data)
    pdf = print_pdf(page_path, folder)
    if pdf is None:
        return problems + ["250 items: Chromium printed no PDF"]
    texts, a4 = pdf_pages(pdf)
    ids = ids_of(data, 6, "ascii")
    if not a4:
        problems.append("250 items: a page not A4")
    if len(texts) <= len(ids):
        problems.append("250 items: %d pages for %d students: no sheet goes on over a page"
                        % (len(texts), len(ids)))
    seen = []
    for number, text in enumerate(texts, 1):
        on_page = ids_on(text, ids)
        if len(on_page) != 1:
            problems.append("250 items: page %d holds the IDs %s" % (number, sorted(on_page)))
        # Below the line that names the student at the top of every page.
        top = [line for line in text.splitlines() if line.strip()][:2]
        if TITLE in text and not any(TITLE in line for line in top):
            problems.append("250 items: page %d holds a sheet's beginning below its top" % number)
        if not seen or seen[-1] != sorted(on_page):
            seen.append(sorted(on_page))
    if seen != [[i] for i in ids]:
        problems.append("250 items: the pages' IDs are not the students' in input order")
    for heading in headings_left_alone(pdf):
        problems.append("250 items: a heading left alone at the foot of %s" % heading)
    return problems


def main():
    cli, generate, examples = sys.argv[1], sys.argv[2], sys.argv[3]
    printing = "--print" in sys.argv[4:]
    if printing and not all(shutil.which(tool) for tool in ("chromium", "pdftotext", "pdfinfo")):
        print("chromium, pdfinfo and pdftotext are needed (scripts/packages.txt)")
        return 1
    with tempfile.TemporaryDirectory() as folder:
        if printing:
            problems = check_print(cli, examples, generate, folder)
        else:
            problems = check_pages(cli, examples, generate, folder)
    for problem in problems:
        print(problem)
    print("students' sheets %s, %d problems" % ("printed" if printing else "checked",
                                                len(problems)))
    return 1 if problems else 0


if __name__ == "__main__":
    sys.exit(main())
