// Puts the page together into one HTML file: the page's style and script
// inlined, fflate (the zip writer, with its licence) inside the script, and
// the worker (the core's JavaScript with its WebAssembly, then worker.js)
// inlined into the script as a string, started from a Blob URL. The
// Content-Security-Policy names the page script by its hash, so nothing but
// it runs in the page. The shipped example data file goes in as text.
//
// usage: node assemble.mjs WEB_FOLDER CORE_JS FFLATE_UMD_JS EXAMPLE_DATA OUTPUT_HTML
import { createHash } from 'node:crypto';
import { readFileSync, writeFileSync } from 'node:fs';
import { dirname, join } from 'node:path';

const [folder, coreJs, fflateJs, example, output] = process.argv.slice(2);
const read = (name) => readFileSync(join(folder, name), 'utf8');

const worker = readFileSync(coreJs, 'utf8') + '\n' + read('worker.js');
// A JSON string is a JavaScript string; "</" escaped so that the text cannot
// end the script element it sits in.
const jsString = (text) => JSON.stringify(text).replace(/<\//g, '<\\/');
const workerString = jsString(worker);
const licence = readFileSync(join(dirname(fflateJs), '..', 'LICENSE'), 'utf8');
const fflate = `/* fflate ${JSON.parse(readFileSync(join(dirname(fflateJs), '..', 'package.json'), 'utf8')).version}\n${
  licence.replace(/\*\//g, '* /')}*/\n${readFileSync(fflateJs, 'utf8').replace(/<\//g, '<\\/')}`;
// The example is ASCII and Big5 bytes: kept as a string of bytes.
const exampleString = jsString(readFileSync(example).toString('latin1'));
let script = read('page.js');
for (const [mark, text] of [["'@WORKER_SOURCE@'", workerString], ['/*@FFLATE@*/', fflate],
  ["'@EXAMPLE_DATA@'", exampleString]]) {
  if (!script.includes(mark)) throw new Error(`page.js has no place for ${mark}`);
  script = script.replace(mark, () => text);
  if (script.includes(mark)) throw new Error(`page.js has ${mark} twice`);
}
const hash = createHash('sha256').update(script, 'utf8').digest('base64');
const page = read('page.html')
  .replace('@SCRIPT_HASH@', () => `'sha256-${hash}'`)
  .replace('/*@STYLE@*/', () => read('page.css'))
  .replace('/*@SCRIPT@*/', () => script);
writeFileSync(output, page);
