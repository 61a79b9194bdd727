// The page's network mode against a stand-in for the server's door
// (fake_door.mjs): a phone-sized Chromium with touch loads no WebAssembly,
// draws the cells it is sent with the page's renderer, sends taps as code
// page 437 keys and a word as one paste, vibrates at its turn and not at the
// bell, shows the status line and sends a chat line; its seat's token is
// kept for that game and offered again after a reload, a page opened at "/"
// moves to the game's path, and a rematch moves it and its token to the new
// game's. The decoder refuses what is not one of the server's messages.
import assert from 'node:assert/strict';
import fs from 'node:fs';
import { createRequire } from 'node:module';
import os from 'node:os';
import path from 'node:path';
import { after, before, describe, test } from 'node:test';

import { chromium } from 'playwright-core';

import { chromiumOnPath } from './chromium_support.mjs';
import { PAGE, bell, cells, farewell, hello, moved, seat, startFakeDoor, status, turn } from './fake_door.mjs';

const require = createRequire(import.meta.url);
const net = require('../net.js');

const WAIT_MS = 60000;
const until = async (check, what) => {
  for (let i = 0; ; i++) {
    const value = await check();
    if (value) return value;
    if (i * 20 > WAIT_MS) throw new Error(`waiting for ${what}`);
    await new Promise((resolve) => setTimeout(resolve, 20));
  }
};

describe('the server\'s messages as the page reads them', () => {
  test('well-formed ones', () => {
    const h = net.decodeServerMessage(hello());
    assert.equal(h.kind, 'hello');
    assert.equal(h.glyphs[1], 0x263a);
    assert.equal(h.chat, true);
    assert.equal(net.decodeServerMessage(hello(1, 0)).chat, false);
    const c = net.decodeServerMessage(cells({ 2: 'AB' }, { attr: 0x1e, cursor: [2, 3] }));
    assert.deepEqual([c.cursorRow, c.cursorCol, c.runs.length, c.runs[0].start], [2, 3, 1, 40]);
    assert.deepEqual(Array.from(c.runs[0].cells), [65, 0x1e, 66, 0x1e]);
    assert.deepEqual(net.decodeServerMessage(seat(Buffer.alloc(16, 7), 'K7QX2M')).path, 'K7QX2M');
    assert.deepEqual(net.decodeServerMessage(moved('watch-K7QX2M')), { kind: 'moved', path: 'watch-K7QX2M' });
    assert.deepEqual(net.decodeServerMessage(turn()), { kind: 'turn' });
    assert.deepEqual(net.decodeServerMessage(bell()), { kind: 'bell' });
  });

  test('anything else is refused', () => {
    const good = cells({ 1: 'A' });
    for (const bad of [
      [], [11], [1, 1], good.subarray(0, 4), good.subarray(0, good.length - 1),
      [2, 0, 26, 1, 1], [2, 16, 1, 1, 1], [2, 0, 1, 1, 1, 0x03, 0xe7, 2, 65, 7, 65, 7],
      [4, 2, 2, 65], [5, 0], [7, 1, 2, 3], Buffer.concat([seat(Buffer.alloc(16), ''), Buffer.from('/x')]),
      [8], moved('K7Q/../x'), moved('K7Q%2F'), moved('A'.repeat(65)), [9, 0], [10],
      Buffer.alloc(4097, 3),
    ]) {
      assert.equal(net.decodeServerMessage(Uint8Array.from(bad)), null, JSON.stringify(Array.from(bad)));
    }
  });
});

