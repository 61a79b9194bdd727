// The web build run under node: the page's own host script with stand-ins
// for the storage and the audio, keys handed in only while the game waits
// (it discards type-ahead before every entry, as the desktop game does).
import fs from 'node:fs';
import path from 'node:path';
import { createRequire } from 'node:module';
import { fileURLToPath } from 'node:url';

const require = createRequire(import.meta.url);
const here = path.dirname(fileURLToPath(import.meta.url));
export const buildDir = path.resolve(process.env.QUANDRIL_WEB_BUILD || path.join(here, '..', '..', 'build-web'));

const host = require(path.join(buildDir, 'host.js'));
const createQuandril = require(path.join(buildDir, 'quandril.js'));
const wasmBinary = fs.readFileSync(path.join(buildDir, 'quandril.wasm'));

export const {
  QuandrilHost, keyFromEvent, browserKeepsDefault, bytesToText, textToBytes, scoresRows, NO_CHARACTER, STORAGE_PREFIX,
  PASTE_START, PASTE_END, attachScreenText,
} = host;
export const touch = require(path.join(buildDir, 'touch.js'));

const sleep = (ms) => new Promise((resolve) => setTimeout(resolve, ms));

// localStorage as a map; refuse = true makes every write fail.
export class MemoryStorage {
  constructor() {
    this.items = new Map();
    this.refuse = false;
  }
  getItem(key) { return this.items.has(key) ? this.items.get(key) : null; }
  setItem(key, value) {
    if (this.refuse) throw new Error('QuotaExceededError');
    this.items.set(key, String(value));
  }
}

// Just enough of an AudioContext to see what would sound.
export class RecordingAudio {
  constructor() {
    this.state = 'running';
    this.destination = {};
    this.oscillators = [];
    this.started = process.hrtime.bigint();
  }
  get currentTime() { return Number(process.hrtime.bigint() - this.started) / 1e9; }
  createGain() { return { gain: { value: 1 }, connect() {} }; }
  createOscillator() {
    const osc = {
      type: 'sine', hertz: null, start: null, stop: null,
      frequency: { setValueAtTime(value) { osc.hertz = value; } },
      connect() {},
      start(t) { osc.start = t; },
      stop(t) { osc.stop = t; },
    };
    this.oscillators.push(osc);
    return osc;
  }
  resume() { return Promise.resolve(); }
}

export async function startGame({ storage = new MemoryStorage(), audio = null, seed = 1, computers = null, speed = null } = {}) {
  const failures = [];
  const h = new QuandrilHost({
    storage,
    audioContext: audio ? () => audio : null,
    seed,
    computers,
    speed,
    onFailure: (message) => failures.push(message),
  });
  if (audio) h.unlockAudio();
  await createQuandril({ quandrilHost: h, wasmBinary, print() {}, printErr() {} });

  const game = {
    host: h,
    storage,
    failures,
    rows: () => h.screenText(),
    row: (n) => h.screenText()[n - 1],
    async waitForKey(timeoutMs = 60000) {
      const end = Date.now() + timeoutMs;
      while (!h.waiting) {
        if (failures.length) throw new Error('the game stopped: ' + failures[0]);
        if (Date.now() > end) throw new Error('the game never waited for a key:\n' + h.screenText().join('\n'));
        await sleep(5);
      }
    },
    // Each key once the game waits for it, then until the game has taken it.
    async press(...keys) {
      for (const key of keys) {
        await game.waitForKey();
        const reads = h.keyReads;
        h.pressKey(typeof key === 'string' ? key.codePointAt(0) : key);
        while (h.keyReads === reads) await sleep(1);
      }
    },
    async line(text) {
      await game.press(...Array.from(text), 13);
    },
    // Until the screen shows what the test looks for, the game waiting or not.
    async waitForScreen(matches, timeoutMs = 30000) {
      const end = Date.now() + timeoutMs;
      while (!matches(h.screenText())) {
        if (failures.length) throw new Error('the game stopped: ' + failures[0]);
        if (Date.now() > end) throw new Error('the screen never came:\n' + h.screenText().join('\n'));
        await sleep(5);
      }
    },
    async waitForFailure(timeoutMs = 30000) {
      const end = Date.now() + timeoutMs;
      while (failures.length === 0 && Date.now() < end) await sleep(5);
      return failures[0];
    },
  };
  return game;
}

// The probe (web_probe.cpp): the web keys and speaker alone. Returns the
// host, the lines the probe printed, and a promise for its end.
export async function startProbe({ audio = null } = {}) {
  const createWebProbe = require(path.join(buildDir, 'tests', 'web_probe.js'));
  const lines = [];
  let finished;
  const done = new Promise((resolve) => { finished = resolve; });
  const h = new QuandrilHost({ storage: null, audioContext: audio ? () => audio : null });
  if (audio) h.unlockAudio();
  await createWebProbe({
    quandrilHost: h,
    wasmBinary: fs.readFileSync(path.join(buildDir, 'tests', 'web_probe.wasm')),
    print(text) {
      lines.push(text);
      if (text === 'done') finished();
    },
    printErr() {},
  });
  return { host: h, lines, done };
}
