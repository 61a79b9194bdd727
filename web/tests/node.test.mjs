// The web build under node: the screen it hands the page, keys from the
// page, the ticker's clicks through Web Audio, and the page's storage.
import assert from 'node:assert/strict';
import { execFile } from 'node:child_process';
import fs from 'node:fs';
import path from 'node:path';
import { describe, test } from 'node:test';
import { fileURLToPath } from 'node:url';

import { markdownToHtml } from '../guide.mjs';
import { startServer } from '../serve.mjs';

import {
  MemoryStorage, RecordingAudio, STORAGE_PREFIX, NO_CHARACTER, PASTE_END, PASTE_START, QuandrilHost,
  attachScreenText, browserKeepsDefault, buildDir, bytesToText, keyFromEvent, scoresRows, startGame, startProbe,
  textToBytes, touch,
} from './node_game.mjs';

const TICK_SECONDS = 1 / 18.2;
const SAVE_KEY = STORAGE_PREFIX + 'QUANSAVE.DAT';

describe('keys from the page', () => {
  const cases = [
    ['Enter', {}, 13],
    ['Backspace', {}, 8],
    ['a', {}, 97],
    ['Y', { shiftKey: true }, 89],
    [' ', {}, 32],
    ['/', {}, 47],
    ['\u00e9', {}, 0xe9],                  // as typed; the game maps it to code page 437
    ['@', { ctrlKey: true, altKey: true }, 64],  // AltGr on some systems
    ['ArrowUp', {}, NO_CHARACTER],
    ['Escape', {}, NO_CHARACTER],
    ['Tab', {}, NO_CHARACTER],
    ['F5', {}, NO_CHARACTER],
    ['Shift', { shiftKey: true }, null],  // a modifier alone is no key press
    ['CapsLock', {}, null],
    ['Dead', {}, null],
    ['r', { ctrlKey: true }, null],       // the browser's shortcuts stay the browser's
    ['d', { altKey: true }, null],
    ['c', { metaKey: true }, null],
  ];
  for (const [key, mods, want] of cases) {
    test(`${JSON.stringify(key)} ${JSON.stringify(mods)} gives ${want}`, () => {
      assert.equal(keyFromEvent({ key, ...mods }), want);
    });
  }

  test('function keys keep their browser meaning; the rest are the game\'s', () => {
    assert.equal(browserKeepsDefault({ key: 'F5' }), true);
    assert.equal(browserKeepsDefault({ key: 'F12' }), true);
    assert.equal(browserKeepsDefault({ key: 'Backspace' }), false);
    assert.equal(browserKeepsDefault({ key: ' ' }), false);
  });
});

