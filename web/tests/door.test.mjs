// The server's browsers' door, end to end: a real quandril-server on
// loopback ports, a real OpenSSH client in tmux that opens a game, and a
// headless Chromium phone (390 x 844, touch) that joins it through the
// page's network mode. Both play a quarter, the phone by taps alone; the
// phone reloads in the middle of its turn and keeps its seat, and a second
// tab takes the seat over at once; a browser watcher and an ssh watcher see
// the same cells; a chat line from the phone reaches them; the server
// stops with browsers at the game, each told the address that brings it
// back. A rematch moves the phone and a browser watcher to the new game's
// address, the phone's token with it, and a reload takes the seat in the
// new lobby. Then the refusals: a page of another
// site, a path that is no file, a message too long, wrong codes, one
// connection more than the limit, a socket that never joins; and
// https/wss. Screenshots of the phone's lobby, statement
// and board go to artefacts/door of the build.
//   QUANDRIL_SERVER=build/quandril-server node --test web/tests/door.test.mjs
import assert from 'node:assert/strict';
import { execFileSync, spawn } from 'node:child_process';
import crypto from 'node:crypto';
import fs from 'node:fs';
import net from 'node:net';
import os from 'node:os';
import path from 'node:path';
import { after, before, test } from 'node:test';

import { chromium } from 'playwright-core';

import { chromiumOnPath } from './chromium_support.mjs';

const SERVER = path.resolve(process.env.QUANDRIL_SERVER || '');
const shotDir = path.join(path.resolve(process.env.QUANDRIL_ARTEFACTS || path.join(path.dirname(SERVER), 'artefacts')), 'door');
// A generous bound for a loaded machine; every wait ends as soon as what it
// waits for shows.
const WAIT_MS = Number(process.env.QUANDRIL_SCREEN_TIMEOUT_MS || 60000);

const work = fs.mkdtempSync(path.join(os.tmpdir(), 'quandril-door-'));
const tmuxSocket = `quandril-door-${process.pid}`;
const servers = [];
let browser;

const tmux = (...args) => execFileSync('tmux', ['-L', tmuxSocket, '-f', '/dev/null', ...args], { encoding: 'utf8' });

async function until(check, what, describe = async () => '') {
  const start = Date.now();
  for (;;) {
    try {
      const value = await check();
      if (value) return value;
    } catch {
      // not there yet
    }
    if (Date.now() - start > WAIT_MS) throw new Error(`waiting for ${what}\n${await describe()}`);
    await new Promise((resolve) => setTimeout(resolve, 50));
  }
}

