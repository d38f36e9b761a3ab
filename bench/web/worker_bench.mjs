// The page's worker under Node: the core as the page carries it
// (build-web/web/vodeza_core.js) with web/worker.js around it, sent the
// page's own requests. Times each analysis of DATA as the worker times it
// (from the request received to the reply posted, its outputs copied out of
// the WebAssembly memory), and prints the first and the median of the runs
// after the first, then the same for the HTML report of the last run with
// its copy as the page shows it (what the report's tab asks for; the first
// also fits the Rasch model, which the analysis leaves to it).
//
// usage: node bench/web/worker_bench.mjs CORE_JS WORKER_JS DATA [RUNS]
// With --cpu-prof before the script, Node writes a profile of the whole
// bench (the core built with its function names: see CMakeLists.txt).
import { readFileSync } from 'node:fs';
import { createRequire } from 'node:module';
import { basename, resolve } from 'node:path';
import { runInThisContext } from 'node:vm';

const [coreJs, workerJs, data, runsText] = process.argv.slice(2);
if (!data) {
  console.error('usage: node worker_bench.mjs CORE_JS WORKER_JS DATA [RUNS]');
  process.exit(2);
}
const runs = Math.max(2, Number(runsText ?? 11));
const require = createRequire(import.meta.url);

// The worker's globals: its replies come back through postMessage.
let replied = null;
globalThis.postMessage = (message) => {
  if (message.type !== 'progress' && message.type !== 'ready' && replied) replied(message);
};
globalThis.onmessage = null;
globalThis.createVodezaCore = require(resolve(coreJs));
runInThisContext(readFileSync(workerJs, 'utf8'), { filename: workerJs });

function ask(request) {
  return new Promise((done) => {
    replied = done;
    globalThis.onmessage({ data: request });
  });
}

const bytes = new Uint8Array(readFileSync(data));
const median = (values) => [...values].sort((a, b) => a - b)[Math.floor(values.length / 2)];
const times = { analyze: [], html: [] };
let id = 0;
for (let run = 0; run < runs; ++run) {
  const reply = await ask({
    id: ++id, type: 'analyze', bytes: bytes.slice(), name: basename(data), dateTime: '-',
    encoding: 0, exports: false, html: false, blueprint: null,
  });
  if (reply.type !== 'result') throw new Error(reply.message);
  times.analyze.push(reply.time);
}
for (let run = 0; run < Math.min(runs, 5); ++run) {
  const reply = await ask({ id: ++id, type: 'shownHtml' });
  if (reply.type !== 'result') throw new Error(reply.message);
  times.html.push(reply.time);
}
for (const [what, list] of Object.entries(times)) {
  console.log(`${what}: first ${list[0].toFixed(1)} ms, median of the ${list.length - 1} after it ` +
              `${median(list.slice(1)).toFixed(1)} ms (${list.map((t) => t.toFixed(0)).join(', ')})`);
}
