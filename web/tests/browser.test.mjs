// The whole game in a real headless Chromium: the page served on 127.0.0.1,
// keys typed through the browser, the screen read back from the page.
// Two traders set up, a purchase, a save, a reload, and the saved game
// continued at the same quarter. Keeps a screenshot of the big board.
import assert from 'node:assert/strict';
import fs from 'node:fs';
import os from 'node:os';
import path from 'node:path';
import { after, before, test } from 'node:test';
import { fileURLToPath } from 'node:url';

import { chromium } from 'playwright-core';

import { startServer } from '../serve.mjs';

const here = path.dirname(fileURLToPath(import.meta.url));
const buildDir = path.resolve(process.env.QUANDRIL_WEB_BUILD || path.join(here, '..', '..', 'build-web'));
const artefactDir = path.resolve(process.env.QUANDRIL_ARTEFACTS || path.join(buildDir, 'artefacts'));

// The news ticker runs at its own pace: a long message takes many seconds.
const SCREEN_TIMEOUT_MS = Number(process.env.QUANDRIL_SCREEN_TIMEOUT_MS || 120000);

function chromiumOnPath() {
  for (const dir of (process.env.PATH || '').split(path.delimiter)) {
    for (const name of ['chromium', 'chromium-browser']) {
      const file = path.join(dir, name);
      try {
        fs.accessSync(file, fs.constants.X_OK);
        return file;
      } catch {
        // not here
      }
    }
  }
  throw new Error('chromium is not on PATH (apt-get install chromium)');
}

let server;
let url;
let context;
let page;
let userDataDir;
const pageErrors = [];

before(async () => {
  ({ server, url } = await startServer(buildDir));
  userDataDir = fs.mkdtempSync(path.join(os.tmpdir(), 'quandril-chromium-'));
  const asRoot = typeof process.getuid === 'function' && process.getuid() === 0;
  context = await chromium.launchPersistentContext(userDataDir, {
    executablePath: chromiumOnPath(),
    headless: false,  // the flags below say headless, exactly as wanted
    chromiumSandbox: !asRoot,  // --no-sandbox only as root
    args: ['--headless', '--disable-gpu', '--disable-background-networking', '--disable-component-update',
           '--disable-sync', '--no-first-run'],
    viewport: { width: 1000, height: 760 },
  });
  page = context.pages()[0] || await context.newPage();
  page.on('pageerror', (e) => pageErrors.push(e.message));
});

after(async () => {
  if (context) await context.close();
  if (server) server.close();
  if (userDataDir) fs.rmSync(userDataDir, { recursive: true, force: true });
});

const rows = () => page.evaluate(() => window.quandrilScreenText());

// Until the screen matches (rows: 1-based row number to a regular expression)
// and the game waits for a key.
async function waitForScreen(want, what) {
  const sources = Object.entries(want).map(([row, re]) => [Number(row), re.source]);
  try {
    await page.waitForFunction((checks) => {
      if (!window.quandrilScreenText || !window.quandrilWaitingForKey()) return false;
      const text = window.quandrilScreenText();
      return checks.every(([row, source]) => new RegExp(source).test(text[row - 1]));
    }, sources, { timeout: SCREEN_TIMEOUT_MS, polling: 50 });
  } catch (e) {
    const failure = await page.evaluate(() => window.quandrilFailure && window.quandrilFailure());
    throw new Error(`waiting for ${what}: ${e.message}\nfailure: ${failure}\npage errors: ${pageErrors.join('; ')}\n` +
                    (await rows()).map((r, i) => String(i + 1).padStart(2) + '|' + r + '|').join('\n'));
  }
}

// Each key once the game waits for one, then until the game has taken it:
// keys typed while it is busy are thrown away by design.
async function press(...keys) {
  for (const key of keys) {
    await page.waitForFunction(() => window.quandrilWaitingForKey(), null, { timeout: SCREEN_TIMEOUT_MS, polling: 10 });
    const reads = await page.evaluate(() => window.quandrilKeyReads());
    await page.keyboard.press(key);
    await page.waitForFunction((n) => window.quandrilKeyReads() > n, reads, { timeout: 10000, polling: 10 });
  }
}

async function line(text) {
  await press(...Array.from(text), 'Enter');
}

const cell = (row, col) => page.evaluate(([r, c]) => window.quandrilCell(r, c), [row, col]);

// Trader 1's holding of investment k on the trader summary (right-aligned to column 18).
const summaryHolding = (text, k) => Number(text[k + 6 - 1].slice(11, 18).trim());

