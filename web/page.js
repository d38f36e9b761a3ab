// The page: opens a data file (chosen, dropped or the shipped example), makes
// one from a table of answers through a guided import, or runs several
// classes' data files as a batch; runs the core in a worker with the progress
// shown; shows the report, the S-P chart, the HTML report with its plots and
// the school; asks what the window asks; prints what is shown; saves by
// downloads. `window.vodeza` offers the same runs to scripts and tests.
'use strict';
(() => {
  // The worker's code: the core with its WebAssembly and worker.js (put in
  // by assemble.mjs).
  const WORKER_SOURCE = '@WORKER_SOURCE@';
  // The zip writer, fflate, its browser build run in a scope of its own.
  const fflate = (() => {
    const self = {};
    /*@FFLATE@*/
    return self.fflate;
  })();
  // The shipped example data file (examples/class40.txt), as a string of bytes.
  const EXAMPLE_DATA = '@EXAMPLE_DATA@';
  const EXAMPLE_NAME = 'class40.txt';
  const ENCODINGS = { auto: 0, big5: 1, 'utf-8': 2 };
  const LINES_PER_CHUNK = 500;
  // The largest data file read, as in the window and the command line: far
  // beyond any real data file, and well within the worker's memory.
  const MAX_FILE_BYTES = 2 ** 30;
  const utf8 = new TextDecoder('utf-8');
  // A browser that runs no WebAssembly (turned off by a school's settings)
  // cannot run the analysis: the page says so, in place of every run.
  const NO_WASM_TEXT = '這個瀏覽器不能執行本網頁的分析程式（WebAssembly 被關閉）。' +
    '請改用另一個瀏覽器（例如最新版的 Chrome、Edge 或 Firefox），或請學校的電腦管理人員允許 WebAssembly；' +
    '資料檔本身沒有問題。';
  const hasWasm = typeof WebAssembly === 'object' && typeof WebAssembly.instantiate === 'function';

  // The worker, started with the page so that the core is compiled before
  // the first file comes.
  const workerUrl = URL.createObjectURL(new Blob([WORKER_SOURCE], { type: 'text/javascript' }));
  const worker = hasWasm ? new Worker(workerUrl) : null;
  const runs = new Map();
  let nextRun = 1;
  let lastAnalysis = 0;  // the request of the worker's last run
  let startup = null;
  const ready = !worker ? Promise.reject(new Error(NO_WASM_TEXT)) : new Promise((resolve, reject) => {
    worker.addEventListener('message', (event) => {
      const message = event.data;
      if (message.type === 'ready') {
        startup = message.startup;
        resolve();
        return;
      }
      const run = runs.get(message.id);
      if (!run) return;
      if (message.type === 'progress') {
        if (run.onProgress) run.onProgress(message.progress, message);
      } else if (message.type === 'result') {
        runs.delete(message.id);
        message.arrived = performance.timeOrigin + performance.now();
        run.resolve(message);
      } else if (message.type === 'failure') {
        runs.delete(message.id);
        run.reject(new Error(message.message));
      }
    });
    worker.addEventListener('error', (event) => {
      // A worker whose core cannot start: WebAssembly refused inside it.
      const text = typeof WebAssembly !== 'object' || /WebAssembly/i.test(event.message ?? '')
        ? NO_WASM_TEXT : event.message;
      reject(new Error(text));
      for (const run of runs.values()) run.reject(new Error(text));
      runs.clear();
    });
  });
  ready.catch(() => {});

  // The date and time as the report's second line shows them: yyyy/M/d
  // H:mm:ss, the time left out at exactly midnight.
  function dateTimeText(date) {
    let text = `${date.getFullYear()}/${date.getMonth() + 1}/${date.getDate()}`;
    if (date.getHours() || date.getMinutes() || date.getSeconds()) {
      const two = (n) => String(n).padStart(2, '0');
      text += ` ${date.getHours()}:${two(date.getMinutes())}:${two(date.getSeconds())}`;
    }
    return text;
  }

  // One request to the worker; resolves to its reply.
  async function request(message, transfer = [], onProgress = null) {
    await ready;
    const id = nextRun++;
    let posted = 0;
    const reply = await new Promise((resolve, reject) => {
      runs.set(id, { resolve, reject, onProgress });
      posted = performance.timeOrigin + performance.now();
      worker.postMessage({ id, ...message }, transfer);
    });
    reply.toWorker = reply.received - posted;
    reply.fromWorker = reply.arrived - reply.sent;
    return reply;
  }

  const asBytes = (bytes) => (bytes instanceof Uint8Array ? bytes : new Uint8Array(bytes));

  // Runs one analysis. `bytes` is the data file; options: name (the file
  // name the report's first line shows), gds (true answers Yes to the save
  // question), encoding ('auto', 'big5' or 'utf-8', as analyze
  // --input-encoding), dateTime (the second line's text; now by default),
  // onProgress(10..100), exports (false leaves out json and the CSV tables,
  // which exportsOfLastRun then makes), html (true adds the HTML report, which
  // htmlOfLastRun otherwise makes), blueprint (the bytes of a blueprint
  // table, as analyze --blueprint reads it). Resolves to what
  // `vodeza-cli analyze --report --gds --json --html` writes: report and gds
  // as bytes (gds null when not saved), json as text, html as bytes (UTF-8;
  // null unless asked for), status as its exit status (report empty, json
  // and html null when the file is unreadable, as the command line then
  // writes nothing); and
  // beside them what the page shows. A blueprint that cannot be read, or
  // whose items do not fit the data file, resolves to its fault in Chinese
  // naming the row, blueprintError (empty otherwise): the first runs nothing
  // and leaves the worker's last run as it was.
  async function analyze(bytes, options = {}) {
    bytes = asBytes(bytes);
    const encoding = ENCODINGS[options.encoding || 'auto'];
    if (encoding === undefined) throw new Error(`unknown encoding: ${options.encoding}`);
    const exports = options.exports !== false;
    const copy = bytes.slice();
    const run = nextRun;
    lastAnalysis = run;
    const reply = await request({
      type: 'analyze',
      bytes: copy,
      name: String(options.name ?? ''),
      dateTime: options.dateTime ?? dateTimeText(new Date()),
      encoding,
      exports,
      html: Boolean(options.html),
      blueprint: options.blueprint ? asBytes(options.blueprint) : null,
    }, [copy.buffer], options.onProgress);
    const out = reply.outputs;
    if (!out.messages) {
      lastAnalysis = 0;
      return { blueprintError: utf8.decode(out.blueprintMessages) };
    }
    const messages = JSON.parse(utf8.decode(out.messages));
    const unreadable = messages.outcome === 'unreadable';
    return {
      report: unreadable ? new Uint8Array(0) : out.report,
      gds: options.gds && messages.offer ? out.gds : null,
      json: exports && !unreadable ? utf8.decode(out.json) : null,
      html: options.html && !unreadable ? out.html : null,
      status: reply.status,
      // What the page shows and saves beside them.
      view: out.report,
      reportUtf8: out.reportUtf8,
      graphData: messages.offer ? out.gds : null,
      chartSvg: utf8.decode(out.chartSvg),
      studentsCsv: exports ? out.studentsCsv : null,
      itemsCsv: exports ? out.itemsCsv : null,
      // With a blueprint, its two tables (empty bytes without one).
      objectivesCsv: exports ? out.objectivesCsv : null,
      studentObjectivesCsv: exports ? out.studentObjectivesCsv : null,
      blueprintError: messages.blueprint,
      messages,
      run,
      // In milliseconds: the run in the worker, the messages there and back,
      // and how long the worker took to get the core ready.
      timing: {
        analysis: reply.time, toWorker: reply.toWorker, fromWorker: reply.fromWorker, startup,
      },
    };
  }

  // The JSON document (text) and the CSV tables (bytes) of the last run.
  async function exportsOfLastRun() {
    const out = (await request({ type: 'exports' })).outputs;
    return {
      json: utf8.decode(out.json), studentsCsv: out.studentsCsv, itemsCsv: out.itemsCsv,
      objectivesCsv: out.objectivesCsv, studentObjectivesCsv: out.studentObjectivesCsv,
    };
  }

  // The workbook (bytes) of the last run, as `vodeza-cli analyze --xlsx`
  // writes it but for its creation time.
  async function workbookOfLastRun() {
    return (await request({ type: 'workbook' })).outputs.xlsx;
  }

  // The last run's report as the window prints it: pages of rows.
  async function pagesOfLastRun() {
    const out = (await request({ type: 'pages' })).outputs;
    return utf8.decode(out.pages).split('\f').map((page) => page.split('\n'));
  }

  // The HTML report of the last run, as `vodeza-cli analyze --html` writes it
  // (bytes, UTF-8).
  async function htmlOfLastRun() {
    return (await request({ type: 'html' })).outputs.html;
  }

  // The students' sheets of the last run, as `vodeza-cli analyze --students`
  // writes them (bytes, UTF-8).
  async function sheetsOfLastRun() {
    return (await request({ type: 'sheets' })).outputs.sheets;
  }

  // Imports a table of answers (CSV or TSV bytes, or an Excel workbook) as
  // `vodeza-cli import` does. fields, as the import's fields hold them
  // (empty: detected, none or the default): idColumns, responseColumns,
  // criterionColumn, key, options, label, blankCode and omitCode (one digit),
  // header ('auto', 'yes', 'no'), skipBadRows (true leaves them out),
  // versions (the text of a version map), encoding (of the table: 'auto',
  // 'big5', 'utf-8'), sheet (a workbook's sheet by its name, as --sheet; the
  // first when empty), classColumn (a whole grade's class column: previewed
  // here, made by importGrade); name: the table's file name (an empty label
  // takes it). With make, resolves to the data file `vodeza-cli import`
  // writes (data, bytes) beside messages (ok, exitStatus: the command
  // line's, status: what will be read or in Chinese why not, summary,
  // badRows, sheets and sheet, the detected layout, a grade's classes and
  // rowsWithoutClass, and the table's first rows); without, only to the
  // messages (data null).
  async function importTable(bytes, { name = '', fields = {}, make = true } = {}) {
    const copy = asBytes(bytes).slice();
    const reply = await request({ type: 'import', bytes: copy, name: String(name), fields, make },
                                [copy.buffer]);
    const messages = JSON.parse(utf8.decode(reply.outputs.importMessages));
    const made = make && messages.ok && !fields.classColumn;
    return { data: made ? reply.outputs.importData : null, messages };
  }

  // Runs the classes of one test ([{name, bytes}]) as `vodeza-cli batch
  // --html --json` does, one after another; options: dateTime (the reports'
  // second line; now by default), onProgress(percent, {done, total}).
  // Resolves to the files the command line writes into its folder (files:
  // {name: bytes}), and among them classes_csv, items_csv and school_html
  // (bytes), and for each class in the order given: name, status (its
  // `analyze` exit status), outcome, inSchool, error (why it is left out, in
  // Chinese), report, gds, html (bytes or null) and json (text or null);
  // status is the exit status of `vodeza-cli batch`, failure why it refused
  // (Chinese; empty when it did not).
  async function batch(classes, options = {}) {
    const copies = classes.map(({ name, bytes }) => ({ name: String(name), bytes: asBytes(bytes).slice() }));
    const dateTime = options.dateTime ?? dateTimeText(new Date());
    const reply = await request({ type: 'batch', classes: copies, dateTime },
                                copies.map(({ bytes }) => bytes.buffer), options.onProgress);
    return batchResult(reply, dateTime);
  }

  // A batch's reply as `batch` resolves to it.
  function batchResult(reply, dateTime) {
    const messages = JSON.parse(utf8.decode(reply.outputs.batchMessages));
    const files = reply.files;
    const file = (name) => files[name] ?? null;
    return {
      status: messages.status,
      failure: messages.failure,
      classes_csv: file('classes.csv'),
      items_csv: file('items.csv'),
      school_html: file('school.html'),
      classes: messages.classes.map((c) => {
        const json = file(`${c.name}.json`);
        return {
          ...c,
          report: file(`${c.name}.out`),
          gds: file(`${c.name}.gds`),
          json: json && utf8.decode(json),
          html: file(`${c.name}.html`),
        };
      }),
      files,
      dateTime,
    };
  }

  // Imports a whole grade's table (fields.classColumn names the column of
  // each row's class; the other fields and name as for importTable) as
  // `vodeza-cli import --class COLUMN --out FOLDER` does, then runs the
  // classes' data files as `batch` runs them, in the order of their names
  // (as `vodeza-cli batch FOLDER/*.txt`); options: dateTime,
  // onProgress(percent, {done, total}). Resolves to messages (those of
  // importTable, with the classes, each with name, file and examinees, and
  // rowsWithoutClass), data (the classes' data files, {file name: bytes}; empty
  // when the import failed) and batch (what `batch` resolves to; null when
  // the import failed and nothing ran).
  async function importGrade(bytes, { name = '', fields = {}, dateTime, onProgress = null } = {}) {
    const copy = asBytes(bytes).slice();
    const when = dateTime ?? dateTimeText(new Date());
    const reply = await request({
      type: 'grade', bytes: copy, name: String(name), fields, dateTime: when,
    }, [copy.buffer], onProgress);
    const messages = JSON.parse(utf8.decode(reply.outputs.importMessages));
    if (!messages.ok) return { messages, data: {}, batch: null };
    return { messages, data: reply.dataFiles, batch: batchResult(reply, when) };
  }

  // Files ({name: bytes}) in one .zip (deflated), as bytes.
  function zip(files) {
    return fflate.zipSync(Object.fromEntries(Object.entries(files).map(
      ([name, bytes]) => [name, asBytes(bytes)])), { level: 6 });
  }

  window.vodeza = {
    analyze, importTable, importGrade, batch, zip, exportsOfLastRun, workbookOfLastRun,
    pagesOfLastRun, htmlOfLastRun, sheetsOfLastRun, ready,
  };

  // ---- The page ----
  const $ = (id) => document.getElementById(id);
  let current = null;  // the shown run: { name, bytes, encoding, dateTime, result, ... }
  let school = null;   // the last batch: { result, classes: [{name, bytes}] }

  if (!hasWasm) {
    $('no-wasm').textContent = NO_WASM_TEXT;
    $('no-wasm').hidden = false;
  }
  ready.catch((error) => {
    $('no-wasm').textContent = error.message;
    $('no-wasm').hidden = false;
  });

  // Report lines as elements: each wide (two-byte) character in a
  // two-column cell, lines in chunks the browser lays out when they come
  // into view. The text goes in as text nodes, never as markup.
  function lineElement(line) {
    const row = document.createElement('div');
    row.className = 'line';
    let start = 0;
    for (const wide of line.matchAll(/[^\x00-\x7f]/gu)) {
      if (wide.index > start) row.append(line.slice(start, wide.index));
      const cell = document.createElement('i');
      cell.textContent = wide[0];
      row.append(cell);
      start = wide.index + wide[0].length;
    }
    if (start < line.length) row.append(line.slice(start));
    return row;
  }
  function linesFragment(lines) {
    const fragment = document.createDocumentFragment();
    for (let start = 0; start < lines.length; start += LINES_PER_CHUNK) {
      const chunk = document.createElement('div');
      chunk.className = 'chunk';
      for (const line of lines.slice(start, start + LINES_PER_CHUNK)) {
        chunk.append(lineElement(line));
      }
      fragment.append(chunk);
    }
    return fragment;
  }
  function reportLines(reportUtf8) {
    const text = utf8.decode(reportUtf8);
    if (text === '') return [];
    return text.replace(/\r\n$/, '').split('\r\n');
  }

  function baseName(name) {
    const dot = name.lastIndexOf('.');
    return dot > 0 ? name.slice(0, dot) : name || 'vodeza';
  }
  // Saves `bytes` as a download named `name`; the status line says so in the
  // window's words (`said`).
  function download(bytes, name, type, said = '結果已儲存至') {
    const url = URL.createObjectURL(new Blob([bytes], { type }));
    const link = document.createElement('a');
    link.href = url;
    link.download = name;
    document.body.append(link);
    link.click();
    link.remove();
    setTimeout(() => URL.revokeObjectURL(url), 60000);
    $('status-line').textContent = `${said} ${name}`;
  }

  // A message box as the window shows it: the caption, the text and its
  // buttons; resolves to the button chosen.
  function messageBox(caption, text, buttons) {
    const box = $('message-box');
    $('message-caption').textContent = caption;
    $('message-text').textContent = text;
    const row = $('message-buttons');
    row.replaceChildren();
    for (const [value, label] of buttons) {
      const button = document.createElement('button');
      button.value = value;
      button.textContent = label;
      button.id = `answer-${value}`;
      row.append(button);
    }
    return new Promise((resolve) => {
      const keys = (event) => {
        const key = event.key.toLowerCase();
        if (buttons.some(([value]) => value === key)) box.close(key);
      };
      box.addEventListener('keydown', keys);
      box.addEventListener('close', () => {
        box.removeEventListener('keydown', keys);
        resolve(box.returnValue);
      }, { once: true });
      box.returnValue = '';
      box.showModal();
      row.firstChild.focus();
    });
  }
  const tell = (text) => messageBox('VODEZA', text, [['ok', '確定']]);

  function selectedTab() {
    return document.querySelector('[role=tab][aria-selected=true]');
  }
  function selectTab(tab) {
    for (const button of document.querySelectorAll('[role=tab]')) {
      const selected = button === tab;
      button.setAttribute('aria-selected', String(selected));
      button.tabIndex = selected ? 0 : -1;
      $(button.getAttribute('aria-controls')).hidden = !selected;
    }
  }
  const tabs = [...document.querySelectorAll('[role=tab]')];
  for (const tab of tabs) {
    tab.addEventListener('click', () => selectTab(tab));
    // The arrow keys move between the tabs shown.
    tab.addEventListener('keydown', (event) => {
      const shown = tabs.filter((t) => !t.hidden);
      const step = { ArrowRight: 1, ArrowLeft: -1 }[event.key];
      if (!step) return;
      const next = shown[(shown.indexOf(tab) + step + shown.length) % shown.length];
      selectTab(next);
      next.focus();
      if (next === $('tab-html')) showHtmlReport();
      if (next === $('tab-sheets')) showStudentSheets();
    });
  }
  selectTab($('tab-report'));
  $('tab-html').addEventListener('click', showHtmlReport);
  $('tab-sheets').addEventListener('click', showStudentSheets);

  // ---- The S-P chart: its legend, its size and its pictures ----
  let zoom = 'fit';
  function applyZoom() {
    const view = $('chart-view');
    const svg = view.querySelector('svg');
    view.classList.toggle('fit', zoom === 'fit');
    for (const [id, level] of [['zoom-fit', 'fit'], ['zoom-actual', 1]]) {
      $(id).setAttribute('aria-pressed', String(zoom === level));
    }
    $('zoom-in').setAttribute('aria-pressed', String(typeof zoom === 'number' && zoom > 1));
    if (!svg) return;
    if (zoom === 'fit') {
      svg.style.width = '';
      svg.style.height = '';
      return;
    }
    const width = Number(svg.getAttribute('width')) || svg.viewBox.baseVal.width;
    const height = Number(svg.getAttribute('height')) || svg.viewBox.baseVal.height;
    svg.style.width = `${width * zoom}px`;
    svg.style.height = `${height * zoom}px`;
  }
  $('zoom-fit').addEventListener('click', () => { zoom = 'fit'; applyZoom(); });
  $('zoom-actual').addEventListener('click', () => { zoom = 1; applyZoom(); });
  $('zoom-in').addEventListener('click', () => {
    zoom = typeof zoom === 'number' ? Math.min(zoom * 1.5, 4) : 1.5;
    applyZoom();
  });

  function showChart(svgText) {
    const view = $('chart-view');
    view.replaceChildren();
    $('chart-none').hidden = svgText !== '';
    $('chart-tools').hidden = svgText === '';
    if (svgText === '') return;
    // The core's own SVG (its texts escaped by it), parsed as XML.
    const svg = new DOMParser().parseFromString(svgText, 'image/svg+xml').documentElement;
    svg.setAttribute('role', 'img');
    svg.setAttribute('aria-label', 'S-P 圖');
    view.append(document.importNode(svg, true));
    applyZoom();
  }

  $('save-chart-svg').addEventListener('click', () => {
    download(new TextEncoder().encode(current.result.chartSvg), `${baseName(current.name)}.svg`,
             'image/svg+xml', '圖檔已儲存至');
  });
  // The PNG is drawn by the page from the SVG, at twice its size for print.
  $('save-chart-png').addEventListener('click', async () => {
    const svgText = current.result.chartSvg;
    const name = `${baseName(current.name)}.png`;
    const url = URL.createObjectURL(new Blob([svgText], { type: 'image/svg+xml' }));
    try {
      const image = new Image();
      await new Promise((resolve, reject) => {
        image.onload = resolve;
        image.onerror = () => reject(new Error('圖無法轉成 PNG'));
        image.src = url;
      });
      const scale = 2;
      const canvas = document.createElement('canvas');
      canvas.width = image.naturalWidth * scale;
      canvas.height = image.naturalHeight * scale;
      const context = canvas.getContext('2d');
      context.fillStyle = '#fff';
      context.fillRect(0, 0, canvas.width, canvas.height);
      context.drawImage(image, 0, 0, canvas.width, canvas.height);
      const blob = await new Promise((resolve) => canvas.toBlob(resolve, 'image/png'));
      download(new Uint8Array(await blob.arrayBuffer()), name, 'image/png', '圖檔已儲存至');
    } catch (error) {
      await tell(error.message);
    } finally {
      URL.revokeObjectURL(url);
    }
  });

  // ---- Opening files ----
  // One thing at a time: a file chosen or dropped while a run goes on is
  // left alone.
  let running = false;
  async function exclusively(work) {
    if (running) return;
    running = true;
    try {
      await work();
    } finally {
      running = false;
    }
  }
  // Files chosen or dropped: one is a class, several a batch of classes.
  async function openFiles(files) {
    if (!files.length) return;
    if (!hasWasm) {
      await tell(NO_WASM_TEXT);
      return;
    }
    await exclusively(() => (files.length > 1 ? runBatch(files) : runFile(files[0])));
  }

  const allButtons = () => document.querySelectorAll('nav button, #school-panel button');
  function showProgress(text) {
    $('progress').hidden = false;
    $('progress').value = 1;
    $('status-line').textContent = text;
  }
  function hideProgress() {
    $('progress').hidden = true;
  }

  // The reasons a file cannot be opened, in the teacher's words.
  async function readFile(file, what) {
    if (file.size > MAX_FILE_BYTES) throw new Error(`${what}太大：${file.name}`);
    return new Uint8Array(await file.arrayBuffer());
  }

  // The blueprints set by 細目表…, by the name of their data file, while the
  // page is open.
  const blueprints = new Map();

  // Opens one data file: the run, then what the window asks. A file that is
  // no data file says where it should go instead. `options`: quiet (no
  // questions: a class of the batch shown), dateTime, blueprint (a blueprint
  // table's bytes; by default the one set for a file of this name). A
  // blueprint given that does not serve leaves the page as it was, its fault
  // told; one set before for the name is told and forgotten, the file shown
  // without it. Resolves to whether the file was shown.
  async function runFile(file, options = {}) {
    let bytes;
    try {
      bytes = await readFile(file, '分析資料檔');
    } catch (error) {
      await tell(`分析資料檔無法讀取\n\n原因:${error.message}`);
      return;
    }
    const saveButtons = document.querySelectorAll('nav[aria-label="儲存"] button');
    const wasDisabled = [...saveButtons].map((button) => button.disabled);
    for (const button of saveButtons) button.disabled = true;
    showProgress(`分析中：${file.name}`);
    const encoding = ['auto', 'big5', 'utf-8'][Number($('encoding').value)];
    const dateTime = options.dateTime ?? dateTimeText(new Date());
    const blueprint = options.blueprint ?? blueprints.get(file.name)?.bytes ?? null;
    let result;
    try {
      result = await analyze(bytes, {
        name: file.name,
        encoding,
        dateTime,
        onProgress: (value) => { $('progress').value = value; },
        exports: false,
        blueprint,
      });
    } catch (error) {
      hideProgress();
      $('status-line').textContent = '';
      saveButtons.forEach((button, i) => { button.disabled = wasDisabled[i]; });
      await tell(error.message === NO_WASM_TEXT ? NO_WASM_TEXT
        : `分析資料檔無法讀取\n\n原因:${error.message}`);
      return;
    }
    hideProgress();
    if (result.blueprintError) {
      $('status-line').textContent = '';
      saveButtons.forEach((button, i) => { button.disabled = wasDisabled[i]; });
      await tell(result.blueprintError);
      if (options.blueprint) return false;
      blueprints.delete(file.name);
      return runFile(file, options);
    }
    // The wrong door: a table of answers, or no data file at all.
    if (result.messages.door !== 'data') {
      $('status-line').textContent = '';
      saveButtons.forEach((button, i) => { button.disabled = wasDisabled[i]; });
      if (result.messages.door === 'table') {
        const answer = await messageBox('VODEZA',
          `這看起來是試算表或表單匯出的表格，請用「匯入試題作答表」。\n\n${file.name}`,
          [['import', '用「匯入試題作答表」開啟'], ['cancel', '取消']]);
        if (answer === 'import') await openTable(file);
      } else {
        await tell(`這不是 VODEZA 資料檔：${file.name}\n\n資料檔是一個文字檔，第一行是控制列（例如「030 0 9 06 Y」），` +
          '接著是標準答案、各題選項數、測驗名稱，然後每位學生一行。請看「使用說明」，或按「範例」看一份資料檔分析的結果。');
      }
      return false;
    }
    current = {
      name: file.name, bytes, encoding, dateTime, result, exports: null, html: null, sheets: null,
      blueprint,
    };
    $('drop-zone').hidden = true;
    const view = $('report-view');
    view.hidden = false;
    view.replaceChildren(linesFragment(reportLines(result.reportUtf8)));
    // The report opens at its first result; the banner above it stays in the
    // saved report.
    view.scrollTop = 0;
    const first = view.querySelectorAll('.line')[result.messages.firstResult];
    if (first) {
      // Its chunk laid out now, not when it is first painted.
      first.parentElement.style.contentVisibility = 'visible';
      view.scrollTop = first.getBoundingClientRect().top - view.getBoundingClientRect().top -
        view.clientTop;
    }
    $('print-pages').replaceChildren();
    current.printReady = preparePrint(current);
    showChart(result.chartSvg);
    // Every run has an HTML report (a failed one says so above what it
    // reached); it is made when its tab is first opened or it is saved.
    $('html-report-panel').replaceChildren();
    forgetShownPicture();
    $('tab-html').hidden = false;
    // So does every run have its students' sheets (none before the caution
    // indices, its message saying why).
    $('sheets-panel').replaceChildren();
    $('tab-sheets').hidden = false;
    selectTab($('tab-report'));
    $('status-line').textContent = result.messages.notice;
    for (const id of [
      'save-report', 'save-report-utf8', 'save-json', 'save-csv', 'save-xlsx', 'save-html',
      'save-sheets',
    ]) {
      $(id).disabled = false;
    }
    $('save-data').disabled = true;
    $('open-blueprint').disabled = false;
    $('print').disabled = result.messages.lines === 0;
    $('save-gds').disabled = !result.graphData;
    if (options.quiet) return true;

    const messages = result.messages;
    if (messages.error) await tell(messages.error);
    if (messages.message) await tell(messages.message);
    if (messages.offer) {
      const answer = await messageBox('Dialog', messages.question, [['y', '是(Y)'], ['n', '否(N)']]);
      if (answer === 'y') saveGraphData();
    }
    return true;
  }

  // 細目表…: the data file shown run again with the blueprint chosen, which
  // is then kept for a file of its name; a blueprint with a fault is told,
  // and the page stays as it was.
  async function setBlueprint(table) {
    if (!current) return;
    let bytes;
    try {
      bytes = await readFile(table, '細目表');
    } catch (error) {
      await tell(`細目表無法讀取\n\n原因:${error.message}`);
      return;
    }
    const shown = current;
    const file = new File([shown.bytes], shown.name);
    // Quiet: the teacher has answered the run's questions when it was opened.
    if (!await runFile(file, { blueprint: bytes, dateTime: shown.dateTime, quiet: true })) {
      return;
    }
    blueprints.set(shown.name, { name: table.name, bytes });
    if (shown.importedData) {
      current.importedData = shown.importedData;
      $('save-data').disabled = false;
    }
    $('status-line').textContent = `細目表 ${table.name} 已設定給 ${shown.name}`;
  }

  function saveGraphData() {
    download(current.result.graphData, `${baseName(current.name)}.gds`, 'application/octet-stream',
             '雙向表已儲存至');
  }

  // ---- Several classes ----
  const OUTCOME_TEXTS = {
    completed: '完成', failed: '出錯', stopped_at_limit: '超過程式的限制', unreadable: '無法讀取',
    cancelled: '未分析',
  };
  async function runBatch(files) {
    let classes;
    try {
      classes = await Promise.all([...files].map(async (file) => ({
        name: file.name, bytes: await readFile(file, '分析資料檔'),
      })));
    } catch (error) {
      await tell(`分析資料檔無法讀取\n\n原因:${error.message}`);
      return;
    }
    await runClasses(`分析中：${classes.length} 班`, async (onProgress) => ({
      result: await batch(classes, { onProgress }), classes,
    }));
  }

  // A whole grade's table, imported into one data file per class and run as
  // a batch at once; the import was checked in its dialog just before.
  async function runGrade(table, fields) {
    await runClasses(`匯入並分析中：${table.name}`, async (onProgress) => {
      const grade = await importGrade(table.bytes, { name: table.name, fields, onProgress });
      if (!grade.batch) return { failure: grade.messages.status };
      // Each class's data file beside its run, to show its report and to save it.
      const classes = grade.batch.classes.map(({ file }) => {
        const name = file.slice(file.lastIndexOf('/') + 1);
        return { name, bytes: grade.data[name] };
      });
      const withoutClass = grade.messages.rowsWithoutClass;
      const note = withoutClass.length ? `；第 ${withoutClass.join('、')} 列沒有班級，未匯入` : '';
      return { result: grade.batch, classes, imported: true, note };
    });
  }

  // Runs classes as a batch (`work(onProgress)` resolves to the batch's
  // result and its classes, with a note for the status line, or to the
  // failure that kept it from running), every button off meanwhile, then
  // shows the school.
  async function runClasses(progressText, work) {
    for (const button of allButtons()) button.disabled = true;
    showProgress(progressText);
    let done;
    try {
      done = await work((value, { done: classesDone, total }) => {
        $('progress').value = value;
        $('status-line').textContent = `分析中：第 ${classesDone} 班，共 ${total} 班`;
      });
    } catch (error) {
      done = {
        failure: error.message === NO_WASM_TEXT ? NO_WASM_TEXT
          : `分析資料檔無法讀取\n\n原因:${error.message}`,
      };
    } finally {
      hideProgress();
      for (const button of allButtons()) button.disabled = false;
      for (const id of ['save-data', 'save-report', 'save-report-utf8', 'save-gds', 'save-json',
        'save-csv', 'save-xlsx', 'save-html', 'save-sheets', 'print']) {
        $(id).disabled = !current;
      }
      if (current) $('save-gds').disabled = !current.result.graphData;
      $('save-data').disabled = !(current && current.importedData);
      if (current) $('print').disabled = current.result.messages.lines === 0;
      if (!school) {
        for (const id of ['save-classes-csv', 'save-items-csv', 'save-school-html', 'save-zip']) {
          $(id).disabled = true;
        }
      }
    }
    if (done.failure) {
      $('status-line').textContent = '';
      await tell(done.failure);
      return;
    }
    const { result, classes } = done;
    school = { result, classes, imported: Boolean(done.imported) };
    // The report tab waits for a class to be chosen in the school's table.
    current = null;
    $('report-view').hidden = true;
    $('report-view').replaceChildren();
    $('drop-zone').hidden = false;
    $('print-pages').replaceChildren();
    showChart('');
    $('html-report-panel').replaceChildren();
    forgetShownPicture();
    $('tab-html').hidden = true;
    $('sheets-panel').replaceChildren();
    $('tab-sheets').hidden = true;
    for (const id of ['save-data', 'save-report', 'save-report-utf8', 'save-gds', 'save-json',
      'save-csv', 'save-xlsx', 'save-html', 'save-sheets', 'print']) {
      $(id).disabled = true;
    }
    $('print').disabled = !result.school_html;
    $('status-line').textContent = `全校分析完成：${classes.length} 班${done.note ?? ''}`;
    showSchool();
    if (result.failure) await tell(result.failure);
  }

  function showSchool() {
    const { result } = school;
    const body = $('classes-table').querySelector('tbody');
    body.replaceChildren();
    result.classes.forEach((c, index) => {
      const row = document.createElement('tr');
      const name = document.createElement('td');
      const show = document.createElement('button');
      show.textContent = c.name;
      show.title = `看 ${c.name} 班的報表`;
      show.disabled = !c.report;
      show.addEventListener('click', () => showClass(index));
      name.append(show);
      const file = document.createElement('td');
      file.textContent = school.classes[index].name;
      const outcome = document.createElement('td');
      outcome.textContent = OUTCOME_TEXTS[c.outcome] ?? c.outcome;
      const inSchool = document.createElement('td');
      inSchool.textContent = c.inSchool ? '納入' : `未納入：${c.error}`;
      if (!c.inSchool) row.className = 'left-out';
      row.append(name, file, outcome, inSchool);
      body.append(row);
    });
    const left = result.classes.filter((c) => !c.inSchool).length;
    $('school-status').textContent = result.failure ||
      `${result.classes.length} 班，${result.classes.length - left} 班納入全校統計` +
      (left ? `，${left} 班未納入（原因見下表）` : '');
    for (const id of ['save-classes-csv', 'save-items-csv', 'save-school-html']) {
      $(id).disabled = !result.school_html;
    }
    $('save-zip').disabled = Object.keys(result.files).length === 0;
    const view = $('school-view');
    view.replaceChildren();
    if (result.school_html) {
      // The school's page in a frame that may run nothing, as the HTML report.
      const frame = document.createElement('iframe');
      frame.id = 'school-frame';
      frame.title = '全校：各班各題的答對率';
      frame.setAttribute('sandbox', 'allow-same-origin allow-modals');
      frame.srcdoc = utf8.decode(result.school_html);
      view.append(frame);
    }
    $('tab-school').hidden = false;
    selectTab($('tab-school'));
  }

  // A class of the batch shown as if opened, its report as the batch wrote
  // it; a class of a whole grade's table can have its data file saved.
  async function showClass(index) {
    const { name, bytes } = school.classes[index];
    await exclusively(() => runFile(new File([bytes], name), {
      quiet: true, dateTime: school.result.dateTime,
    }));
    if (school.imported && current && current.name === name) {
      current.importedData = bytes;
      $('save-data').disabled = false;
    }
  }

  $('save-classes-csv').addEventListener('click', () =>
    download(school.result.classes_csv, 'classes.csv', 'text/csv', '資料已匯出至'));
  $('save-items-csv').addEventListener('click', () =>
    download(school.result.items_csv, 'items.csv', 'text/csv', '資料已匯出至'));
  $('save-school-html').addEventListener('click', () =>
    download(school.result.school_html, 'school.html', 'text/html;charset=utf-8', '報告已匯出至'));
  $('save-zip').addEventListener('click', () =>
    download(zip(school.result.files), 'vodeza-school.zip', 'application/zip', '結果已儲存至'));

  // ---- The import ----
  // The table chosen is previewed with the columns the import reads
  // coloured, checked again as the fields change; the data file made is
  // analysed at once, as if opened, and can be saved.
  let importing = null;  // { name, bytes, messages }
  const IMPORT_FIELDS = {
    idColumns: 'import-id-columns', responseColumns: 'import-response-columns',
    criterionColumn: 'import-criterion-column', key: 'import-key', options: 'import-options',
    label: 'import-label', blankCode: 'import-blank', omitCode: 'import-omit',
    header: 'import-header', encoding: 'import-encoding', versions: 'import-versions',
    sheet: 'import-sheet', classColumn: 'import-class-column',
  };
  for (const [id, chosen] of [['import-blank', '0'], ['import-omit', '9']]) {
    for (let digit = 0; digit <= 9; ++digit) {
      const option = document.createElement('option');
      option.value = option.textContent = String(digit);
      option.defaultSelected = String(digit) === chosen;
      $(id).append(option);
    }
  }
  function importFields() {
    const fields = {};
    for (const [name, id] of Object.entries(IMPORT_FIELDS)) {
      // A map's text and a sheet's name as they stand: blanks may belong to them.
      fields[name] = name === 'versions' || name === 'sheet' ? $(id).value : $(id).value.trim();
    }
    fields.skipBadRows = $('import-skip-bad-rows').checked;
    return fields;
  }
  function resetImportFields() {
    for (const id of Object.values(IMPORT_FIELDS)) {
      const field = $(id);
      const chosen = field.tagName === 'SELECT'
        ? [...field.options].find((option) => option.defaultSelected) ?? field.options[0] : null;
      field.value = chosen ? chosen.value : '';
    }
    $('import-skip-bad-rows').checked = false;
  }

  // The 工作表 choice: a workbook's sheets by name, shown when it has several.
  function showWorkbookSheets(messages) {
    const select = $('import-sheet');
    const names = messages.sheets ?? [];
    const listed = [...select.options].map((option) => option.value);
    if (listed.join('\0') !== names.join('\0')) {
      select.replaceChildren(...names.map((name, index) => {
        const option = document.createElement('option');
        option.value = option.textContent = name;
        option.defaultSelected = index === 0;
        return option;
      }));
    }
    if (messages.sheet) select.value = messages.sheet;
    $('import-sheet-line').hidden = names.length < 2;
  }

  // A spreadsheet's name of a 1-based column, and back.
  function columnLetters(column) {
    let letters = '';
    for (; column > 0; column = Math.floor((column - 1) / 26)) {
      letters = String.fromCharCode(65 + ((column - 1) % 26)) + letters;
    }
    return letters;
  }
  function columnNumbers(list) {
    const number = (word) => {
      const w = word.trim();
      if (/^\d+$/.test(w)) return Number(w);
      let value = 0;
      for (const c of w.toUpperCase()) value = value * 26 + c.charCodeAt(0) - 64;
      return /^[A-Za-z]+$/.test(w) ? value : 0;
    };
    const columns = [];
    for (const part of (list || '').split(',')) {
      const [first, last] = part.split('-');
      if (last === undefined) columns.push(number(first));
      else for (let c = number(first); c <= number(last) && c > 0; ++c) columns.push(c);
    }
    return columns.filter((c) => c > 0);
  }

  // The preview: the table's first rows, the detected or given columns
  // coloured, the key row and the bad rows marked. Its column headers and
  // row numbers are buttons: a column set as ID, answers or criterion, a row
  // taken as the key.
  let firstResponse = null;  // the first column clicked of a range of answers
  function showGrid(messages) {
    const grid = $('import-grid');
    grid.replaceChildren();
    if (!messages.grid) return;
    const { cells, columns, rows } = messages.grid;
    const ids = new Set(columnNumbers(messages.idColumns));
    const responses = new Set(columnNumbers(messages.responseColumns));
    const criterion = columnNumbers(messages.criterionColumn)[0];
    const classColumn = columnNumbers(messages.classColumn)[0];
    const bad = new Set(messages.badRows.map((row) => row.row));
    const withoutClass = new Set(messages.rowsWithoutClass ?? []);
    const problem = messages.problem;
    const table = document.createElement('table');
    const head = document.createElement('tr');
    head.append(document.createElement('th'));
    for (let c = 1; c <= columns; ++c) {
      const th = document.createElement('th');
      th.scope = 'col';
      const button = document.createElement('button');
      button.type = 'button';
      button.textContent = columnLetters(c);
      button.title = `把 ${columnLetters(c)} 欄設為所選的欄`;
      button.addEventListener('click', () => pickColumn(c));
      th.append(button);
      head.append(th);
    }
    const thead = document.createElement('thead');
    thead.append(head);
    const tbody = document.createElement('tbody');
    cells.forEach((rowCells, index) => {
      const number = index + 1;
      const tr = document.createElement('tr');
      if (number === 1 && messages.headerRow) tr.className = 'header-row';
      if (number === messages.keyRow) tr.className = 'key-row';
      if (bad.has(number)) tr.classList.add('bad');
      if (withoutClass.has(number)) tr.classList.add('no-class');
      const th = document.createElement('th');
      th.scope = 'row';
      const button = document.createElement('button');
      button.type = 'button';
      button.textContent = String(number);
      button.title = `以第 ${number} 列為答案`;
      button.addEventListener('click', () => {
        $('import-key').value = `row:${number}`;
        checkImport();
      });
      th.append(button);
      tr.append(th);
      for (let c = 1; c <= columns; ++c) {
        const td = document.createElement('td');
        const text = rowCells[c - 1] ?? '';
        td.textContent = text.replace(/[\r\n]+/g, ' ');
        if (text.length > 12) td.title = text;
        const data = !(number === 1 && messages.headerRow) && number !== messages.keyRow;
        if (data && ids.has(c)) td.className = 'id';
        if (data && responses.has(c)) td.className = 'responses';
        if (data && c === criterion) td.className = 'criterion';
        if (data && c === classColumn) td.className = 'class-column';
        if (problem && problem.row === number && problem.column === c) td.classList.add('problem');
        tr.append(td);
      }
      tbody.append(tr);
    });
    table.append(thead, tbody);
    grid.append(table);
    if (rows > cells.length) {
      const more = document.createElement('p');
      more.textContent = `（只顯示前 ${cells.length} 列，表格共 ${rows} 列）`;
      grid.append(more);
    }
  }
  function pickColumn(column) {
    const role = document.querySelector('input[name=pick]:checked').value;
    const letters = columnLetters(column);
    if (role === 'id') {
      $('import-id-columns').value = letters;
    } else if (role === 'class') {
      $('import-class-column').value = letters;
    } else if (role === 'criterion') {
      $('import-criterion-column').value = letters;
    } else if (firstResponse === null) {
      firstResponse = column;
      $('import-response-columns').value = letters;
    } else {
      const [from, to] = [Math.min(firstResponse, column), Math.max(firstResponse, column)];
      $('import-response-columns').value = `${columnLetters(from)}-${columnLetters(to)}`;
      firstResponse = null;
    }
    checkImport();
  }

  function showImport(messages) {
    importing.messages = messages;
    showWorkbookSheets(messages);
    showGrid(messages);
    $('import-summary').textContent = messages.summary ? `將讀入　${messages.summary}` : '';
    $('import-status').textContent = messages.ok ? '' : messages.status;
    $('import-status').classList.toggle('problem', !messages.ok);
    const body = $('bad-rows-table').querySelector('tbody');
    body.replaceChildren();
    for (const row of messages.badRows) {
      const tr = document.createElement('tr');
      for (const text of [String(row.row), row.column ? columnLetters(row.column) : '', row.text]) {
        const td = document.createElement('td');
        td.textContent = text;
        tr.append(td);
      }
      body.append(tr);
    }
    $('bad-rows').hidden = messages.badRows.length === 0;
    // A whole grade: the rows that name no class, left out; one click
    // imports every class and runs them.
    const withoutClass = messages.rowsWithoutClass ?? [];
    $('rows-without-class').textContent = withoutClass.length
      ? `沒有班級的列（不匯入）：第 ${withoutClass.join('、')} 列` : '';
    $('rows-without-class').hidden = withoutClass.length === 0;
    $('import-ok').textContent =
      $('import-class-column').value.trim() ? '匯入各班並分析(S)' : '匯入並分析(S)';
  }
  let checking = 0;
  async function checkImport() {
    const asked = ++checking;
    const { messages } = await importTable(importing.bytes, {
      name: importing.name, fields: importFields(), make: false,
    });
    if (asked === checking) showImport(messages);
  }
  async function openTable(file) {
    if (!hasWasm) {
      await tell(NO_WASM_TEXT);
      return;
    }
    let bytes;
    try {
      bytes = await readFile(file, '表格');
    } catch (error) {
      await tell(`無法讀取表格\n\n原因:${error.message}`);
      return;
    }
    importing = { name: file.name, bytes };
    $('import-table-name').textContent = file.name;
    $('import-sheet').replaceChildren();
    resetImportFields();
    firstResponse = null;
    $('import-status').textContent = '';
    try {
      await checkImport();
    } catch (error) {
      await tell(error.message);
      return;
    }
    $('import-box').showModal();
    $('import-key').focus();
  }
  async function makeDataFile(event) {
    event.preventDefault();
    const fields = importFields();
    if (fields.classColumn) {
      // Checked once more as it stands; the classes run only when it imports.
      const { messages } = await importTable(importing.bytes, {
        name: importing.name, fields, make: false,
      });
      if (!messages.ok) {
        showImport(messages);
        return;
      }
      $('import-box').close();
      await exclusively(() => runGrade(importing, fields));
      return;
    }
    const { data, messages } = await importTable(importing.bytes, {
      name: importing.name, fields, make: true,
    });
    if (!messages.ok) {
      showImport(messages);
      return;
    }
    $('import-box').close();
    const name = `${baseName(importing.name)}.txt`;
    await exclusively(() => runFile(new File([data], name)));
    if (current && current.name === name) current.importedData = data;
    $('save-data').disabled = !(current && current.importedData);
  }

  // ---- Printing: what is shown prints, from the 列印… button, Ctrl+P or the
  // browser's own menu ----
  // The printed pages of a run, made as soon as it is shown: each page the
  // header, the rule and 48 report lines, rows of equal height.
  async function preparePrint(run) {
    if (run.result.messages.lines === 0) return;
    await makeShownRunLast();
    const pages = await pagesOfLastRun();
    if (current !== run) return;
    const fragment = document.createDocumentFragment();
    for (const rows of pages) {
      const page = document.createElement('div');
      page.className = 'page';
      page.append(...rows.map(lineElement));
      fragment.append(page);
    }
    $('print-pages').replaceChildren(fragment);
  }
  function printTarget() {
    return {
      'tab-chart': 'chart', 'tab-html': 'html', 'tab-sheets': 'sheets', 'tab-school': 'school',
    }[selectedTab().id] ?? 'report';
  }
  async function printShown() {
    const target = printTarget();
    const frame = target === 'html' ? $('html-report-frame')
      : target === 'sheets' ? $('sheets-frame')
        : target === 'school' ? $('school-frame') : null;
    if (frame) {
      // The frame prints its own document, every page of it: every part in.
      try {
        partsPutIn.get(frame)?.();
        frame.contentWindow.print();
        return;
      } catch {
        // Printed as the page below.
      }
    }
    if (!current) return;
    if (target === 'report') await current.printReady;
    document.body.dataset.print = target === 'chart' ? 'chart' : 'report';
    window.print();
  }
  window.addEventListener('beforeprint', () => {
    document.body.dataset.print = printTarget() === 'chart' ? 'chart' : 'report';
  });
  document.addEventListener('keydown', (event) => {
    if ((event.ctrlKey || event.metaKey) && event.key.toLowerCase() === 'p' && (current || school) &&
        !document.querySelector('dialog[open]')) {
      event.preventDefault();
      printShown();
    }
  });

  // The worker's last run is the one shown unless a script ran another
  // since: then the shown one is run again.
  async function makeShownRunLast() {
    if (lastAnalysis === current.result.run) return;
    current.result = await analyze(current.bytes, {
      name: current.name, encoding: current.encoding, dateTime: current.dateTime, exports: false,
      blueprint: current.blueprint,
    });
  }

  // The exports of the shown run, made when first saved.
  async function exportsOfShownRun() {
    if (!current.exports) {
      await makeShownRunLast();
      current.exports = await exportsOfLastRun();
    }
    return current.exports;
  }

  // The HTML report of the shown run, made when first shown or saved.
  async function htmlOfShownRun() {
    if (!current.html) {
      await makeShownRunLast();
      current.html = await htmlOfLastRun();
    }
    return current.html;
  }

  // ---- The HTML report as shown ----
  // At the limits the report is megabytes of markup; a frame given all of it
  // takes seconds and hundreds of megabytes to show it. The worker splits the
  // shown copy (web/shown_report.h; the page saves the report's own bytes):
  // the frame opens with the overview and the plots, and each part is put in
  // where it belongs when it comes near the view, when its table is opened,
  // when a link leads into it, or before the frame prints. A chart's many
  // cells come drawn as one picture.

  // The picture of the shown report's cells, kept while it is shown.
  let shownPicture = null;
  function forgetShownPicture() {
    if (shownPicture) URL.revokeObjectURL(shownPicture);
    shownPicture = null;
  }

  // The shown copy from the worker's outputs: the document the frame opens
  // with, and each part's markup, read from its bytes when it is put in.
  function shownCopy(out) {
    const index = JSON.parse(utf8.decode(out.shownIndex));
    let first = utf8.decode(out.shownFirst);
    forgetShownPicture();
    if (index.cells) {
      shownPicture = URL.createObjectURL(new Blob([out.shownPicture], { type: 'image/png' }));
      first = first.replace('<image data-cells=""', () => `<image href="${shownPicture}"`);
    }
    const parts = index.parts.map(([offset, size]) => () =>
      utf8.decode(out.shownParts.subarray(offset, offset + size)));
    return { first, parts, ids: new Map(Object.entries(index.ids)) };
  }

  // Puts the parts into the frame's document as they are needed: near the
  // view (its scrolling), a table opened, a link followed; all of them
  // before the frame prints.
  function putPartsIn(frame, { parts, ids }) {
    const doc = frame.contentDocument;
    const near = new IntersectionObserver((entries) => {
      for (const entry of entries) if (entry.isIntersecting) putIn(entry.target);
    }, { root: doc, rootMargin: '1500px 0px' });
    const watch = (within) => {
      for (const placeholder of within.querySelectorAll('div[data-part]')) near.observe(placeholder);
    };
    function putIn(placeholder) {
      const index = Number(placeholder.dataset.part);
      const markup = parts[index] ? parts[index]() : '';
      parts[index] = null;
      // The core's own markup (its texts escaped by it), as the frame's
      // first part is.
      const template = doc.createElement('template');
      template.innerHTML = markup;
      const content = template.content;
      watch(content);
      if (placeholder.localName === 'details') {
        placeholder.removeAttribute('data-part');
        placeholder.append(content);
      } else {
        near.unobserve(placeholder);
        placeholder.replaceWith(content);
      }
    }
    const putInAll = () => {
      for (let placeholder = doc.querySelector('[data-part]'); placeholder;
        placeholder = doc.querySelector('[data-part]')) {
        putIn(placeholder);
      }
    };
    doc.addEventListener('toggle', (event) => {
      if (event.target.open && event.target.dataset.part !== undefined) putIn(event.target);
    }, true);
    // A link within the report goes to its element, the part that holds it
    // put in first. The frame does not follow it itself: its document's
    // links resolve against the page's address, and would open the page in
    // the frame.
    doc.addEventListener('click', (event) => {
      const link = event.target.closest && event.target.closest('a[href^="#"]');
      if (!link) return;
      event.preventDefault();
      const id = decodeURIComponent(link.getAttribute('href').slice(1));
      while (!doc.getElementById(id) && ids.has(id)) {
        const placeholder = doc.querySelector(`[data-part="${ids.get(id)}"]`);
        if (!placeholder) {
          putInAll();
          break;
        }
        putIn(placeholder);
      }
      doc.getElementById(id)?.scrollIntoView();
    }, true);
    frame.contentWindow.addEventListener('beforeprint', putInAll);
    partsPutIn.set(frame, putInAll);
    watch(doc);
  }
  // For each frame shown, what puts its parts in.
  const partsPutIn = new WeakMap();

  // The HTML report in a frame that may run nothing and reach nothing: it is
  // text, CSS and SVG only, and the page's policy holds inside the frame too.
  // The page may reach into it to print it, and puts its parts in.
  async function showHtmlReport() {
    const panel = $('html-report-panel');
    if (panel.firstChild || !current) return;
    const shown = current;
    await makeShownRunLast();
    const out = (await request({ type: 'shownHtml' })).outputs;
    if (current !== shown || panel.firstChild) return;
    const inParts = shownCopy(out);
    const frame = document.createElement('iframe');
    frame.id = 'html-report-frame';
    frame.title = 'HTML 報表';
    frame.setAttribute('sandbox', 'allow-same-origin allow-modals');
    frame.addEventListener('load', function opened() {
      if (frame.contentDocument.URL !== 'about:srcdoc') return;
      frame.removeEventListener('load', opened);
      putPartsIn(frame, inParts);
    });
    frame.srcdoc = inParts.first;
    panel.append(frame);
  }

  // The students' sheets of the shown run, made when first shown or saved.
  async function sheetsOfShownRun() {
    if (!current.sheets) {
      await makeShownRunLast();
      current.sheets = await sheetsOfLastRun();
    }
    return current.sheets;
  }

  // The sheets in a frame as the HTML report is shown: text, CSS and SVG
  // only; printed from the frame, each student's sheet on pages of its own.
  async function showStudentSheets() {
    const panel = $('sheets-panel');
    if (panel.firstChild || !current) return;
    const shown = current;
    const sheets = await sheetsOfShownRun();
    if (current !== shown || panel.firstChild) return;
    const frame = document.createElement('iframe');
    frame.id = 'sheets-frame';
    frame.title = '學生診斷單';
    frame.setAttribute('sandbox', 'allow-same-origin allow-modals');
    frame.srcdoc = utf8.decode(sheets);
    panel.append(frame);
  }

  // ---- The buttons ----
  $('open-data').addEventListener('click', () => $('data-file').click());
  $('open-table').addEventListener('click', () => $('table-file').click());
  $('open-example').addEventListener('click', () => {
    const bytes = Uint8Array.from(EXAMPLE_DATA, (c) => c.charCodeAt(0));
    openFiles([new File([bytes], EXAMPLE_NAME)]);
  });
  $('show-help').addEventListener('click', () => $('help-box').showModal());
  $('drop-zone').addEventListener('click', () => $('data-file').click());
  $('drop-zone').addEventListener('keydown', (event) => {
    if (event.key === 'Enter' || event.key === ' ') {
      event.preventDefault();
      $('data-file').click();
    }
  });
  $('data-file').addEventListener('change', (event) => {
    const files = [...event.target.files];
    event.target.value = '';
    openFiles(files);
  });
  document.body.addEventListener('dragover', (event) => {
    event.preventDefault();
    document.body.classList.add('over');
  });
  document.body.addEventListener('dragleave', () => document.body.classList.remove('over'));
  document.body.addEventListener('drop', (event) => {
    event.preventDefault();
    document.body.classList.remove('over');
    openFiles([...event.dataTransfer.files]);
  });
  $('open-blueprint').addEventListener('click', () => $('blueprint-file').click());
  $('blueprint-file').addEventListener('change', (event) => {
    const file = event.target.files[0];
    event.target.value = '';
    if (file) exclusively(() => setBlueprint(file));
  });
  $('table-file').addEventListener('change', (event) => {
    const file = event.target.files[0];
    event.target.value = '';
    if (file) openTable(file);
  });
  for (const id of Object.values(IMPORT_FIELDS)) $(id).addEventListener('input', checkImport);
  $('import-skip-bad-rows').addEventListener('change', checkImport);
  $('import-ok').addEventListener('click', makeDataFile);
  $('import-cancel').addEventListener('click', (event) => {
    event.preventDefault();
    $('import-box').close();
  });
  $('save-data').addEventListener('click', () =>
    download(current.importedData, current.name, 'text/plain', '資料檔已儲存至'));
  $('save-report').addEventListener('click', () =>
    download(current.result.view, `${baseName(current.name)}.out`, 'text/plain;charset=big5'));
  $('save-report-utf8').addEventListener('click', () =>
    download(current.result.reportUtf8, `${baseName(current.name)}-utf8.out`,
             'text/plain;charset=utf-8'));
  $('save-gds').addEventListener('click', saveGraphData);
  $('save-json').addEventListener('click', async () => {
    const exports = await exportsOfShownRun();
    download(new TextEncoder().encode(exports.json), `${baseName(current.name)}.json`,
             'application/json', '資料已匯出至');
  });
  $('save-csv').addEventListener('click', async () => {
    const exports = await exportsOfShownRun();
    download(exports.studentsCsv, `${baseName(current.name)}-students.csv`, 'text/csv',
             '資料已匯出至');
    download(exports.itemsCsv, `${baseName(current.name)}-items.csv`, 'text/csv', '資料已匯出至');
    if (current.blueprint) {
      download(exports.objectivesCsv, `${baseName(current.name)}-objectives.csv`, 'text/csv',
               '資料已匯出至');
      download(exports.studentObjectivesCsv, `${baseName(current.name)}-student_objectives.csv`,
               'text/csv', '資料已匯出至');
    }
  });
  $('save-xlsx').addEventListener('click', async () => {
    await makeShownRunLast();
    download(await workbookOfLastRun(), `${baseName(current.name)}.xlsx`,
             'application/vnd.openxmlformats-officedocument.spreadsheetml.sheet', '資料已匯出至');
  });
  $('save-html').addEventListener('click', async () => {
    const html = await htmlOfShownRun();
    download(html, `${baseName(current.name)}.html`, 'text/html;charset=utf-8', '報告已匯出至');
  });
  $('save-sheets').addEventListener('click', async () => {
    const sheets = await sheetsOfShownRun();
    download(sheets, `${baseName(current.name)}-students.html`, 'text/html;charset=utf-8',
             '學生診斷單已匯出至');
  });
  $('print').addEventListener('click', printShown);
  for (const id of ['save-classes-csv', 'save-items-csv', 'save-school-html', 'save-zip']) {
    $(id).disabled = true;
  }
})();
