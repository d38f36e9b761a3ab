// The page in headless Chromium, timed where the teacher waits:
// - the analysis in the worker (the page's own timing of `vodeza.analyze`,
//   the report alone as a file opened runs it): the first run and the median
//   of the runs after it;
// - the HTML report's tab on a file opened as the teacher opens it: from the
//   click to the report shown (its frame loaded, its overview there and a
//   frame painted after), median of ROUNDS fresh pages;
// - the page's memory: the proportional set size (PSS) of Chromium's
//   processes, all of them, and the PSS and the resident set size (RSS) of
//   the page's renderer (which holds its frames and its worker), before the
//   tab is clicked, once the report is shown, and once it has been scrolled
//   through to its end.
//
// usage: node bench/web/page_bench.mjs PAGE_HTML DATA [ROUNDS]
// Needs puppeteer-core (NODE_PATH=build-web/node/node_modules, installed by
// scripts/test-web) and Chromium at /usr/bin/chromium.
import { readFileSync, readdirSync } from 'node:fs';
import { createRequire } from 'node:module';
import { resolve } from 'node:path';
import { pathToFileURL } from 'node:url';

const require = createRequire(import.meta.url);
const puppeteer = require('puppeteer-core');
const [pageFile, data, roundsText] = process.argv.slice(2);
if (!data) {
  console.error('usage: node page_bench.mjs PAGE_HTML DATA [ROUNDS]');
  process.exit(2);
}
const rounds = Math.max(1, Number(roundsText ?? 5));
const median = (values) => [...values].sort((a, b) => a - b)[Math.floor(values.length / 2)];
const pageUrl = pathToFileURL(resolve(pageFile)).href;

// The PSS of a process and every process below it, in MB: all of them, and
// the largest renderer's (the page's, which holds its frames and worker).
function treePss(root) {
  const children = new Map();
  for (const name of readdirSync('/proc')) {
    if (!/^\d+$/.test(name)) continue;
    try {
      const stat = readFileSync(`/proc/${name}/stat`, 'utf8');
      const parent = Number(stat.slice(stat.lastIndexOf(')') + 2).split(' ')[1]);
      if (!children.has(parent)) children.set(parent, []);
      children.get(parent).push(Number(name));
    } catch {
      // A process that ended meanwhile.
    }
  }
  let kilobytes = 0;
  let renderer = 0;
  let rendererRss = 0;
  const visit = (pid) => {
    try {
      const rollup = readFileSync(`/proc/${pid}/smaps_rollup`, 'utf8');
      const pss = Number(/^Pss:\s+(\d+)/m.exec(rollup)[1]);
      kilobytes += pss;
      if (readFileSync(`/proc/${pid}/cmdline`, 'utf8').includes('--type=renderer') && pss > renderer) {
        renderer = pss;
        rendererRss = Number(/^Rss:\s+(\d+)/m.exec(rollup)[1]);
      }
    } catch {
      // Gone, or not readable.
    }
    for (const child of children.get(pid) ?? []) visit(child);
  };
  visit(root);
  return { all: kilobytes / 1024, renderer: renderer / 1024, rendererRss: rendererRss / 1024 };
}

async function launch() {
  return puppeteer.launch({
    executablePath: '/usr/bin/chromium',
    headless: true,
    args: ['--no-sandbox', '--lang=zh-TW'],
  });
}

async function openPage(browser) {
  const page = await browser.newPage();
  await page.setViewport({ width: 1280, height: 900 });
  await page.goto(pageUrl, { waitUntil: 'load' });
  await page.evaluate(() => window.vodeza.ready);
  return page;
}

// The analysis in the worker, as the page times it.
const bytes = readFileSync(data).toString('base64');
{
  const browser = await launch();
  const page = await openPage(browser);
  await page.evaluate((text) => {
    window.data = Uint8Array.from(atob(text), (c) => c.charCodeAt(0));
  }, bytes);
  const times = [];
  for (let run = 0; run < 11; ++run) {
    times.push(await page.evaluate(async () => (await window.vodeza.analyze(window.data, {
      name: 'data.txt', exports: false,
    })).timing.analysis));
  }
  console.log(`analysis in the worker: first ${times[0].toFixed(0)} ms, median of the ` +
              `${times.length - 1} after it ${median(times.slice(1)).toFixed(0)} ms ` +
              `(${times.map((t) => t.toFixed(0)).join(', ')})`);
  await browser.close();
}

// The HTML report's tab.
const shown = [];
const memory = { before: [], shown: [], scrolled: [] };
for (let round = 0; round < rounds; ++round) {
  const browser = await launch();
  const page = await openPage(browser);
  const input = await page.$('#data-file');
  await input.uploadFile(resolve(data));
  // The run's message (or its save question) answered as the teacher does.
  await page.waitForSelector('#message-box[open]', { timeout: 60000 });
  await page.evaluate(() => document.querySelector('#message-buttons button:last-child').click());
  await page.waitForFunction(() => !document.querySelector('#message-box[open]'));
  await new Promise((r) => setTimeout(r, 500));
  memory.before.push(treePss(browser.process().pid));
  shown.push(await page.evaluate(async () => {
    const started = performance.now();
    document.getElementById('tab-html').click();
    const frameReady = () => {
      const frame = document.getElementById('html-report-frame');
      const inside = frame && frame.contentDocument;
      return inside && inside.URL === 'about:srcdoc' && inside.readyState === 'complete' &&
        inside.getElementById('overview');
    };
    while (!frameReady()) await new Promise((r) => requestAnimationFrame(r));
    // Laid out and painted.
    await new Promise((r) => requestAnimationFrame(() => requestAnimationFrame(r)));
    return performance.now() - started;
  }));
  await new Promise((r) => setTimeout(r, 500));
  memory.shown.push(treePss(browser.process().pid));
  // Scrolled through to the end, a screen at a time.
  await page.evaluate(async () => {
    const view = document.getElementById('html-report-frame').contentWindow;
    for (let at = 0; at < view.document.documentElement.scrollHeight; at += view.innerHeight) {
      view.scrollTo(0, at);
      await new Promise((r) => requestAnimationFrame(() => requestAnimationFrame(r)));
    }
  });
  await new Promise((r) => setTimeout(r, 500));
  memory.scrolled.push(treePss(browser.process().pid));
  await browser.close();
}
console.log(`HTML report shown: median ${median(shown).toFixed(0)} ms ` +
            `(${shown.map((t) => t.toFixed(0)).join(', ')})`);
for (const [what, key] of [["PSS of Chromium's processes", 'all'], ["PSS of the page's renderer", 'renderer'],
  ["RSS of the page's renderer", 'rendererRss']]) {
  const figure = (list) => median(list.map((m) => m[key])).toFixed(0);
  console.log(`memory (${what}): median ${figure(memory.before)} MB before the tab, ` +
              `${figure(memory.shown)} MB shown, ${figure(memory.scrolled)} MB scrolled to the end`);
}
