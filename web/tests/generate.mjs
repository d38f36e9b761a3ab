// Seeded data files for the page's tests: the same seed always gives the
// same bytes. Examinees answer after a simple ability model; IDs may hold
// Chinese characters (Big5 bytes, or UTF-8 when asked); a fault makes a file
// that ends in the error dialog or at a limit.
const CHINESE = [
  ['王', [0xa4, 0xfd]], ['小', [0xa4, 0x70]], ['明', [0xa9, 0xfa]],
  ['陳', [0xb3, 0xaf]], ['林', [0xaa, 0x4c]], ['華', [0xb5, 0xd8]],
];

// A small fast generator with a 32-bit seed (mulberry32).
export function random(seed) {
  let state = seed >>> 0;
  return () => {
    state = (state + 0x6d2b79f5) >>> 0;
    let t = state;
    t = Math.imul(t ^ (t >>> 15), t | 1);
    t ^= t + Math.imul(t ^ (t >>> 7), t | 61);
    return ((t ^ (t >>> 14)) >>> 0) / 4294967296;
  };
}

// shape: examinees, items, idLength, criterion (bool), chinese (IDs with
// Chinese characters), utf8 (the file in UTF-8), fault (none, 'letter': a
// response that is a letter, 'items': more items than allowed, 'empty': an
// empty last line). Returns a Buffer.
export function generateDataFile(seed, shape) {
  const next = random(seed);
  const int = (low, high) => low + Math.floor(next() * (high - low + 1));
  const items = shape.fault === 'items' ? 251 : shape.items;
  const idLength = shape.idLength;
  const parts = [];
  const text = (s) => parts.push(Buffer.from(s, 'latin1'));
  const chinese = ([character, big5]) =>
    parts.push(shape.utf8 ? Buffer.from(character, 'utf8') : Buffer.from(big5));

  text(`${String(items).padStart(3, '0')} 0 9 ${String(idLength).padStart(2, '0')} ` +
       `${shape.criterion ? 'Y' : 'N'}\r\n`);
  const options = Array.from({ length: items }, () => int(2, 5));
  const keys = options.map((count) => int(1, count));
  text(`${keys.join('')}\r\n${options.join('')}\r\nGenerated set ${seed}\r\n`);
  const difficulty = options.map(() => next() * 4 - 2);
  for (let n = 1; n <= shape.examinees; ++n) {
    // The ID: Chinese characters first when asked, then the number, in
    // exactly idLength bytes.
    let width = idLength;
    if (shape.chinese && idLength >= 4 && next() < 0.5) {
      for (let c = 0; c < Math.floor((idLength - 2) / 2); ++c) {
        chinese(CHINESE[int(0, CHINESE.length - 1)]);
        width -= 2;
      }
    }
    text(String(n).padStart(width, '0').slice(-width));
    const ability = next() * 5 - 2.5;
    let score = 0;
    let responses = '';
    for (let j = 0; j < items; ++j) {
      const right = next() < 1 / (1 + Math.exp(difficulty[j] - ability));
      if (right) {
        responses += keys[j];
        ++score;
      } else {
        responses += next() < 0.05 ? '0' : String(int(1, options[j]));
      }
    }
    if (shape.fault === 'letter' && n === Math.ceil(shape.examinees / 2)) {
      responses = responses.slice(0, -1) + 'A';
    }
    text(responses);
    if (shape.criterion) text(` ${(score * 2 + next() * 20).toFixed(int(0, 2))}`);
    text('\r\n');
  }
  if (shape.fault === 'empty') text('\r\n');
  return Buffer.concat(parts);
}
