// The page in headless Chromium, against the command line: opened from
// file:// with no network request, every report, graph data file, JSON
// document, CSV table and HTML report of the shipped examples and of a
// generated set equal to what `vodeza-cli analyze` writes (the report's
// file-name and date lines and the HTML report's date aside), the same exit
// status; then a file opened, saved, printed to PDF, the chart and the HTML
// report shown, clicked through as a user would, with screenshots.
//
// usage: node page_test.mjs PAGE_HTML VODEZA_CLI VODEZA_GENERATE OUT_FOLDER [EXAMPLE_DATA...]
// Needs puppeteer-core (NODE_PATH) and Chromium at /usr/bin/chromium; the
// generated data files come from vodeza-generate.
import { execFileSync, spawnSync } from 'node:child_process';
import { existsSync, mkdirSync, readFileSync, readdirSync, rmSync, writeFileSync } from 'node:fs';
import { basename, dirname, extname, join, resolve } from 'node:path';
import { pathToFileURL } from 'node:url';
import { createRequire } from 'node:module';

const require = createRequire(import.meta.url);
const puppeteer = require('puppeteer-core');
const { unzipSync } = require('fflate');
const [pageFile, cli, generate, outFolder, ...examples] =
  process.argv.slice(2).map((p) => resolve(p));
rmSync(outFolder, { recursive: true, force: true });
mkdirSync(outFolder, { recursive: true });

let failures = 0;
function check(condition, what) {
  if (!condition) {
    ++failures;
    console.log(`FAIL ${what}`);
  }
}
const CRLF = Buffer.from('\r\n');
// The report without its first two lines (the file name and the date).
function withoutHeader(bytes) {
  const buffer = Buffer.from(bytes);
  let at = 0;
  for (let line = 0; line < 2 && at >= 0; ++line) {
    at = buffer.indexOf(CRLF, at);
    if (at >= 0) at += 2;
  }
  return at < 0 ? Buffer.alloc(0) : buffer.subarray(at);
}
function firstDifference(a, b) {
  const la = a.toString('latin1').split('\r\n');
  const lb = b.toString('latin1').split('\r\n');
  for (let i = 0; i < Math.max(la.length, lb.length); ++i) {
    if (la[i] !== lb[i]) return `line ${i + 3}: ${JSON.stringify(la[i])} vs ${JSON.stringify(lb[i])}`;
  }
  return 'none';
}

// The HTML report (text) with its date aside, and its file name when `asides`
// names it too.
function withoutRows(html, asides) {
  for (const label of asides) {
    html = html.replace(new RegExp(`<tr><th>${label}</th><td>[^<]*</td></tr>`), '');
  }
  return html;
}
function compareHtml(label, got, expected, asides = ['日期']) {
  const a = withoutRows(got.toString('utf8'), asides).split('\n');
  const b = withoutRows(expected.toString('utf8'), asides).split('\n');
  const at = a.findIndex((line, i) => line !== b[i]);
  const differs = at >= 0 || a.length !== b.length;
  const where = at >= 0 ? at : Math.min(a.length, b.length);
  check(!differs, `${label}: HTML report differs at line ${where + 1}: ` +
                  `${JSON.stringify((a[where] ?? '').slice(0, 200))} vs ` +
                  `${JSON.stringify((b[where] ?? '').slice(0, 200))}`);
}

// An export compared token by token, so that a failure shows the first value
// that differs. Figures kept in long double are x87 extended natively and
// quad precision in WebAssembly, so a number written at full double precision
// may differ in its last digits: numbers agree within 1e-12 of their scale
// (relative above 1); the Rasch model's, which come out of an iteration that
// stops at a step below 1e-10, within 1e-9. Every other token must be equal.
function sameNumber(a, b, tolerance) {
  const numeric = /^-?\d+(\.\d+)?([eE][-+]?\d+)?$/;
  if (!numeric.test(a) || !numeric.test(b)) return false;
  const x = Number(a);
  const y = Number(b);
  return Math.abs(x - y) <= tolerance * Math.max(1, Math.abs(x), Math.abs(y));
}
function compareExport(label, got, expected) {
  if (got === expected) return;
  const tokens = (text) => text.split(/([,:\[\]{}\r\n])/);
  const a = tokens(got);
  const b = tokens(expected);
  const rasch = a.findIndex((token) => token.trim() === '"rasch"');
  const tolerance = (i) => (rasch >= 0 && i > rasch ? 1e-9 : 1e-12);
  const at = a.length === b.length
    ? a.findIndex((token, i) => token !== b[i] &&
                   !sameNumber(token.trim(), b[i].trim(), tolerance(i)))
    : a.findIndex((token, i) => token !== b[i]);
  if (at < 0) return;
  check(false, `${label}: ${a[at]} where the command line writes ${b[at]}`);
}

// What the command line writes for a data file.
function runCli(dataFile, encoding) {
  const folder = join(outFolder, 'cli', basename(dataFile));
  mkdirSync(folder, { recursive: true });
  const out = (name) => join(folder, name);
  const args = ['analyze', dataFile, '--report', out('report'), '--gds', out('gds'), '--json',
    out('json'), '--csv', out('csv'), '--html', out('html'), '--xlsx', out('xlsx'),
    '--students', out('students'), '--input-encoding', encoding];
  const run = spawnSync(cli, args, { stdio: ['ignore', 'ignore', 'pipe'] });
  const read = (name) => (existsSync(out(name)) ? readFileSync(out(name)) : null);
  return {
    status: run.status,
    report: read('report') ?? Buffer.alloc(0),
    gds: read('gds'),
    json: read('json'),
    students: read('csv/students.csv'),
    items: read('csv/items.csv'),
    html: read('html'),
    xlsx: read('xlsx'),
    sheets: read('students'),
  };
}

const browser = await puppeteer.launch({
  executablePath: '/usr/bin/chromium',
  headless: true,
  args: ['--no-sandbox', '--lang=zh-TW'],
});
const page = await browser.newPage();
await page.setViewport({ width: 1280, height: 900 });
const requests = [];
await page.setRequestInterception(true);
page.on('request', (request) => {
  requests.push(request.url());
  const url = request.url();
  if (url.startsWith('file:') || url.startsWith('blob:') || url.startsWith('data:')) {
    request.continue();
  } else {
    request.abort();
  }
});
const consoleErrors = [];
page.on('console', (message) => {
  if (message.type() === 'error') consoleErrors.push(message.text());
});
page.on('pageerror', (error) => consoleErrors.push(String(error)));

// Bytes pass between the test and the page as base64: a large array of
// numbers would cost the page more than the analysis.
const TO_BYTES = '(text) => Uint8Array.from(atob(text), (c) => c.charCodeAt(0))';
const TO_TEXT = `(bytes) => { let text = '';
  for (let i = 0; i < bytes.length; i += 0x8000) {
    text += String.fromCharCode(...bytes.subarray(i, i + 0x8000));
  }
  return btoa(text); }`;
const fromPage = (text) => Buffer.from(text ?? '', 'base64');

const pageUrl = pathToFileURL(pageFile).href;
const loadStarted = Date.now();
await page.goto(pageUrl, { waitUntil: 'load' });
await page.evaluate(() => window.vodeza.ready);
await page.evaluate(`window.toBytes = ${TO_BYTES}; window.toText = ${TO_TEXT};`);
const loadMs = Date.now() - loadStarted;
const startupMs = await page.evaluate(() => window.vodeza.analyze(new Uint8Array(0))
  .then((result) => result.timing.startup));
console.log(`page loaded in ${loadMs} ms; the worker's core ready ${startupMs.toFixed(1)} ms ` +
            'after the worker started');
check(readFileSync(pageFile).length <= 3 * 1024 * 1024, 'the page is at most 3 MB');

// A connection tried in the page and in the worker: the policy refuses it
// before any request is made.
const blocked = await page.evaluate(() => fetch('http://127.0.0.1:9/').then(() => false, () => true));
check(blocked, 'the page cannot fetch');
const workers = page.workers();
check(workers.length === 1, 'the page runs one worker');
if (workers.length) {
  const workerBlocked = await workers[0].evaluate(
    () => fetch('http://127.0.0.1:9/').then(() => false, () => true));
  check(workerBlocked, 'the worker cannot fetch');
}

// One data file through the page and the command line.
async function compare(label, dataFile, encoding = 'auto') {
  const expected = runCli(dataFile, encoding);
  const bytes = readFileSync(dataFile);
  const started = Date.now();
  const got = await page.evaluate(async (data, options) => {
    const result = await window.vodeza.analyze(window.toBytes(data), options);
    return {
      report: window.toText(result.report), gds: result.gds && window.toText(result.gds),
      json: result.json, status: result.status, students: window.toText(result.studentsCsv),
      items: window.toText(result.itemsCsv), html: result.html && window.toText(result.html),
      analysis: result.timing.analysis,
    };
  }, bytes.toString('base64'), { name: dataFile, gds: true, encoding, html: true });
  const wall = Date.now() - started;
  const report = fromPage(got.report);
  check(got.status === expected.status, `${label}: status ${got.status}, the command line's ${expected.status}`);
  const same = withoutHeader(report).equals(withoutHeader(expected.report)) &&
               report.length > 0 === expected.report.length > 0;
  check(same, `${label}: report differs at ${firstDifference(withoutHeader(report), withoutHeader(expected.report))}`);
  check(expected.gds ? got.gds && fromPage(got.gds).equals(expected.gds) : got.gds === null,
        `${label}: graph data file`);
  // The JSON document holds the header lines too: the command line's date
  // is put in the page's place.
  if (expected.json) {
    const cliDate = expected.report.toString('latin1').split('\r\n')[1];
    const pageDate = report.toString('latin1').split('\r\n')[1];
    const json = pageDate && cliDate ? got.json.split(pageDate).join(cliDate) : got.json;
    compareExport(`${label}: JSON document`, json, expected.json.toString('utf8'));
  }
  if (expected.students) {
    compareExport(`${label}: students.csv`, fromPage(got.students).toString('utf8'),
                  expected.students.toString('utf8'));
    compareExport(`${label}: items.csv`, fromPage(got.items).toString('utf8'),
                  expected.items.toString('utf8'));
  }
  // A data file that cannot be read writes nothing; every other run has its
  // HTML report.
  const unreadable = expected.status === 2;
  check(unreadable ? expected.html === null && expected.json === null && got.html === null &&
                       got.json === null
                   : expected.html !== null,
        `${label}: the command line writes an HTML report unless the file is unreadable`);
  if (expected.html) compareHtml(label, fromPage(got.html), expected.html);
  return { status: got.status, lines: report.toString('latin1').split('\r\n').length - 1,
           analysis: got.analysis, wall };
}

