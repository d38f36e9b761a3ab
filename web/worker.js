// The page's worker: runs the core (createVodezaCore, just above) on the data
// file the page sends, posting each progress point, then the run's outputs;
// makes the exports, the printed pages and the HTML report of the last run
// when asked.
'use strict';

// The outputs in the order vodeza_output numbers them.
const OUTPUTS = [
  'report', 'reportUtf8', 'gds', 'chartSvg', 'json', 'studentsCsv', 'itemsCsv', 'pages',
  'messages', 'html', 'importData', 'importMessages',
];
const RUN_OUTPUTS = ['report', 'reportUtf8', 'gds', 'chartSvg', 'messages'];
const EXPORT_OUTPUTS = ['json', 'studentsCsv', 'itemsCsv'];
const workerStarted = performance.now();
let running = 0;  // the request the progress points belong to
const corePromise = createVodezaCore({
  onProgress: (progress) => postMessage({ type: 'progress', id: running, progress }),
}).then((core) => {
  postMessage({ type: 'ready', startup: performance.now() - workerStarted });
  return core;
});

function cString(core, text) {
  const size = core.lengthBytesUTF8(text) + 1;
  const pointer = core._malloc(size);
  core.stringToUTF8(text, pointer, size);
  return pointer;
}

function take(core, names) {
  const outputs = {};
  for (const name of names) {
    const index = OUTPUTS.indexOf(name);
    const pointer = core._vodeza_output(index);
    outputs[name] = core.HEAPU8.slice(pointer, pointer + core._vodeza_output_size(index));
  }
  return outputs;
}

function analyze(core, { bytes, name, dateTime, encoding, exports, html }) {
  const data = core._malloc(Math.max(bytes.length, 1));
  core.HEAPU8.set(bytes, data);
  const namePointer = cString(core, name);
  const datePointer = cString(core, dateTime);
  try {
    const status = core._vodeza_analyze(data, bytes.length, namePointer, datePointer, encoding);
    let names = RUN_OUTPUTS;
    if (exports) {
      core._vodeza_exports();
      names = names.concat(EXPORT_OUTPUTS);
    }
    if (html) {
      core._vodeza_html();
      names = names.concat(['html']);
    }
    return { status, outputs: take(core, names) };
  } finally {
    core._free(data);
    core._free(namePointer);
    core._free(datePointer);
  }
}

// Imports a table of answers: detects its layout, or (make) makes the data
// file too.
function importTable(core, { bytes, name, fields, make }) {
  const data = core._malloc(Math.max(bytes.length, 1));
  core.HEAPU8.set(bytes, data);
  const texts = [name, fields.idColumns, fields.responseColumns, fields.criterionColumn,
    fields.key, fields.options, fields.label].map((text) => cString(core, String(text ?? '')));
  try {
    core._vodeza_import(data, bytes.length, ...texts, make ? 1 : 0);
    return { outputs: take(core, ['importData', 'importMessages']) };
  } finally {
    core._free(data);
    for (const pointer of texts) core._free(pointer);
  }
}

// Requests: analyze (a data file); import (a table); exports, pages and html
// (of the last run).
// Times are absolute (timeOrigin + now), so that the page can tell how long a
// message took each way.
const now = () => performance.timeOrigin + performance.now();

onmessage = async (event) => {
  const received = now();
  const request = event.data;
  try {
    const core = await corePromise;
    running = request.id;
    const started = performance.now();
    let reply;
    if (request.type === 'analyze') {
      reply = analyze(core, request);
    } else if (request.type === 'import') {
      reply = importTable(core, request);
    } else if (request.type === 'exports') {
      core._vodeza_exports();
      reply = { outputs: take(core, EXPORT_OUTPUTS) };
    } else if (request.type === 'html') {
      core._vodeza_html();
      reply = { outputs: take(core, ['html']) };
    } else {
      core._vodeza_pages();
      reply = { outputs: take(core, ['pages']) };
    }
    reply.time = performance.now() - started;
    reply.received = received;
    reply.sent = now();
    postMessage({ type: 'result', id: request.id, ...reply },
                Object.values(reply.outputs).map((array) => array.buffer));
  } catch (error) {
    postMessage({ type: 'failure', id: request.id, message: String(error && error.message || error) });
  }
};
