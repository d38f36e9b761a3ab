// The page's worker: runs the core (createVodezaCore, just above) on the data
// file the page sends, posting each progress point, then every output.
'use strict';

// The outputs in the order vodeza_output numbers them.
const OUTPUTS = [
  'report', 'reportUtf8', 'gds', 'chartSvg', 'json', 'studentsCsv', 'itemsCsv', 'pages',
  'messages',
];
const workerStarted = performance.now();
let running = 0;  // the run the progress points belong to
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

onmessage = async (event) => {
  const { id, bytes, name, dateTime, encoding } = event.data;
  try {
    const core = await corePromise;
    running = id;
    const started = performance.now();
    const data = core._malloc(Math.max(bytes.length, 1));
    core.HEAPU8.set(bytes, data);
    const namePointer = cString(core, name);
    const datePointer = cString(core, dateTime);
    let status;
    try {
      status = core._vodeza_analyze(data, bytes.length, namePointer, datePointer, encoding);
    } finally {
      core._free(data);
      core._free(namePointer);
      core._free(datePointer);
    }
    const outputs = {};
    OUTPUTS.forEach((output, index) => {
      const pointer = core._vodeza_output(index);
      outputs[output] = core.HEAPU8.slice(pointer, pointer + core._vodeza_output_size(index));
    });
    const analysis = performance.now() - started;
    postMessage({ type: 'result', id, status, outputs, analysis },
                Object.values(outputs).map((array) => array.buffer));
  } catch (error) {
    postMessage({ type: 'failure', id, message: String(error && error.message || error) });
  }
};
