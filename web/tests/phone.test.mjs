// The page on a phone: Chromium with touch at 390 x 844 CSS pixels (three
// device pixels to one). From the colour question to the first statement
// and a purchase by taps on the page's keys alone, then a sale typed on the
// phone's own keyboard. The screen must fill the width, stay crisp, and sit
// beside the keys when the phone is turned. Screenshots are kept in
// artefacts/phone of the build.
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
const shotDir = path.join(path.resolve(process.env.QUANDRIL_ARTEFACTS || path.join(buildDir, 'artefacts')), 'phone');

const PHONE = { width: 390, height: 844 };
const PALETTE = new Set(['000000', '0000aa', '00aa00', '00aaaa', 'aa0000', 'aa00aa', 'aa5500', 'aaaaaa',
                         '555555', '5555ff', '55ff55', '55ffff', 'ff5555', 'ff55ff', 'ffff55', 'ffffff']);

let server;
let url;
let context;
let page;
let userDataDir;
const pageErrors = [];
const { rows, waitForScreen, whenTaken } = gameOnPage(() => page, pageErrors);

before(async () => {
  ({ server, url } = await startServer(buildDir));
  userDataDir = fs.mkdtempSync(path.join(os.tmpdir(), 'quandril-phone-'));
  const asRoot = typeof process.getuid === 'function' && process.getuid() === 0;
  context = await chromium.launchPersistentContext(userDataDir, {
    executablePath: chromiumOnPath(),
    headless: false,  // the flags below say headless
    chromiumSandbox: !asRoot,
    args: ['--headless', '--disable-gpu', '--disable-background-networking', '--disable-component-update',
           '--disable-sync', '--no-first-run'],
    viewport: PHONE,
    deviceScaleFactor: 3,
    isMobile: true,
    hasTouch: true,
  });
  page = context.pages()[0] || await context.newPage();
  page.on('pageerror', (e) => pageErrors.push(e.message));
  fs.mkdirSync(shotDir, { recursive: true });
});

after(async () => {
  if (context) await context.close();
  if (server) server.close();
  if (userDataDir) fs.rmSync(userDataDir, { recursive: true, force: true });
});

// A tap on the page's key with this label (the first shown, where a letter
// is also an answer key), taken by the game.
const key = (label) => page.locator('#keys button:visible')
  .filter({ hasText: new RegExp(`^${label.replace(/[?$*/]/g, '\\$&')}$`) }).first();
async function tap(...labels) {
  for (const label of labels) await whenTaken(() => key(label).tap());
}
const tapWord = (text) => tap(...Array.from(text));

// The page as the phone shows it, and the screen alone, decoded.
async function screenshot(name) {
  await page.screenshot({ path: path.join(shotDir, `page-${name}`) });
  return decodePng(await page.locator('#screen').screenshot({ path: path.join(shotDir, name) }));
}

// Every pixel inside the canvas (its outermost device pixels may meet the
// page's background) is one of the PC's colours: scaled, never smoothed.
function assertCrisp(shot, what) {
  const hex = (rgb) => rgb.map((v) => v.toString(16).padStart(2, '0')).join('');
  for (let y = 1; y < shot.height - 1; y++) {
    for (let x = 1; x < shot.width - 1; x++) {
      const colour = hex(shot.pixel(x, y));
      if (!PALETTE.has(colour)) assert.fail(`${what}: pixel ${x},${y} is ${colour}, not a PC colour`);
    }
  }
}