describe('typing on a touch screen', () => {
  test('a change of the input types Backspaces for what went, then what came', () => {
    const cases = [
      [' ', ' A', 'A'],
      [' ', ' ALICE', 'ALICE'],       // a word swiped or suggested at once
      [' ', '', '\b'],                // Backspace on the kept character
      [' TEH', ' THE', '\b\bHE'],      // a word corrected while composed
      [' AB', ' AB', ''],
      ['', 'X', 'X'],
    ];
    for (const [before, after, typed] of cases) {
      assert.equal(touch.typedByChange(before, after), typed, JSON.stringify([before, after]));
    }
  });

  test('the board\'s codes are read off the big board only', () => {
    const board = Array(25).fill(' '.repeat(40));
    board[3] = '       ** BIG BOARD-YR 1 QTR 1 **       ';
    const codes = ['ZEN', 'TAL', 'ORB', 'FRM', 'NOV', 'RER', 'REC', 'AUR', 'PLT', 'MMF'];
    codes.forEach((code, k) => { board[6 + k] = ` ${code} SOMETHING`.padEnd(40); });
    assert.deepEqual(touch.boardCodes(board), codes);
    const summary = board.slice();
    summary[3] = ' TRADER SUMMARY        YR> 1   QTR> 1   ';
    assert.equal(touch.boardCodes(summary), null);
    const cut = board.slice();
    cut[15] = ' '.repeat(40);
    assert.equal(touch.boardCodes(cut), null, 'a board still being drawn');
  });

  test('the answer keys are those the screen asks for', () => {
    const screen = (rowsAt) => {
      const rows = Array(25).fill(' '.repeat(40));
      for (const [n, text] of Object.entries(rowsAt)) rows[n - 1] = text.padEnd(40);
      return rows;
    };
    for (const [rowsAt, want] of [
      [{ 24: 'ARE YOU USING A COLOR MONITOR ?(Y/N)' }, ['Y', 'N']],
      [{ 22: '....is this a continuation of a saved game?(Y/N)....' }, ['Y', 'N']],
      [{ 24: '         PRESS -C- TO CONTINUE' }, ['C']],
      [{ 24: 'PRESS -C- TO CONTINUE OR S TO SAVE GAME' }, ['C', 'S']],
      [{ 22: '....insert formatted disk into disk drive.A..then press -c-....' }, ['C']],
      [{ 23: 'ENTER TRANSACTION?(INV/B<>S/SHRS)', 24: '? ' }, ['?']],
      [{ 22: '......How many traders will there be?(1-4)...' }, []],
      [{ 25: '        PRESS ANY KEY TO RETURN' }, []],
      [{ 5: 'ENTER TRANSACTION?(INV/B<>S/SHRS)' }, [], 'the prompt away from its row'],
    ]) assert.deepEqual(touch.askedAnswers(screen(rowsAt)), want, JSON.stringify(rowsAt));
  });

  test('a text typed at once comes as a paste; a full buffer never loses its end mark', () => {
    const host = new QuandrilHost({ storage: null, audioContext: null });
    host.typeText('Y');
    host.typeText('N\b');
    assert.deepEqual(host.keys, [89, PASTE_START, 78, 8, PASTE_END]);
    host.flushKeys();
    for (let i = 0; i < 29; i++) host.pressKey(65);
    host.typeText('BCDEF');
    assert.equal(host.keys.filter((k) => k === PASTE_START).length, host.keys.filter((k) => k === PASTE_END).length);
    assert.equal(host.keys[host.keys.length - 1], PASTE_END);
    host.flushKeys();
    for (let i = 0; i < 31; i++) host.pressKey(65);
    host.typeText('BC');
    assert.ok(!host.keys.includes(PASTE_START), 'no room for the marks: the text is dropped whole');
  });
});

test('keys pressed before the game takes its key are kept; keys pressed while it runs go at a flush', async () => {
  const host = new QuandrilHost({ storage: null, audioContext: null });
  const read = host.readKey();
  for (const key of [65, 66, 67]) host.pressKey(key);  // one handler's keys
  assert.equal(await read, 65);
  host.pressKey(68);  // while the game runs
  host.flushKeys();
  assert.deepEqual(host.keys, [66, 67]);
  assert.equal(host.pollKey(), 66);
  host.flushKeys();
  assert.deepEqual(host.keys, [67], 'a kept key stays until it is read');

  // A paste the game began to read goes whole at a flush; what came after
  // it while the game waited stays.
  assert.equal(host.pollKey(), 67);
  const next = host.readKey();
  host.pressKey(69);
  host.typeText('FG');
  host.pressKey(72);
  assert.equal(await next, 69);
  assert.equal(host.pollKey(), PASTE_START);
  host.flushKeys();
  assert.deepEqual(host.keys, [72]);
});

