// The whole game in a real headless Chromium: the page served on 127.0.0.1,
// keys typed through the browser, the screen read back from the page.
// Two traders set up, a purchase, a save, a reload, and the saved game
// continued at the same quarter. Keeps a screenshot of the big board and
// measures it: a 4:3 screen of whole pixels in the PC's colours.
import assert from 'node:assert/strict';
import fs from 'node:fs';
import os from 'node:os';
import path from 'node:path';
import { after, before, test } from 'node:test';
import { fileURLToPath } from 'node:url';

import { chromium } from 'playwright-core';

import { startServer } from '../serve.mjs';

import { chromiumOnPath, decodePng, gameOnPage } from './chromium_support.mjs';

const here = path.dirname(fileURLToPath(import.meta.url));
const buildDir = path.resolve(process.env.QUANDRIL_WEB_BUILD || path.join(here, '..', '..', 'build-web'));
const artefactDir = path.resolve(process.env.QUANDRIL_ARTEFACTS || path.join(buildDir, 'artefacts'));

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

const { rows, waitForScreen, whenTaken } = gameOnPage(() => page, pageErrors);

// Each key once the game waits for one, then until the game has taken it:
// keys typed while it is busy are thrown away by design.
async function press(...keys) {
  for (const key of keys) await whenTaken(() => page.keyboard.press(key));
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
  const shot = decodePng(await page.locator('#screen').screenshot({ path: path.join(artefactDir, 'big-board.png') }));

  // As drawn: the canvas (the shot may take in a row of the page around it)
  // at a whole number of pixels per screen pixel, every pixel exactly one of
  // the PC's colours, nothing smoothed; the 40 x 25 cells (grey here) in 4:3
  // inside the blue border.
  const palette = new Set(['000000', '0000aa', '00aa00', '00aaaa', 'aa0000', 'aa00aa', 'aa5500', 'aaaaaa',
                           '555555', '5555ff', '55ff55', '55ffff', 'ff5555', 'ff55ff', 'ffff55', 'ffffff']);
  const hex = (rgb) => rgb.map((v) => v.toString(16).padStart(2, '0')).join('');
  const box = (inside) => {
    let [left, top, right, bottom] = [shot.width, shot.height, -1, -1];
    for (let y = 0; y < shot.height; y++) {
      for (let x = 0; x < shot.width; x++) {
        if (!inside(hex(shot.pixel(x, y)), x, y)) continue;
        [left, top, right, bottom] = [Math.min(left, x), Math.min(top, y), Math.max(right, x), Math.max(bottom, y)];
      }
    }
    return { left, top, right, bottom, width: right - left + 1, height: bottom - top + 1 };
  };
  const canvas = box((colour) => colour !== '1b1b1b');  // the page's own background
  const scale = canvas.width / 432;
  assert.ok(Number.isInteger(scale) && scale >= 2, `the canvas is ${canvas.width} x ${canvas.height} pixels`);
  assert.equal(canvas.height, 324 * scale);
  const cells = box((colour, x, y) => {
    const inCanvas = x >= canvas.left && x <= canvas.right && y >= canvas.top && y <= canvas.bottom;
    if (inCanvas) assert.ok(palette.has(colour), `pixel ${x},${y} is ${colour}, not a PC colour`);
    return inCanvas && colour !== '0000aa';
  });
  assert.equal(cells.width * 3, cells.height * 4, `the 40 x 25 cells take ${cells.width} x ${cells.height}, not 4:3`);
  assert.equal(cells.width, 400 * scale);
  assert.ok(cells.left > canvas.left && cells.top > canvas.top && cells.right < canvas.right &&
            cells.bottom < canvas.bottom, 'a border all round');

  // The guide is linked from the page and served beside it.
  const guide = page.locator('a#guide');
  assert.equal(await guide.getAttribute('href'), 'guide.html');
  const guidePage = await page.request.get(url + 'guide.html');
  assert.equal(guidePage.status(), 200);
  assert.match(await guidePage.text(), /<h1[^>]*>The Quandril investors guide<\/h1>/);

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

test('the hall of fame in the page\'s storage shows beside the screen; ?computer=2 asks for the people only', async () => {
  await page.evaluate(() => localStorage.setItem('quandril/scores',
    'quandril scores 1\n12345678|2|P|2024-05-01|AB|ALICE\n-900|2|C|2024-05-02|C1|COMPUTER 1\n'));
  try {
    await page.setViewportSize({ width: 1400, height: 800 });
    await page.goto(new URL('?computer=2', url).href);
    await waitForScreen({ 24: /^ARE YOU USING A COLOR MONITOR/ }, 'the colour question');
    const shown = await page.locator('#score-rows tr').allTextContents();
    assert.deepEqual(shown, ['1$12,345,678ALICE2024-05-01', '2-$900COMPUTER 1 (computer)2024-05-02']);
    const screen = await page.locator('#screen').boundingBox();
    const scores = await page.locator('#scores').boundingBox();
    assert.ok(scores.x >= screen.x + screen.width, 'beside the screen, on its right');
    await press('n');
    await waitForScreen({ 22: /saved game\?\(Y\/N\)/, 24: /^\? / }, 'the continuation question');
    await press('n');
    await waitForScreen({ 22: /people will play\?\(0-2\)/, 24: /^\? / }, 'the question for the people');
  } finally {
    await page.evaluate(() => localStorage.removeItem('quandril/scores'));
    await page.setViewportSize({ width: 1000, height: 760 });
  }
});

test('a wide page shows the companion panel beside the screen; ?panel=0 and a narrower page leave it out', async () => {
  try {
    await page.setViewportSize({ width: 1700, height: 900 });
    await page.goto(new URL('?seed=1', url).href);
    await waitForScreen({ 24: /^ARE YOU USING A COLOR MONITOR/ }, 'the colour question');
    await press('y', 'n');
    await waitForScreen({ 22: /traders will there be\?\(1-4\)/ }, 'the traders question');
    await line('1');
    await line('AB');
    await line('ALICE');
    await waitForScreen({ 4: /BIG BOARD-YR 1 QTR 1/, 24: /PRESS -C- TO CONTINUE/ }, 'the first big board');
    const codes = (await rows()).slice(6, 16).map((r) => r.slice(1, 4));
    await press('c');
    await waitForScreen({ 1: /^ALICE\(AB\)/, 23: /^ENTER TRANSACTION/ }, 'ALICE\'s statement');
    const panel = await page.evaluate(() => window.quandrilPanelText());
    assert.equal(panel.length, 25);
    assert.match(panel[0], /^ YEAR 1 QTR 1  TURN: ALICE\s*$/);
    assert.match(panel[1], /PRICES, THE LAST 8 QUARTERS/);
    assert.equal(panel[2].trim().split(/\s+/).join(' '), codes.join(' '), 'the board\'s codes over the prices');
    assert.equal(await page.locator('#panel').innerText(), panel.join('\n'), 'the page shows what the game sent');
    const screenBox = await page.locator('#screen').boundingBox();
    const panelBox = await page.locator('#panel').boundingBox();
    const scoresBox = await page.locator('#scores').boundingBox();
    assert.ok(panelBox.x >= screenBox.x + screenBox.width && scoresBox.x >= panelBox.x + panelBox.width,
              'the screen, the panel, the hall of fame, left to right');
    assert.ok(screenBox.width >= 2 * 432, `the screen keeps twice its size: ${screenBox.width}`);
    fs.mkdirSync(artefactDir, { recursive: true });
    await page.screenshot({ path: path.join(artefactDir, 'wide-panel.png') });

    await page.goto(new URL('?seed=1&panel=0', url).href);
    await waitForScreen({ 24: /^ARE YOU USING A COLOR MONITOR/ }, 'the colour question without the panel');
    assert.equal(await page.locator('#panel').isVisible(), false, '?panel=0');
    await page.setViewportSize({ width: 1400, height: 800 });
    await page.goto(new URL('?seed=1', url).href);
    await waitForScreen({ 24: /^ARE YOU USING A COLOR MONITOR/ }, 'the colour question on a narrower page');
    assert.equal(await page.locator('#panel').isVisible(), false, 'no room for it');
  } finally {
    await page.setViewportSize({ width: 1000, height: 760 });
  }
});
