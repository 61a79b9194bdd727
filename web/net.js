// The page's network mode: a game that runs on quandril-server, reached
// through its browsers' door. No WebAssembly is loaded; the server sends the
// 40x25 cells (as runs that changed), the status line, the panel's rows and
// the bell over one WebSocket, and the page draws them with its own
// QuandrilHost (renderer, font, palette, touch keys, panel). What the page
// types goes back as code page 437 codes. Where the page plays stays in its
// address (its seat's token kept under it), also when a rematch moves it.
// The phone vibrates when the game comes to wait for this page, never at
// the error tone. The messages are described in
// docs/ARCHITECTURE.md ("The browsers' door and its protocol").
// Loads in a page (as window.QuandrilNet) and under node (as a module).
(function (root, factory) {
  const api = factory();
  if (typeof module === 'object' && module.exports) module.exports = api;
  else root.QuandrilNet = api;
})(typeof self !== 'undefined' ? self : this, function () {
  'use strict';

  const VERSION = 2;
  const SERVER = { HELLO: 1, CELLS: 2, STATUS: 3, PANEL: 4, BELL: 5, FAREWELL: 6, SEAT: 7, MOVED: 8, TURN: 9 };
  const PAGE = { JOIN: 1, KEYS: 2, PASTE: 3, CHAT: 4 };
  const ROWS = 25;
  const COLS = 40;
  const TOKEN_BYTES = 16;
  const MOST_PASTED = 62;
  const MOST_CHAT = 60;
  const MOST_SERVER_MESSAGE = 4096;
  const ENTER = 13;
  const BACKSPACE = 8;
  const QUESTION_MARK = 63;
  // The hello's flags: what the server takes beside keys.
  const HELLO_TAKES_CHAT = 1;

  // A seat's token is kept per game, under the path that comes back to it.
  const TOKEN_PREFIX = 'quandril/seat/';
  // A connection lost without a farewell is tried again this often, waiting
  // twice as long each time.
  const RECONNECT_TRIES = 5;
  const RECONNECT_FIRST_MS = 1000;
  const VIBRATE_MS = 200;

  // The page was served by the server's door, which marks it so.
  function served(doc) {
    return Boolean(doc && doc.documentElement && doc.documentElement.dataset &&
                   doc.documentElement.dataset.door === 'web');
  }

  // What a game's path may be: at most 64 of A-Z a-z 0-9 -.
  const GAME_PATH = /^[A-Za-z0-9-]{0,64}$/;

  // The game's path as the address has it: "" (a new lobby), a code, or the
  // watch code's path.
  function gamePath(location) {
    const path = (location.pathname || '/').replace(/^\/+/, '');
    return GAME_PATH.test(path) ? path : '';
  }

  // The WebSocket's address beside the page's own.
  function socketUrl(location) {
    return (location.protocol === 'https:' ? 'wss://' : 'ws://') + location.host + '/door';
  }

  // A message of the server as an object, or null when it is none of the
  // kinds or breaks their shape.
  function decodeServerMessage(data) {
    const m = data instanceof Uint8Array ? data : new Uint8Array(data);
    if (m.length === 0 || m.length > MOST_SERVER_MESSAGE) return null;
    const body = m.subarray(1);
    switch (m[0]) {
      case SERVER.HELLO: {
        if (body.length !== 2 + 512) return null;
        const glyphs = [];
        for (let code = 0; code < 256; code++) glyphs.push((body[2 + 2 * code] << 8) | body[3 + 2 * code]);
        return { kind: 'hello', version: body[0], chat: (body[1] & HELLO_TAKES_CHAT) !== 0, glyphs };
      }
      case SERVER.CELLS: {
        if (body.length < 4) return null;
        const [border, cursorRow, cursorCol, cursorVisible] = body;
        if (border > 15 || cursorRow < 1 || cursorRow > ROWS || cursorCol < 1 || cursorCol > COLS) return null;
        const runs = [];
        for (let at = 4; at < body.length;) {
          if (body.length - at < 3) return null;
          const start = (body[at] << 8) | body[at + 1];
          const count = body[at + 2];
          at += 3;
          if (count === 0 || start + count > ROWS * COLS || body.length - at < 2 * count) return null;
          runs.push({ start, cells: body.subarray(at, at + 2 * count) });
          at += 2 * count;
        }
        return { kind: 'cells', border, cursorRow, cursorCol, cursorVisible: cursorVisible !== 0, runs };
      }
      case SERVER.STATUS:
        return { kind: 'status', codes: body };
      case SERVER.PANEL: {
        if (body.length < 2 || body.length !== 2 + 2 * body[0] * body[1]) return null;
        return { kind: 'panel', rows: body[0], cols: body[1], cells: body.subarray(2) };
      }
      case SERVER.BELL:
        return body.length === 0 ? { kind: 'bell' } : null;
      case SERVER.TURN:
        return body.length === 0 ? { kind: 'turn' } : null;
      case SERVER.FAREWELL:
        return { kind: 'farewell', codes: body };
      case SERVER.SEAT: {
        if (body.length < TOKEN_BYTES) return null;
        const path = String.fromCharCode(...body.subarray(TOKEN_BYTES));
        if (!GAME_PATH.test(path)) return null;
        return { kind: 'seat', token: body.slice(0, TOKEN_BYTES), path };
      }
      case SERVER.MOVED: {
        if (body.length === 0 || body.length > 64) return null;
        const path = String.fromCharCode(...body);
        return GAME_PATH.test(path) ? { kind: 'moved', path } : null;
      }
      default:
        return null;
    }
  }

  function message(kind, bytes) {
    const m = new Uint8Array(1 + bytes.length);
    m[0] = kind;
    m.set(bytes, 1);
    return m;
  }

  function encodeJoin(path, token) {
    const pathBytes = Array.from(path, (c) => c.charCodeAt(0));
    const tokenBytes = token ? Array.from(token) : [];
    return message(PAGE.JOIN, [VERSION, tokenBytes.length, ...tokenBytes, ...pathBytes]);
  }
  const encodeKeys = (codes) => message(PAGE.KEYS, codes);
  const encodePaste = (codes) => message(PAGE.PASTE, codes.slice(0, MOST_PASTED));
  const encodeChat = (codes) => message(PAGE.CHAT, codes.slice(0, MOST_CHAT));

  // A cell's attribute as the page's renderer keeps a cell: code, fore, back.
  function expandCells(pairs, out, at) {
    for (let k = 0; k < pairs.length; k += 2) {
      out[at++] = pairs[k];
      out[at++] = pairs[k + 1] & 15;
      out[at++] = pairs[k + 1] >> 4;
    }
  }

  // Code page 437 both ways, from the hello's table of glyphs.
  class CodePage {
    constructor(glyphs) {
      this.glyphs = glyphs.map((cp) => String.fromCodePoint(cp));
      this.codes = new Map();
      for (let code = 255; code >= 0; code--) this.codes.set(this.glyphs[code], code);
      for (let code = 32; code < 127; code++) this.codes.set(String.fromCharCode(code), code);
    }
    // The code of a character the page typed, or -1 when the code page has none.
    code(ch) {
      const c = this.codes.get(ch);
      return c === undefined ? -1 : c;
    }
    text(codes) {
      return Array.from(codes, (c) => this.glyphs[c]).join('');
    }
  }

  function tokenHex(token) {
    return Array.from(token, (b) => b.toString(16).padStart(2, '0')).join('');
  }
  function tokenFromHex(hex) {
    if (typeof hex !== 'string' || !/^[0-9a-f]{32}$/.test(hex)) return null;
    const token = new Uint8Array(TOKEN_BYTES);
    for (let i = 0; i < TOKEN_BYTES; i++) token[i] = parseInt(hex.slice(2 * i, 2 * i + 2), 16);
    return token;
  }

  // One game on the server, drawn on host. options: host (a QuandrilHost:
  // its present, panel and setGlyphs draw), WebSocket (the constructor),
  // url (the socket's), path (the game's, see gamePath), storage
  // (localStorage or a stand-in), vibrate (ms => void, or null), setPath
  // (path => void: shows the game's path in the address bar), onHello({ chat })
  // (what the server takes beside keys), onStatus(text),
  // onFarewell(text), onBell() (the error tone), onTurn(), onLost(text),
  // setTimeout.
  class NetGame {
    constructor(options) {
      this.options = options;
      this.host = options.host;
      this.path = options.path;
      this.cells = new Uint8Array(ROWS * COLS * 3);
      this.codePage = null;
      this.socket = null;
      this.ended = false;
      this.tries = 0;
      this.status = '';
      this.frames = 0;
      this.sent = 0;
    }

    connect() {
      const socket = new this.options.WebSocket(this.options.url);
      socket.binaryType = 'arraybuffer';
      this.socket = socket;
      socket.onopen = () => {
        this.tries = 0;
        socket.send(encodeJoin(this.path, this.storedToken()));
      };
      socket.onmessage = (e) => {
        if (typeof e.data === 'string') return;
        this.receive(decodeServerMessage(e.data));
      };
      socket.onclose = () => {
        if (this.socket !== socket) return;
        this.socket = null;
        this.codePage = null;
        if (this.ended) return;
        if (this.tries >= RECONNECT_TRIES) {
          this.ended = true;
          this.say('onLost', 'The connection to the server is lost. Reload the page to try again.');
          return;
        }
        const wait = RECONNECT_FIRST_MS * 2 ** this.tries++;
        this.say('onStatus', 'CONNECTION LOST: TRYING AGAIN');
        (this.options.setTimeout || setTimeout)(() => this.connect(), wait);
      };
    }

    storedToken() {
      try {
        return tokenFromHex(this.options.storage && this.options.storage.getItem(TOKEN_PREFIX + this.path));
      } catch (e) {
        return null;  // storage switched off: a seat lasts as long as its connection
      }
    }

    receive(m) {
      if (m === null) return;  // not ours: the server sends nothing else
      if (m.kind === 'hello') {
        if (m.version !== VERSION) {
          this.ended = true;
          this.say('onLost', 'This page and the server speak different versions. Reload the page.');
          this.socket.close();
          return;
        }
        this.codePage = new CodePage(m.glyphs);
        this.host.setGlyphs(m.glyphs);
        this.say('onHello', { chat: m.chat });
        return;
      }
      if (!this.codePage) return;
      if (m.kind === 'cells') {
        for (const run of m.runs) expandCells(run.cells, this.cells, run.start * 3);
        this.frames++;
        this.host.present(this.cells, m.border, m.cursorRow, m.cursorCol, m.cursorVisible);
      } else if (m.kind === 'status') {
        this.status = this.codePage.text(m.codes);
        this.say('onStatus', this.status);
      } else if (m.kind === 'panel') {
        const cells = new Uint8Array(m.rows * m.cols * 3);
        expandCells(m.cells, cells, 0);
        this.host.panel(cells, m.rows, m.cols);
      } else if (m.kind === 'bell') {
        this.say('onBell');
      } else if (m.kind === 'turn') {
        if (this.options.vibrate) this.options.vibrate(VIBRATE_MS);
        this.say('onTurn');
      } else if (m.kind === 'farewell') {
        this.ended = true;
        this.say('onFarewell', Array.from(m.codes, (c) => (c === 10 ? '\n' : this.codePage.glyphs[c])).join(''));
      } else if (m.kind === 'seat') {
        // Kept under the path that comes back to the game; a page opened
        // at "/" moves there, so that a reload takes the seat back.
        try {
          if (this.options.storage) this.options.storage.setItem(TOKEN_PREFIX + m.path, tokenHex(m.token));
        } catch (e) {
          // full or switched off: the seat holds while connected
        }
        this.goTo(m.path);
      } else if (m.kind === 'moved' && m.path !== this.path) {
        // A rematch: the seat's token now comes back to the new game, and
        // the old one, over, needs it no more.
        const token = this.storedToken();
        try {
          if (token && this.options.storage) {
            this.options.storage.setItem(TOKEN_PREFIX + m.path, tokenHex(token));
            this.options.storage.removeItem(TOKEN_PREFIX + this.path);
          }
        } catch (e) {
          // full or switched off: the seat holds while connected
        }
        this.goTo(m.path);
      }
    }

    // The address bar and a reconnection name the game at path.
    goTo(path) {
      if (path === this.path) return;
      this.path = path;
      if (this.options.setPath) this.options.setPath(path);
    }

    say(what, ...args) {
      if (this.options[what]) this.options[what](...args);
    }

    send(m) {
      if (!this.socket || this.socket.readyState !== 1 || !this.codePage) return false;
      this.socket.send(m);
      this.sent++;
      return true;
    }

    // A key as QuandrilHost.pressKey has it: 13, 8, a character's code
    // point, or a key without a character (not sent: the server's game
    // reads none the page can give).
    pressKey(key) {
      const code = this.keyCode(key);
      if (code >= 0) this.send(encodeKeys([code]));
    }

    keyCode(key) {
      if (key === ENTER || key === BACKSPACE) return key;
      if (!this.codePage || typeof key !== 'number' || key < 32) return -1;
      return this.codePage.code(String.fromCodePoint(key));
    }

    // A text as QuandrilHost.typeText has it: one character is a key, more
    // a paste, "\b" Backspace and "\n" Enter.
    typeText(text) {
      const keys = Array.from(text, (c) => (c === '\b' ? BACKSPACE : c === '\n' ? ENTER : c.codePointAt(0)));
      const codes = keys.map((k) => this.keyCode(k)).filter((c) => c >= 0);
      if (codes.length === 0) return;
      if (keys.length === 1) this.send(encodeKeys(codes));
      else this.send(encodePaste(codes));
    }

    // A line for everyone at the game; characters the code page lacks are
    // sent as "?".
    chat(text) {
      if (!this.codePage) return false;
      const codes = Array.from(text, (c) => {
        const code = this.codePage.code(c);
        return code >= 32 ? code : QUESTION_MARK;
      });
      return codes.length > 0 && this.send(encodeChat(codes));
    }

    screenText() {
      return this.host.screenText();
    }
  }

  // The network mode on the page: the host's keys go to the server, and a
  // line below the screen shows the status (its "YOUR TURN" stands out) and
  // takes a chat line. Returns the NetGame.
  function start({ host, doc, win }) {
    const console_ = doc.getElementById('console');
    const bar = doc.createElement('div');
    bar.id = 'net-bar';
    const status = doc.createElement('div');
    status.id = 'net-status';
    status.setAttribute('role', 'status');
    const form = doc.createElement('form');
    form.id = 'net-chat';
    const entry = doc.createElement('input');
    entry.type = 'text';
    entry.maxLength = MOST_CHAT;
    entry.placeholder = 'Say something to the table';
    entry.setAttribute('aria-label', 'A line for everyone at the game');
    entry.autocomplete = 'off';
    const send = doc.createElement('button');
    send.type = 'submit';
    send.textContent = 'Send';
    form.append(entry, send);
    const farewell = doc.createElement('pre');
    farewell.id = 'net-farewell';
    farewell.hidden = true;
    bar.append(status, form, farewell);
    console_.after(bar);
    Object.assign(bar.style, { font: '15px "DejaVu Sans Mono", monospace', margin: '4px', color: '#ddd' });
    Object.assign(status.style, { minHeight: '1.3em', padding: '2px 4px', whiteSpace: 'pre' });
    // Shown once the server says it takes chat lines.
    Object.assign(form.style, { display: 'none', gap: '4px', marginTop: '4px' });
    const showChat = (shown) => { form.style.display = shown ? 'flex' : 'none'; };
    Object.assign(entry.style, { flex: '1 1 0', minWidth: '0', minHeight: '44px', fontSize: '16px' });
    Object.assign(send.style, { minWidth: '64px', minHeight: '44px' });
    Object.assign(farewell.style, { whiteSpace: 'pre-wrap', background: '#0000aa', color: '#fff', padding: '8px' });

    const showStatus = (text) => {
      status.textContent = text;
      const mine = /^\s*YOUR TURN/.test(text);
      status.style.background = mine ? '#aaaaaa' : 'transparent';
      status.style.color = mine ? '#000' : '#ddd';
      status.style.fontWeight = mine ? 'bold' : 'normal';
    };
    const game = new NetGame({
      host,
      WebSocket: win.WebSocket,
      url: socketUrl(win.location),
      path: gamePath(win.location),
      storage: host.storage,
      vibrate: win.navigator && typeof win.navigator.vibrate === 'function' ? (ms) => win.navigator.vibrate(ms) : null,
      setPath: (path) => win.history.replaceState(null, '', '/' + path),
      onStatus: showStatus,
      onHello({ chat }) {
        showChat(chat && farewell.hidden);
      },
      onFarewell(text) {
        farewell.textContent = text;
        farewell.hidden = false;
        showChat(false);
      },
      onLost(text) {
        host.showFailure(text);
      },
    });
    form.addEventListener('submit', (e) => {
      e.preventDefault();
      if (game.chat(entry.value)) entry.value = '';
    });
    // Keys typed into the chat entry are the entry's, not the game's.
    entry.addEventListener('keydown', (e) => e.stopPropagation());
    host.pressKey = (key) => game.pressKey(key);
    host.typeText = (text) => game.typeText(text);
    game.connect();
    return game;
  }

  return {
    start, served, gamePath, socketUrl, decodeServerMessage, encodeJoin, encodeKeys, encodePaste, encodeChat,
    CodePage, NetGame, tokenHex, tokenFromHex, VERSION, SERVER, PAGE, TOKEN_PREFIX,
  };
});
