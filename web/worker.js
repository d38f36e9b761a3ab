// The page's worker: runs the core (createVodezaCore, just above) on the data
// file the page sends, posting each progress point, then the run's outputs;
// makes the exports, the printed pages, the HTML report and the students'
// sheets of the last run when asked; imports tables; runs batches of classes
// in its memory's file system, posting each class done, also those of a
// whole grade's table.
'use strict';

// The outputs in the order vodeza_output numbers them.
const OUTPUTS = [
  'report', 'reportUtf8', 'gds', 'chartSvg', 'json', 'studentsCsv', 'itemsCsv', 'pages',
  'messages', 'html', 'importData', 'importMessages', 'batchMessages', 'xlsx', 'sheets',
  'objectivesCsv', 'studentObjectivesCsv', 'blueprintMessages', 'shownFirst', 'shownParts',
  'shownIndex', 'shownPicture',
];
// The fields of an import in the order vodeza_import takes them.
const IMPORT_FIELDS = [
  'idColumns', 'responseColumns', 'criterionColumn', 'key', 'options', 'label', 'blankCode',
  'omitCode', 'header', 'skipBadRows', 'versions', 'encoding', 'sheet', 'classColumn',
];
// Where a batch's classes and files lie in the worker's memory.
const BATCH_IN = '/batch/in';
const BATCH_OUT = '/batch/out';
// Where a whole grade's data files are made before their batch.
const GRADE_FOLDER = '/grade';
const RUN_OUTPUTS = ['report', 'reportUtf8', 'gds', 'chartSvg', 'messages'];
const EXPORT_OUTPUTS = ['json', 'studentsCsv', 'itemsCsv', 'objectivesCsv', 'studentObjectivesCsv'];
const workerStarted = performance.now();
let running = 0;  // the request the progress points belong to
const corePromise = createVodezaCore({
  onProgress: (progress) => postMessage({ type: 'progress', id: running, progress }),
  onClassDone: (done, total) =>
    postMessage({ type: 'progress', id: running, progress: Math.round((100 * done) / total), done, total }),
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

// A run, given the test's blueprint when `blueprint` holds a table's bytes:
// a blueprint that cannot be read runs nothing, its fault the one output.
function analyze(core, { bytes, name, dateTime, encoding, exports, html, blueprint }) {
  if (blueprint) {
    const table = inCore(core, blueprint);
    let read;
    try {
      read = core._vodeza_blueprint(table, blueprint.length);
    } finally {
      core._free(table);
    }
    if (!read) return { status: null, outputs: take(core, ['blueprintMessages']) };
  }
  const data = inCore(core, bytes);
  const namePointer = cString(core, name);
  const datePointer = cString(core, dateTime);
  try {
    const status = core._vodeza_analyze(data, bytes.length, namePointer, datePointer, encoding,
      blueprint ? 1 : 0);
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

// Bytes in the core's memory, freed by the caller.
function inCore(core, bytes) {
  const pointer = core._malloc(Math.max(bytes.length, 1));
  core.HEAPU8.set(bytes, pointer);
  return pointer;
}

// Texts each ended by a NUL, as UTF-8 bytes.
function nulSeparated(texts) {
  return new TextEncoder().encode(texts.map((text) => `${text}\0`).join(''));
}

// The table's name and the import's fields as the core takes them.
function importTexts(name, fields) {
  const values = IMPORT_FIELDS.map((field) => {
    const value = fields[field];
    if (field === 'skipBadRows') return value ? '1' : '';
    return String(value ?? '');
  });
  return nulSeparated([name, ...values]);
}

// Imports a table of answers: previews it, or (make) makes the data file too.
function importTable(core, { bytes, name, fields, make }) {
  const data = inCore(core, bytes);
  const texts = importTexts(name, fields);
  const textsPointer = inCore(core, texts);
  try {
    core._vodeza_import(data, bytes.length, textsPointer, texts.length, make ? 1 : 0);
    return { outputs: take(core, ['importData', 'importMessages']) };
  } finally {
    core._free(data);
    core._free(textsPointer);
  }
}

// A whole grade's table: each class's data file made in the worker's file
// system, as `vodeza-cli import --class` writes them into a folder, then the
// classes run as a batch in the order of their files' names (as the command
// line's `batch FOLDER/*.txt` takes them). Nothing runs when the import fails.
function importGrade(core, { bytes, name, fields, dateTime }) {
  const FS = core.FS;
  const data = inCore(core, bytes);
  const texts = importTexts(name, fields);
  const textsPointer = inCore(core, texts);
  const folder = cString(core, GRADE_FOLDER);
  try {
    core._vodeza_import_grade(data, bytes.length, textsPointer, texts.length, folder);
  } finally {
    core._free(data);
    core._free(textsPointer);
    core._free(folder);
  }
  const outputs = take(core, ['importMessages']);
  const messages = JSON.parse(new TextDecoder().decode(outputs.importMessages));
  if (!messages.ok) return { outputs, files: {} };
  const classes = messages.classes.map(({ file }) => {
    const path = `${GRADE_FOLDER}/${file}`;
    FS.chmod(path, 0o644);
    return { name: file, bytes: FS.readFile(path) };
  }).sort((a, b) => (a.name < b.name ? -1 : a.name > b.name ? 1 : 0));
  removeTree(FS, GRADE_FOLDER);
  const run = batch(core, { classes, dateTime });
  return {
    outputs: { ...outputs, ...run.outputs },
    files: run.files,
    // The data files, under their names, for the page to show a class and
    // to save; they ride along as buffers of their own.
    dataFiles: Object.fromEntries(classes.map(({ name: file, bytes: made }) => [file, made])),
  };
}

// Removes a folder of the worker's file system with everything in it.
function removeTree(FS, path) {
  if (!FS.analyzePath(path).exists) return;
  for (const name of FS.readdir(path)) {
    if (name === '.' || name === '..') continue;
    const inside = `${path}/${name}`;
    if (FS.isDir(FS.stat(inside).mode)) removeTree(FS, inside);
    else FS.unlink(inside);
  }
  FS.rmdir(path);
}

// A batch of classes: each file put in the worker's file system under the
// name it was given (a second file of a name already taken, in case or not,
// in a folder of its own, so that the batch refuses the two as the command
// line does), the batch run, its files read back.
function batch(core, { classes, dateTime }) {
  const FS = core.FS;
  removeTree(FS, '/batch');
  FS.mkdirTree(BATCH_IN);
  const taken = new Set();
  const paths = classes.map(({ name, bytes }, index) => {
    const key = name.toLowerCase();
    let folder = BATCH_IN;
    if (taken.has(key)) {
      folder = `${BATCH_IN}/${index + 1}`;
      FS.mkdirTree(folder);
    }
    taken.add(key);
    const path = `${folder}/${name}`;
    FS.writeFile(path, bytes);
    return path;
  });
  const files = nulSeparated(paths);
  const filesPointer = inCore(core, files);
  const folder = cString(core, BATCH_OUT);
  const date = cString(core, dateTime);
  try {
    core._vodeza_batch(filesPointer, files.length, folder, date);
  } finally {
    core._free(filesPointer);
    core._free(folder);
    core._free(date);
  }
  const outputs = take(core, ['batchMessages']);
  const written = {};
  if (FS.analyzePath(BATCH_OUT).exists) {
    for (const name of FS.readdir(BATCH_OUT).sort()) {
      if (name === '.' || name === '..') continue;
      // A file the core made may lack the read permission in the worker's
      // memory (its mask of modes): made readable before it is read.
      FS.chmod(`${BATCH_OUT}/${name}`, 0o644);
      written[name] = FS.readFile(`${BATCH_OUT}/${name}`);
    }
  }
  removeTree(FS, '/batch');
  return { outputs, files: written };
}

// Requests: analyze (a data file); import (a table); batch (the classes);
// grade (a whole grade's table, imported and run as a batch); exports, pages,
// html, shownHtml (the HTML report with its copy as the page shows it) and
// sheets (of the last run).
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
    } else if (request.type === 'batch') {
      reply = batch(core, request);
    } else if (request.type === 'grade') {
      reply = importGrade(core, request);
    } else if (request.type === 'exports') {
      core._vodeza_exports();
      reply = { outputs: take(core, EXPORT_OUTPUTS) };
    } else if (request.type === 'workbook') {
      core._vodeza_workbook();
      reply = { outputs: take(core, ['xlsx']) };
    } else if (request.type === 'html') {
      core._vodeza_html();
      reply = { outputs: take(core, ['html']) };
    } else if (request.type === 'shownHtml') {
      core._vodeza_html_shown();
      reply = { outputs: take(core, ['shownFirst', 'shownParts', 'shownIndex', 'shownPicture']) };
    } else if (request.type === 'sheets') {
      core._vodeza_student_sheets();
      reply = { outputs: take(core, ['sheets']) };
    } else {
      core._vodeza_pages();
      reply = { outputs: take(core, ['pages']) };
    }
    reply.time = performance.now() - started;
    reply.received = received;
    reply.sent = now();
    const buffers = Object.values(reply.outputs).concat(Object.values(reply.files ?? {}),
      Object.values(reply.dataFiles ?? {})).map((array) => array.buffer);
    postMessage({ type: 'result', id: request.id, ...reply }, buffers);
  } catch (error) {
    postMessage({ type: 'failure', id: request.id, message: String(error && error.message || error) });
  }
};
