// Puts the page together into one HTML file: the page's style and script
// inlined, and the worker (the core's JavaScript with its WebAssembly, then
// worker.js) inlined into the script as a string, started from a Blob URL.
// The Content-Security-Policy names the page script by its hash, so nothing
// but it runs in the page.
//
// usage: node assemble.mjs WEB_FOLDER CORE_JS OUTPUT_HTML
import { createHash } from 'node:crypto';
import { readFileSync, writeFileSync } from 'node:fs';
import { join } from 'node:path';

const [folder, coreJs, output] = process.argv.slice(2);
const read = (name) => readFileSync(join(folder, name), 'utf8');

const worker = readFileSync(coreJs, 'utf8') + '\n' + read('worker.js');
// A JSON string is a JavaScript string; "</" escaped so that the text cannot
// end the script element it sits in.
const workerString = JSON.stringify(worker).replace(/<\//g, '<\\/');
const script = read('page.js').replace("'@WORKER_SOURCE@'", () => workerString);
if (script.includes('@WORKER_SOURCE@') || !script.includes(workerString)) {
  throw new Error('page.js has no place for the worker');
}
const hash = createHash('sha256').update(script, 'utf8').digest('base64');
const page = read('page.html')
  .replace('@SCRIPT_HASH@', () => `'sha256-${hash}'`)
  .replace('/*@STYLE@*/', () => read('page.css'))
  .replace('/*@SCRIPT@*/', () => script);
writeFileSync(output, page);
