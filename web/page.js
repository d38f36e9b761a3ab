// The page: chooses or takes a dropped data file (or makes one from a table of
// answers), runs the core in a worker
// with the progress shown, shows the report, the S-P chart and the HTML
// report with its plots, asks what the window asks, and saves by downloads. `window.vodeza.analyze` is the same
// run for scripts and tests.
'use strict';
(() => {
  // The worker's code: the core with its WebAssembly and worker.js (put in
  // by assemble.mjs).
  const WORKER_SOURCE = '@WORKER_SOURCE@';
  const ENCODINGS = { auto: 0, big5: 1, 'utf-8': 2 };
  // The exit statuses of `vodeza-cli analyze`.
  const STATUS_USAGE = 2;
  const LINES_PER_CHUNK = 500;
  // The largest data file read, as in the window and the command line: far
  // beyond any real data file, and well within the worker's memory.
  const MAX_FILE_BYTES = 2 ** 30;
  const utf8 = new TextDecoder('utf-8');

  // The worker, started with the page so that the core is compiled before
  // the first file comes.
  const workerUrl = URL.createObjectURL(new Blob([WORKER_SOURCE], { type: 'text/javascript' }));
  const worker = new Worker(workerUrl);
  const runs = new Map();
  let nextRun = 1;
  let lastAnalysis = 0;  // the request of the worker's last run
  let startup = null;
  const ready = new Promise((resolve, reject) => {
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
        if (run.onProgress) run.onProgress(message.progress);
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
      reject(new Error(event.message));
      for (const run of runs.values()) run.reject(new Error(event.message));
      runs.clear();
    });
  });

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

  // Runs one analysis. `bytes` is the data file; options: name (the file
  // name the report's first line shows), gds (true answers Yes to the save
  // question), encoding ('auto', 'big5' or 'utf-8', as analyze
  // --input-encoding), dateTime (the second line's text; now by default),
  // onProgress(10..100), exports (false leaves out json and the CSV tables,
  // which exportsOfLastRun then makes), html (true adds the HTML report, which
  // htmlOfLastRun otherwise makes). Resolves to what
  // `vodeza-cli analyze --report --gds --json --html` writes: report and gds
  // as bytes (gds null when not saved, report empty when the file is
  // unreadable, as the command line then writes none), json as text, html as
  // bytes (UTF-8; null unless asked for), status as its exit status; and
  // beside them what the page shows.
  async function analyze(bytes, options = {}) {
    if (!(bytes instanceof Uint8Array)) bytes = new Uint8Array(bytes);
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
    }, [copy.buffer], options.onProgress);
    const out = reply.outputs;
    const messages = JSON.parse(utf8.decode(out.messages));
    return {
      report: messages.outcome === 'unreadable' ? new Uint8Array(0) : out.report,
      gds: options.gds && messages.offer ? out.gds : null,
      json: exports ? utf8.decode(out.json) : null,
      html: options.html ? out.html : null,
      status: reply.status,
      // What the page shows and saves beside them.
      view: out.report,
      reportUtf8: out.reportUtf8,
      graphData: messages.offer ? out.gds : null,
      chartSvg: utf8.decode(out.chartSvg),
      studentsCsv: exports ? out.studentsCsv : null,
      itemsCsv: exports ? out.itemsCsv : null,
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
    return { json: utf8.decode(out.json), studentsCsv: out.studentsCsv, itemsCsv: out.itemsCsv };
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

  // Imports a table of answers (CSV or TSV bytes) as the window's import
  // dialog does. fields: idColumns, responseColumns, criterionColumn, key,
  // options, label, as its fields hold them (empty: detected or none); name:
  // the table's file name (an empty label takes it). With make, resolves to
  // the data file `vodeza-cli import` writes (data, bytes) beside messages
  // (ok, status: the dialog's line, or the problem when not ok); without,
  // only to the detected layout's messages (data null).
  async function importTable(bytes, { name = '', fields = {}, make = true } = {}) {
    if (!(bytes instanceof Uint8Array)) bytes = new Uint8Array(bytes);
    const copy = bytes.slice();
    const reply = await request({ type: 'import', bytes: copy, name: String(name), fields, make },
                                [copy.buffer]);
    const messages = JSON.parse(utf8.decode(reply.outputs.importMessages));
    return { data: make && messages.ok ? reply.outputs.importData : null, messages };
  }

  window.vodeza = {
    analyze, importTable, exportsOfLastRun, pagesOfLastRun, htmlOfLastRun, ready,
  };

  // ---- The page ----
  const $ = (id) => document.getElementById(id);
  let current = null;  // { name, result }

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

  function selectTab(tab) {
    for (const button of document.querySelectorAll('[role=tab]')) {
      const selected = button === tab;
      button.setAttribute('aria-selected', String(selected));
      $(button.getAttribute('aria-controls')).hidden = !selected;
    }
  }
  for (const tab of document.querySelectorAll('[role=tab]')) {
    tab.addEventListener('click', () => selectTab(tab));
  }
  $('tab-html').addEventListener('click', showHtmlReport);

  function showChart(svgText) {
    const view = $('chart-view');
    view.replaceChildren();
    $('chart-none').hidden = svgText !== '';
    if (svgText === '') return;
    const svg = new DOMParser().parseFromString(svgText, 'image/svg+xml').documentElement;
    view.append(document.importNode(svg, true));
  }

  // One file at a time: another one chosen or dropped while a run goes on
  // is left alone.
  let running = false;
  async function openFile(file) {
    if (running) return;
    running = true;
    $('data-file').disabled = true;
    try {
      await runFile(file);
    } finally {
      running = false;
      $('data-file').disabled = false;
    }
  }

  // The import dialog: a table chosen, its layout detected and shown as the
  // window shows it, the fields checked again as they change; the data file
  // made is analysed at once, as if opened, and can be saved.
  let importing = null;  // { name, bytes }
  const IMPORT_FIELDS = {
    idColumns: 'import-id-columns', responseColumns: 'import-response-columns',
    criterionColumn: 'import-criterion-column', key: 'import-key', options: 'import-options',
    label: 'import-label',
  };
  function importFields() {
    const fields = {};
    for (const [name, id] of Object.entries(IMPORT_FIELDS)) fields[name] = $(id).value.trim();
    return fields;
  }
  function showImportStatus(messages) {
    $('import-status').textContent = messages.status;
    $('import-status').classList.toggle('problem', !messages.ok);
  }
  let detecting = 0;
  async function detectLayout() {
    const asked = ++detecting;
    const { messages } = await importTable(importing.bytes, {
      name: importing.name, fields: importFields(), make: false,
    });
    if (asked === detecting) showImportStatus(messages);
  }
  async function openTable(file) {
    if (running) return;
    if (file.size > MAX_FILE_BYTES) {
      await messageBox('VODEZA', '無法讀取表格\n\n原因:檔案太大', [['ok', '確定']]);
      return;
    }
    importing = { name: file.name, bytes: new Uint8Array(await file.arrayBuffer()) };
    $('import-table-name').textContent = file.name;
    for (const id of Object.values(IMPORT_FIELDS)) $(id).value = '';
    $('import-status').textContent = '';
    await detectLayout();
    $('import-box').showModal();
  }
  async function makeDataFile(event) {
    event.preventDefault();
    const { data, messages } = await importTable(importing.bytes, {
      name: importing.name, fields: importFields(), make: true,
    });
    if (!messages.ok) {
      showImportStatus(messages);
      return;
    }
    $('import-box').close();
    const name = `${baseName(importing.name)}.txt`;
    await openFile(new File([data], name));
    if (current && current.name === name) current.importedData = data;
    $('save-data').disabled = !(current && current.importedData);
  }

  async function runFile(file) {
    if (file.size > MAX_FILE_BYTES) {
      await messageBox('VODEZA', '分析資料檔無法讀取\n\n原因:檔案太大', [['ok', '確定']]);
      return;
    }
    const buttons = document.querySelectorAll('.toolbar button');
    $('save-data').disabled = true;
    for (const button of buttons) button.disabled = true;
    const progress = $('progress');
    progress.hidden = false;
    progress.value = 1;
    $('status-line').textContent = `分析中：${file.name}`;
    let result;
    let bytes;
    const encoding = ['auto', 'big5', 'utf-8'][Number($('encoding').value)];
    const dateTime = dateTimeText(new Date());
    try {
      bytes = new Uint8Array(await file.arrayBuffer());
      result = await analyze(bytes, {
        name: file.name,
        encoding,
        dateTime,
        onProgress: (value) => { progress.value = value; },
        exports: false,
      });
    } catch (error) {
      progress.hidden = true;
      $('status-line').textContent = '';
      await messageBox('VODEZA', `分析資料檔無法讀取\n\n原因:${error.message}`, [['ok', '確定']]);
      return;
    }
    current = { name: file.name, bytes, encoding, dateTime, result, exports: null, html: null };
    progress.value = 100;
    progress.hidden = true;
    $('drop-zone').hidden = true;
    const view = $('report-view');
    view.hidden = false;
    view.replaceChildren(linesFragment(reportLines(result.reportUtf8)));
    view.scrollTop = 0;
    $('print-pages').replaceChildren();
    showChart(result.chartSvg);
    // Every run has an HTML report (a failed one says so above what it
    // reached); it is made when its tab is first opened or it is saved.
    $('html-report-panel').replaceChildren();
    $('tab-html').hidden = false;
    selectTab($('tab-report'));
    $('status-line').textContent = result.messages.notice;
    $('save-report').disabled = false;
    $('save-report-utf8').disabled = false;
    $('save-json').disabled = false;
    $('save-csv').disabled = false;
    $('save-html').disabled = false;
    $('print').disabled = result.messages.lines === 0;
    $('save-gds').disabled = !result.graphData;

    const messages = result.messages;
    if (messages.error) await messageBox('VODEZA', messages.error, [['ok', '確定']]);
    if (messages.message) await messageBox('VODEZA', messages.message, [['ok', '確定']]);
    if (messages.offer) {
      const answer = await messageBox('Dialog', messages.question, [['y', '是(Y)'], ['n', '否(N)']]);
      if (answer === 'y') saveGraphData();
    }
  }

  function saveGraphData() {
    download(current.result.graphData, `${baseName(current.name)}.gds`, 'application/octet-stream',
             '雙向表已儲存至');
  }

  // The printed pages, made when first printed: each page the header, the
  // rule and 48 report lines, rows of equal height.
  async function printReport() {
    const pages = $('print-pages');
    if (!pages.firstChild) {
      await makeShownRunLast();
      for (const rows of await pagesOfLastRun()) {
        const page = document.createElement('div');
        page.className = 'page';
        page.append(...rows.map(lineElement));
        pages.append(page);
      }
    }
    window.print();
  }

  // The worker's last run is the one shown unless a script ran another
  // since: then the shown one is run again.
  async function makeShownRunLast() {
    if (lastAnalysis === current.result.run) return;
    current.result = await analyze(current.bytes, {
      name: current.name, encoding: current.encoding, dateTime: current.dateTime, exports: false,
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

  // The HTML report in a frame that may run nothing and reach nothing: it is
  // text, CSS and SVG only, and the page's policy holds inside the frame too.
  async function showHtmlReport() {
    const panel = $('html-report-panel');
    if (panel.firstChild) return;
    const shown = current;
    const html = await htmlOfShownRun();
    if (current !== shown || panel.firstChild) return;
    const frame = document.createElement('iframe');
    frame.id = 'html-report-frame';
    frame.title = 'HTML 報表';
    frame.setAttribute('sandbox', '');
    frame.srcdoc = utf8.decode(html);
    panel.append(frame);
  }

  $('data-file').addEventListener('change', (event) => {
    const file = event.target.files[0];
    event.target.value = '';
    if (file) openFile(file);
  });
  document.body.addEventListener('dragover', (event) => {
    event.preventDefault();
    document.body.classList.add('over');
  });
  document.body.addEventListener('dragleave', () => document.body.classList.remove('over'));
  document.body.addEventListener('drop', (event) => {
    event.preventDefault();
    document.body.classList.remove('over');
    const file = event.dataTransfer.files[0];
    if (file) openFile(file);
  });
  $('table-file').addEventListener('change', (event) => {
    const file = event.target.files[0];
    event.target.value = '';
    if (file) openTable(file);
  });
  for (const id of Object.values(IMPORT_FIELDS)) $(id).addEventListener('input', detectLayout);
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
  });
  $('save-html').addEventListener('click', async () => {
    const html = await htmlOfShownRun();
    download(html, `${baseName(current.name)}.html`, 'text/html;charset=utf-8', '報告已匯出至');
  });
  $('print').addEventListener('click', printReport);
})();