test('a phone plays from the colour question to a purchase by taps, and types on its own keyboard', async () => {
  await page.goto(new URL('?seed=1', url).href);  // the same market every run
  await waitForScreen({ 24: /^ARE YOU USING A COLOR MONITOR \?\(Y\/N\)/ }, 'the colour question');
  assert.ok(await page.locator('#keys').isVisible(), 'the keys show on a touch screen');
  const screenBox = await page.locator('#screen').boundingBox();
  assert.ok(screenBox.width >= 0.9 * PHONE.width, `the screen is ${screenBox.width} of ${PHONE.width} pixels wide`);
  assert.ok(Math.abs(screenBox.width * 324 - screenBox.height * 432) < 432, 'in the screen\'s own proportions');
  const keysBox = await page.locator('#keys').boundingBox();
  assert.ok(keysBox.y >= screenBox.y + screenBox.height - 1, 'the keys below the screen');
  assert.ok(keysBox.y + keysBox.height <= PHONE.height, 'the keys on the first page, without scrolling');
  assert.equal(await page.locator('#screen').evaluate((c) => getComputedStyle(c).imageRendering), 'pixelated');
  assertCrisp(await screenshot('colour-question.png'), 'the colour question');

  await tap('Y');
  await waitForScreen({ 22: /saved game\?\(Y\/N\)/, 24: /^\? / }, 'the continuation question');
  await tap('N');
  await waitForScreen({ 22: /traders will there be\?\(1-4\)/ }, 'the traders question');
  await tap('1', 'Enter');
  await tapWord('AB');
  await tap('Enter');
  await tapWord('ALICE');
  await tap('Enter');

  await waitForScreen({ 4: /\*\* BIG BOARD-YR 1 QTR 1 \*\*/, 24: /PRESS -C- TO CONTINUE/ }, 'the first big board');
  const codes = (await rows()).slice(6, 16).map((r) => r.slice(1, 4));
  assertCrisp(await screenshot('big-board.png'), 'the big board');
  await tap('C');  // a lone trader has no summary: the statement comes next

  await waitForScreen({ 1: /^ALICE\(AB\)/, 23: /^ENTER TRANSACTION\?\(INV\/B<>S\/SHRS\)/ }, 'ALICE\'s statement');
  const words = await page.locator('#keys .words button').allTextContents();
  assert.deepEqual(words.slice(0, 10), codes, 'the board\'s codes as words');
  const code = codes[0];
  await tap(code);  // one tap for the whole word
  await waitForScreen({ 24: new RegExp(`^\\? ${code}\\s*$`) }, 'the word at the entry');
  await tap('/', 'B', '/', '1', '0', '0', '0', 'Enter');
  await waitForScreen({ 4: new RegExp(`^ ${code} .*\\s1000\\s+\\$`), 23: /^ENTER TRANSACTION/ }, 'the purchase');
  assertCrisp(await screenshot('statement.png'), 'the statement');
  assert.equal(await page.evaluate(() => document.activeElement.id), 'typing', 'the input kept the focus');

  // The phone's keyboard types into the input: a word at once (as a
  // swiped or suggested word comes), a single character, a Backspace.
  await whenTaken(() => page.keyboard.insertText(`${code}/S/59`));
  await waitForScreen({ 24: new RegExp(`^\\? ${code}/S/59\\s*$`) }, 'the phone\'s word at the entry');
  await whenTaken(() => page.locator('#typing').evaluate((input) => {
    input.value = input.value.slice(0, -1);
    input.dispatchEvent(new InputEvent('input', { inputType: 'deleteContentBackward' }));
  }));
  await whenTaken(() => page.keyboard.insertText('0'));
  await whenTaken(() => page.keyboard.insertText('0'));
  await waitForScreen({ 24: new RegExp(`^\\? ${code}/S/500\\s*$`) }, 'the corrected entry');
  await tap('Enter');
  await waitForScreen({ 4: new RegExp(`^ ${code} .*\\s500\\s+\\$`), 23: /^ENTER TRANSACTION/ }, 'the sale');
  assert.equal(await page.locator('#typing').inputValue(), ' ', 'the input emptied after each change');

  // Turned on its side: the screen's height, the keys beside it.
  await page.setViewportSize({ width: PHONE.height, height: PHONE.width });
  await page.waitForFunction(() => document.body.classList.contains('landscape'));
  const wide = await page.locator('#screen').boundingBox();
  const wideKeys = await page.locator('#keys').boundingBox();
  assert.ok(wide.height >= 0.9 * PHONE.width, `the screen is ${wide.height} of ${PHONE.width} pixels high`);
  assert.ok(wide.y <= 1, `the screen at the top, not at ${wide.y}`);
  assert.ok(wideKeys.x >= wide.x + wide.width - 1, 'the keys beside the screen');
  assert.ok(wideKeys.width >= 250 && wideKeys.y + wideKeys.height <= PHONE.width + 1,
            `the keys beside it fit: ${JSON.stringify(wideKeys)}`);
  assertCrisp(await screenshot('statement-landscape.png'), 'the turned statement');

  assert.deepEqual(pageErrors, []);
  assert.equal(await page.evaluate(() => window.quandrilFailure()), null);
});

