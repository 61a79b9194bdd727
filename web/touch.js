// Playing on a touch screen: keys on the page for the game's answers and
// commands, and the phone's own keyboard through an input element laid over
// the screen. Both hand their text to QuandrilHost.typeText. Loads in a page
// (as window.QuandrilTouch) and under node (as a module) for the tests.
(function (root, factory) {
  const api = factory();
  if (typeof module === 'object' && module.exports) module.exports = api;
  else root.QuandrilTouch = api;
})(typeof self !== 'undefined' ? self : this, function () {
  'use strict';

  const BACKSPACE = '\b';
  const ENTER = '\n';

  // Keys, each [label, text]. The answers to the game's questions show only
  // while the screen asks for them (askedAnswers); the words of the board's
  // investments and the commands only at the transaction prompt, once a
  // board was shown.
  const ANSWER_KEYS = [['Y', 'Y'], ['N', 'N'], ['C', 'C'], ['S', 'S'], ['?', '?']];
  const COMMAND_WORDS = ['SPE', 'IRA', 'F/A', 'R/O', 'BCT '];
  const LETTERS = '1234567890QWERTYUIOPASDFGHJKL/ZXCVBNM$*!';
  const LAST_ROW = [['keyboard', null], ['space', ' '], ['\u232b', BACKSPACE], ['Enter', ENTER]];

  // What the screen asks for, by its own words: a yes or no, C to go on,
  // S to save, and at the transaction prompt ? for the help screen.
  const ANSWERS_ASKED = [
    [/\(Y\/N\)/, ['Y', 'N']],
    [/-C-/i, ['C']],
    [/\bS TO SAVE\b/, ['S']],
  ];
  const TRANSACTION_ROW = 23;
  const TRANSACTION_PROMPT = /^ENTER TRANSACTION/;

  // The big board: its title on row 4, the ten investments' codes in
  // columns 2-4 of rows 7-16.
  const BOARD_TITLE_ROW = 4;
  const BOARD_TITLE = /\bBIG BOARD-YR\b/;
  const BOARD_FIRST_CODE_ROW = 7;
  const BOARD_CODES = 10;

  // The input keeps one character, so that Backspace on an empty entry
  // still changes it and is seen.
  const KEEP = ' ';

  // A device whose main pointer is a finger.
  function isTouchDevice(win) {
    const coarse = win.matchMedia && win.matchMedia('(pointer: coarse)').matches;
    return Boolean(coarse || (win.navigator && win.navigator.maxTouchPoints > 0));
  }

  // The codes of the investments when the screen (25 rows of text) shows
  // the big board, else null.
  function boardCodes(rows) {
    if (!BOARD_TITLE.test(rows[BOARD_TITLE_ROW - 1] || '')) return null;
    const codes = [];
    for (let k = 0; k < BOARD_CODES; k++) {
      const code = (rows[BOARD_FIRST_CODE_ROW - 1 + k] || '').slice(1, 4);
      if (!/^[A-Z]{3}$/.test(code)) return null;
      codes.push(code);
    }
    return codes;
  }

  // The labels of the answer keys the screen (25 rows of text) asks for,
  // in the keys' order.
  function askedAnswers(rows) {
    const asked = new Set();
    for (const [question, answers] of ANSWERS_ASKED) {
      if (rows.some((row) => question.test(row))) for (const a of answers) asked.add(a);
    }
    if (atTransactionPrompt(rows)) asked.add('?');
    return ANSWER_KEYS.map(([label]) => label).filter((label) => asked.has(label));
  }

  function atTransactionPrompt(rows) {
    return TRANSACTION_PROMPT.test(rows[TRANSACTION_ROW - 1] || '');
  }

  // What a change of the input's text typed: a Backspace for each
  // character taken off its end, then the characters put on. A keyboard
  // that corrects a word replaces its tail, which is the same thing.
  function typedByChange(before, after) {
    let same = 0;
    while (same < before.length && same < after.length && before[same] === after[same]) same++;
    return BACKSPACE.repeat(before.length - same) + after.slice(same);
  }

  // What a change of the input's text typed: a Backspace for each
  // character taken off its end, then the characters put on. A keyboard
  // that corrects a word replaces its tail, which is the same thing.
  function typedByChange(before, after) {
    let same = 0;
    while (same < before.length && same < after.length && before[same] === after[same]) same++;
    return BACKSPACE.repeat(before.length - same) + after.slice(same);
  }

  function button(doc, label, onPress, className) {
    const b = doc.createElement('button');
    b.type = 'button';
    b.textContent = label;
    if (className) b.className = className;
    // Pressed without taking the focus, so that the phone's keyboard,
    // when open, stays open.
    b.addEventListener('mousedown', (e) => e.preventDefault());
    b.addEventListener('click', (e) => {
      e.preventDefault();
      onPress();
    });
    return b;
  }

  // Puts the keys into keysElement; the keyboard key opens or closes the
  // phone's keyboard by focusing input. host is what the keys type into:
  // anything with typeText(text). Returns { showScreen(rows) }: call it with
  // the screen's text (25 rows) whenever a frame was shown, to offer the
  // answers the screen asks for and, at the transaction prompt, the board's
  // codes and the commands as words.
  function attachKeys({ host, keysElement, input }) {
    const doc = keysElement.ownerDocument;
    const type = (text) => host.typeText(text);

    const row = (className) => {
      const r = doc.createElement('div');
      r.className = 'key-row' + (className ? ' ' + className : '');
      keysElement.appendChild(r);
      return r;
    };
    const answers = row('answers');
    const answerKeys = new Map();
    for (const [label, text] of ANSWER_KEYS) {
      const b = button(doc, label, () => type(text));
      b.hidden = true;
      answers.appendChild(b);
      answerKeys.set(label, b);
    }
    answers.hidden = true;
    const words = row('words');
    words.hidden = true;
    let codes = null;
    let shownCodes = '';
    const letters = row('letters');
    for (const c of LETTERS) letters.appendChild(button(doc, c, () => type(c)));
    const last = row('last');
    for (const [label, text] of LAST_ROW) {
      const press = text === null ? () => toggleKeyboard() : () => type(text);
      last.appendChild(button(doc, label, press, text === null ? 'keyboard' : ''));
    }

    function showScreen(rows) {
      const asked = new Set(askedAnswers(rows));
      for (const [label, b] of answerKeys) b.hidden = !asked.has(label);
      answers.hidden = asked.size === 0;

      codes = boardCodes(rows) || codes;
      const atPrompt = codes !== null && atTransactionPrompt(rows);
      if (atPrompt && codes.join() !== shownCodes) {
        shownCodes = codes.join();
        words.replaceChildren();
        for (const word of [...codes, ...COMMAND_WORDS]) words.appendChild(button(doc, word.trim(), () => type(word), 'word'));
      }
      words.hidden = !atPrompt;
    }

    function toggleKeyboard() {
      if (doc.activeElement === input) input.blur();
      else input.focus();
    }

    keysElement.hidden = false;
    return { showScreen };
  }

  // Takes what the phone's keyboard (or a paste) puts into input as typed.
  function attachTyping({ host, input }) {
    // The phone's keyboard: whatever it changes in the input is typed, and
    // the input is emptied again once no word is being composed.
    let shown = '';
    const empty = () => {
      input.value = KEEP;
      shown = KEEP;
      if (input.setSelectionRange) input.setSelectionRange(KEEP.length, KEEP.length);
    };
    empty();
    input.addEventListener('input', (e) => {
      const typed = typedByChange(shown, input.value);
      shown = input.value;
      if (!e.isComposing) empty();
      host.typeText(typed);
    });
    input.addEventListener('compositionend', empty);
    input.addEventListener('focus', empty);
  }

  return { attachKeys, attachTyping, askedAnswers, boardCodes, typedByChange, isTouchDevice, KEEP };
});