test('two traders buy, save, reload and continue the saved game in Chromium', async () => {
  await page.goto(url);
  await waitForScreen({ 24: /^ARE YOU USING A COLOR MONITOR \?\(Y\/N\)/ }, 'the colour question');
  await press('y');

  await waitForScreen({ 1: /^═{40}$/, 24: /^\? / }, 'the continuation question');
  await press('n');
  await waitForScreen({ 22: /traders will there be\?\(1-4\)/ }, 'the traders question');
  await line('2');
  await line('AB');
  await line('ALICE');
  await line('CD');
  await line('BOB');

  await waitForScreen({ 4: /\*\* BIG BOARD-YR 1 QTR 1 \*\*/, 24: /PRESS -C- TO CONTINUE/ }, 'the first big board');
  const board = await rows();
  assert.match(board[4], /^ INV\s+TYPE\s+P\/S\s+NPC\s+EAP/);
  const code = board[6].slice(1, 4);
  assert.match(code, /^[A-Z]{3}$/, 'the first investment\'s code');
  for (let k = 1; k <= 10; k++) assert.match(board[k + 5], /^ [A-Z]{3} .*\d+\s+-?\d+\s+-?\d+\s*$/, `investment ${k}`);
  assert.equal(board[20], ' ' + '═'.repeat(38) + ' ');
  assert.deepEqual(await cell(4, 8), { code: 42, fg: 0, bg: 7 }, 'the board in the panel colours');
  assert.equal(await page.evaluate(() => window.quandrilHost.border), 1);
  fs.mkdirSync(artefactDir, { recursive: true });
  await page.locator('#screen').screenshot({ path: path.join(artefactDir, 'big-board.png') });

  await press('c');
  await waitForScreen({ 4: /TRADER SUMMARY\s+YR> 1\s+QTR> 1 /, 24: /^PRESS -C- TO CONTINUE OR S TO SAVE GAME/ }, 'the summary');
  await press('c');

  // Trader 1 buys 1000 shares of the first investment.
  await waitForScreen({ 1: /^ALICE\(AB\)/, 23: /^ENTER TRANSACTION\?\(INV\/B<>S\/SHRS\)/ }, 'ALICE\'s statement');
  await line(`${code}/B/1000`);
  await waitForScreen({ 4: new RegExp(`^ ${code} .*\\s1000\\s+\\$`), 23: /^ENTER TRANSACTION/ }, 'the purchase on the statement');
  const statement = await rows();
  const price = Number(statement[3].slice(4, 11).trim());
  const cash = Number(statement[17].slice(14, 21).trim());
  assert.ok(price > 0, 'a price on the holding row');
  assert.ok(cash < 1000, `cash went down: ${cash}`);
  await line('');  // ends ALICE's turn
  await waitForScreen({ 1: /^BOB\(CD\)/, 23: /^ENTER TRANSACTION/ }, 'BOB\'s statement');
  await line('');

  // The market moves; the next quarter opens. Save there.
  await waitForScreen({ 4: /BIG BOARD-YR 1 QTR 2/, 24: /PRESS -C- TO CONTINUE/ }, 'the second quarter');
  await press('c');
  await waitForScreen({ 4: /TRADER SUMMARY\s+YR> 1\s+QTR> 2 /, 24: /OR S TO SAVE GAME/ }, 'the second summary');
  const savedSummary = await rows();
  const holding = summaryHolding(savedSummary, 1);
  assert.ok(holding > 0, `ALICE's holding shows on the summary: ${savedSummary[6]}`);
  await press('s');
  await waitForScreen({ 22: /press -c-/ }, 'the save prompt');
  await press('c');
  await waitForScreen({ 4: /BIG BOARD-YR 1 QTR 2/, 24: /PRESS -C- TO CONTINUE/ }, 'the quarter again after the save');
  const stored = await page.evaluate(() => localStorage.getItem('quandril/QUANSAVE.DAT'));
  assert.ok(stored && stored.split('\r\n').length === 339 + 12 * 2 + 1, 'the save, in the page\'s storage');

  // A reload starts the program afresh; the saved game is still there.
  await page.reload();
  await waitForScreen({ 24: /^ARE YOU USING A COLOR MONITOR/ }, 'the colour question after the reload');
  await press('y');
  await waitForScreen({ 24: /^\? / }, 'the continuation question after the reload');
  await press('y');
  await waitForScreen({ 22: /press -c-/ }, 'the load prompt');
  await press('c');
  await waitForScreen({ 4: /\*\* BIG BOARD-YR 1 QTR 2 \*\*/, 24: /PRESS -C- TO CONTINUE/ }, 'the saved quarter');
  await press('c');
  await waitForScreen({ 4: /TRADER SUMMARY\s+YR> 1\s+QTR> 2 /, 24: /OR S TO SAVE GAME/ }, 'the saved summary');
  const loadedSummary = await rows();
  assert.match(loadedSummary[4], /^ INV\s+P\/S\s+AB\s+CD/);
  assert.equal(summaryHolding(loadedSummary, 1), holding, 'ALICE\'s holding came back');
  assert.equal(loadedSummary[6].slice(0, 11), savedSummary[6].slice(0, 11), 'the same price');

  assert.deepEqual(pageErrors, []);
  assert.equal(await page.evaluate(() => window.quandrilFailure()), null);
});

test('a damaged reference data file shows its message on the page', async () => {
  await page.evaluate(() => localStorage.setItem('quandril/QUANDAT1.DAT', 'not the reference data\r\n'));
  try {
    await page.reload();
    await waitForScreen({ 24: /^ARE YOU USING A COLOR MONITOR/ }, 'the colour question');
    await press('n');
    const failure = page.locator('#failure');
    await failure.waitFor({ state: 'visible', timeout: 10000 });
    assert.match(await failure.textContent(), /^QUANDAT1\.DAT \(in the browser's storage\): /);
  } finally {
    await page.evaluate(() => localStorage.removeItem('quandril/QUANDAT1.DAT'));
  }
});