test('the screen as text: drawing blanked, the message row apart, only changes written', () => {
  const writes = [];
  const element = (name) => ({ set textContent(text) { writes.push([name, text]); } });
  const reader = attachScreenText({ rowsElement: element('rows'), messageElement: element('message') });
  const rows = Array(25).fill(' '.repeat(40));
  rows[0] = '\u2550'.repeat(40);
  rows[3] = ' ZEN ELECTRONICS        64     3    12  ';
  reader.show(rows);
  assert.deepEqual(writes, [['rows', ['', '', '', 'ZEN ELECTRONICS 64 3 12', ...Array(21).fill('')].join('\n')],
                            ['message', '']]);
  writes.length = 0;
  reader.show(rows.slice());
  assert.deepEqual(writes, [], 'the same screen again');
  rows[20] = '  >>>NOT ENOUGH CASH FOR TRANSACTION<<< ';
  reader.show(rows);
  assert.deepEqual(writes.map(([name]) => name), ['rows', 'message']);
  assert.equal(writes[1][1], '>>>NOT ENOUGH CASH FOR TRANSACTION<<<');
  writes.length = 0;
  rows[22] = 'ENTER TRANSACTION?(INV/B<>S/SHRS)'.padEnd(40);
  reader.show(rows);
  assert.deepEqual(writes.map(([name]) => name), ['rows'], 'the message, unchanged, is not said again');
});

test('storage text keeps every byte', () => {
  const bytes = Uint8Array.from({ length: 256 }, (_, i) => i);
  assert.deepEqual(textToBytes(bytesToText(bytes)), bytes);
});