// Two workbooks hold the same parts, byte for byte, but for the time each
// was made (docProps/core.xml) and the Rasch model's sheets (the fifth and
// sixth), whose numbers, as in the JSON document, may differ within 1e-9.
const RASCH_SHEETS = ['xl/worksheets/sheet5.xml', 'xl/worksheets/sheet6.xml'];
function sameSheetNumbers(a, b) {
  const cells = (xml) => Buffer.from(xml).toString('utf8').split(/<v>([^<]*)<\/v>/);
  const x = cells(a);
  const y = cells(b);
  return x.length === y.length &&
    x.every((part, i) => part === y[i] || (i % 2 === 1 && sameNumber(part, y[i], 1e-9)));
}
function sameWorkbook(a, b) {
  const partsA = unzipSync(a);
  const partsB = unzipSync(b);
  const names = Object.keys(partsA).sort();
  if (names.join() !== Object.keys(partsB).sort().join()) return 'the parts differ';
  const differ = names.find((name) => {
    if (name === 'docProps/core.xml') return false;
    if (RASCH_SHEETS.includes(name)) return !sameSheetNumbers(partsA[name], partsB[name]);
    return !Buffer.from(partsA[name]).equals(Buffer.from(partsB[name]));
  });
  return differ ? `${differ} differs` : null;
}

for (const example of examples) {
  const result = await compare(basename(example), example);
  console.log(`${basename(example)}: status ${result.status}, ${result.lines} lines`);
  // The workbook of the run just made, as 匯出 Excel saves it.
  const expected = runCli(example, 'auto').xlsx;
  const xlsx = fromPage(await page.evaluate(
    async () => window.toText(await window.vodeza.workbookOfLastRun())));
  const differs = expected ? sameWorkbook(xlsx, expected) : 'no workbook from the command line';
  check(!differs, `${basename(example)}: workbook: ${differs}`);
}

// The bytes of vodeza-generate's data file of `seed` in `shape`: examinees,
// items, idLength, criterion (in mixed forms), chinese (IDs with Chinese
// characters), utf8 (the file in UTF-8), anyDigit (wrong answers over all
// digits), fault (one of the program's, such as 'letter-answer').
function generateDataFile(seed, shape) {
  const args = ['-', '--seed', seed, '--examinees', shape.examinees, '--items', shape.items,
                '--id-length', shape.idLength, '--options', '2-5'];
  if (shape.criterion) args.push('--criterion', '--mixed-criterion');
  if (shape.chinese) args.push('--chinese', shape.utf8 ? 'utf-8' : 'big5');
  if (shape.anyDigit) args.push('--any-digit');
  if (shape.fault) args.push('--fault', shape.fault);
  return execFileSync(generate, args.map(String), { maxBuffer: 64 << 20 });
}

// Generated data files: seeds 1 to 24, each file's shape drawn from its seed;
// 251 items stop the run at its limit.
const generated = join(outFolder, 'generated');
mkdirSync(generated, { recursive: true });
const faults = { 5: 'letter-answer', 13: 'empty-last-line', 17: 'short-line',
                 21: 'letter-answer' };
const statuses = {};
for (let seed = 1; seed <= 24; ++seed) {
  const shape = {
    examinees: [3, 12, 40, 50, 51, 120][seed % 6],
    items: seed === 9 ? 251 : [5, 20, 50, 37, 60, 90][(seed * 7) % 6],
    idLength: [2, 4, 6, 8, 10][seed % 5],
    criterion: seed % 3 !== 0,
    chinese: seed % 2 === 0,
    utf8: seed % 4 === 0,
    anyDigit: seed % 5 === 3,
    fault: faults[seed],
  };
  const file = join(generated, `set${seed}.txt`);
  writeFileSync(file, generateDataFile(seed, shape));
  const result = await compare(`set${seed}`, file);
  statuses[result.status] = (statuses[result.status] ?? 0) + 1;
}
// Bytes that are no UTF-8 where UTF-8 is asked for: unreadable.
const notUtf8 = join(generated, 'not-utf8.txt');
writeFileSync(notUtf8, generateDataFile(2, { examinees: 12, items: 5, idLength: 6, chinese: true }));
const unreadable = await compare('not-utf8 as UTF-8', notUtf8, 'utf-8');
statuses[unreadable.status] = (statuses[unreadable.status] ?? 0) + 1;
console.log(`generated set: statuses ${JSON.stringify(statuses)}`);
check(Object.keys(statuses).length === 4, 'the generated set ends in every status');

// 10000 examinees and 250 items: the time of the analysis in the worker and
// of the whole call from the page.
const large = join(generated, 'large.txt');
writeFileSync(large, generateDataFile(77, { examinees: 10000, items: 250, idLength: 8, criterion: true }));
// Each timed five times: the report alone (what the page waits for before
// it shows the report) and with the JSON document and the CSV tables.
await page.evaluate((data) => { window.large = window.toBytes(data); },
                    readFileSync(large).toString('base64'));
for (const exports of [false, true]) {
  const times = [];
  for (let round = 0; round < 5; ++round) {
    times.push(await page.evaluate(async (exports) => {
      const started = performance.now();
      const result = await window.vodeza.analyze(window.large, { name: 'large.txt', exports });
      return { call: performance.now() - started, ...result.timing };
    }, exports));
  }
  const list = (key) => times.map((t) => t[key].toFixed(0)).join(', ');
  console.log(`10000 x 250, ${exports ? 'with' : 'without'} the exports: in the worker ` +
              `${list('analysis')} ms; messages to the worker ${list('toWorker')} ms, back ` +
              `${list('fromWorker')} ms; the whole call ${list('call')} ms`);
}
// The HTML report of the large run, made as its tab makes it.
const htmlTimes = [];
let largeHtmlSize = 0;
for (let round = 0; round < 3; ++round) {
  const timed = await page.evaluate(async () => {
    const started = performance.now();
    const html = await window.vodeza.htmlOfLastRun();
    return { call: performance.now() - started, size: html.length };
  });
  htmlTimes.push(timed.call.toFixed(0));
  largeHtmlSize = timed.size;
}
console.log(`10000 x 250: the HTML report (${(largeHtmlSize / 1e6).toFixed(1)} MB) in ` +
            `${htmlTimes.join(', ')} ms`);
const largeResult = await compare('10000 x 250', large);
console.log(`10000 x 250: ${largeResult.lines} report lines`);

// ---- Clicked through as a user would ----
const shots = join(outFolder, 'screenshots');
const downloads = join(outFolder, 'downloads');
mkdirSync(shots, { recursive: true });
mkdirSync(downloads, { recursive: true });
const session = await page.createCDPSession();
await session.send('Browser.setDownloadBehavior', { behavior: 'allow', downloadPath: downloads });
await page.screenshot({ path: join(shots, '1-start.png') });
for (const [width, height] of [[1366, 768], [800, 600]]) {
  await page.setViewport({ width, height });
  await page.screenshot({ path: join(shots, `1-start-${width}x${height}.png`) });
}
await page.setViewport({ width: 1280, height: 900 });
// Enter on a focused control opens the file chooser: 開啟資料檔 (several
// files), 匯入試題作答表 and the drop zone.
async function chooserOnEnter(selector) {
  await page.focus(selector);
  // The browser is told to hand the chooser to the test before the key goes.
  const waiting = page.waitForFileChooser({ timeout: 5000 });
  await new Promise((r) => setTimeout(r, 300));
  return Promise.all([waiting, page.keyboard.press('Enter')])
    .then(async ([chooser]) => {
      const multiple = chooser.isMultiple();
      await chooser.cancel();
      return { opened: true, multiple };
    }, async (error) => ({
      opened: false, error: error.message,
      state: await page.evaluate(() => `${document.activeElement.id}; ` +
        [...document.querySelectorAll('dialog[open]')].map((d) => d.id).join(' ')),
    }));
}
const dataChooser = await chooserOnEnter('#open-data');
check(dataChooser.opened && dataChooser.multiple,
      `開啟資料檔 opens the file chooser with Enter, for several files: ${JSON.stringify(dataChooser)}`);
const tableChooser = await chooserOnEnter('#open-table');
check(tableChooser.opened, `匯入試題作答表 opens the file chooser with Enter: ${JSON.stringify(tableChooser)}`);
const dropChooser = await chooserOnEnter('#drop-zone');
check(dropChooser.opened, `the drop zone opens the file chooser with Enter: ${JSON.stringify(dropChooser)}`);

const sp4 = examples.find((example) => basename(example) === 'sp4.txt');
const cliSp4 = runCli(sp4, 'auto');
const input = await page.$('#data-file');
await input.uploadFile(sp4);
await page.waitForSelector('#message-box[open]');
const question = await page.$eval('#message-text', (element) => element.textContent);
check(question === '是否要儲存學生與試題雙向表', 'the save question is asked');
await page.screenshot({ path: join(shots, '2-question.png') });
await page.click('#answer-y');
async function downloaded(name) {
  for (let i = 0; i < 100 && !existsSync(join(downloads, name)); ++i) {
    await new Promise((r) => setTimeout(r, 100));
  }
  return existsSync(join(downloads, name)) ? readFileSync(join(downloads, name)) : Buffer.alloc(0);
}
check((await downloaded('sp4.gds')).equals(cliSp4.gds), 'Yes saves the graph data file');
await page.screenshot({ path: join(shots, '3-report.png') });
await page.click('#save-report');
check(withoutHeader(await downloaded('sp4.out')).equals(withoutHeader(cliSp4.report)),
      '儲存結果 saves the report');
await page.click('#save-report-utf8');
const utf8Report = await downloaded('sp4-utf8.out');
check(withoutHeader(utf8Report).toString('utf8') ===
      execFileSync('iconv', ['-f', 'CP950', '-t', 'UTF-8'], { input: withoutHeader(cliSp4.report) })
        .toString('utf8'), 'the report is saved in UTF-8 too');
await page.click('#save-json');
check((await downloaded('sp4.json')).length > 0, 'the JSON document is saved');
await page.click('#save-csv');
check((await downloaded('sp4-items.csv')).equals(cliSp4.items), 'the CSV tables are saved');
await page.click('#tab-chart');
await page.waitForSelector('#chart-view svg');
await page.screenshot({ path: join(shots, '4-chart.png') });

