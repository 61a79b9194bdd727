// The page side of the web build: the 40x25 screen on a canvas, the page's
// keyboard, square waves through Web Audio, the page's storage and random
// source. The game's imports (host_library.js) call one QuandrilHost.
// Loads in a page (as window.Quandril) and under node (as a module), where
// the tests hand it stand-ins for the canvas, the storage and the audio.
(function (root, factory) {
  const api = factory();
  if (typeof module === 'object' && module.exports) module.exports = api;
  else root.Quandril = api;
})(typeof self !== 'undefined' ? self : this, function () {
  'use strict';

  const ROWS = 25;
  const COLS = 40;

  // The standard PC text palette.
  const PALETTE = [
    '#000000', '#0000aa', '#00aa00', '#00aaaa', '#aa0000', '#aa00aa', '#aa5500', '#aaaaaa',
    '#555555', '#5555ff', '#55ff55', '#55ffff', '#ff5555', '#ff55ff', '#ffff55', '#ffffff',
  ];

  // Keys as the game's imports deliver them (src/platform/web_host.h).
  const NO_KEY = -1;
  const NO_CHARACTER = -2;
  const ENTER = 13;
  const BACKSPACE = 8;
  const PASTE_START = -3;
  const PASTE_END = -4;

  // A PC keyboard buffer holds a handful of keys; more are dropped.
  const KEY_BUFFER = 32;

  // Working files share the page's storage with whatever else the site keeps.
  const STORAGE_PREFIX = 'quandril/';
  const SCORES_NAME = 'scores';

  // The hall of fame's text (src/platform/portable/score_table.h) as rows
  // to show: rank, assets with thousands separators, name, date, computer.
  // null for a text that is no table.
  function scoresRows(text) {
    const lines = text.split('\n');
    if (lines[0] !== 'quandril scores 1' || lines.pop() !== '') return null;
    const rows = [];
    for (const line of lines.slice(1)) {
      const f = line.split('|');
      if (f.length < 6 || !/^-?\d+$/.test(f[0])) return null;
      const dollars = BigInt(f[0]);
      const digits = (dollars < 0n ? -dollars : dollars).toString().replace(/\B(?=(\d{3})+(?!\d))/g, ',');
      rows.push({
        rank: rows.length + 1,
        assets: (dollars < 0n ? '-$' : '$') + digits,
        name: f.slice(5).join('|'),
        date: f[3],
        computer: f[2] === 'C',
      });
    }
    return rows;
  }

  // Sound: a square wave at full scale is harsh; clicks that arrive while
  // much is still queued are dropped, so they cannot pile up.
  const VOLUME = 0.15;
  const TONE_BACKLOG_SECONDS = 0.2;
  const MAX_TONE_SECONDS = 10;
  const SOUND_LOG_LENGTH = 200;

  // Keys that are no key press of their own on a PC keyboard.
  const MODIFIER_KEYS = new Set([
    'Shift', 'Control', 'Alt', 'AltGraph', 'Meta', 'OS', 'Super', 'Hyper', 'Fn', 'FnLock',
    'CapsLock', 'NumLock', 'ScrollLock', 'Symbol', 'SymbolLock',
    'Dead', 'Compose', 'Process', 'Unidentified',
  ]);

  // The game's key for a keydown event, or null when the key is not the
  // game's: a modifier alone, a key being composed, or a browser shortcut
  // (Ctrl or Alt with a key, Meta with anything; Ctrl and Alt together are
  // AltGr on some systems and type characters).
  function keyFromEvent(e) {
    if (e.isComposing || MODIFIER_KEYS.has(e.key)) return null;
    if (e.metaKey || e.ctrlKey !== e.altKey) return null;
    if (e.key === 'Enter') return ENTER;
    if (e.key === 'Backspace') return BACKSPACE;
    const chars = Array.from(e.key || '');
    if (chars.length === 1) return chars[0].codePointAt(0);
    return NO_CHARACTER;
  }

  // Function keys still reload, go full screen or open the developer tools.
  function browserKeepsDefault(e) {
    return /^F\d+$/.test(e.key);
  }

  // Storage holds text: one character per byte keeps every byte as it was.
  function bytesToText(bytes) {
    let text = '';
    for (let i = 0; i < bytes.length; i += 8192) {
      text += String.fromCharCode.apply(null, bytes.subarray(i, i + 8192));
    }
    return text;
  }

  function textToBytes(text) {
    const bytes = new Uint8Array(text.length);
    for (let i = 0; i < text.length; i++) {
      const c = text.charCodeAt(i);
      bytes[i] = c < 256 ? c : 63;  // not written by us: show it as "?"
    }
    return bytes;
  }

  function randomWord() {
    if (typeof crypto !== 'undefined' && crypto.getRandomValues) {
      return crypto.getRandomValues(new Uint32Array(1))[0];
    }
    return Math.floor(Math.random() * 0x100000000) >>> 0;
  }

  // The screen as a PC shows it in 40-column text mode: 40 x 25 cells of
  // 10 x 12 screen pixels, 400 x 300 in all (4:3 on the display, so a cell
  // is 5/6 as wide as it is tall), in a border of the same proportions.
  // Every glyph is a one-bit bitmap of a cell, written pixel by pixel into a
  // canvas of exactly this size; the page shows it scaled by a whole number
  // of device pixels without smoothing (fit), so edges stay sharp.
  const CELL_WIDTH = 10;
  const CELL_HEIGHT = 12;
  const BORDER_WIDTH = 16;
  const BORDER_HEIGHT = 12;
  const SCREEN_WIDTH = COLS * CELL_WIDTH + 2 * BORDER_WIDTH;
  const SCREEN_HEIGHT = ROWS * CELL_HEIGHT + 2 * BORDER_HEIGHT;

  // A whole number of device pixels per screen pixel keeps every pixel the
  // same size; it is used when it fills at least this share of the room.
  // Below that (a phone's width, say) the screen fills the room, still
  // without smoothing.
  const WHOLE_PIXEL_MIN_FILL = 0.9;

  // Text is drawn from this font and cut to whole pixels: covered at least
  // this much (of 255), a pixel is set.
  const FONT_FAMILY = '"DejaVu Sans Mono", "Liberation Mono", "Courier New", monospace';
  const INK_THRESHOLD = 110;

  const RGB = PALETTE.map((hex) => [1, 3, 5].map((i) => parseInt(hex.slice(i, i + 2), 16)));

  // A cell's bitmap: one byte per pixel, row by row.
  function blankMask() {
    return new Uint8Array(CELL_WIDTH * CELL_HEIGHT);
  }
  function fillMask(mask, x, y, w, h) {
    for (let r = y; r < y + h; r++) mask.fill(1, r * CELL_WIDTH + x, r * CELL_WIDTH + x + w);
  }

  // Blocks as rectangles of the cell (x, y, width, height in pixels), and
  // shades as the dot patterns of a PC: a quarter, a half, three quarters.
  const BLOCKS = {
    '\u2588': [0, 0, CELL_WIDTH, CELL_HEIGHT],
    '\u2580': [0, 0, CELL_WIDTH, CELL_HEIGHT / 2],
    '\u2584': [0, CELL_HEIGHT / 2, CELL_WIDTH, CELL_HEIGHT / 2],
    '\u258c': [0, 0, CELL_WIDTH / 2, CELL_HEIGHT],
    '\u2590': [CELL_WIDTH / 2, 0, CELL_WIDTH / 2, CELL_HEIGHT],
  };
  const SHADES = {
    '\u2591': (x, y) => x % 2 === 0 && y % 2 === 0,
    '\u2592': (x, y) => (x + y) % 2 === 0,
    '\u2593': (x, y) => !(x % 2 === 1 && y % 2 === 1),
  };

  // Box drawing characters by the weight of their arms: up, right, down,
  // left (0 none, 1 single, 2 double). Drawn as pixels, not from a font.
  const BOX = {};
  for (const [glyph, arms] of [
    ['\u2500', '0101'], ['\u2502', '1010'], ['\u250c', '0110'], ['\u2510', '0011'],
    ['\u2514', '1100'], ['\u2518', '1001'], ['\u251c', '1110'], ['\u2524', '1011'],
    ['\u252c', '0111'], ['\u2534', '1101'], ['\u253c', '1111'], ['\u2550', '0202'],
    ['\u2551', '2020'], ['\u2552', '0210'], ['\u2553', '0120'], ['\u2554', '0220'],
    ['\u2555', '0012'], ['\u2556', '0021'], ['\u2557', '0022'], ['\u2558', '1200'],
    ['\u2559', '2100'], ['\u255a', '2200'], ['\u255b', '1002'], ['\u255c', '2001'],
    ['\u255d', '2002'], ['\u255e', '1210'], ['\u255f', '2120'], ['\u2560', '2220'],
    ['\u2561', '1012'], ['\u2562', '2021'], ['\u2563', '2022'], ['\u2564', '0212'],
    ['\u2565', '0121'], ['\u2566', '0222'], ['\u2567', '1202'], ['\u2568', '2101'],
    ['\u2569', '2202'], ['\u256a', '1212'], ['\u256b', '2121'], ['\u256c', '2222'],
  ]) BOX[glyph] = Array.from(arms, Number);

  // The cells of a box character's centre, a 3 x 3 grid of line widths,
  // as [column, row] pairs. Every line runs along the middle column or row;
  // a double line is the two outer ones around it. Where lines meet, each
  // runs on as far as its join needs (see the comments below).
  function boxCentre(arms) {
    const cells = new Set();
    const add = (c, r) => cells.add(c + 3 * r);
    // Directions: 0 up, 1 right, 2 down, 3 left. The grid position of step k
    // (0 at the arm's edge, 2 at the far side) along direction d, offset o
    // across it (-1, 0, +1: left/top to right/bottom).
    const at = (d, k, o) => {
      if (d === 0) return [1 + o, k];
      if (d === 2) return [1 + o, 2 - k];
      if (d === 3) return [k, 1 + o];
      return [2 - k, 1 + o];
    };
    for (let d = 0; d < 4; d++) {
      const w = arms[d];
      if (w === 0) continue;
      const opposite = arms[(d + 2) % 4];
      const across = d === 0 || d === 2 ? [arms[3], arms[1]] : [arms[0], arms[2]];
      if (w === 1) {
        // A single line stops at a double line that runs straight through,
        // unless it crosses it; past a double corner it reaches the far strip.
        let end = 1;
        if (across[0] === 2 && across[1] === 2) end = opposite === 1 ? 1 : 0;
        else if (across[0] === 2 || across[1] === 2) end = 2;
        for (let k = 0; k <= end; k++) add(...at(d, k, 0));
        continue;
      }
      for (const o of [-1, 1]) {
        // A strip stops at the line on its own side: at once if that line is
        // double, in the middle if single. Otherwise it goes on into the arm
        // opposite, or ends where the line on the other side needs it.
        const own = o === -1 ? across[0] : across[1];
        const other = o === -1 ? across[1] : across[0];
        let end;
        if (own === 2) end = 0;
        else if (own === 1) end = 1;
        else if (opposite > 0) end = 2;
        else end = other === 2 ? 2 : 1;
        for (let k = 0; k <= end; k++) add(...at(d, k, o));
      }
    }
    return Array.from(cells, (i) => [i % 3, Math.floor(i / 3)]);
  }

  // Lines one pixel wide around a 3 x 3 centre, meeting their neighbours'
  // at the cell edges.
  function boxMask(arms) {
    const mask = blankMask();
    const x0 = Math.floor((CELL_WIDTH - 3) / 2);
    const y0 = Math.floor((CELL_HEIGHT - 3) / 2);
    const strips = (w) => (w === 1 ? [1] : w === 2 ? [0, 2] : []);
    for (const c of strips(arms[0])) fillMask(mask, x0 + c, 0, 1, y0);
    for (const c of strips(arms[2])) fillMask(mask, x0 + c, y0 + 3, 1, CELL_HEIGHT - y0 - 3);
    for (const r of strips(arms[3])) fillMask(mask, 0, y0 + r, x0, 1);
    for (const r of strips(arms[1])) fillMask(mask, x0 + 3, y0 + r, CELL_WIDTH - x0 - 3, 1);
    for (const [c, r] of boxCentre(arms)) fillMask(mask, x0 + c, y0 + r, 1, 1);
    return mask;
  }

  class CanvasScreen {
    constructor(canvas, options = {}) {
      this.canvas = canvas;
      canvas.width = SCREEN_WIDTH;
      canvas.height = SCREEN_HEIGHT;
      if (canvas.style) canvas.style.imageRendering = 'pixelated';
      this.ctx = canvas.getContext('2d');
      this.image = this.ctx.createImageData(SCREEN_WIDTH, SCREEN_HEIGHT);
      this.fontFamily = options.fontFamily || FONT_FAMILY;
      this.masks = new Map();  // glyph to bitmap
      this.drawn = null;  // cells as last drawn
      this.drawnBorder = -1;
      this.blinkOn = true;
      this.cursor = { row: 1, col: 1, visible: false };
    }

    // Shows the canvas as large as fits width x height CSS pixels: at a
    // whole number of device pixels per screen pixel where that fills
    // enough of the room, else at the exact fit. Returns device pixels per
    // screen pixel.
    fit(width, height, pixelRatio = 1) {
      const exact = Math.min(width * pixelRatio / SCREEN_WIDTH, height * pixelRatio / SCREEN_HEIGHT);
      const whole = Math.floor(exact);
      const scale = whole >= 1 && whole >= exact * WHOLE_PIXEL_MIN_FILL ? whole : exact;
      if (this.canvas.style) {
        this.canvas.style.width = scale * SCREEN_WIDTH / pixelRatio + 'px';
        this.canvas.style.height = scale * SCREEN_HEIGHT / pixelRatio + 'px';
      }
      return scale;
    }

    mask(glyph) {
      let mask = this.masks.get(glyph);
      if (mask) return mask;
      if (BOX[glyph]) {
        mask = boxMask(BOX[glyph]);
      } else if (BLOCKS[glyph]) {
        mask = blankMask();
        fillMask(mask, ...BLOCKS[glyph]);
      } else if (SHADES[glyph]) {
        mask = blankMask();
        for (let y = 0; y < CELL_HEIGHT; y++)
          for (let x = 0; x < CELL_WIDTH; x++) mask[y * CELL_WIDTH + x] = SHADES[glyph](x, y) ? 1 : 0;
      } else {
        mask = this.textMask(glyph);
      }
      this.masks.set(glyph, mask);
      return mask;
    }

    // A character of the font, scaled so that its full block would fill the
    // cell, cut to whole pixels.
    textMask(glyph) {
      const mask = blankMask();
      if (glyph === ' ' || glyph === '\u00a0') return mask;
      if (!this.scratch) {
        const doc = this.canvas.ownerDocument || (typeof document !== 'undefined' ? document : null);
        this.scratch = doc.createElement('canvas');
        this.scratch.width = CELL_WIDTH;
        this.scratch.height = CELL_HEIGHT;
        const ctx = this.scratch.getContext('2d', { willReadFrequently: true });
        ctx.font = CELL_HEIGHT + 'px ' + this.fontFamily;
        ctx.textBaseline = 'alphabetic';
        const m = ctx.measureText('\u2588');
        const ascent = m.actualBoundingBoxAscent || CELL_HEIGHT * 0.8;
        const descent = m.actualBoundingBoxDescent || CELL_HEIGHT * 0.2;
        this.textScale = [CELL_WIDTH / (m.width || CELL_WIDTH), CELL_HEIGHT / (ascent + descent)];
        this.baseline = ascent * this.textScale[1];
      }
      const ctx = this.scratch.getContext('2d', { willReadFrequently: true });
      ctx.setTransform(1, 0, 0, 1, 0, 0);
      ctx.clearRect(0, 0, CELL_WIDTH, CELL_HEIGHT);
      ctx.setTransform(this.textScale[0], 0, 0, this.textScale[1], 0, this.baseline);
      ctx.fillStyle = '#fff';
      ctx.fillText(glyph, 0, 0);
      const alpha = ctx.getImageData(0, 0, CELL_WIDTH, CELL_HEIGHT).data;
      for (let i = 0; i < mask.length; i++) mask[i] = alpha[i * 4 + 3] >= INK_THRESHOLD ? 1 : 0;
      return mask;
    }

    draw(host) {
      const full = this.drawn === null || this.drawnBorder !== host.border;
      if (full) {
        this.fillPixels(0, 0, SCREEN_WIDTH, SCREEN_HEIGHT, RGB[host.border & 15]);
        this.drawn = new Uint8Array(host.cells.length);
        this.drawnBorder = host.border;
      }
      const old = this.cursor;
      this.cursor = { row: host.cursorRow, col: host.cursorCol, visible: host.cursorVisible };
      for (let row = 1; row <= ROWS; row++) {
        for (let col = 1; col <= COLS; col++) {
          const i = ((row - 1) * COLS + (col - 1)) * 3;
          const changed = full || host.cells[i] !== this.drawn[i] || host.cells[i + 1] !== this.drawn[i + 1] ||
                          host.cells[i + 2] !== this.drawn[i + 2];
          const cursorHere = (row === old.row && col === old.col) || (row === this.cursor.row && col === this.cursor.col);
          if (changed || cursorHere) this.drawCell(host, row, col);
        }
      }
      this.drawn.set(host.cells);
      this.ctx.putImageData(this.image, 0, 0);
    }

    fillPixels(x, y, w, h, [r, g, b]) {
      const data = this.image.data;
      for (let py = y; py < y + h; py++) {
        for (let p = (py * SCREEN_WIDTH + x) * 4, end = p + w * 4; p < end; p += 4) {
          data[p] = r;
          data[p + 1] = g;
          data[p + 2] = b;
          data[p + 3] = 255;
        }
      }
    }

    drawCell(host, row, col) {
      const i = ((row - 1) * COLS + (col - 1)) * 3;
      const mask = this.mask(host.glyphs[host.cells[i]]);
      const fg = RGB[host.cells[i + 1] & 15];
      const bg = RGB[host.cells[i + 2] & 15];
      const x = BORDER_WIDTH + (col - 1) * CELL_WIDTH;
      const y = BORDER_HEIGHT + (row - 1) * CELL_HEIGHT;
      const c = this.cursor;
      // The PC's cursor: an underline in the cell's foreground colour.
      const cursorRows = c.visible && this.blinkOn && c.row === row && c.col === col ? 2 : 0;
      const data = this.image.data;
      for (let my = 0; my < CELL_HEIGHT; my++) {
        const underline = my >= CELL_HEIGHT - 1 - cursorRows && my < CELL_HEIGHT - 1;
        for (let mx = 0; mx < CELL_WIDTH; mx++) {
          const [r, g, b] = underline || mask[my * CELL_WIDTH + mx] ? fg : bg;
          const p = ((y + my) * SCREEN_WIDTH + x + mx) * 4;
          data[p] = r;
          data[p + 1] = g;
          data[p + 2] = b;
          data[p + 3] = 255;
        }
      }
    }

    blink(host) {
      this.blinkOn = !this.blinkOn;
      if (this.cursor.visible && this.drawn !== null) {
        this.drawCell(host, this.cursor.row, this.cursor.col);
        this.ctx.putImageData(this.image, 0, 0);
      }
    }
  }

  // The screen as text for screen readers: its rows in an element the page
  // does not show, and the message row (refusals, warnings, notices) in a
  // live region of its own, so that a reader says each new message. Lines
  // and blocks are drawing, not text: they become blanks.
  // The row the game writes its messages on (src/core/screen_layout.h).
  const MESSAGE_ROW = 21;

  // Box drawing, blocks and shades.
  const DRAWING = /[\u2500-\u259f]/g;

  // A row as a reader should hear it: drawing blanked, blanks at its ends
  // gone and runs of them made one.
  function spokenRow(row) {
    return row.replace(DRAWING, ' ').replace(/\s+/g, ' ').trim();
  }

  // rowsElement gets the rows, one line each (empty ones too, so that a
  // row keeps its number); messageElement, a live region, the message row.
  // Returns { show(rows) }: call it with the screen's rows whenever a frame
  // was shown. Only a change is written, so that a reader is not told the
  // same message again.
  function attachScreenText({ rowsElement, messageElement }) {
    let shownRows = null;
    let shownMessage = null;
    function show(rows) {
      const text = rows.map(spokenRow).join('\n');
      if (text !== shownRows) {
        shownRows = text;
        rowsElement.textContent = text;
      }
      const message = spokenRow(rows[MESSAGE_ROW - 1] || '');
      if (message !== shownMessage) {
        shownMessage = message;
        messageElement.textContent = message;
      }
    }
    return { show };
  }

  class QuandrilHost {
    // options: canvas (none: nothing is drawn), storage (an object with
    // getItem/setItem; default the page's localStorage), audioContext (a
    // function making an AudioContext; null: silent), seed (a whole number
    // for the same game every time; default the browser's random source),
    // computers (computer traders after the people: the page's ?computer=N
    // or ?computer=hard,easy, read as --computer), speed (how many times
    // faster the game runs, 0: as fast as the screen draws; the page's
    // ?speed=X; default the game's own pace), onScores(text) (the hall of
    // fame was written), onPresent(host) (a frame was shown), onPanel(rows)
    // (the companion panel changed: see panel), onFailure(message).
    constructor(options = {}) {
      this.cells = new Uint8Array(ROWS * COLS * 3);
      this.border = 0;
      this.cursorRow = 1;
      this.cursorCol = 1;
      this.cursorVisible = false;
      this.glyphs = new Array(256).fill(' ');
      this.presents = 0;
      this.screen = options.canvas ? new CanvasScreen(options.canvas, options.screen) : null;
      if (this.screen && typeof setInterval === 'function') {
        this.blinkTimer = setInterval(() => this.screen.blink(this), 267);
      }

      this.keys = [];
      this.pendingRead = null;
      this.waiting = false;
      this.keyReads = 0;
      // Keys that arrive while a read waits, up to the moment the game
      // takes its key, were typed for that question: the first keptKeys of
      // this.keys are those, and a flush keeps them. Keys that come while
      // the game runs (a screen, the ticker) go at a flush.
      this.readWaits = false;
      this.keptKeys = 0;
      this.readingPaste = false;

      this.storage = 'storage' in options ? options.storage : QuandrilHost.pageStorage();

      this.makeAudio = 'audioContext' in options ? options.audioContext : QuandrilHost.pageAudio();
      this.audio = null;
      this.master = null;
      this.audioEnd = 0;
      this.soundLog = [];

      this.seedWords = null;
      if (options.seed !== undefined && options.seed !== null && String(options.seed).trim() !== '') {
        const seed = Number(options.seed);
        if (Number.isSafeInteger(seed) && seed >= 0) {
          this.seedWords = [Math.floor(seed / 0x100000000) >>> 0, seed >>> 0];
        }
      }

      // The game reads it as --computer: a count or a list of levels.
      this.computers = options.computers === undefined || options.computers === null ? '' : String(options.computers);
      const speed = options.speed === undefined || options.speed === null || String(options.speed).trim() === ''
        ? NaN : Number(options.speed);
      this.speed = Number.isFinite(speed) && speed >= 0 && speed <= 1e6 ? speed : 1;
      this.onScores = options.onScores || null;
      this.onPresent = options.onPresent || null;
      this.onPanel = options.onPanel || null;
      this.panelRows = [];

      this.failure = null;
      this.onFailure = options.onFailure || null;
    }

    computerTraders() {
      return this.computers;
    }

    gameSpeed() {
      return this.speed;
    }

    // The hall of fame as the game keeps it in the storage ('' when none).
    scoresText() {
      const bytes = this.storageRead(SCORES_NAME);
      return bytes === null ? '' : bytesToText(bytes);
    }

    static pageStorage() {
      try {
        return typeof localStorage !== 'undefined' ? localStorage : null;
      } catch (e) {
        return null;  // storage switched off for this site
      }
    }

    static pageAudio() {
      const Context = typeof AudioContext !== 'undefined' ? AudioContext
        : (typeof webkitAudioContext !== 'undefined' ? webkitAudioContext : null);
      return Context ? () => new Context() : null;
    }

    // Screen.

    setGlyphs(codepoints) {
      this.glyphs = Array.from(codepoints, (cp) => String.fromCodePoint(cp));
    }

    present(cells, border, cursorRow, cursorCol, cursorVisible) {
      this.cells.set(cells);
      this.border = border;
      this.cursorRow = cursorRow;
      this.cursorCol = cursorCol;
      this.cursorVisible = cursorVisible;
      this.presents++;
      if (this.screen) this.screen.draw(this);
      if (this.onPresent) this.onPresent(this);
    }

    // The companion panel: rows of runs of one colour pair, each
    // { text, fg, bg } with the PC palette's colours.
    panel(cells, rows, cols) {
      this.panelRows = [];
      for (let row = 0; row < rows; row++) {
        const runs = [];
        for (let col = 0; col < cols; col++) {
          const i = (row * cols + col) * 3;
          const [text, fg, bg] = [this.glyphs[cells[i]], PALETTE[cells[i + 1] & 15], PALETTE[cells[i + 2] & 15]];
          const last = runs[runs.length - 1];
          if (last && last.fg === fg && last.bg === bg) last.text += text;
          else runs.push({ text, fg, bg });
        }
        this.panelRows.push(runs);
      }
      if (this.onPanel) this.onPanel(this.panelRows);
    }

    // The panel's rows as text.
    panelText() {
      return this.panelRows.map((runs) => runs.map((r) => r.text).join(''));
    }

    // The 25 rows as text, each 40 characters.
    screenText() {
      const rows = [];
      for (let row = 0; row < ROWS; row++) {
        let text = '';
        for (let col = 0; col < COLS; col++) text += this.glyphs[this.cells[(row * COLS + col) * 3]];
        rows.push(text);
      }
      return rows;
    }

    // One cell (1-based), as the game wrote it.
    cell(row, col) {
      const i = ((row - 1) * COLS + (col - 1)) * 3;
      return { code: this.cells[i], fg: this.cells[i + 1], bg: this.cells[i + 2] };
    }

    // Keyboard.

    attachKeyboard(target) {
      target.addEventListener('keydown', (e) => {
        const key = keyFromEvent(e);
        if (key === null) return;
        if (!browserKeepsDefault(e)) e.preventDefault();
        this.unlockAudio();
        this.pressKey(key);
      });
    }

    pressKey(key, evenWhenFull = false) {
      if (this.pendingRead) {
        const resolve = this.pendingRead;
        this.pendingRead = null;
        this.waiting = false;
        this.keyReads++;
        resolve(key);
      } else if (this.keys.length < KEY_BUFFER || evenWhenFull) {
        this.keys.push(key);
        if (this.readWaits) this.keptKeys = this.keys.length;
      }
    }

    // A text that arrived at once: a single character as its key, more as
    // a paste, which an entry takes whole (keys typed ahead are dropped)
    // and a question for one key ignores. "\b" is Backspace, "\n" Enter.
    typeText(text) {
      const keys = Array.from(text, (c) => (c === '\b' ? BACKSPACE : c === '\n' ? ENTER : c.codePointAt(0)));
      if (keys.length === 0) return;
      this.unlockAudio();
      if (keys.length === 1) {
        this.pressKey(keys[0]);
        return;
      }
      // A full buffer drops the rest of the text, never its end mark: the
      // game would take every key after it as pasted.
      if (this.keys.length + 2 > KEY_BUFFER) return;
      for (const key of [PASTE_START, ...keys]) this.pressKey(key);
      this.pressKey(PASTE_END, true);
    }

    readKey() {
      if (this.keys.length > 0) {
        this.keyReads++;
        return Promise.resolve(this.takeKey());
      }
      this.waiting = true;
      this.readWaits = true;
      // The game runs again only after this, so what a key's handler
      // pressed after the first key still counts as typed while it waited.
      return new Promise((resolve) => { this.pendingRead = resolve; }).then((key) => {
        this.readWaits = false;
        return this.noteKey(key);
      });
    }

    pollKey() {
      if (this.keys.length === 0) return NO_KEY;
      this.keyReads++;
      return this.takeKey();
    }

    // Discards what came while the game ran. The rest of a paste the game
    // has begun to read goes whole, its end mark too.
    flushKeys() {
      if (this.readingPaste) {
        const end = this.keys.indexOf(PASTE_END);
        const n = end < 0 ? this.keys.length : end + 1;
        this.keys.splice(0, n);
        this.keptKeys = Math.max(0, this.keptKeys - n);
        this.readingPaste = false;
      }
      this.keys.length = this.keptKeys;
    }

    takeKey() {
      if (this.keptKeys > 0) this.keptKeys--;
      return this.noteKey(this.keys.shift());
    }

    noteKey(key) {
      if (key === PASTE_START) this.readingPaste = true;
      if (key === PASTE_END) this.readingPaste = false;
      return key;
    }

    // Sound.

    // Browsers start audio only from a user's gesture: the first key does it.
    unlockAudio() {
      if (!this.audio && this.makeAudio) {
        try {
          this.audio = this.makeAudio();
          this.master = this.audio.createGain();
          this.master.gain.value = VOLUME;
          this.master.connect(this.audio.destination);
        } catch (e) {
          this.audio = null;
          this.makeAudio = null;  // no audio here: stay silent
        }
      }
      if (this.audio && this.audio.state === 'suspended' && this.audio.resume) {
        this.audio.resume().catch(() => {});
      }
    }

    audioRunning() {
      return this.audio !== null && this.audio.state === 'running';
    }

    log(entry) {
      this.soundLog.push(entry);
      if (this.soundLog.length > SOUND_LOG_LENGTH) this.soundLog.shift();
    }

    square(hertz, start, seconds) {
      const osc = this.audio.createOscillator();
      osc.type = 'square';
      osc.frequency.setValueAtTime(hertz, start);
      osc.connect(this.master);
      osc.start(start);
      osc.stop(start + seconds);
    }

    // Returns at once; the tone plays for its own length after what is queued.
    tone(hertz, seconds) {
      seconds = Math.min(seconds, MAX_TONE_SECONDS);
      let heard = false;
      if (this.audioRunning()) {
        const now = this.audio.currentTime;
        const start = Math.max(now, this.audioEnd);
        if (start - now <= TONE_BACKLOG_SECONDS) {
          this.square(hertz, start, seconds);
          this.audioEnd = start + seconds;
          heard = true;
        }
      }
      this.log({ kind: 'tone', hertz, seconds, heard });
    }

    // notes: hertz, seconds, sounding seconds for each note (0 hertz: a
    // rest). Returns the seconds until the last note ends; without audio,
    // the tune's own length, so that the game keeps the same time.
    playNotes(notes) {
      const count = Math.floor(notes.length / 3);
      let total = 0;
      for (let i = 0; i < count; i++) total += notes[i * 3 + 1];
      const hertz = [];
      for (let i = 0; i < count; i++) hertz.push(notes[i * 3]);
      if (!this.audioRunning()) {
        this.log({ kind: 'tune', hertz, seconds: total, heard: false });
        return total;
      }
      const now = this.audio.currentTime;
      let t = Math.max(now, this.audioEnd);
      for (let i = 0; i < count; i++) {
        const [h, seconds, sounding] = [notes[i * 3], notes[i * 3 + 1], notes[i * 3 + 2]];
        if (h > 0 && sounding > 0) this.square(h, t, sounding);
        t += seconds;
      }
      this.audioEnd = t;
      this.log({ kind: 'tune', hertz, seconds: total, heard: true });
      return t - now;
    }

    // Storage.

    storageRead(name) {
      try {
        const text = this.storage ? this.storage.getItem(STORAGE_PREFIX + name) : null;
        return text === null || text === undefined ? null : textToBytes(text);
      } catch (e) {
        return null;
      }
    }

    storageWrite(name, bytes) {
      try {
        if (!this.storage) return false;
        this.storage.setItem(STORAGE_PREFIX + name, bytesToText(bytes));
        if (name === SCORES_NAME && this.onScores) this.onScores(bytesToText(bytes));
        return true;
      } catch (e) {
        return false;  // full, or switched off
      }
    }

    // Random seed, 32 bits a call.

    seedWord() {
      if (this.seedWords) return this.seedWords.length > 1 ? this.seedWords.shift() : this.seedWords[0];
      return randomWord();
    }

    // The game cannot run.

    showFailure(message) {
      this.failure = message;
      if (this.onFailure) this.onFailure(message);
    }
  }

  return {
    QuandrilHost, CanvasScreen, attachScreenText, spokenRow, MESSAGE_ROW, boxCentre, BOX, keyFromEvent,
    browserKeepsDefault, bytesToText, textToBytes,
    scoresRows, PALETTE, ROWS, COLS, NO_KEY, NO_CHARACTER, PASTE_START, PASTE_END, STORAGE_PREFIX, SCORES_NAME,
    CELL_WIDTH, CELL_HEIGHT, SCREEN_WIDTH, SCREEN_HEIGHT,
  };
});