describe('the investors guide as a page', () => {
  test('the Markdown of the guide becomes HTML', () => {
    const html = markdownToHtml([
      '# Title', '', 'A *word*, **bold `A` code**, `<b>*x*</b>` and [a link](b.html).', 'Same paragraph.', '',
      '- one', '  more of one', '- two', '', '1. first', '2. second', '',
      '| Code | Type |', '|---|---|', '| ZEN | ELECTRONICS |', '', '```', '  ** BIG <BOARD> **', '```',
    ].join('\n'));
    assert.equal(html, [
      '<h1 id="title">Title</h1>',
      '<p>A <em>word</em>, <strong>bold <code>A</code> code</strong>, <code>&lt;b&gt;*x*&lt;/b&gt;</code> and ' +
        '<a href="b.html">a link</a>. Same paragraph.</p>',
      '<ul><li>one more of one</li><li>two</li></ul>',
      '<ol><li>first</li><li>second</li></ol>',
      '<table><thead><tr><th>Code</th><th>Type</th></tr></thead><tbody><tr><td>ZEN</td><td>ELECTRONICS</td></tr></tbody></table>',
      '<pre><code>  ** BIG &lt;BOARD&gt; **</code></pre>',
    ].join('\n'));
  });

  test('the built page has every section of the guide', () => {
    const here = path.dirname(fileURLToPath(import.meta.url));
    const markdown = fs.readFileSync(path.join(here, '..', '..', 'docs', 'investors-guide.md'), 'utf8');
    const page = fs.readFileSync(path.join(buildDir, 'guide.html'), 'utf8');
    const sections = markdown.match(/^##+ .+$/gm);
    assert.ok(sections.length > 10);
    for (const heading of sections) {
      const text = heading.replace(/^#+ /, '');
      assert.ok(page.includes('>' + text.replace(/`([^`]*)`/g, '<code>$1</code>').replace(/&/g, '&amp;') + '</h'), text);
    }
    assert.match(page, /<a href="index\.html">/, 'a way back to the game');
  });
});

test('the server answers HEAD as GET, without the body', async () => {
  const { server, url } = await startServer(buildDir);
  try {
    for (const name of ['', 'guide.html', 'quandril.wasm', 'missing.txt']) {
      const get = await fetch(url + name);
      const head = await fetch(url + name, { method: 'HEAD' });
      const body = Buffer.from(await get.arrayBuffer());
      assert.equal(head.status, get.status, name);
      for (const header of ['content-type', 'content-length', 'cache-control']) {
        assert.equal(head.headers.get(header), get.headers.get(header), `${name}: ${header}`);
      }
      assert.equal(Number(get.headers.get('content-length')), body.length, name);
      assert.equal((await head.arrayBuffer()).byteLength, 0, name);
    }
    const post = await fetch(url, { method: 'POST' });
    assert.equal(post.status, 405);
    assert.equal(post.headers.get('allow'), 'GET, HEAD');
  } finally {
    server.close();
  }
});

test('the server script: --help, and a port that is taken said in one line', async () => {
  const script = fileURLToPath(new URL('../serve.mjs', import.meta.url));
  const run = (...args) => new Promise((resolve) => {
    execFile(process.execPath, [script, ...args], { timeout: 10000 }, (error, stdout, stderr) =>
      resolve({ status: error ? error.code : 0, stdout, stderr }));
  });
  const help = await run('--help');
  assert.equal(help.status, 0);
  assert.match(help.stdout, /^Usage: node web\/serve\.mjs \[DIRECTORY\] \[PORT\]\n/);

  const { server } = await startServer(buildDir);
  try {
    const taken = await run(buildDir, String(server.address().port));
    assert.equal(taken.status, 1);
    assert.equal(taken.stderr, `serve.mjs: port ${server.address().port} on 127.0.0.1 is taken: ` +
                 'stop what uses it, or give another port\n');
    assert.equal(taken.stdout, '');
  } finally {
    server.close();
  }
  for (const bad of [['x', '8000', 'extra'], [buildDir, 'eighty'], [buildDir, '70000'], ['--port=1']]) {
    const refused = await run(...bad);
    assert.equal(refused.status, 1, bad.join(' '));
    assert.match(refused.stderr, /^serve\.mjs: [^\n]+\n$/, bad.join(' '));
  }
});

// Each game runs in its own instance: let them run side by side.
test('the hall of fame\'s text becomes the rows shown beside the screen', () => {
  const text = 'quandril scores 1\n12345678|2|P|2024-05-01|AB|ALICE|B\n-900|2|C|2024-05-02|C1|COMPUTER 1\n';
  assert.deepEqual(scoresRows(text), [
    { rank: 1, assets: '$12,345,678', name: 'ALICE|B', date: '2024-05-01', computer: false },
    { rank: 2, assets: '-$900', name: 'COMPUTER 1', date: '2024-05-02', computer: true },
  ]);
  assert.deepEqual(scoresRows('quandril scores 1\n'), []);
  for (const bad of ['', 'not a table\n', 'quandril scores 1\n12|2|P\n', 'quandril scores 1\n1.5|2|P|d|i|n\n'])
    assert.equal(scoresRows(bad), null, JSON.stringify(bad));
});

describe('the web build', { concurrency: true }, () => {
  test('?computer=1: the count question asks for the people; the computer takes its turn and a key hurries it', async () => {
    const game = await startGame({ computers: '1' });
    await game.press('n', 'n');
    await game.waitForKey();
    assert.match(game.row(22), /people will play\?\(0-3\)/);
    await game.line('1');
    await game.line('AB');
    await game.line('ALICE');
    await game.press('c', 'c', 13);  // the board, the summary, the person's turn
    await game.waitForScreen((rows) => /^COMPUTER 1 \(NORMAL\).\(C1\)/.test(rows[0]) && /^\? ./.test(rows[23]));
    game.host.pressKey('x'.codePointAt(0));
    const hurried = Date.now();
    // The price news then runs at its own pace.
    await game.waitForScreen((rows) => /Q U A N D R I L  N E W S/.test(rows[1]));
    assert.ok(Date.now() - hurried < 2000, 'the rest of the turn without its pauses');
    await game.waitForKey();
    assert.match(game.row(4), /BIG BOARD-YR 1 QTR 2/);
  });

  test('?speed=X: at 0 the ticker comes to rest at once and silent; a speed the page cannot read is the game\'s own pace', async () => {
    for (const [given, speed] of [['0', 0], ['2.5', 2.5], [' 4 ', 4], ['fast', 1], ['-1', 1], ['', 1], [null, 1]]) {
      const h = new QuandrilHost({ storage: new MemoryStorage(), audioContext: null, speed: given });
      assert.equal(h.gameSpeed(), speed, JSON.stringify(given));
    }
    const audio = new RecordingAudio();
    const game = await startGame({ audio, speed: '0' });
    await game.press('n', 'n');
    await game.waitForKey();
    assert.match(game.row(22), /traders will there be\?\(1-4\)/);
    assert.deepEqual(game.host.soundLog, [], 'no ticker clicks');
    assert.equal(audio.oscillators.length, 0);
  });

  test('?computer=hard,easy: one computer trader of each level, named after it', async () => {
    const game = await startGame({ computers: 'hard,easy' });
    await game.press('n', 'n');
    await game.waitForKey();
    assert.match(game.row(22), /people will play\?\(0-2\)/);
    await game.line('1');
    await game.line('AB');
    await game.line('ALICE');
    await game.press('c');  // the board
    await game.waitForScreen((rows) => /TRADER SUMMARY/.test(rows[3]) && / AB +C1 +C2/.test(rows[4]));
    await game.press('c', 13);  // the summary, the person's turn
    await game.waitForScreen((rows) => /^COMPUTER 1 \(HARD\).\(C1\)/.test(rows[0]));
  });

  test('page keys become the game\'s code page 437 keys', async () => {
    const probe = await startProbe();
    const sent = [[13, 13], [8, 8], [97, 97], [0xe9, 130], [0x2592, 177], [0x263a, 1], [0x20ac, 256],
                  [NO_CHARACTER, 256], [PASTE_START, 257], [PASTE_END, 258]];
    for (const [key] of sent) probe.host.pressKey(key);
    probe.host.pressKey('q'.codePointAt(0));
    await probe.done;
    assert.deepEqual(probe.lines.filter((l) => l.startsWith('key ')), sent.map(([, want]) => `key ${want}`));
  });

  test('a tune plays its square waves to the end before the game goes on', async () => {
    const audio = new RecordingAudio();
    const probe = await startProbe({ audio });
    probe.host.pressKey('t'.codePointAt(0));
    await probe.done;
    const [good, bad] = probe.host.soundLog.filter((e) => e.kind === 'tune');
    const took = Object.fromEntries(probe.lines.filter((l) => /^(good|bad) /.test(l)).map((l) => l.split(' ')));
    // Held up for the tune's length (its notes add up to about 3.9 and 4.8 seconds).
    assert.ok(good.seconds > 3 && bad.seconds > 4, `${good.seconds} ${bad.seconds}`);
    // Never cut short; a busy machine may wake the game a little late.
    for (const [name, tune] of [['good', good], ['bad', bad]]) {
      const ms = Number(took[name]);
      assert.ok(ms >= tune.seconds * 1000 - 20 && ms <= tune.seconds * 1000 + 500, `${name} news took ${ms} ms`);
    }

    // The good news tune opens with G in octave 1, C in octave 2, E in octave 3.
    const oscs = audio.oscillators;
    assert.ok(oscs.every((o) => o.type === 'square'));
    assert.deepEqual(oscs.slice(0, 3).map((o) => Math.round(o.hertz * 10) / 10), [98, 130.8, 329.6]);
    // One after another, each sounding for part of its length.
    for (let i = 1; i < oscs.length; i++) assert.ok(oscs[i].start >= oscs[i - 1].stop - 1e-9);
    // The error tone comes after the last note, a clock tick long.
    const last = oscs[oscs.length - 1];
    assert.equal(last.hertz, 100);
    assert.ok(Math.abs((last.stop - last.start) - TICK_SECONDS) < 1e-6);
    assert.ok(last.start >= oscs[oscs.length - 2].stop - 1e-9);
  });

  test('the title, the colour question and the news screen, in PC glyphs and colours', async () => {
    const audio = new RecordingAudio();
    const game = await startGame({ audio });
    await game.waitForKey();
    const h = game.host;
    assert.equal(game.row(8).slice(1).trimEnd().length > 0, true, 'a title on row 8');
    assert.equal(game.row(24), 'ARE YOU USING A COLOR MONITOR ?(Y/N) ' + ' '.repeat(3));
    assert.deepEqual([h.cursorRow, h.cursorCol, h.cursorVisible], [24, 38, true]);
    assert.equal(h.border, 0);
    assert.deepEqual(h.cell(24, 1), { code: 65, fg: 15, bg: 0 });

    // Neither another letter nor a key without a character answers it.
    const before = game.rows().join('\n');
    await game.press('x', NO_CHARACTER);
    assert.equal(game.rows().join('\n'), before);

    await game.press('y');
    await game.waitForKey();
    assert.equal(game.row(1), '\u2550'.repeat(40));
    assert.equal(game.row(2).trimEnd(), '     Q U A N D R I L  N E W S');
    assert.equal(game.row(6).slice(11, 31), '\u2552' + '\u2550'.repeat(18) + '\u2555');
    assert.equal(game.row(9).slice(17, 24), '\u250c' + '\u2500'.repeat(5) + '\u2510');
    assert.equal(game.row(16).slice(17, 24), '\u2588'.repeat(7));
    assert.match(game.row(18).slice(8, 14), /^[\u258c\u2590]{6}$/, 'the tape cells');
    assert.equal(game.row(24).slice(0, 2), '? ');
    assert.equal(h.border, 1);
    assert.deepEqual(h.cell(1, 1), { code: 205, fg: 15, bg: 1 });
    assert.deepEqual([h.cell(22, 4).fg, h.cell(22, 4).bg], [15, 0], 'the ticker: bright white on black');
    assert.match(game.row(22).slice(3, 36), /saved game\?\(Y\/N\)/);

    // Every ticker frame clicks: a square wave of 60 Hz for a tenth of a tick.
    const clicks = audio.oscillators.filter((o) => o.hertz === 60);
    assert.ok(clicks.length > 50, `${clicks.length} clicks`);
    for (const o of clicks) {
      assert.equal(o.type, 'square');
      assert.ok(Math.abs((o.stop - o.start) - TICK_SECONDS / 10) < 1e-6);
    }
    assert.ok(h.soundLog.every((e) => e.kind === 'tone' && e.hertz === 60));
  });

  test('Enter, Backspace and typed characters reach the game\'s line entry', async () => {
    const game = await startGame();
    await game.press('n');                     // a monochrome monitor
    await game.press('n');                     // a new game
    await game.press('3', 8);                  // typed, then rubbed out
    await game.waitForKey();
    assert.equal(game.row(24).slice(0, 4), '?   ');
    assert.deepEqual([game.host.cursorRow, game.host.cursorCol], [24, 3]);
    await game.press(NO_CHARACTER, '1');       // a cursor key types nothing
    await game.waitForKey();
    assert.equal(game.row(24).slice(0, 4), '? 1 ');
    assert.deepEqual(game.host.cell(24, 3), { code: 49, fg: 7, bg: 0 });
    await game.press(13);
    await game.waitForKey();
    assert.match(game.row(22), /trader/, 'the initials question follows');
  });

  test('a word tapped at once fills an entry whole and is no answer to a question of one key', async () => {
    const game = await startGame();
    const typed = async (text) => {
      await game.waitForKey();
      const reads = game.host.keyReads;
      game.host.typeText(text);
      while (game.host.keyReads === reads) await new Promise((resolve) => setTimeout(resolve, 1));
      await game.waitForKey();
    };
    await typed('NO');
    assert.match(game.row(24), /^ARE YOU USING A COLOR MONITOR/, 'the colour question still asks');
    await game.press('n', 'n');
    await typed('1');
    await game.press(13);
    await typed('AB');
    assert.equal(game.row(24).slice(0, 5), '? AB ');
    await typed('C\b');
    assert.equal(game.row(24).slice(0, 5), '? AB ', 'a Backspace inside the word');
  });

  test('keys pressed at once while the game waits buy: ZEN/B/100 and Enter in one go', async () => {
    const game = await startGame({ speed: 0 });
    // Every key of a text in one task, as a burst of key events comes.
    const together = async (text) => {
      await game.waitForKey();
      const reads = game.host.keyReads;
      for (const c of Array.from(text)) game.host.pressKey(c === '\n' ? 13 : c.codePointAt(0));
      while (game.host.keyReads === reads) await new Promise((resolve) => setTimeout(resolve, 1));
    };
    await game.press('n', 'n');
    await together('1\n');
    await game.waitForScreen((rows) => /initials for trader  1/.test(rows[21]));
    await together('AB\n');
    await game.waitForScreen((rows) => /name for trader  1/.test(rows[21]));
    await together('ALICE\n');
    await game.waitForScreen((rows) => /^PRESS -C- TO CONTINUE/.test(rows[23]));
    await game.press('c');
    await game.waitForScreen((rows) => /^ENTER TRANSACTION/.test(rows[22]));
    assert.match(game.row(1), /^ALICE\(AB\)/);
    await together('ZEN/B/100\n');
    await game.waitForScreen((rows) => /^ ZEN .* 100 +\$/.test(rows[3]));
  });

  test('a damaged reference data file in the storage is reported on the page', async () => {
    const storage = new MemoryStorage();
    storage.setItem(STORAGE_PREFIX + 'QUANDAT1.DAT', 'this is no reference data\r\n');
    const game = await startGame({ storage });
    await game.press('y');
    const message = await game.waitForFailure();
    assert.match(message ?? '', /QUANDAT1\.DAT \(in the browser's storage\)/);
    assert.equal(game.host.waiting, false, 'nothing waits for a key any more');
  });

  test('a save the storage refuses shows DISK NOT READY; the retry stores the file', async () => {
    const storage = new MemoryStorage();
    storage.setItem(SAVE_KEY, 'an older save');
    const game = await startGame({ storage });
    await game.press('n', 'n');
    await game.line('1');
    await game.line('ABC');
    await game.line('A TRADER');
    // A lone trader's quarter report asks at once whether to go on or save.
    await game.waitForKey();
    assert.match(game.row(4), /BIG BOARD-YR 1 QTR 1/);
    assert.equal(game.row(24).trimEnd(), 'PRESS -C- TO CONTINUE OR S TO SAVE GAME');

    storage.refuse = true;
    await game.press('s', 'c');
    await game.waitForKey();
    assert.equal(game.row(25).slice(15, 29), 'DISK NOT READY');
    assert.equal(storage.getItem(SAVE_KEY), 'an older save');

    await game.press('a', 'b');                // two keys end the message
    await game.waitForKey();
    assert.equal(game.row(25).trim(), '');
    assert.equal(game.row(24).trimEnd(), 'PRESS -C- TO CONTINUE OR S TO SAVE GAME');

    storage.refuse = false;
    await game.press('s', 'c');
    await game.waitForKey();
    const saved = storage.getItem(SAVE_KEY);
    const lines = saved.split('\r\n');
    assert.equal(lines.pop(), '', 'every line ends in CR LF');
    assert.equal(lines.length, 351, 'a one-trader game');
    assert.equal(lines[0], ' 1  1  1 ' + lines[0].slice(9));
    assert.equal(lines[13].endsWith(' ABC'), true, 'the initials after the first trader line\'s numbers');
    assert.equal(lines[14], 'A TRADER');
    assert.match(game.row(4), /BIG BOARD-YR 1 QTR 1/, 'the same quarter again');
  });
});