describe('a phone in the network mode', () => {
  let door;
  let context;
  let page;
  let userDataDir;
  const joins = [];
  const pageErrors = [];
  const TOKEN = Buffer.from('00112233445566778899aabbccddeeff', 'hex');

  before(async () => {
    door = await startFakeDoor((socket, join) => {
      joins.push(join);
      socket.send(hello());
      socket.send(cells({ 1: 'THE SERVER\'S GAME', 2: '\u00db' }, { cursor: [3, 1] }));
      socket.send(status('WAITING FOR ALICE'));
      if (join.path === '') socket.send(seat(TOKEN, 'K7QX2M'));
    });
    userDataDir = fs.mkdtempSync(path.join(os.tmpdir(), 'quandril-net-'));
    const asRoot = typeof process.getuid === 'function' && process.getuid() === 0;
    context = await chromium.launchPersistentContext(userDataDir, {
      executablePath: chromiumOnPath(),
      headless: false,  // the flags below say headless
      chromiumSandbox: !asRoot,
      args: ['--headless', '--disable-gpu', '--disable-background-networking', '--disable-component-update',
             '--disable-sync', '--no-first-run'],
      viewport: { width: 390, height: 844 },
      deviceScaleFactor: 3,
      isMobile: true,
      hasTouch: true,
    });
    // What the phone would feel.
    await context.addInitScript(() => {
      window.quandrilVibrations = [];
      navigator.vibrate = (ms) => { window.quandrilVibrations.push(ms); return true; };
    });
    page = context.pages()[0] || await context.newPage();
    page.on('pageerror', (e) => pageErrors.push(e.message));
  });

  after(async () => {
    if (context) await context.close();
    if (door) await door.close();
    if (userDataDir) fs.rmSync(userDataDir, { recursive: true, force: true });
  });

  const screen = () => page.evaluate(() => window.quandrilScreenText());
  const socket = () => door.connections[door.connections.length - 1];
  const sentSince = (n) => socket().messages.slice(n);

  test('opens a lobby at "/", draws what it is sent, and moves to the game\'s path with its seat', async () => {
    await page.goto(door.url);
    await until(async () => (await screen())[0].startsWith('THE SERVER\'S GAME'), 'the server\'s cells');
    assert.equal((await screen())[1][0], '\u2588', 'the glyph table of the hello is used');
    assert.equal(joins[0].path, '');
    assert.equal(joins[0].token, null);
    assert.equal(await page.locator('#net-status').textContent(), 'WAITING FOR ALICE');
    await until(() => page.evaluate(() => location.pathname === '/K7QX2M'), 'the game\'s path in the address bar');
    const kept = await page.evaluate(() => localStorage.getItem('quandril/seat/K7QX2M'));
    assert.equal(kept, TOKEN.toString('hex'));
    assert.ok(!(await page.evaluate(() => location.href)).includes(kept), 'no token in the address');
    assert.ok(!door.requests.some((r) => /quandril\.(js|wasm)$/.test(r)), `asked for ${door.requests}`);
    const cell = await page.evaluate(() => window.quandrilCell(1, 1));
    assert.deepEqual(cell, { code: 84, fg: 7, bg: 0 });
  });

  test('taps and the phone\'s keyboard reach the server as code page 437 keys, a word as one paste', async () => {
    const n = socket().messages.length;
    await page.locator('#keys button:visible').filter({ hasText: /^Y$/ }).first().tap();
    await page.locator('#keys button').filter({ hasText: /^Enter$/ }).tap();
    await page.locator('#typing').evaluate((input) => {
      input.value = input.value + '\u00e9';
      input.dispatchEvent(new InputEvent('input', { data: '\u00e9' }));
    });
    await page.locator('#typing').evaluate((input) => {
      input.value = input.value + 'ZEN/B/10';
      input.dispatchEvent(new InputEvent('input', { data: 'ZEN/B/10' }));
    });
    await until(() => sentSince(n).length >= 4, 'four messages');
    assert.deepEqual(sentSince(n), [
      { kind: PAGE.KEYS, codes: [89] },
      { kind: PAGE.KEYS, codes: [13] },
      { kind: PAGE.KEYS, codes: [0x82] },
      { kind: PAGE.PASTE, codes: Array.from('ZEN/B/10', (c) => c.charCodeAt(0)) },
    ]);
  });

  test('its turn vibrates, the error\'s bell does not, and "YOUR TURN" stands out; a chat line is sent', async () => {
    // The bell first: the turn's vibration, after it, is the only one.
    socket().send(bell());
    socket().send(turn());
    socket().send(status('YOUR TURN'));
    await until(async () => (await page.locator('#net-status').textContent()) === 'YOUR TURN', 'YOUR TURN');
    assert.deepEqual(await page.evaluate(() => window.quandrilVibrations), [200]);
    assert.equal(await page.locator('#net-status').evaluate((e) => e.style.fontWeight), 'bold');
    const n = socket().messages.length;
    await page.locator('#net-chat input').fill('HI ALL \u00e9\u4e2d');
    await page.locator('#net-chat button').tap();
    await until(() => sentSince(n).length >= 1, 'the chat line');
    assert.deepEqual(sentSince(n), [{ kind: PAGE.CHAT, codes: [...Array.from('HI ALL ', (c) => c.charCodeAt(0)), 0x82, 63] }]);
    assert.equal(await page.locator('#net-chat input').inputValue(), '');
  });

  // The join the page makes after a reload, once it draws again.
  const reloaded = async () => {
    const n = joins.length;
    await page.reload();
    await until(() => joins.length === n + 1, 'the join after the reload');
    await until(async () => (await screen())[0].startsWith('THE SERVER\'S GAME'), 'the cells after the reload');
    return joins[n];
  };

  test('a reload offers the kept token for the game', async () => {
    const join = await reloaded();
    assert.equal(join.path, 'K7QX2M');
    assert.deepEqual(join.token, TOKEN);
  });

  test('a rematch moves the address and the token to the new game, where a reload takes the seat', async () => {
    socket().send(moved('N3WQ8Z'));
    await until(() => page.evaluate(() => location.pathname === '/N3WQ8Z'), 'the new game\'s path in the address bar');
    assert.deepEqual(await page.evaluate(() => [localStorage.getItem('quandril/seat/N3WQ8Z'),
      localStorage.getItem('quandril/seat/K7QX2M')]), [TOKEN.toString('hex'), null]);
    const join = await reloaded();
    assert.equal(join.path, 'N3WQ8Z');
    assert.deepEqual(join.token, TOKEN);
  });

  test('a farewell is shown and not followed by a reconnection', async () => {
    socket().send(farewell('THE GAME IS OVER.\nhttp://HOST:8080/N3WQ8Z brings you back.'));
    socket().end();
    await until(() => page.locator('#net-farewell').isVisible(), 'the farewell');
    assert.match(await page.locator('#net-farewell').textContent(), /THE GAME IS OVER\.\nhttp:\/\/HOST:8080\/N3WQ8Z brings/);
    assert.equal(await page.locator('#net-chat').isVisible(), false, 'no chat entry after the farewell');
    assert.equal(await page.evaluate(() => window.quandrilNet.ended), true, 'no new connection after a farewell');
    assert.deepEqual(pageErrors, []);
  });
});
