// Draws the game's icon, the first letter of its title in the big board's
// colours (black on grey inside the blue border, under the news screen's
// double rule), as an SVG and as a 48 x 48 PNG from one grid of pixels.
// Run it after changing the grid: node packaging/icon/draw.mjs
import fs from 'node:fs';
import path from 'node:path';
import { fileURLToPath } from 'node:url';
import zlib from 'node:zlib';

const GRID = [
  'BBBBBBBBBBBBBBBB',
  'BGGGGGGGGGGGGGGB',
  'BGKKKKKKKKKKKKGB',
  'BGGGGGGGGGGGGGGB',
  'BGKKKKKKKKKKKKGB',
  'BGGGGGGGGGGGGGGB',
  'BGGGGKKKKKKGGGGB',
  'BGGGKKGGGGKKGGGB',
  'BGGGKKGGGGKKGGGB',
  'BGGGKKGGGGKKGGGB',
  'BGGGKKGGKKKKGGGB',
  'BGGGKKGGGKKKGGGB',
  'BGGGGKKKKKKGGGGB',
  'BGGGGGGGGGGKKGGB',
  'BGGGGGGGGGGGGGGB',
  'BBBBBBBBBBBBBBBB',
];
const COLOURS = { B: '#0000aa', G: '#aaaaaa', K: '#000000' };
const PNG_SCALE = 3;  // 16 grid pixels to 48

const here = path.dirname(fileURLToPath(import.meta.url));

function svg() {
  const rects = [];
  GRID.forEach((row, y) => {
    // Runs of one colour as one rectangle each.
    for (let x = 0; x < row.length;) {
      let end = x;
      while (end < row.length && row[end] === row[x]) end++;
      rects.push(`<rect x="${x}" y="${y}" width="${end - x}" height="1" fill="${COLOURS[row[x]]}"/>`);
      x = end;
    }
  });
  return '<svg xmlns="http://www.w3.org/2000/svg" width="48" height="48" viewBox="0 0 16 16" ' +
    'shape-rendering="crispEdges">\n' + rects.join('\n') + '\n</svg>\n';
}

function crc32(bytes) {
  let c = ~0;
  for (const b of bytes) {
    c ^= b;
    for (let k = 0; k < 8; k++) c = (c >>> 1) ^ (0xedb88320 & -(c & 1));
  }
  return ~c >>> 0;
}

function chunk(type, data) {
  const head = Buffer.alloc(8);
  head.writeUInt32BE(data.length, 0);
  head.write(type, 4, 'latin1');
  const crc = Buffer.alloc(4);
  crc.writeUInt32BE(crc32(Buffer.concat([head.subarray(4), data])));
  return Buffer.concat([head, data, crc]);
}

function png() {
  const size = GRID.length * PNG_SCALE;
  const rows = [];
  for (let y = 0; y < size; y++) {
    const line = [0];  // no filter
    for (let x = 0; x < size; x++) {
      const hex = COLOURS[GRID[Math.floor(y / PNG_SCALE)][Math.floor(x / PNG_SCALE)]];
      line.push(...[1, 3, 5].map((i) => parseInt(hex.slice(i, i + 2), 16)));
    }
    rows.push(Buffer.from(line));
  }
  const header = Buffer.alloc(13);
  header.writeUInt32BE(size, 0);
  header.writeUInt32BE(size, 4);
  header.set([8, 2, 0, 0, 0], 8);  // 8 bits, RGB
  return Buffer.concat([
    Buffer.from([0x89, 0x50, 0x4e, 0x47, 0x0d, 0x0a, 0x1a, 0x0a]),
    chunk('IHDR', header),
    chunk('IDAT', zlib.deflateSync(Buffer.concat(rows), { level: 9 })),
    chunk('IEND', Buffer.alloc(0)),
  ]);
}

fs.writeFileSync(path.join(here, 'quandril.svg'), svg());
fs.writeFileSync(path.join(here, 'quandril-48.png'), png());
