// A stand-in for quandril-server's browsers' door, for the page's network
// mode: it serves the page's files from web/ (marked as the door marks
// them) and speaks the door's protocol over a WebSocket at /door, with as
// little of RFC 6455 as a browser needs. The test drives it: it sees every
// message the page sends and sends what the test tells it to.
import crypto from 'node:crypto';
import fs from 'node:fs';
import http from 'node:http';
import path from 'node:path';
import { fileURLToPath } from 'node:url';

const here = path.dirname(fileURLToPath(import.meta.url));
const webDir = path.join(here, '..');
const FILES = {
  '/host.js': 'text/javascript; charset=utf-8',
  '/touch.js': 'text/javascript; charset=utf-8',
  '/net.js': 'text/javascript; charset=utf-8',
};
const GUID = '258EAFA5-E914-47DA-95CA-C5AB0DC85B11';

export const SERVER = { HELLO: 1, CELLS: 2, STATUS: 3, PANEL: 4, BELL: 5, FAREWELL: 6, SEAT: 7, MOVED: 8, TURN: 9 };
export const PAGE = { JOIN: 1, KEYS: 2, PASTE: 3, CHAT: 4 };

// Glyphs of a few codes beyond ASCII, enough to see the table used.
export const GLYPHS = Array.from({ length: 256 }, (_, c) => (c >= 32 && c < 127 ? c : 0x20));
GLYPHS[1] = 0x263a;    // the smiling face
GLYPHS[0x82] = 0xe9;   // é
GLYPHS[0xdb] = 0x2588; // the full block

// flags 1: the server takes chat lines.
export function hello(version = 2, flags = 1) {
  const m = Buffer.alloc(3 + 512);
  m[0] = SERVER.HELLO;
  m[1] = version;
  m[2] = flags;
  GLYPHS.forEach((g, c) => m.writeUInt16BE(g, 3 + 2 * c));
  return m;
}

// A cells message: rows (1-based row number to text) written from column 1
// in attribute attr, the cursor at row, col.
export function cells(rows, { attr = 0x07, border = 0, cursor = [1, 1] } = {}) {
  const parts = [Buffer.from([SERVER.CELLS, border, cursor[0], cursor[1], 1])];
  for (const [row, text] of Object.entries(rows)) {
    const run = Buffer.alloc(3 + 2 * text.length);
    run.writeUInt16BE((Number(row) - 1) * 40, 0);
    run[2] = text.length;
    for (let i = 0; i < text.length; i++) {
      run[3 + 2 * i] = text.charCodeAt(i);
      run[4 + 2 * i] = attr;
    }
    parts.push(run);
  }
  return Buffer.concat(parts);
}

export const status = (text) => Buffer.concat([Buffer.from([SERVER.STATUS]), Buffer.from(text, 'latin1')]);
export const bell = () => Buffer.from([SERVER.BELL]);
export const turn = () => Buffer.from([SERVER.TURN]);
export const farewell = (text) => Buffer.concat([Buffer.from([SERVER.FAREWELL]), Buffer.from(text, 'latin1')]);
export const seat = (token, back) => Buffer.concat([Buffer.from([SERVER.SEAT]), token, Buffer.from(back, 'latin1')]);
export const moved = (back) => Buffer.concat([Buffer.from([SERVER.MOVED]), Buffer.from(back, 'latin1')]);

function frame(payload) {
  const head = payload.length < 126 ? Buffer.from([0x82, payload.length])
    : Buffer.from([0x82, 126, payload.length >> 8, payload.length & 255]);
  return Buffer.concat([head, payload]);
}

// Client frames as they arrive: masked, unfragmented in what a page sends.
function readFrames(state, chunk, onMessage, onClose) {
  state.buffer = Buffer.concat([state.buffer, chunk]);
  for (;;) {
    const b = state.buffer;
    if (b.length < 2) return;
    let length = b[1] & 127;
    let at = 2;
    if (length === 126) {
      if (b.length < 4) return;
      length = b.readUInt16BE(2);
      at = 4;
    } else if (length === 127) {
      onClose();
      return;
    }
    if (b.length < at + 4 + length) return;
    const mask = b.subarray(at, at + 4);
    const payload = Buffer.from(b.subarray(at + 4, at + 4 + length));
    for (let i = 0; i < payload.length; i++) payload[i] ^= mask[i % 4];
    state.buffer = b.subarray(at + 4 + length);
    const opcode = b[0] & 15;
    if (opcode === 8) {
      onClose();
      return;
    }
    if (opcode === 2) onMessage(payload);
  }
}

// Resolves with { url, requests, connections, close() }. onJoin(socket,
// join) answers each join; socket.send(buffer), socket.messages (what the
// page sent after its join, decoded by kind), socket.end().
export function startFakeDoor(onJoin) {
  const requests = [];
  const connections = [];
  const raws = new Set();
  const server = http.createServer((request, response) => {
    const url = new URL(request.url, 'http://127.0.0.1');
    requests.push(url.pathname);
    if (/^\/[A-Za-z0-9-]*$/.test(url.pathname)) {
      const page = fs.readFileSync(path.join(webDir, 'index.html'), 'utf8').replace('<html', '<html data-door="web"');
      response.writeHead(200, { 'Content-Type': 'text/html; charset=utf-8', 'Cache-Control': 'no-store' });
      response.end(page);
    } else if (FILES[url.pathname]) {
      response.writeHead(200, { 'Content-Type': FILES[url.pathname], 'Cache-Control': 'no-store' });
      response.end(fs.readFileSync(path.join(webDir, url.pathname)));
    } else {
      response.writeHead(404, { 'Content-Type': 'text/plain' });
      response.end('not found\n');
    }
  });
  server.on('upgrade', (request, raw) => {
    const key = request.headers['sec-websocket-key'];
    const accept = crypto.createHash('sha1').update(key + GUID).digest('base64');
    raw.write('HTTP/1.1 101 Switching Protocols\r\nUpgrade: websocket\r\nConnection: Upgrade\r\n' +
              `Sec-WebSocket-Accept: ${accept}\r\n\r\n`);
    raws.add(raw);
    const socket = {
      messages: [],
      closed: false,
      send: (payload) => raw.write(frame(payload)),
      end: () => { raw.end(Buffer.from([0x88, 0])); },
    };
    connections.push(socket);
    const state = { buffer: Buffer.alloc(0) };
    let joined = false;
    raw.on('data', (chunk) => readFrames(state, chunk, (m) => {
      if (!joined && m[0] === PAGE.JOIN) {
        joined = true;
        const tokenLength = m[2];
        onJoin(socket, {
          version: m[1],
          token: tokenLength ? Buffer.from(m.subarray(3, 3 + tokenLength)) : null,
          path: m.subarray(3 + tokenLength).toString('latin1'),
        });
      } else {
        socket.messages.push({ kind: m[0], codes: Array.from(m.subarray(1)) });
      }
    }, () => raw.end()));
    raw.on('close', () => { socket.closed = true; });
    raw.on('error', () => {});
  });
  return new Promise((resolve) => {
    server.listen(0, '127.0.0.1', () => {
      resolve({
        url: `http://127.0.0.1:${server.address().port}/`,
        requests,
        connections,
        close: () => new Promise((done) => {
          for (const raw of raws) raw.destroy();
          server.closeAllConnections();
          server.close(done);
        }),
      });
    });
  });
}