// Every control a finger can reach (a key, the guide's link, the entry over
// the screen) is at least 44 x 44 CSS pixels.
async function assertTouchTargets(what) {
  const small = await page.evaluate(() => Array.from(document.querySelectorAll('button, a, input'))
    .map((e) => ({ e, box: e.getBoundingClientRect() }))
    .filter(({ e, box }) => box.width > 0 && box.height > 0 && getComputedStyle(e).visibility !== 'hidden')
    .filter(({ box }) => box.width < 44 || box.height < 44)
    .map(({ e, box }) => `${e.tagName} "${e.textContent || e.id}" ${box.width.toFixed(1)}x${box.height.toFixed(1)}`));
  assert.deepEqual(small, [], `${what}: touch targets under 44 x 44`);
}

const shownAnswers = () => page.locator('#keys .answers button:visible').allTextContents();
const readerRows = () => page.locator('#screen-text').evaluate((e) => e.textContent.split('\n'));
const readerMessage = () => page.locator('#screen-message').textContent();

test('keys a finger hits, answers only where asked, Enter out of the help screen, the screen as text', async () => {
  await page.setViewportSize(PHONE);
  await page.goto(new URL('?seed=1', url).href);
  await waitForScreen({ 24: /^ARE YOU USING A COLOR MONITOR \?\(Y\/N\)/ }, 'the colour question');
  assert.deepEqual(await shownAnswers(), ['Y', 'N'], 'a yes or no');
  await assertTouchTargets('the colour question, upright');
  await tap('Y', 'N');
  await waitForScreen({ 22: /traders will there be\?\(1-4\)/ }, 'the traders question');
  assert.deepEqual(await shownAnswers(), [], 'no answer keys for a count');
  await tap('1', 'Enter');
  await tapWord('AB');
  await tap('Enter');
  await tapWord('ALICE');  // its C is the letter: no C is asked here
  await tap('Enter');
  await waitForScreen({ 4: /BIG BOARD-YR 1 QTR 1/, 24: /PRESS -C- TO CONTINUE/ }, 'the first big board');
  assert.deepEqual(await shownAnswers(), ['C', 'S'], 'a lone trader may save here');
  assert.ok(await page.locator('#keys .words').isHidden(), 'no words away from the transaction prompt');
  await tap('C');

  await waitForScreen({ 23: /^ENTER TRANSACTION/ }, 'the statement');
  assert.deepEqual(await shownAnswers(), ['?'], 'the help screen is the prompt\'s answer');
  assert.ok(await page.locator('#keys .words').isVisible(), 'the words at the prompt');
  await assertTouchTargets('the statement, upright');

  // The screen as text, drawing left out, and its message row live.
  const screen = await rows();
  assert.deepEqual(await readerRows(), screen.map((r) => r.replace(/[\u2500-\u259f]/g, ' ').replace(/\s+/g, ' ').trim()));
  assert.equal(await page.locator('#screen-message').getAttribute('aria-live'), 'polite');
  await tapWord('IRA/B/5');
  await tap('Enter');
  await waitForScreen({ 21: /NO IRA TRANSACTIONS UNTIL QTR 4/, 23: /^ENTER TRANSACTION/ }, 'the refusal');
  assert.equal(await readerMessage(), '>>>NO IRA TRANSACTIONS UNTIL QTR 4<<<');

  // ? and Enter show the help screen; Enter takes the player back, as at
  // the terminal.
  await tap('?', 'Enter');
  await waitForScreen({ 25: /PRESS ANY KEY TO RETURN/ }, 'the help screen');
  assert.deepEqual(await shownAnswers(), []);
  await tap('Enter');
  await waitForScreen({ 23: /^ENTER TRANSACTION/, 24: /^\? *$/ }, 'the statement again');
  await page.screenshot({ path: path.join(shotDir, 'page-statement-keys.png') });

  await page.setViewportSize({ width: PHONE.height, height: PHONE.width });
  await page.waitForFunction(() => document.body.classList.contains('landscape'));
  await assertTouchTargets('the statement, turned');
  const enter = await key('Enter').boundingBox();
  assert.ok(enter.y + enter.height <= PHONE.width + 1, `Enter in sight beside the screen: ${JSON.stringify(enter)}`);
  await page.screenshot({ path: path.join(shotDir, 'page-statement-keys-landscape.png') });
  await tap('Enter');  // the phone's Enter ends the turn from there too
  assert.deepEqual(pageErrors, []);
});
