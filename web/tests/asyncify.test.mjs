// The page's game instruments only the functions that can be on the stack
// while it waits (web/CMakeLists.txt lists their files); a wait met through
// any other function breaks the game when it resumes. So the game goes here
// through every command of a turn, a save and its continuation, and a whole
// game of computer traders to its end.
import assert from 'node:assert/strict';
import { after, test } from 'node:test';

import { MemoryStorage, RecordingAudio, startGame } from './node_game.mjs';

// A finished game holds its last screen with a timer of its own, which
// would keep node running.
after(() => setImmediate(() => process.exit()));

const PROMPT = /^ENTER TRANSACTION/;

// Until the transaction prompt waits with an empty entry, answering
// whatever the command shows in between with a key.
async function backAtPrompt(game) {
  for (let keys = 0; ; keys++) {
    await game.waitForKey();
    if (PROMPT.test(game.row(23)) && /^\? *$/.test(game.row(24))) return;
    assert.ok(keys < 10, 'the prompt came back:\n' + game.rows().join('\n'));
    await game.press('c');
  }
}

// Until the screen matches, answering each screen before with C.
async function continueUntil(game, matches, what) {
  for (let keys = 0; ; keys++) {
    await game.waitForKey();
    if (matches(game.rows())) return;
    assert.ok(keys < 5, `${what} came:\n` + game.rows().join('\n'));
    await game.press('c');
  }
}

test('a turn with every command, a save and its continuation', async () => {
  const storage = new MemoryStorage();
  // Seed 4 offers a special in the first quarter; its outcome's tune in the
  // second plays through the page's speaker, at the game's own pace.
  const game = await startGame({ storage, audio: new RecordingAudio(), seed: 4 });
  await game.press('y', 'n');
  await game.line('2');
  await game.line('AB');
  await game.line('ALICE');
  await game.line('CD');
  await game.line('BOB');
  await game.waitForScreen((rows) => /BIG BOARD-YR 1 QTR 1/.test(rows[3]));
  await game.waitForKey();
  const code = game.row(7).slice(1, 4);
  await game.press('c', 'c');
  await backAtPrompt(game);
  for (const command of ['?', 'F/A', 'R/O', `BCT ${code}`, '*', '!', 'IRA/B/500', 'SPE/B/50',
                         `${code}/B/100`, `${code}/S/A`, 'XYZZY']) {
    await game.line(command);
    await backAtPrompt(game);
  }
  await game.line('$');
  await game.waitForScreen((rows) => /WHO TO TRANSFER/.test(rows[21]));
  await game.line('2');  // BOB, the second on the list
  await game.waitForScreen((rows) => /ENTER AMOUNT/.test(rows[22]));
  await game.line('1');
  await backAtPrompt(game);
  await game.press(13);  // ALICE's turn ends
  await backAtPrompt(game);
  await game.press(13);  // and BOB's, then the next quarter
  await game.waitForScreen((rows) => /BIG BOARD-YR 1 QTR 2/.test(rows[3]), 120000);
  assert.match(game.row(2), /SPE RETURNED/, 'the special\'s outcome, and its tune, came');
  await continueUntil(game, (rows) => /OR S TO SAVE/.test(rows[23]), 'the question to save');
  await game.press('s', 'c');  // the disk is in the drive
  await game.waitForScreen(() => storage.items.size > 0);

  const again = await startGame({ storage, speed: '20' });
  await again.press('y', 'y');
  await continueUntil(again, (rows) => /BIG BOARD-YR 1 QTR 2/.test(rows[3]), 'the saved quarter\'s board');
  assert.deepEqual(again.failures, []);
  assert.deepEqual(game.failures, []);
});

test('a game of computer traders alone, to its end', async () => {
  const game = await startGame({ computers: '3', speed: '0' });
  await game.press('n', 'n');
  await game.line('0');
  // Nobody types: the game plays itself to the end.
  await game.waitForScreen((rows) => rows.some((r) => r.includes('GAME OVER')), 600000);
  assert.deepEqual(game.failures, []);
});