// The HTML report: made when its tab is first opened, shown in a frame that
// runs nothing, saved as the command line writes it.
check(!(await page.$eval('#tab-html', (tab) => tab.hidden)), 'the HTML report has its tab');
await page.click('#tab-html');
const frameElement = await page.waitForSelector('#html-report-frame');
check(await frameElement.evaluate((frame) => frame.hasAttribute('sandbox') &&
  !frame.sandbox.contains('allow-scripts')), 'the HTML report is shown in a frame that may run nothing');
const htmlFrame = await frameElement.contentFrame();
await htmlFrame.waitForSelector('#overview');
const shownHtml = await htmlFrame.evaluate(() => ({
  svgs: document.querySelectorAll('svg').length,
  overview: document.querySelector('#overview').textContent,
  styled: getComputedStyle(document.body).fontFamily,
}));
check(shownHtml.svgs > 0, `the HTML report's plots are shown (${shownHtml.svgs} SVG)`);
check(shownHtml.overview.includes('KR-20'), 'the HTML report opens with its overview');
check(!/^"?Times/.test(shownHtml.styled), `the HTML report's own style holds (${shownHtml.styled})`);
await page.screenshot({ path: join(shots, '5-html-report.png') });
await htmlFrame.evaluate(() => {
  const trace = document.querySelector('#item-1');
  if (trace) trace.scrollIntoView();
  else window.scrollTo(0, document.body.scrollHeight / 2);
});
await page.screenshot({ path: join(shots, '5-html-report-items.png') });
await page.click('#save-html');
const savedHtml = await downloaded('sp4.html');
check(savedHtml.length > 0, '儲存 HTML 報表 saves the HTML report');
compareHtml('儲存 HTML 報表', savedHtml, cliSp4.html, ['日期', '檔名']);

// The students' sheets: made when their tab is first opened, one a student
// in a frame that runs nothing, printed from it, saved as the command line
// writes them but for the date.
check(!(await page.$eval('#tab-sheets', (tab) => tab.hidden)), 'the students\' sheets have their tab');
await page.click('#tab-sheets');
const sheetsElement = await page.waitForSelector('#sheets-frame');
check(await sheetsElement.evaluate((frame) => frame.hasAttribute('sandbox') &&
  !frame.sandbox.contains('allow-scripts')), 'the sheets are shown in a frame that may run nothing');
const sheetsFrame = await sheetsElement.contentFrame();
await sheetsFrame.waitForSelector('article.sheet');
const sheetIds = await sheetsFrame.$$eval('article.sheet dd.id', (ids) => ids.map((id) => id.textContent));
check(sheetIds.join(' ') === 'S00001 S00002 S00003 S00004', `one sheet a student: ${sheetIds.join(' ')}`);
await page.screenshot({ path: join(shots, '5-student-sheets.png') });
await sheetsElement.evaluate((frame) => {
  frame.contentWindow.print = () => { frame.dataset.printed = 'yes'; };
});
await page.click('#print');
check(await page.waitForFunction(() =>
  document.getElementById('sheets-frame').dataset.printed === 'yes', { timeout: 10000 })
  .then(() => true, () => false), 'the students\' sheets tab prints the sheets');
await page.click('#save-sheets');
const undated = (bytes) => bytes.toString('utf8')
  .replace(/\d{4}\/\d{1,2}\/\d{1,2}( \d{1,2}:\d{2}:\d{2})?/g, 'DATE');
check(undated(await downloaded('sp4-students.html')) === undated(cliSp4.sheets),
      '儲存學生診斷單 saves the sheets as analyze --students writes them');
await page.click('#tab-html');

// Printing what is shown: the HTML report prints its own document; the
// report its pages, one for each 48 report lines.
await frameElement.evaluate((frame) => {
  frame.contentWindow.print = () => { frame.dataset.printed = 'yes'; };
});
await page.click('#print');
check(await page.waitForFunction(() =>
  document.getElementById('html-report-frame').dataset.printed === 'yes', { timeout: 10000 })
  .then(() => true, () => false), 'the HTML report tab prints the HTML report');
await page.click('#tab-report');
await page.evaluate(() => { window.print = () => { window.printed = true; }; });
await page.click('#print');
check(await page.waitForFunction(() => window.printed === true, { timeout: 10000 })
  .then(() => true, () => false), 'the print button prints');
const pdf = join(outFolder, 'report.pdf');
await page.pdf({ path: pdf, format: 'A4', printBackground: false, preferCSSPageSize: true });
const sp4Lines = cliSp4.report.toString('latin1').split('\r\n').length - 1;
const pdfPages = Number(/Pages:\s+(\d+)/.exec(execFileSync('pdfinfo', [pdf]).toString())[1]);
check(pdfPages === Math.ceil(sp4Lines / 48), `the PDF has ${pdfPages} pages for ${sp4Lines} lines`);
execFileSync('pdftoppm', ['-png', '-r', '80', '-f', '1', '-l', '2', pdf, join(shots, '6-print')]);

// A run that fails, its file dropped on the page: the error box.
await page.click('#tab-report');
await page.evaluate((data) => {
  const transfer = new DataTransfer();
  transfer.items.add(new File([window.toBytes(data)], 'set5.txt'));
  document.body.dispatchEvent(new DragEvent('drop', { dataTransfer: transfer, bubbles: true }));
}, readFileSync(join(generated, 'set5.txt')).toString('base64'));
await page.waitForSelector('#message-box[open]');
await page.screenshot({ path: join(shots, '7-error.png') });
const errorText = await page.$eval('#message-text', (element) => element.textContent);
check(errorText.includes('原因') && !/mail|@/i.test(errorText),
      `the error box says why and asks for no data to be sent: ${errorText}`);
await page.click('#answer-ok');
check(await page.$eval('#save-gds', (button) => button.disabled),
      'a failed run has no graph data file to save');
// Its HTML report says so above what the run reached, made anew for this run.
await page.click('#tab-html');
const failedFrame = await (await page.waitForSelector('#html-report-frame')).contentFrame();
await failedFrame.waitForSelector('#overview');
check((await failedFrame.$eval('.message', (element) => element.textContent))
  .startsWith('分析未完成'), 'the HTML report of a failed run says so');
await page.screenshot({ path: join(shots, '8-error-html-report.png') });

// Importing a table of answers: the data file `vodeza-cli import` writes,
// analysed at once; a table that cannot become a data file says why in the
// dialog as the window does, in Chinese with its row and column, where the
// command line says it in English.
function runImport(table, args) {
  const folder = join(outFolder, 'cli-import', basename(table));
  mkdirSync(folder, { recursive: true });
  const data = join(folder, `${basename(table, extname(table))}.txt`);
  const run = spawnSync(cli, ['import', table, '--out', data, ...args],
                        { stdio: ['ignore', 'ignore', 'pipe'] });
  return { status: run.status, data, bytes: existsSync(data) ? readFileSync(data) : null,
           error: run.stderr.toString('utf8').trim() };
}
async function importInPage(table, fields) {
  return page.evaluate(async (data, name, fieldsGiven) => {
    const { data: made, messages } =
      await window.vodeza.importTable(window.toBytes(data), { name, fields: fieldsGiven });
    return { data: made && window.toText(made), messages };
  }, readFileSync(table).toString('base64'), basename(table), fields);
}
async function closeMessageBoxes() {
  while (await page.$('#message-box[open]')) {
    await page.click('#message-buttons button:last-child');
    await new Promise((r) => setTimeout(r, 100));
  }
}
const form = join(dirname(sp4), 'form.csv');
const formCli = runImport(form, ['--key', 'ACBDA', '--options', '4', '--criterion', 'C']);
check(formCli.status === 0, `vodeza-cli import form.csv: ${formCli.error}`);
const formFields = { key: 'ACBDA', options: '4', criterionColumn: 'C' };
const formPage = await importInPage(form, formFields);
check(formPage.messages.ok && fromPage(formPage.data).equals(formCli.bytes),
      `importing form.csv gives the command line's data file (${formPage.messages.status})`);
await compare('form.csv imported', formCli.data);

const badTable = join(generated, 'bad-row.csv');
writeFileSync(badTable, 'ID,Q1,Q2,Q3\r\ns1,A,B,C\r\ns2,A,Z,C\r\n');
const badCli = runImport(badTable, ['--key', 'ABC', '--responses', 'B-D']);
const badPage = await importInPage(badTable, { key: 'ABC', responseColumns: 'B-D' });
const badText = '第 3 列 C 欄：「Z」不是答案';
check(badCli.status === 1 &&
      badCli.error === 'vodeza-cli: row 3, column C: "Z" is not an answer; nothing written' &&
      !badPage.messages.ok && badPage.data === null && badPage.messages.status === badText,
      `a bad row's error: "${badPage.messages.status}", the command line's "${badCli.error}"`);
const wrongKey = await importInPage(form, { key: 'ACB' });
const wrongKeyCli = runImport(form, ['--key', 'ACB']);
check(!wrongKey.messages.ok && wrongKey.messages.status === '答案有 3 題，作答欄卻有 5 欄' &&
      wrongKeyCli.error.includes('the key has 3 answers for 5 response columns'),
      `a key that does not fit: "${wrongKey.messages.status}"`);
// What the command line words with its options, the page words without them.
const noAnswers = join(generated, 'no-answers.csv');
writeFileSync(noAnswers, 'Name,Comment\r\nS1,hello there\r\nS2,what now\r\n');
const noAnswersPage = await importInPage(noAnswers, { key: 'AB' });
const noKeyPage = await importInPage(form, {});
const badQuote = join(generated, 'bad-quote.csv');
writeFileSync(badQuote, 'ID,Q1\r\nS1,"A"B\r\n');
const unreadablePage = await importInPage(badQuote, { key: 'A' });
check(noAnswersPage.messages.status === '找不到作答的欄：請指定作答欄' &&
      noKeyPage.messages.status.startsWith('沒有答案：') &&
      unreadablePage.messages.status.startsWith('無法讀取表格：第 2 列有引號') &&
      ![noAnswersPage, noKeyPage, unreadablePage].some(({ messages }) => messages.ok ||
        /--|\b(the|not|column)\b/.test(messages.status)),
      `the page names no option: "${noAnswersPage.messages.status}", ` +
      `"${noKeyPage.messages.status}", "${unreadablePage.messages.status}"`);

// The same clicked through: the table chosen, the dialog with the detected
// columns, the options typed, the report shown and the data file saved.
await page.click('#tab-report');
await (await page.$('#table-file')).uploadFile(form);
await page.waitForSelector('#import-box[open]');
await page.waitForFunction(() => document.getElementById('import-summary').textContent !== '');
const detected = await page.$eval('#import-summary', (element) => element.textContent);
check(detected.includes('學號：D 欄（姓名）；作答：E-I 欄'),
      `the dialog shows the detected layout: ${detected}`);
await page.type('#import-key', 'ACBDA');
await page.type('#import-options', '4');
await page.type('#import-criterion-column', 'C');
await page.screenshot({ path: join(shots, '9-import-dialog.png') });
await page.click('#import-ok');
await page.waitForSelector('#import-box:not([open])');
await page.waitForSelector('#report-view:not([hidden])');
await page.waitForSelector('#message-box[open]');
await page.screenshot({ path: join(shots, '10-imported-report.png') });
await closeMessageBoxes();
await page.waitForFunction(() => !document.getElementById('save-data').disabled);
const shownImport = await page.$$eval('#report-view .line',
                                       (lines) => lines.map((line) => line.textContent));
const cliFormReport = runCli(formCli.data, 'auto').report;
const expectedShown = execFileSync('iconv', ['-f', 'CP950', '-t', 'UTF-8'],
                                   { input: withoutHeader(cliFormReport) }).toString('utf8');
check(shownImport.slice(2).join('\r\n') + '\r\n' === expectedShown,
      'the imported data file is analysed at once and its report shown');
await page.click('#save-data');
check((await downloaded('form.txt')).equals(formCli.bytes), '儲存資料檔 saves the data file');
await (await page.$('#table-file')).uploadFile(badTable);
await page.waitForSelector('#import-box[open]');
await page.type('#import-key', 'ABC');
await page.type('#import-response-columns', 'B-D');
await page.click('#import-ok');
await page.waitForSelector('#import-status.problem');
check(await page.$eval('#import-status', (element) => element.textContent) === badText,
      'the dialog shows why a table cannot be imported');
await page.screenshot({ path: join(shots, '11-import-error.png') });
// The bad rows in a table, and 略過錯誤的列 as the choice that goes on.
const badRowsShown = await page.$$eval('#bad-rows-table tbody tr',
  (rows) => rows.map((row) => [...row.cells].map((cell) => cell.textContent)));
check(JSON.stringify(badRowsShown) === JSON.stringify([['3', 'C', badText]]),
      `the bad rows are listed: ${JSON.stringify(badRowsShown)}`);
const skipCli = runImport(badTable, ['--key', 'ABC', '--responses', 'B-D', '--skip-bad-rows']);
await page.click('#import-skip-bad-rows');
await page.click('#import-ok');
await page.waitForSelector('#import-box:not([open])');
await page.waitForSelector('#message-box[open]');
await closeMessageBoxes();
await page.waitForFunction(() => !document.getElementById('save-data').disabled);
await page.click('#save-data');
check(skipCli.status === 0 && (await downloaded('bad-row.txt')).equals(skipCli.bytes),
      '略過錯誤的列 imports the rest as --skip-bad-rows does');


// ---- The import: form.csv with and without the number of options, every
// failure of the command line's table in the teacher's words ----
function runImportAs(table, args, as) {
  const folder = join(outFolder, 'cli-import', as);
  mkdirSync(folder, { recursive: true });
  const data = join(folder, `${basename(table, extname(table))}.txt`);
  rmSync(data, { force: true });
  const run = spawnSync(cli, ['import', table, '--out', data, ...args],
                        { stdio: ['ignore', 'pipe', 'pipe'] });
  return { status: run.status, bytes: existsSync(data) ? readFileSync(data) : null,
           out: run.stdout.toString('utf8'), error: run.stderr.toString('utf8').trim() };
}
const formNoOptions = runImportAs(form, ['--key', 'ACBDA', '--criterion', 'C'], 'form-no-options');
const formNoOptionsPage = await importInPage(form, { key: 'ACBDA', criterionColumn: 'C' });
check(formNoOptions.status === 0 &&
      formNoOptions.out.includes('options: 4 for every item, the highest answer in the table') &&
      fromPage(formNoOptionsPage.data).equals(formNoOptions.bytes) &&
      formNoOptionsPage.messages.options === '44444' &&
      formNoOptionsPage.messages.summary ===
        '學號：D 欄（姓名）；作答：E-I 欄，5 題；效標：C 欄（Score）；選項數：4；6 位學生',
      `form.csv without the options: every item the table's highest answer, shown ` +
      `(${formNoOptionsPage.messages.summary})`);

// The command line's failures (tests/import/cli_import_test.cpp) that a
// table and the page's fields can cause: the same exit status, told in
// Chinese, naming no option.
const good = 'ID,Q1,Q2\nS1,A,B\nS2,B,A\n';
const importFailures = [
  ['an answer that is not an option', good + 'S3,A,F\n', ['--key', 'AB'], { key: 'AB' }],
  ['a criterion that is not a number', 'ID,Q1,Q2,Mark\nS1,A,B,x\n',
    ['--key', 'AB', '--criterion', 'D', '--responses', 'B-C'],
    { key: 'AB', criterionColumn: 'D', responseColumns: 'B-C' }],
  ['quoting that is not RFC 4180', good + 'S3,"A"B,A\n', ['--key', 'AB'], { key: 'AB' }],
  ['a NUL in a field', 'ID,Q1,Q2\nS1,A,\0B\n', ['--key', 'AB', '--id', 'A', '--responses', 'B-C'],
    { key: 'AB', idColumns: 'A', responseColumns: 'B-C' }],
  ['a key of the wrong length', good, ['--key', 'ABC'], { key: 'ABC' }],
  ['no key', good, [], {}],
  ['no column of answers', 'Name,Comment\nS1,hello there\nS2,what now\n', ['--key', 'AB'], { key: 'AB' }],
  ['no column of IDs', '1,2,3\nA,B,C\nB,C,D\n', ['--key', 'ABC'], { key: 'ABC' }],
  ['options that are no digits', good, ['--key', 'AB', '--options', '4x'], { key: 'AB', options: '4x' }],
  ['an answer above the options given', good, ['--key', 'AB', '--options', '1'], { key: 'AB', options: '1' }],
  ['a key row outside the table', good, ['--key', 'row:9'], { key: 'row:9' }],
  ['a column that is no column', good, ['--key', 'AB', '--id', '#'], { key: 'AB', idColumns: '#' }],
  ['a version map that cannot be used', good, ['--key', 'AB', '--versions', 'MAP'],
    { key: 'AB', versions: 'column B\nA 1 2\nA 2 1\n' }],
  ['a label with no Big5 form', good, ['--key', 'AB', '--label', '😀'], { key: 'AB', label: '😀' }],
  ['an empty table', '', ['--key', 'AB'], { key: 'AB' }],
];
const mapFile = join(generated, 'twice-map.txt');
writeFileSync(mapFile, 'column B\nA 1 2\nA 2 1\n');
const chinese = /[\u4e00-\u9fff]/;
for (const [name, text, args, fields] of importFailures) {
  const table = join(generated, 'failure.csv');
  writeFileSync(table, text);
  const expected = runImportAs(table, args.map((arg) => (arg === 'MAP' ? mapFile : arg)), 'failure');
  const got = await importInPage(table, fields);
  const said = got.messages.status;
  // Quoted values and the key field's row:N are the teacher's own words.
  const prose = said.replace(/「[^」]*」/g, '').replace(/row:\d+/g, '');
  check(expected.status !== 0 && got.messages.exitStatus === expected.status && !got.messages.ok &&
        got.data === null && chinese.test(said) && !/--|\b(the|is|not|column|row|key)\b/.test(prose),
        `${name}: the page says "${said}" (status ${got.messages.exitStatus}), the command line ` +
        `"${expected.error}" (status ${expected.status})`);
}

// ---- The wrong door ----
await page.click('#tab-report');
await (await page.$('#data-file')).uploadFile(form);
await page.waitForSelector('#message-box[open]');
const tableDoor = await page.$eval('#message-text', (element) => element.textContent);
check(tableDoor.startsWith('這看起來是試算表或表單匯出的表格，請用「匯入試題作答表」'),
      `a table opened as a data file says where it goes: ${tableDoor}`);
await page.screenshot({ path: join(shots, '12-wrong-door.png') });
await page.click('#answer-import');
await page.waitForSelector('#import-box[open]');
check(await page.$eval('#import-table-name', (element) => element.textContent) === 'form.csv',
      'its button opens the import on that file');
// The same dialog clicked by its column headers: the criterion chosen by
// clicking column C, the key typed, the options left to the table.
await page.click('input[name=pick][value=criterion]');
await page.click('#import-grid thead th:nth-child(4) button');
await page.waitForFunction(() => document.getElementById('import-criterion-column').value === 'C');
await page.type('#import-key', 'ACBDA');
await page.waitForFunction(() => document.getElementById('import-summary').textContent.includes('選項數：4'));
const gridColours = await page.$$eval('#import-grid tbody tr:nth-child(2) td',
  (cells) => cells.map((cell) => cell.className));
check(gridColours[2] === 'criterion' && gridColours[3] === 'id' && gridColours[4] === 'responses',
      `the preview colours the columns: ${gridColours.join(' ')}`);
for (const [width, height] of [[1366, 768], [800, 600]]) {
  await page.setViewport({ width, height });
  await page.screenshot({ path: join(shots, `13-import-${width}x${height}.png`) });
}
await page.setViewport({ width: 1280, height: 900 });
await page.click('#import-ok');
await page.waitForSelector('#import-box:not([open])');
await page.waitForSelector('#message-box[open]');
await closeMessageBoxes();
await page.waitForFunction(() => !document.getElementById('save-data').disabled);
await page.click('#save-data');
const formDownloads = join(downloads, 'form.txt');
for (let i = 0; i < 50 && readFileSync(formDownloads).equals(formCli.bytes); ++i) {
  await new Promise((r) => setTimeout(r, 100));
}
check(readFileSync(formDownloads).equals(formNoOptions.bytes),
      'the dialog without the options writes what vodeza-cli import writes without --options');
const notData = join(generated, 'picture.png');
// A picture's signature, then bytes of a seeded sequence.
let noise = 27;
writeFileSync(notData, Buffer.concat([Buffer.from('\x89PNG\r\n\x1a\n', 'latin1'),
  Buffer.from(Array.from({ length: 4096 }, () => (noise = (noise * 1103515245 + 12345) % 2147483648) >> 23))]));
await (await page.$('#data-file')).uploadFile(notData);
await page.waitForSelector('#message-box[open]');
const otherDoor = await page.$eval('#message-text', (element) => element.textContent);
check(otherDoor.startsWith('這不是 VODEZA 資料檔'), `a picture is no data file: ${otherDoor}`);
await closeMessageBoxes();

// ---- Help, the example, the report at its first result ----
await page.click('#show-help');
await page.waitForSelector('#help-box[open]');
check((await page.$eval('#help-box', (box) => box.textContent)).includes('CSV'),
      '使用說明 tells how to export a form as CSV');
for (const [width, height] of [[1366, 768], [800, 600]]) {
  await page.setViewport({ width, height });
  await page.screenshot({ path: join(shots, `14-help-${width}x${height}.png`) });
}
await page.setViewport({ width: 1280, height: 900 });
await page.click('#help-close');
await page.click('#open-example');
await page.waitForSelector('#message-box[open]');
await closeMessageBoxes();
const class40 = examples.find((example) => basename(example) === 'class40.txt');
const cliClass40 = runCli(class40, 'auto');
const exampleShown = await page.$$eval('#report-view .line', (lines) => lines.map((line) => line.textContent));
check(exampleShown.slice(2).join('\r\n') + '\r\n' ===
      execFileSync('iconv', ['-f', 'CP950', '-t', 'UTF-8'], { input: withoutHeader(cliClass40.report) })
        .toString('utf8'), '範例 opens the shipped example');
const topLine = await page.evaluate(() => {
  const view = document.getElementById('report-view');
  const viewTop = view.getBoundingClientRect().top;
  const top = [...view.querySelectorAll('.line')].find((line) =>
    line.getBoundingClientRect().top >= viewTop - 1);
  return top ? top.textContent : '';
});
check(!topLine.startsWith('*') && !topLine.startsWith('檔名') && topLine.trim() !== '',
      `the report opens at its first result: "${topLine}"`);
for (const [width, height] of [[1366, 768], [800, 600]]) {
  await page.setViewport({ width, height });
  await page.screenshot({ path: join(shots, `15-example-${width}x${height}.png`) });
}
await page.setViewport({ width: 1280, height: 900 });

// ---- Printing without the button: Ctrl+P and the browser's print ----
await page.waitForSelector('#print-pages .page');
const printedPdf = join(outFolder, 'ctrl-p.pdf');
await page.pdf({ path: printedPdf, format: 'A4', preferCSSPageSize: true });
const printedText = execFileSync('pdftotext', [printedPdf, '-']).toString('utf8');
check(printedText.includes('學生注意係數表') && printedText.includes('VODEZA'),
      "the browser's print holds the report's text");
await page.evaluate(() => { window.printed = 0; window.print = () => { window.printed += 1; }; });
await page.keyboard.down('Control');
await page.keyboard.press('p');
await page.keyboard.up('Control');
check(await page.waitForFunction(() => window.printed === 1, { timeout: 5000 }).then(() => true, () => false),
      'Ctrl+P prints what 列印… prints');

// ---- The S-P chart: legend, zoom, pictures ----
await page.click('#tab-chart');
await page.waitForSelector('#chart-view svg');
const legend = await page.$eval('.legend', (element) => element.textContent);
check(legend.includes('S 曲線') && legend.includes('P 曲線'), 'the chart has a legend of its two curves');
const widths = {};
for (const id of ['zoom-fit', 'zoom-actual', 'zoom-in']) {
  await page.click(`#${id}`);
  widths[id] = await page.$eval('#chart-view svg', (svg) => svg.getBoundingClientRect().width);
}
check(widths['zoom-in'] > widths['zoom-actual'] && widths['zoom-fit'] !== widths['zoom-actual'],
      `zoom changes the chart's size: ${JSON.stringify(widths)}`);
await page.click('#zoom-fit');
const chartPdf = join(outFolder, 'chart.pdf');
await page.evaluate(() => { document.body.dataset.print = 'chart'; });
await page.pdf({ path: chartPdf, format: 'A4', preferCSSPageSize: true });
const chartPages = Number(/Pages:\s+(\d+)/.exec(execFileSync('pdfinfo', [chartPdf]).toString())[1]);
check(chartPages === 1, `the chart prints itself on one page (${chartPages})`);
execFileSync('pdftoppm', ['-png', '-r', '50', '-f', '1', '-l', '1', chartPdf, join(shots, '16-chart-print')]);
await page.click('#save-chart-svg');
const cliClass40Svg = join(outFolder, 'cli', 'class40.svg');
execFileSync(cli, ['chart', join(outFolder, 'cli', 'class40.txt', 'gds'), '--out', cliClass40Svg]);
check((await downloaded('class40.svg')).equals(readFileSync(cliClass40Svg)),
      '儲存圖檔 (SVG) saves what vodeza-cli chart writes');
await page.click('#save-chart-png');
const png = await downloaded('class40.png');
check(png.subarray(1, 4).toString() === 'PNG' && png.readUInt32BE(16) > 1000,
      `儲存圖檔 (PNG) saves a picture drawn from it (${png.length} bytes, ${png.readUInt32BE(16)} wide)`);
for (const [width, height] of [[1366, 768], [800, 600]]) {
  await page.setViewport({ width, height });
  await page.screenshot({ path: join(shots, `17-chart-${width}x${height}.png`) });
}
await page.setViewport({ width: 1280, height: 900 });

// ---- Several classes: through batch and through the file input, equal to
// vodeza-cli batch --html --json file for file ----
const classFiles = ['701.txt', '702.txt', '703.txt'].map((name) => join(dirname(sp4), 'classes', name));
const cliBatch = join(outFolder, 'cli-batch');
rmSync(cliBatch, { recursive: true, force: true });
const batchRun = spawnSync(cli, ['batch', ...classFiles, '--out', cliBatch, '--html', '--json'],
                           { stdio: ['ignore', 'ignore', 'pipe'] });
const cliSchoolFiles = readdirSync(cliBatch).sort();
function compareBatchFile(label, name, got, expected) {
  if (name.endsWith('.out')) {
    check(withoutHeader(got).equals(withoutHeader(expected)), `${label}: ${name} differs at ` +
          firstDifference(withoutHeader(got), withoutHeader(expected)));
  } else if (name.endsWith('.json') || name.endsWith('.csv')) {
    compareExport(`${label}: ${name}`, got.toString('utf8'), expected.toString('utf8'));
  } else if (name.endsWith('.html')) {
    compareHtml(`${label}: ${name}`, got, expected, ['日期', '檔名']);
  } else {
    check(got.equals(expected), `${label}: ${name}`);
  }
}
const pageBatch = await page.evaluate(async (files) => {
  const result = await window.vodeza.batch(files.map(([name, data]) => ({ name, bytes: window.toBytes(data) })));
  const files64 = {};
  for (const [name, bytes] of Object.entries(result.files)) files64[name] = window.toText(bytes);
  return { status: result.status, failure: result.failure, files: files64,
           classes: result.classes.map((c) => ({ name: c.name, status: c.status, inSchool: c.inSchool,
             report: c.report && window.toText(c.report) })),
           zip: window.toText(window.vodeza.zip(result.files)) };
}, classFiles.map((file) => [basename(file), readFileSync(file).toString('base64')]));
check(pageBatch.status === batchRun.status && pageBatch.failure === '',
      `batch: status ${pageBatch.status}, the command line's ${batchRun.status}`);
check(JSON.stringify(Object.keys(pageBatch.files).sort()) === JSON.stringify(cliSchoolFiles),
      `batch writes the command line's files: ${Object.keys(pageBatch.files).join(' ')}`);
for (const name of cliSchoolFiles) {
  if (pageBatch.files[name]) {
    compareBatchFile('batch', name, fromPage(pageBatch.files[name]), readFileSync(join(cliBatch, name)));
  }
}
check(pageBatch.classes.every((c) => c.report && fromPage(c.report).equals(fromPage(pageBatch.files[`${c.name}.out`]))),
      "each class's report is its file");
// The one .zip holds every file, as the command line writes them.
const zipFile = join(outFolder, 'batch.zip');
writeFileSync(zipFile, fromPage(pageBatch.zip));
const unzipped = join(outFolder, 'batch-unzipped');
rmSync(unzipped, { recursive: true, force: true });
execFileSync('python3', ['-c', 'import sys, zipfile; zipfile.ZipFile(sys.argv[1]).extractall(sys.argv[2])',
                         zipFile, unzipped]);
check(JSON.stringify(readdirSync(unzipped).sort()) === JSON.stringify(cliSchoolFiles),
      'the .zip holds every file of the batch');
for (const name of readdirSync(unzipped)) {
  check(readFileSync(join(unzipped, name)).equals(fromPage(pageBatch.files[name])), `the .zip's ${name}`);
}
// A class of one name given twice is refused, in Chinese, as the command
// line refuses it.
const twice = await page.evaluate(async (data) => {
  const bytes = window.toBytes(data);
  const result = await window.vodeza.batch([{ name: '701.txt', bytes }, { name: '701.TXT', bytes }]);
  return { status: result.status, failure: result.failure, files: Object.keys(result.files).length };
}, readFileSync(classFiles[0]).toString('base64'));
check(twice.status === 2 && twice.failure.includes('同名') && twice.files === 0,
      `two classes of one name are refused: ${twice.failure}`);

// The same through the page: three files chosen at once.
await page.click('#tab-report');
await (await page.$('#data-file')).uploadFile(...classFiles);
await page.waitForSelector('#tab-school[aria-selected=true]');
await page.waitForSelector('#school-frame');
const classRows = await page.$$eval('#classes-table tbody tr', (rows) => rows.map((row) => row.textContent));
check(classRows.length === 3 && classRows.every((row) => row.includes('納入')),
      `the classes table: ${classRows.join(' | ')}`);
for (const [width, height] of [[1366, 768], [800, 600]]) {
  await page.setViewport({ width, height });
  await page.screenshot({ path: join(shots, `18-school-${width}x${height}.png`) });
}
await page.setViewport({ width: 1280, height: 900 });
await page.click('#save-zip');
const savedZip = await downloaded('vodeza-school.zip');
const savedUnzipped = join(outFolder, 'saved-unzipped');
rmSync(savedUnzipped, { recursive: true, force: true });
writeFileSync(join(outFolder, 'saved.zip'), savedZip);
execFileSync('python3', ['-c', 'import sys, zipfile; zipfile.ZipFile(sys.argv[1]).extractall(sys.argv[2])',
                         join(outFolder, 'saved.zip'), savedUnzipped]);
for (const name of cliSchoolFiles) {
  const path = join(savedUnzipped, name);
  check(existsSync(path), `下載全部 (.zip) holds ${name}`);
  if (existsSync(path)) compareBatchFile('下載全部', name, readFileSync(path), readFileSync(join(cliBatch, name)));
}
await page.click('#save-classes-csv');
compareBatchFile('classes.csv saved', 'classes.csv', await downloaded('classes.csv'),
                 readFileSync(join(cliBatch, 'classes.csv')));
await page.click('#classes-table tbody tr:nth-child(2) button');
await page.waitForSelector('#tab-report[aria-selected=true]');
const classShown = await page.$$eval('#report-view .line', (lines) => lines.map((line) => line.textContent));
check(classShown.slice(2).join('\r\n') + '\r\n' ===
      execFileSync('iconv', ['-f', 'CP950', '-t', 'UTF-8'],
                   { input: withoutHeader(readFileSync(join(cliBatch, '702.out'))) }).toString('utf8'),
      "a class's name shows its report");

// ---- The keyboard: every control reached with Tab, the file chooser opened
// with Enter ----
await page.evaluate(() => document.activeElement.blur());
const reached = new Set();
for (let i = 0; i < 60; ++i) {
  await page.keyboard.press('Tab');
  reached.add(await page.evaluate(() => document.activeElement.id || document.activeElement.textContent.trim()));
}
const wanted = ['open-data', 'open-table', 'open-example', 'encoding', 'show-help', 'save-report', 'print',
                'tab-report'];
check(wanted.every((id) => reached.has(id)), `Tab reaches every control: ${[...reached].join(' ')}`);

// ---- Without WebAssembly: a browser that runs none says so ----
const jitless = await puppeteer.launch({
  executablePath: '/usr/bin/chromium', headless: true,
  args: ['--no-sandbox', '--lang=zh-TW', '--js-flags=--jitless'],
});
const bare = await jitless.newPage();
await bare.goto(pageUrl, { waitUntil: 'load' });
await bare.waitForSelector('#no-wasm:not([hidden])');
const noWasm = await bare.$eval('#no-wasm', (element) => element.textContent);
check(noWasm.startsWith('這個瀏覽器不能執行本網頁的分析程式（WebAssembly 被關閉）'),
      `without WebAssembly the page says so: ${noWasm}`);
await (await bare.$('#table-file')).uploadFile(form);
await bare.waitForSelector('#message-box[open]');
check((await bare.$eval('#message-text', (element) => element.textContent)) === noWasm,
      '匯入 says the same');
for (const [width, height] of [[1366, 768], [800, 600]]) {
  await bare.setViewport({ width, height });
  await bare.screenshot({ path: join(shots, `19-no-wasm-${width}x${height}.png`) });
}
await jitless.close();

// ---- Workbooks: a sheet chosen, a whole grade split by its class column
// and run as a batch at once, equal to `vodeza-cli import --class` then
// `vodeza-cli batch`; two classes of one file name refused ----
// The workbooks are written by openpyxl, a writer apart from the reader,
// with Debian's own interpreter, which has its python3-openpyxl.
const workbooks = join(outFolder, 'workbooks');
mkdirSync(workbooks, { recursive: true });
execFileSync('/usr/bin/python3', ['-c', `
import sys, openpyxl
folder = sys.argv[1]
book = openpyxl.Workbook()
notes = book.active
notes.title = "說明"
notes.append(["第二張工作表是七年級的作答；第三張是補考"])
grade = book.create_sheet("七年級")
grade.append(["座號", "班級", "姓名", "Q1", "Q2", "Q3", "Q4", "Q5"])
grade.append([None, None, "答案", 1, 2, 3, 4, 1])
answers = [[1, 2, 3, 4, 1], [2, 2, 3, 1, 1], [1, 3, 3, 4, 2], [4, 2, 1, 4, 1], [1, 2, 3, 3, 1],
           [3, 1, 2, 4, 4], [1, 2, None, 4, 1], [2, 4, 3, 4, 3], [1, 1, 3, 2, 1], [1, 2, 4, 4, 1],
           [4, 3, 2, 1, 4]]
for seat, given in enumerate(answers, 1):
    # Row 9 names no class: it is left out.
    cls = None if seat == 7 else ["七年一班", "七年二班"][seat % 2]
    grade.append([seat, cls, "學生%d" % seat] + given)
retake = book.create_sheet("補考")
retake.append(["座號", "Q1"])
retake.append([1, 2])
book.save(folder + "/book.xlsx")
clash = openpyxl.Workbook()
sheet = clash.active
sheet.append(["班級", "學號", "Q1", "Q2", "Q3"])
sheet.append([None, "答案", "A", "B", "C"])
for row, cls in enumerate(["7/1", "702", "7_1", "702", "7/1"]):
    sheet.append([cls, "s%d" % row, "A", "B", "CAB"[row % 3]])
clash.save(folder + "/clash.xlsx")
`, workbooks]);
const book = join(workbooks, 'book.xlsx');
const clash = join(workbooks, 'clash.xlsx');
// A whole grade through the command line: the classes' data files, the
// rows left out, and the batch of FOLDER/*.txt with the page's --html --json.
function runGradeCli(table, args, as) {
  const folder = join(workbooks, `${as}-data`);
  const school = join(workbooks, `${as}-school`);
  rmSync(folder, { recursive: true, force: true });
  rmSync(school, { recursive: true, force: true });
  const run = spawnSync(cli, ['import', table, '--out', folder, ...args], { stdio: ['ignore', 'pipe', 'pipe'] });
  const out = run.stdout.toString('utf8');
  const classes = [...out.matchAll(/^class (.*): (\d+) examinees/gm)].map((m) => [m[1], Number(m[2])]);
  const leftOut = [...run.stderr.toString('utf8').matchAll(/left out row (\d+): it names no class/g)]
    .map((m) => Number(m[1]));
  const made = existsSync(folder) ? readdirSync(folder).sort() : [];
  let batchStatus = null;
  if (run.status === 0) {
    batchStatus = spawnSync(cli, ['batch', ...made.map((name) => join(folder, name)), '--out', school,
                                  '--html', '--json'], { stdio: ['ignore', 'ignore', 'pipe'] }).status;
  }
  return { status: run.status, error: run.stderr.toString('utf8'), classes, leftOut, folder, made, school,
           batchStatus };
}
// A class's file of the page's batch against the command line's: the report
// but for its file-name and date lines, the school's tables byte for byte.
function compareGradeFile(label, name, got, expected) {
  if (name === 'classes.csv' || name === 'items.csv') {
    check(got.equals(expected), `${label}: ${name} differs from the command line's`);
  } else {
    compareBatchFile(label, name, got, expected);
  }
}

// The sheets listed, in the order of their tabs, the first read unless chosen.
const bookSheets = await importInPage(book, {});
check(JSON.stringify(bookSheets.messages.sheets) === JSON.stringify(['說明', '七年級', '補考']) &&
      bookSheets.messages.sheet === '說明' && !bookSheets.messages.ok,
      `a workbook's sheets: ${JSON.stringify(bookSheets.messages.sheets)}, read ${bookSheets.messages.sheet}`);
const formSheets = await importInPage(form, {});
check(JSON.stringify(formSheets.messages.sheets) === '[]', 'a CSV table has no sheets to choose');
const bookCli = runGradeCli(book, ['--sheet', '七年級', '--class', 'B', '--key', 'row:2'], 'book');
check(bookCli.status === 0 && bookCli.batchStatus === 0 && bookCli.classes.length === 2 &&
      JSON.stringify(bookCli.leftOut) === '[9]',
      `vodeza-cli import book.xlsx --sheet 七年級 --class B: ${bookCli.error}`);

// Clicked through: the second sheet chosen, the class column by its header.
await page.click('#tab-report');
await (await page.$('#table-file')).uploadFile(book);
await page.waitForSelector('#import-box[open]');
await page.waitForSelector('#import-sheet-line:not([hidden])');
const sheetChoice = await page.$eval('#import-sheet', (select) => ({
  names: [...select.options].map((option) => option.textContent), chosen: select.value,
}));
check(JSON.stringify(sheetChoice.names) === '["說明","七年級","補考"]' && sheetChoice.chosen === '說明',
      `工作表 lists the sheets, the first chosen: ${JSON.stringify(sheetChoice)}`);
await page.screenshot({ path: join(shots, '20-sheet-first.png') });
await page.select('#import-sheet', '七年級');
await page.waitForFunction(() =>
  document.querySelector('#import-grid tbody tr td:nth-child(3)')?.textContent === '班級');
await page.click('input[name=pick][value=class]');
await page.click('#import-grid thead th:nth-child(3) button');
await page.waitForFunction(() => document.getElementById('import-class-column').value === 'B');
await page.type('#import-key', 'row:2');
await page.waitForFunction(() => document.getElementById('import-summary').textContent.includes('位學生'));
const gradePreview = await page.evaluate(() => ({
  summary: document.getElementById('import-summary').textContent,
  withoutClass: document.getElementById('rows-without-class').textContent,
  // Column B, after the row's number.
  classCells: [...document.querySelectorAll('#import-grid tbody tr')].map((row) => row.cells[2]?.className),
  struck: [...document.querySelectorAll('#import-grid tbody tr.no-class th')].map((th) => th.textContent),
  button: document.getElementById('import-ok').textContent,
}));
const bookClasses = bookCli.classes.map(([name, examinees]) => `${name}（${examinees} 位）`).join('、');
const bookExaminees = bookCli.classes.reduce((sum, [, examinees]) => sum + examinees, 0);
check(gradePreview.summary.includes(`班級：B 欄（班級）`) &&
      gradePreview.summary.includes(`2 班：${bookClasses}，共 ${bookExaminees} 位學生；1 列沒有班級，不匯入`),
      `the summary names the classes: ${gradePreview.summary} (the command line's ${bookClasses})`);
check(gradePreview.withoutClass === '沒有班級的列（不匯入）：第 9 列' &&
      JSON.stringify(gradePreview.struck) === '["9"]',
      `the row without a class is listed and struck out: ${gradePreview.withoutClass}; ${gradePreview.struck}`);
check(gradePreview.classCells.slice(2).every((name) => name === 'class-column') &&
      gradePreview.classCells[0] === '' && gradePreview.classCells[1] === '',
      `the preview colours the class column: ${gradePreview.classCells.join(' ')}`);
check(gradePreview.button === '匯入各班並分析(S)', `one button imports every class: ${gradePreview.button}`);
for (const [width, height] of [[1280, 900], [800, 600]]) {
  await page.setViewport({ width, height });
  await page.screenshot({ path: join(shots, `21-grade-preview-${width}x${height}.png`) });
}
await page.setViewport({ width: 1280, height: 900 });
for (const name of ['classes.csv', '七年一班.txt']) rmSync(join(downloads, name), { force: true });
await page.click('#import-ok');
await page.waitForSelector('#import-box:not([open])');
await page.waitForFunction(() => document.querySelector('#tab-school[aria-selected=true]') &&
  document.querySelectorAll('#classes-table tbody tr').length === 2);
await page.waitForSelector('#school-frame');
const gradeRows = await page.$$eval('#classes-table tbody tr', (rows) => rows.map((row) => row.textContent));
check(gradeRows.length === 2 && gradeRows.every((row) => row.includes('納入')) &&
      gradeRows[0].startsWith('七年一班七年一班.txt'),
      `the grade's classes run at once: ${gradeRows.join(' | ')}`);
const gradeDone = await page.$eval('#status-line', (line) => line.textContent);
check(gradeDone === '全校分析完成：2 班；第 9 列沒有班級，未匯入',
      `the status line tells the batch done and the row left out: ${gradeDone}`);
await page.screenshot({ path: join(shots, '22-grade-school.png') });
await page.click('#save-classes-csv');
compareGradeFile('the grade clicked through', 'classes.csv', await downloaded('classes.csv'),
                 readFileSync(join(bookCli.school, 'classes.csv')));
await page.click('#classes-table tbody tr:nth-child(1) button');
await page.waitForSelector('#tab-report[aria-selected=true]');
await page.waitForFunction(() => !document.getElementById('save-data').disabled);
await page.click('#save-data');
check((await downloaded('七年一班.txt')).equals(readFileSync(join(bookCli.folder, '七年一班.txt'))),
      "a class of the grade saves the data file the command line writes for it");
await page.screenshot({ path: join(shots, '23-grade-class.png') });

// examples/grade.xlsx through importGrade: every data file, every class's
// file and the school's tables as the command line writes them.
const shippedGrade = join(dirname(sp4), 'grade.xlsx');
const gradeFields = { classColumn: 'A', key: 'row:2', criterionColumn: 'N' };
const gradeCli = runGradeCli(shippedGrade, ['--class', 'A', '--key', 'row:2', '--criterion', 'N'], 'grade');
const gradePage = await page.evaluate(async (data, fields) => {
  const grade = await window.vodeza.importGrade(window.toBytes(data), { name: 'grade.xlsx', fields });
  const encode = (files) => Object.fromEntries(Object.entries(files).map(([name, bytes]) => [name, window.toText(bytes)]));
  return { ok: grade.messages.ok, status: grade.messages.status, data: encode(grade.data),
           batchStatus: grade.batch && grade.batch.status, files: grade.batch ? encode(grade.batch.files) : {},
           classes: grade.messages.classes };
}, readFileSync(shippedGrade).toString('base64'), gradeFields);
check(gradeCli.status === 0 && gradePage.ok && gradePage.batchStatus === gradeCli.batchStatus,
      `grade.xlsx: the page "${gradePage.status}" (batch ${gradePage.batchStatus}), the command line ` +
      `${gradeCli.status} (batch ${gradeCli.batchStatus}) ${gradeCli.error}`);
check(JSON.stringify(Object.keys(gradePage.data).sort()) === JSON.stringify(gradeCli.made) &&
      gradeCli.made.every((name) => fromPage(gradePage.data[name]).equals(readFileSync(join(gradeCli.folder, name)))),
      `grade.xlsx: the classes' data files are the command line's (${Object.keys(gradePage.data).join(' ')})`);
check(JSON.stringify(gradePage.classes.map((c) => [c.name, c.examinees])) === JSON.stringify(gradeCli.classes),
      `grade.xlsx: the classes as the command line names them: ${JSON.stringify(gradePage.classes)}`);
const gradeSchoolFiles = existsSync(gradeCli.school) ? readdirSync(gradeCli.school).sort() : [];
check(gradeSchoolFiles.includes('classes.csv') &&
      JSON.stringify(Object.keys(gradePage.files).sort()) === JSON.stringify(gradeSchoolFiles),
      `grade.xlsx: the batch writes the command line's files: ${Object.keys(gradePage.files).join(' ')}`);
for (const name of gradeSchoolFiles) {
  if (gradePage.files[name]) {
    compareGradeFile('grade.xlsx', name, fromPage(gradePage.files[name]), readFileSync(join(gradeCli.school, name)));
  }
}

// Two classes whose data files would have one name: the command line writes
// nothing, the page says so in Chinese at their rows and runs nothing.
const clashCli = runGradeCli(clash, ['--class', 'A', '--key', 'row:2'], 'clash');
const clashText = '班級「7/1」（第 3 列）與「7_1」（第 5 列）的資料檔同名 (7_1.txt)：請先改正班級欄';
const clashPage = await page.evaluate(async (data) => {
  const grade = await window.vodeza.importGrade(window.toBytes(data),
    { name: 'clash.xlsx', fields: { classColumn: 'A', key: 'row:2' } });
  return { messages: grade.messages, files: Object.keys(grade.data).length, batch: grade.batch };
}, readFileSync(clash).toString('base64'));
check(clashCli.status === 2 && !existsSync(clashCli.folder) && clashPage.batch === null &&
      clashPage.files === 0 && !clashPage.messages.ok && clashPage.messages.exitStatus === 2 &&
      clashPage.messages.status === clashText && clashPage.messages.problem.row === 5 &&
      clashPage.messages.problem.column === 1,
      `two classes of one file name are refused: "${clashPage.messages.status}", the command line ` +
      `${clashCli.status}: ${clashCli.error}`);
// A row of one class that cannot be read: told with its class and row, as
// the command line tells it, and nothing made.
const badGrade = join(workbooks, 'bad-grade.csv');
writeFileSync(badGrade, '班級,學號,Q1,Q2\n,答案,A,B\n701,s1,A,B\n702,s2,A,Z\n701,s3,B,A\n');
const badGradeCli = runGradeCli(badGrade, ['--class', 'A', '--key', 'row:2'], 'bad-grade');
const badGradePage = await importInPage(badGrade, { classColumn: 'A', key: 'row:2' });
check(badGradeCli.status === 1 && badGradeCli.error.includes('class 702, row 4, column D') &&
      !existsSync(badGradeCli.folder) && badGradePage.messages.exitStatus === 1 &&
      badGradePage.messages.status === '班級「702」：第 4 列 D 欄：「Z」不是答案' &&
      JSON.stringify(badGradePage.messages.badRows.map((row) => [row.row, row.column])) === '[[4,4]]',
      `a bad row of a class: "${badGradePage.messages.status}" ${JSON.stringify(badGradePage.messages.badRows)} ${badGradePage.messages.exitStatus}, the command line's ${badGradeCli.status} ${badGradeCli.error}`);

await (await page.$('#table-file')).uploadFile(clash);
await page.waitForSelector('#import-box[open]');
await page.type('#import-class-column', 'A');
await page.type('#import-key', 'row:2');
await page.waitForFunction(() => document.getElementById('import-ok').textContent === '匯入各班並分析(S)');
await page.click('#import-ok');
await page.waitForFunction((text) => document.getElementById('import-status').textContent === text,
                           { timeout: 10000 }, clashText).catch(() => {});
const clashShown = await page.evaluate(() => ({
  open: document.getElementById('import-box').open,
  status: document.getElementById('import-status').textContent,
  outlined: [...document.querySelectorAll('#import-grid td.problem')].map((td) =>
    `${td.parentElement.rowIndex}:${td.cellIndex}`),
  school: [...document.querySelectorAll('#classes-table tbody tr')].length,
}));
check(clashShown.open && clashShown.status === clashText && JSON.stringify(clashShown.outlined) === '["5:1"]' &&
      clashShown.school === 2,
      `the dialog shows the clash at its row and runs nothing: ${JSON.stringify(clashShown)}`);
await page.screenshot({ path: join(shots, '24-grade-clash.png') });
await page.click('#import-cancel');

// ---- 細目表…: the data file shown run again with a blueprint ----
// class40 with its blueprint gives what analyze --blueprint writes: the JSON
// document, the objectives' CSV tables, the HTML report and the students'
// sheets; a blueprint with a fault is told at its row and changes nothing.
const class40Blueprint = join(dirname(class40), 'class40-blueprint.csv');
const cliObjectivesFolder = join(outFolder, 'cli', 'class40-blueprint');
mkdirSync(cliObjectivesFolder, { recursive: true });
const inObjectives = (name) => join(cliObjectivesFolder, name);
execFileSync(cli, ['analyze', class40, '--blueprint', class40Blueprint, '--report', inObjectives('report'),
  '--json', inObjectives('json'), '--csv', inObjectives('csv'), '--html', inObjectives('html'),
  '--students', inObjectives('students')]);
await page.click('#open-example');
await page.waitForSelector('#message-box[open]');
await closeMessageBoxes();
check(!(await page.$eval('#open-blueprint', (button) => button.disabled)), '細目表… is offered for the file shown');
const blueprintChooser = await chooserOnEnter('#open-blueprint');
check(blueprintChooser.opened, `細目表… opens the file chooser with Enter: ${JSON.stringify(blueprintChooser)}`);
const shownReport = () => page.$$eval('#report-view .line', (lines) => lines.map((line) => line.textContent).join('\n'));
const reportBefore = await shownReport();
const faultyBlueprints = [
  ['twice.csv', '題號,單元\n1,甲\n1,乙\n', '細目表第 3 列：第 1 題重複了 (第 2 列也有)'],
  ['outside.csv', '題號,單元\n31,甲\n', '細目表第 2 列：第 31 題不在測驗之內 (測驗是第 1 至 30 題)'],
  ['no-dimension.csv', '題號,說明\n1,x\n', '細目表第 1 列'],
];
for (const [name, text, said] of faultyBlueprints) {
  const faulty = join(outFolder, name);
  writeFileSync(faulty, text);
  await (await page.$('#blueprint-file')).uploadFile(faulty);
  const told = await page.waitForSelector('#message-box[open]', { timeout: 10000 })
    .then(() => page.$eval('#message-text', (element) => element.textContent), () => '(nothing told)');
  if (name === 'twice.csv') await page.screenshot({ path: join(shots, '25-blueprint-fault.png') });
  await closeMessageBoxes();
  check(told.includes(said) && await shownReport() === reportBefore,
        `${name}: the page tells "${told}" and shows the report as it was`);
}
await page.click('#tab-html');
await page.waitForSelector('#html-report-frame');
check(!(await page.$eval('#html-report-frame', (frame) => frame.srcdoc.includes('id="objectives"'))),
      'a blueprint with a fault leaves the HTML report without objectives');
await (await page.$('#blueprint-file')).uploadFile(class40Blueprint);
const blueprintSet = await page.waitForFunction(() =>
  document.getElementById('status-line').textContent === '細目表 class40-blueprint.csv 已設定給 class40.txt',
  { timeout: 20000 }).then(() => true, () => false);
check(blueprintSet, `細目表… runs the file again with the blueprint: "${
  await page.$eval('#status-line', (line) => line.textContent)}"`);
check(!(await page.$('#message-box[open]')), 'the run with the blueprint asks nothing again');
for (const name of ['class40.json', 'class40-objectives.csv', 'class40-student_objectives.csv',
  'class40-students.csv', 'class40.html', 'class40-students.html']) {
  rmSync(join(downloads, name), { force: true });
}
await page.click('#save-json');
const pageJson = (await downloaded('class40.json')).toString('utf8');
check(pageJson.includes('"blueprint": {'), 'the JSON document has the blueprint');
compareExport('細目表: JSON document', pageJson, readFileSync(inObjectives('json')).toString('utf8'));
await page.click('#save-csv');
for (const table of ['objectives', 'student_objectives', 'students']) {
  compareExport(`細目表: ${table}.csv`, (await downloaded(`class40-${table}.csv`)).toString('utf8'),
                readFileSync(inObjectives(`csv/${table}.csv`)).toString('utf8'));
}
await page.click('#save-html');
compareHtml('細目表: HTML report', await downloaded('class40.html'), readFileSync(inObjectives('html')),
            ['日期', '檔名']);
await page.click('#tab-html');
const objectivesFrame = await (await page.waitForSelector('#html-report-frame')).contentFrame();
await objectivesFrame.waitForSelector('#objectives');
await objectivesFrame.evaluate(() => document.getElementById('objectives').scrollIntoView());
await page.screenshot({ path: join(shots, '26-blueprint-html.png') });
await page.click('#save-sheets');
check(undated(await downloaded('class40-students.html')) === undated(readFileSync(inObjectives('students'))),
      '細目表: the students\' sheets as analyze --blueprint --students writes them');
await page.click('#tab-sheets');
const objectiveSheets = await (await page.waitForSelector('#sheets-frame')).contentFrame();
await objectiveSheets.waitForSelector('section.objectives');
const firstObjectives = await objectiveSheets.$eval('section.objectives', (section) => section.textContent);
check(firstObjectives.includes('負數與數線') && firstObjectives.includes('3 / 6 題'),
      `the sheets show the objectives not reached: ${firstObjectives.slice(0, 120)}`);
await objectiveSheets.evaluate(() => document.querySelector('section.objectives').scrollIntoView());
await page.screenshot({ path: join(shots, '27-blueprint-sheet.png') });
// Kept for the file while the page is open: opened again, it has its objectives.
await page.click('#open-example');
await page.waitForSelector('#message-box[open]');
await closeMessageBoxes();
await page.click('#tab-html');
const againFrame = await (await page.waitForSelector('#html-report-frame')).contentFrame();
check(await againFrame.waitForSelector('#objectives', { timeout: 10000 }).then(() => true, () => false),
      'class40 opened again keeps its blueprint');
await page.click('#tab-report');

// The HTML report at the limits, shown in parts: the overview and the plots
// at once (the S-P chart's cells as a picture); a link followed into an item
// not yet shown brings it in; scrolled through with every table opened, the
// shown report holds every text and every element's id of the command line's
// report; printing puts every part in; saved, it is the command line's bytes.
await (await page.$('#data-file')).uploadFile(large);
await page.waitForSelector('#message-box[open]', { timeout: 60000 });
await closeMessageBoxes();
await page.click('#tab-html');
const largeFrameElement = await page.waitForSelector('#html-report-frame');
const largeFrame = await largeFrameElement.contentFrame();
await largeFrame.waitForSelector('#overview');
const largeShown = await largeFrame.evaluate(() => ({
  parts: document.querySelectorAll('[data-part]').length,
  picture: Boolean(document.querySelector('#sp-chart svg image')),
  plots: ['histogram', 'students', 'item-map'].every((id) => document.querySelector(`#${id} svg`)),
}));
check(largeShown.parts > 0 && largeShown.picture && largeShown.plots,
      `the large HTML report opens with its plots and the rest in parts: ${JSON.stringify(largeShown)}`);
await page.screenshot({ path: join(shots, '28-large-html-report.png') });
await largeFrame.evaluate(() => document.getElementById('sp-chart').scrollIntoView());
await page.screenshot({ path: join(shots, '28-large-html-chart.png') });
// The frame's document is reached from the page (the frame runs nothing).
// To the end at once, then up to the list of what needs attention: it comes
// in, the items far above it wait.
const followed = await page.evaluate(async () => {
  const frames = () => new Promise((r) => requestAnimationFrame(() => requestAnimationFrame(r)));
  const view = document.getElementById('html-report-frame').contentWindow;
  const doc = view.document;
  view.scrollTo(0, doc.documentElement.scrollHeight);
  await frames();
  for (let screens = 0; screens < 500 && !doc.getElementById('attention'); ++screens) {
    view.scrollBy(0, -view.innerHeight);
    await frames();
  }
  const links = [...doc.querySelectorAll('#attention a[href^="#item-"]')]
    .filter((link) => !doc.getElementById(link.getAttribute('href').slice(1)));
  if (!links.length) return { link: null };
  const link = links[Math.floor(links.length / 2)];
  link.click();
  await frames();
  await frames();
  const target = doc.getElementById(link.getAttribute('href').slice(1));
  return {
    link: link.getAttribute('href'), top: target && target.getBoundingClientRect().top,
    stays: (() => {
      try {
        return document.getElementById('html-report-frame').contentDocument === doc &&
          doc.URL === 'about:srcdoc';
      } catch {
        return false;  // the frame left for another document
      }
    })(),
  };
});
check(followed.link && followed.top !== null && Math.abs(followed.top) < 50 && followed.stays,
      `a link into an item not yet shown brings it in and goes to it, in the report: ${
        JSON.stringify(followed)}`);
const largeText = await page.evaluate(async () => {
  const frames = () => new Promise((r) => requestAnimationFrame(() => requestAnimationFrame(r)));
  const view = document.getElementById('html-report-frame').contentWindow;
  const doc = view.document;
  for (let at = 0; at < doc.documentElement.scrollHeight; at += view.innerHeight) {
    view.scrollTo(0, at);
    await frames();
  }
  for (const details of doc.querySelectorAll('details')) details.open = true;
  await frames();
  return { parts: doc.querySelectorAll('[data-part]').length };
});
check(largeText.parts === 0, `scrolled through, every part of the large HTML report is in (${largeText.parts} left)`);
// The shown document against the command line's, parsed alike: the file
// name and date rows aside.
const cliLargeHtml = readFileSync(join(outFolder, 'cli', 'large.txt', 'html')).toString('utf8');
const sameDocument = await page.evaluate((cliText) => {
  const aside = (doc) => {
    for (const th of doc.querySelectorAll('table.overview th')) {
      if (th.textContent === '日期' || th.textContent === '檔名') th.parentElement.remove();
    }
    return doc;
  };
  const cli = aside(new DOMParser().parseFromString(cliText, 'text/html'));
  const shown = aside(document.getElementById('html-report-frame').contentDocument.cloneNode(true));
  const ids = (doc) => [...doc.querySelectorAll('[id]')].map((element) => element.id).join(' ');
  return { text: shown.body.textContent === cli.body.textContent, ids: ids(shown) === ids(cli),
           items: shown.querySelectorAll('article.item').length };
}, cliLargeHtml);
check(sameDocument.text && sameDocument.ids,
      `the large HTML report, scrolled through, holds the command line's report: ${JSON.stringify(sameDocument)}`);
// Opened again: printing puts every part in first.
await page.click('#tab-report');
await (await page.$('#data-file')).uploadFile(large);
await page.waitForSelector('#message-box[open]', { timeout: 60000 });
await closeMessageBoxes();
await page.click('#tab-html');
const printedFrame = await page.waitForSelector('#html-report-frame');
await (await printedFrame.contentFrame()).waitForSelector('#overview');
await printedFrame.evaluate((frame) => {
  frame.contentWindow.print = () => { frame.dataset.printed = 'yes'; };
});
await page.click('#print');
const printedParts = await printedFrame.evaluate((frame) => ({
  printed: frame.dataset.printed, parts: frame.contentDocument.querySelectorAll('[data-part]').length,
}));
check(printedParts.printed === 'yes' && printedParts.parts === 0,
      `printing the large HTML report puts every part in first: ${JSON.stringify(printedParts)}`);
rmSync(join(downloads, 'large.html'), { force: true });
await page.click('#save-html');
compareHtml('the large HTML report saved', await downloaded('large.html'), Buffer.from(cliLargeHtml),
            ['日期', '檔名']);
await page.click('#tab-report');

const remote = requests.filter((url) => !url.startsWith('file:') && !url.startsWith('blob:') &&
                                        !url.startsWith('data:'));
check(remote.length === 0, `no network request (${remote.join(' ')})`);
check(consoleErrors.every((text) => text.includes('Content Security Policy') ||
                                    text.includes('Failed to fetch') || text.includes('127.0.0.1')),
      `no errors in the console: ${consoleErrors.join(' | ')}`);
await browser.close();
console.log(failures === 0 ? 'page: all checks passed' : `page: ${failures} checks failed`);
process.exit(failures === 0 ? 0 : 1);