// A server of its own data; resolves with its log and ports.
async function startServer(...options) {
  const data = fs.mkdtempSync(path.join(work, 'data-'));
  const child = spawn(SERVER, ['--allow-root', '--listen', '127.0.0.1:0', '--web', '127.0.0.1:0', ...options], {
    env: { ...process.env, XDG_DATA_HOME: data },
    stdio: ['ignore', 'ignore', 'pipe'],
  });
  const server = { child, log: '' };
  child.stderr.on('data', (d) => { server.log += d; });
  servers.push(server);
  await until(() => /browsers' door at http:\/\/127\.0\.0\.1:\d+\//.test(server.log) && /listening on/.test(server.log),
    'the server to listen', () => server.log);
  server.sshPort = Number(server.log.match(/listening on 127\.0\.0\.1:(\d+)/)[1]);
  server.webPort = Number(server.log.match(/browsers' door at http:\/\/127\.0\.0\.1:(\d+)\//)[1]);
  server.url = `http://127.0.0.1:${server.webPort}/`;
  return server;
}

function ssh(server, name, user, key) {
  const who = key ? `-i ${path.join(work, key)}` : '-o PubkeyAuthentication=no';
  const command = 'ssh -F /dev/null -o StrictHostKeyChecking=no -o UserKnownHostsFile=/dev/null -o IdentitiesOnly=yes ' +
    `-o BatchMode=no -o LogLevel=ERROR -o ConnectTimeout=5 -o SendEnv=LANG ${who} -p ${server.sshPort} ${user}@127.0.0.1`;
  tmux('new-session', '-d', '-s', name, '-x', '40', '-y', '26', '-e', 'LANG=C.UTF-8', `${command}; sleep 1`);
}
const sshRows = (name) => tmux('capture-pane', '-p', '-t', `=${name}:`).split('\n').slice(0, 25);
const sshRow = (name, row) => sshRows(name)[row - 1] || '';
const sshKey = (name, ...keys) => tmux('send-keys', '-t', `=${name}:`, ...keys);
const waitSsh = (name, row, re) => until(() => re.test(sshRow(name, row)), `${name}'s row ${row} to match ${re}`,
  () => sshRows(name).join('\n'));
const sshPromptReady = (name) => {
  const [flag, y] = tmux('display', '-p', '-t', `=${name}:`, '#{cursor_flag} #{cursor_y}').trim().split(' ');
  return flag === '1' && y === '23' && /^\? ?$/.test(sshRow(name, 24));
};
const sshPrompt = (name) => until(() => sshPromptReady(name), `${name}'s prompt`, () => sshRows(name).join('\n'));
async function sshType(name, text) {
  for (let i = 1; i <= text.length; i++) {
    sshKey(name, '-l', text[i - 1]);
    await waitSsh(name, 24, new RegExp(`^\\? ${text.slice(0, i)}$`));
  }
  sshKey(name, 'Enter');
}

async function phonePage() {
  const context = await browser.newContext({
    viewport: { width: 390, height: 844 }, deviceScaleFactor: 3, isMobile: true, hasTouch: true,
  });
  // What the phone would feel.
  await context.addInitScript(() => {
    window.quandrilVibrations = [];
    navigator.vibrate = (ms) => { window.quandrilVibrations.push(ms); return true; };
  });
  const page = await context.newPage();
  page.errors = [];
  page.on('pageerror', (e) => page.errors.push(e.message));
  page.on('console', (m) => { if (m.type() === 'error') page.errors.push(m.text()); });
  return page;
}
const pageRows = (page) => page.evaluate(() => window.quandrilScreenText());
const waitPage = (page, row, re) => until(async () => re.test((await pageRows(page))[row - 1]),
  `the page's row ${row} to match ${re}`, async () => (await pageRows(page)).join('\n') + '\n' + page.errors.join('\n'));
const tapKey = (page, label) => page.locator('#keys button:visible')
  .filter({ hasText: new RegExp(`^${label.replace(/[?$*/]/g, '\\$&')}$`) }).first().tap();
// Taps one key at a time, each once the last shows: the entry discards
// what is typed ahead of it.
async function tapWord(page, text) {
  for (let i = 1; i <= text.length; i++) {
    await tapKey(page, text[i - 1]);
    await waitPage(page, 24, new RegExp(`^\\? ${text.slice(0, i)}\\s*$`));
  }
  await tapKey(page, 'Enter');
}

// The opener at ssh client name starts the game: it is ANN (AN), the
// phone's trader BEN (BN), who answers by taps.
async function startAnnAndBen(name, phone) {
  sshKey(name, 'S');
  await waitSsh(name, 22, /Input initials for trader +1/);
  await sshPrompt(name);
  await sshType(name, 'AN');
  await waitSsh(name, 22, /Input name for trader +1/);
  await sshPrompt(name);
  await sshType(name, 'ANN');
  await waitPage(phone, 22, /Input initials for trader +2/);
  await waitPage(phone, 24, /^\? *$/);
  await tapWord(phone, 'BN');
  await waitPage(phone, 22, /Input name for trader +2/);
  await waitPage(phone, 24, /^\? *$/);
  await tapWord(phone, 'BEN');
}

// A WebSocket handshake by hand, with the Origin given; resolves with the
// socket and the answer's status line.
function handshake(server, origin, requestPath = '/door') {
  return new Promise((resolve) => {
    const socket = net.connect(server.webPort, '127.0.0.1');
    let answer = '';
    // A refusal may close the socket or reset it.
    socket.on('error', () => resolve({ socket, status: '(closed)' }));
    socket.on('close', () => resolve({ socket, status: answer.split('\r\n')[0] || '(closed)' }));
    socket.on('data', (d) => {
      answer += d.toString('latin1');
      if (answer.includes('\r\n\r\n')) resolve({ socket, status: answer.split('\r\n')[0] });
    });
    socket.write(`GET ${requestPath} HTTP/1.1\r\nHost: 127.0.0.1:${server.webPort}\r\nUpgrade: websocket\r\n` +
      `Connection: Upgrade\r\nSec-WebSocket-Key: ${crypto.randomBytes(16).toString('base64')}\r\n` +
      `Sec-WebSocket-Version: 13\r\nOrigin: ${origin}\r\n\r\n`);
  });
}
function maskedFrame(payload) {
  const mask = crypto.randomBytes(4);
  const head = payload.length < 126 ? Buffer.from([0x82, 0x80 | payload.length])
    : Buffer.from([0x82, 0x80 | 126, payload.length >> 8, payload.length & 255]);
  const body = Buffer.from(payload.map((b, i) => b ^ mask[i % 4]));
  return Buffer.concat([head, mask, body]);
}

before(async () => {
  assert.ok(fs.existsSync(SERVER), `QUANDRIL_SERVER names no server: ${SERVER}`);
  execFileSync('ssh-keygen', ['-q', '-t', 'ed25519', '-N', '', '-C', '', '-f', path.join(work, 'ann')]);
  fs.mkdirSync(shotDir, { recursive: true });
  const asRoot = typeof process.getuid === 'function' && process.getuid() === 0;
  browser = await chromium.launch({
    executablePath: chromiumOnPath(), headless: false, chromiumSandbox: !asRoot,
    args: ['--headless', '--disable-gpu', '--disable-background-networking', '--disable-component-update',
           '--disable-sync', '--no-first-run'],
  });
});

after(async () => {
  if (browser) await browser.close();
  try { tmux('kill-server'); } catch { /* none left */ }
  for (const s of servers) s.child.kill('SIGKILL');
  fs.rmSync(work, { recursive: true, force: true });
});

test('a phone joins a game an ssh client opened, both play a quarter, a reload keeps the seat, watchers see the same', async () => {
  const server = await startServer('--speed', '0', '--seed', '3');
  ssh(server, 'a', 'new', 'ann');
  await waitSsh('a', 5, /GAME CODE: [A-Z0-9]{6}/);
  const code = sshRow('a', 5).match(/GAME CODE: ([A-Z0-9]{6})/)[1];
  // The lobby shows both doors' lines.
  await waitSsh('a', 9, new RegExp(`^ http://127\\.0\\.0\\.1:${server.webPort}/${code}`));
  await waitSsh('a', 12, new RegExp(`^ http://127\\.0\\.0\\.1:${server.webPort}/watch-[A-Z0-9]{6}`));
  // The watchers' own code, which takes no seat.
  const watchCode = sshRow('a', 12).match(/watch-([A-Z0-9]{6})/)[1];
  assert.notEqual(watchCode, code);

  const phone = await phonePage();
  await phone.goto(server.url + code);
  await waitPage(phone, 5, new RegExp(`GAME CODE: ${code}`));
  await waitSsh('a', 16, /2 {2}TRADER 2/);
  await phone.screenshot({ path: path.join(shotDir, 'lobby.png') });
  assert.equal(await phone.evaluate(() => location.pathname), `/${code}`);
  const token = await phone.evaluate((c) => localStorage.getItem(`quandril/seat/${c}`), code);
  assert.match(token, /^[0-9a-f]{32}$/);
  assert.ok(!server.log.includes(token) && !server.log.includes(code), 'neither token nor code in the log');

  await startAnnAndBen('a', phone);

  await waitSsh('a', 24, /^ +PRESS -C- TO CONTINUE *$/);
  sshKey('a', 'C');
  await waitSsh('a', 24, /PRESS -C- TO CONTINUE OR S TO SAVE GAME/);
  sshKey('a', 'C');
  await waitSsh('a', 1, /^ANN\(AN\)/);
  await sshPrompt('a');
  await waitPage(phone, 1, /^ANN\(AN\)/);
  await phone.screenshot({ path: path.join(shotDir, 'statement.png') });

  // Watchers at both doors see the cells the players see.
  ssh(server, 'w', `watch-${watchCode}`);
  const watcher = await phonePage();
  await watcher.goto(`${server.url}watch-${watchCode}`);
  const same = async () => {
    const fromSsh = sshRows('w').map((r) => r.trimEnd());
    const fromPage = (await pageRows(watcher)).map((r) => r.trimEnd());
    const fromPhone = (await pageRows(phone)).map((r) => r.trimEnd());
    return fromSsh.join('\n') === fromPage.join('\n') && fromPage.join('\n') === fromPhone.join('\n') &&
      /^ANN\(AN\)/.test(fromPage[0]);
  };
  await until(same, 'the watchers to see the players\' cells',
    async () => sshRows('w').join('\n') + '\n----\n' + (await pageRows(watcher)).join('\n'));
  assert.equal(await watcher.evaluate((c) => localStorage.getItem(`quandril/seat/watch-${c}`), watchCode), null);

  // A chat line from the phone's entry reaches the game's clients: the
  // watcher's panel keeps it.
  await phone.locator('#net-chat input').fill('HI ANN');
  await phone.locator('#net-chat button').tap();
  await until(async () => (await watcher.evaluate(() => window.quandrilPanelText())).some((r) => r.includes('BEN: HI ANN')),
    'the chat line in the watcher\'s panel', async () => (await watcher.evaluate(() => window.quandrilPanelText())).join('\n'));
  assert.ok(!server.log.includes('HI ANN'), 'no chat line in the log');
  const felt = await phone.evaluate(() => window.quandrilVibrations.length);
  sshKey('a', 'Enter');

  // BEN's turn: the phone is called (YOUR TURN, a vibration), then reloads
  // in the middle of it and is still BEN.
  await waitPage(phone, 1, /^BEN\(BN\)/);
  await waitPage(phone, 24, /^\? *$/);
  await until(async () => /YOUR TURN/.test(await phone.locator('#net-status').textContent()), 'YOUR TURN on the phone');
  await until(() => phone.evaluate((n) => window.quandrilVibrations.length > n, felt), 'the phone to vibrate at its turn');
  await phone.reload();
  await until(() => /trader 2 rejoined/.test(server.log), 'the phone to take its seat again', () => server.log);
  await waitPage(phone, 1, /^BEN\(BN\)/);
  await waitPage(phone, 24, /^\? *$/);
  // A second tab of the same browser takes the seat up at once, as a page
  // whose line died without a word would be replaced; the first is told.
  const tab = await phone.context().newPage();
  tab.errors = [];
  tab.on('pageerror', (e) => tab.errors.push(e.message));
  await tab.goto(server.url + code);
  await until(() => phone.locator('#net-farewell').isVisible(), 'the first tab\'s farewell', () => server.log);
  assert.match(await phone.locator('#net-farewell').textContent(), /taken up again from another page/);
  await waitPage(tab, 1, /^BEN\(BN\)/);
  await waitPage(tab, 24, /^\? *$/);
  await tapKey(tab, 'Enter');
  await waitSsh('a', 24, /^ +PRESS -C- TO CONTINUE *$/);
  await waitSsh('a', 4, /BIG BOARD-YR 1 QTR 2/);
  await waitPage(tab, 4, /BIG BOARD-YR 1 QTR 2/);
  await tab.screenshot({ path: path.join(shotDir, 'board.png') });
  assert.ok(!server.log.includes(token), 'no token in the log');

  // The server stops: the phone is told its game waits, and the server
  // ends cleanly with browsers still connected.
  const exited = new Promise((resolve) => server.child.on('exit', (code, signal) => resolve({ code, signal })));
  server.child.kill('SIGTERM');
  await until(() => tab.locator('#net-farewell').isVisible(), 'the phone\'s farewell', () => server.log);
  // Each is told the page's address that brings it back, never the ssh line.
  const tabFarewell = await tab.locator('#net-farewell').textContent();
  assert.match(tabFarewell, /the server stops/);
  assert.ok(tabFarewell.includes(`This line takes you back: ${server.url}${code}`), tabFarewell);
  await until(() => watcher.locator('#net-farewell').isVisible(), 'the watcher\'s farewell', () => server.log);
  const watcherFarewell = await watcher.locator('#net-farewell').textContent();
  assert.ok(watcherFarewell.includes(`This line takes you back: ${server.url}watch-${watchCode}`), watcherFarewell);
  for (const text of [tabFarewell, watcherFarewell]) assert.doesNotMatch(text, /ssh -p/);
  assert.deepEqual(await exited, { code: 0, signal: null }, server.log);
  assert.doesNotMatch(server.log, /AddressSanitizer|runtime error/);
  assert.deepEqual(phone.errors, []);
  assert.deepEqual(tab.errors, []);
  assert.deepEqual(watcher.errors, []);
});

test('a rematch moves the phone and a browser watcher to the new game\'s address, where a reload keeps the seat', async () => {
  const server = await startServer('--speed', '0', '--seed', '4');
  ssh(server, 'r', 'new', 'ann');
  await waitSsh('r', 5, /GAME CODE: [A-Z0-9]{6}/);
  const code = sshRow('r', 5).match(/GAME CODE: ([A-Z0-9]{6})/)[1];
  await waitSsh('r', 12, /watch-[A-Z0-9]{6}/);
  const watchCode = sshRow('r', 12).match(/watch-([A-Z0-9]{6})/)[1];
  const phone = await phonePage();
  await phone.goto(server.url + code);
  await waitSsh('r', 16, /2 {2}TRADER 2/);
  const token = await phone.evaluate((c) => localStorage.getItem(`quandril/seat/${c}`), code);
  assert.match(token, /^[0-9a-f]{32}$/);
  const watcher = await phonePage();
  await watcher.goto(`${server.url}watch-${watchCode}`);
  await until(() => sshRows('r').some((r) => /WATCHING: 1/.test(r)), 'the watcher in the lobby',
    () => sshRows('r').join('\n'));

  await startAnnAndBen('r', phone);

  // Both end each turn at once, the phone by its Enter key; the opener goes
  // on at every prompt. A key the game was too busy to take is typed again.
  const over = () => sshRows('r').some((r) => r.includes('>>>GAME OVER<<<'));
  await until(async () => {
    if (over()) return true;
    if (/PRESS -C- TO CONTINUE/.test(sshRow('r', 24))) sshKey('r', 'C');
    else if (/^ANN\(AN\)/.test(sshRow('r', 1)) && sshPromptReady('r')) sshKey('r', 'Enter');
    else {
      const rows = await pageRows(phone);
      if (/^BEN\(BN\)/.test(rows[0]) && /^\? *$/.test(rows[23])) await tapKey(phone, 'Enter');
    }
    return over();
  }, 'the game to its end', () => sshRows('r').join('\n'));
  // The status line, below the game's 25 rows.
  await until(() => /THE GAME IS OVER {2}R: PLAY AGAIN/.test(tmux('capture-pane', '-p', '-t', '=r:').split('\n')[25]),
    'the rematch offered', () => tmux('capture-pane', '-p', '-t', '=r:'));

  sshKey('r', 'R');
  await waitSsh('r', 5, /GAME CODE: [A-Z0-9]{6}/);
  const next = sshRow('r', 5).match(/GAME CODE: ([A-Z0-9]{6})/)[1];
  assert.notEqual(next, code);
  await waitSsh('r', 12, /watch-[A-Z0-9]{6}/);
  const nextWatch = sshRow('r', 12).match(/watch-([A-Z0-9]{6})/)[1];
  // The pages' addresses name the new game; the phone's token is kept for it.
  await until(() => phone.evaluate((c) => location.pathname === `/${c}`, next), 'the phone\'s address to move',
    async () => phone.evaluate(() => location.pathname));
  await until(() => watcher.evaluate((c) => location.pathname === `/watch-${c}`, nextWatch),
    'the watcher\'s address to move', async () => watcher.evaluate(() => location.pathname));
  assert.deepEqual(await phone.evaluate(([a, b]) => [localStorage.getItem(`quandril/seat/${a}`),
    localStorage.getItem(`quandril/seat/${b}`)], [next, code]), [token, null]);
  await waitPage(phone, 5, new RegExp(`GAME CODE: ${next}`));

  // A reload takes the seat in the new lobby, as the same trader.
  await phone.reload();
  await until(() => /trader 2 came back to the lobby/.test(server.log), 'the phone back in the new lobby', () => server.log);
  await waitPage(phone, 5, new RegExp(`GAME CODE: ${next}`));
  await waitSsh('r', 16, /^ *2 {2}TRADER 2 *$/);
  assert.ok(!server.log.includes(token) && !server.log.includes(next), 'neither token nor code in the log');
  assert.deepEqual(phone.errors, []);
  assert.deepEqual(watcher.errors, []);
  await phone.context().close();
  await watcher.context().close();
});

test('refusals: another site\'s page, a path that is no file, a message too long, a wrong code, a connection too many', async () => {
  const server = await startServer();
  const foreign = await handshake(server, 'http://evil.example');
  assert.doesNotMatch(foreign.status, / 101 /);
  foreign.socket.destroy();
  await until(() => /refused a WebSocket from a page of another site/.test(server.log), 'the foreign origin refused',
    () => server.log);

  for (const file of ['/index.html', '/quandril.wasm', '/etc/passwd', '/host.js/x', '/door.js']) {
    const answer = await fetch(server.url.slice(0, -1) + file);
    assert.equal(answer.status, 404, file);
  }
  const page = await fetch(server.url);
  assert.match(page.headers.get('content-security-policy'), /default-src 'none'; script-src 'self' 'sha256-/);
  assert.equal(page.headers.get('x-content-type-options'), 'nosniff');

  const own = await handshake(server, `http://127.0.0.1:${server.webPort}`);
  assert.match(own.status, / 101 /);
  own.socket.write(maskedFrame(Array.from({ length: 600 }, () => 2)));
  await until(() => /closed: a message too long/.test(server.log), 'the long message refused', () => server.log);
  own.socket.destroy();

  const phone = await phonePage();
  await phone.goto(server.url + 'ZZZZZZ');
  await until(() => phone.locator('#net-farewell').isVisible(), 'the wrong code\'s farewell');
  assert.match(await phone.locator('#net-farewell').textContent(), /No game has that code/);
  await phone.context().close();

  // Wrong codes from a browser count against its address as ssh's do.
  const joinFrame = (code) => maskedFrame([1, 2, 0, ...Buffer.from(code, 'latin1')]);
  let told = '';
  for (let i = 0; i < 8 && !/Too many wrong codes/.test(told); i++) {
    const guess = await handshake(server, `http://127.0.0.1:${server.webPort}`);
    let heard = '';
    guess.socket.on('data', (d) => { heard += d.toString('latin1'); });
    guess.socket.write(joinFrame('ZZZZZ' + 'ABCDEFGH'[i]));
    await until(() => /quandril: /.test(heard), 'the guess\'s answer');
    told = heard;
    guess.socket.destroy();
  }
  assert.match(told, /Too many wrong codes/);

  // On a server of three connections at most, the fourth is closed at once;
  // and a socket that never joins a game is cut off after the login time.
  const full = await startServer('--max-connections', '3', '--login-seconds', '1');
  const origin = `http://127.0.0.1:${full.webPort}`;
  const held = await Promise.all([1, 2, 3].map(() => handshake(full, origin)));
  for (const h of held) assert.match(h.status, / 101 /);
  const extra = await handshake(full, origin);
  assert.equal(extra.status, '(closed)');
  await until(() => /refused a connection: too many connections \(3\)/.test(full.log), 'the fourth refused',
    () => full.log);
  await until(() => (full.log.match(/cut off: not in a game within the time to join/g) || []).length === 3,
    'the three cut off', () => full.log);
  for (const h of held) h.socket.destroy();
});

test('with a certificate and its key the door speaks https and wss', async (t) => {
  const key = path.join(work, 'web-key.pem');
  const cert = path.join(work, 'web-cert.pem');
  try {
    execFileSync('openssl', ['req', '-x509', '-newkey', 'ec', '-pkeyopt', 'ec_paramgen_curve:prime256v1', '-nodes',
      '-keyout', key, '-out', cert, '-days', '2', '-subj', '/CN=127.0.0.1'], { stdio: 'ignore' });
  } catch {
    t.skip('no openssl to make a certificate');
    return;
  }
  const data = fs.mkdtempSync(path.join(work, 'data-'));
  const child = spawn(SERVER, ['--allow-root', '--listen', '127.0.0.1:0', '--web', '127.0.0.1:0',
    '--web-cert', cert, '--web-key', key], { env: { ...process.env, XDG_DATA_HOME: data }, stdio: ['ignore', 'ignore', 'pipe'] });
  const server = { child, log: '' };
  child.stderr.on('data', (d) => { server.log += d; });
  servers.push(server);
  await until(() => /browsers' door at https:\/\/127\.0\.0\.1:\d+\//.test(server.log), 'the door over TLS', () => server.log);
  const url = server.log.match(/browsers' door at (https:\/\/127\.0\.0\.1:\d+\/)/)[1];
  const context = await browser.newContext({ ignoreHTTPSErrors: true, viewport: { width: 390, height: 844 } });
  const page = await context.newPage();
  await page.goto(url);
  await waitPage(page, 5, /GAME CODE: [A-Z0-9]{6}/);
  const code = (await pageRows(page))[4].match(/GAME CODE: ([A-Z0-9]{6})/)[1];
  await waitPage(page, 9, new RegExp(`^ ${url.replace(/[.]/g, '\\.')}${code}`));
  await context.close();
});
