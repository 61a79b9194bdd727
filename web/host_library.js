// The imports of the web build (src/platform/web_host.h): each forwards to
// the page's host object, handed in as Module.quandrilHost (web/host.js).
mergeInto(LibraryManager.library, {
  quandril_host_glyphs: function (codepoints) {
    Module.quandrilHost.setGlyphs(HEAPU32.slice(codepoints >> 2, (codepoints >> 2) + 256));
  },

  quandril_host_present: function (cells, cellCount, border, cursorRow, cursorCol, cursorVisible) {
    Module.quandrilHost.present(HEAPU8.subarray(cells, cells + cellCount * 3), border,
                                cursorRow, cursorCol, cursorVisible !== 0);
  },

  // Asynchronous: the game's stack is put aside until the promise settles.
  quandril_host_read_key: function () {
    return Asyncify.handleSleep(function (wakeUp) {
      Module.quandrilHost.readKey().then(wakeUp);
    });
  },

  quandril_host_panel: function (cells, rows, cols) {
    Module.quandrilHost.panel(HEAPU8.subarray(cells, cells + rows * cols * 3), rows, cols);
  },

  quandril_host_poll_key: function () {
    return Module.quandrilHost.pollKey();
  },

  quandril_host_flush_keys: function () {
    Module.quandrilHost.flushKeys();
  },

  quandril_host_tone: function (hertz, seconds) {
    Module.quandrilHost.tone(hertz, seconds);
  },

  quandril_host_play_notes: function (notes, noteCount) {
    return Module.quandrilHost.playNotes(HEAPF32.slice(notes >> 2, (notes >> 2) + noteCount * 3));
  },

  quandril_host_seed_word: function () {
    return Module.quandrilHost.seedWord() >>> 0;
  },

  quandril_host_storage_read__deps: ['malloc'],
  quandril_host_storage_read: function (name, lengthOut) {
    var bytes = Module.quandrilHost.storageRead(UTF8ToString(name));
    if (bytes === null) return 0;
    var copy = _malloc(bytes.length + 1);
    HEAPU8.set(bytes, copy);
    HEAP32[lengthOut >> 2] = bytes.length;
    return copy;
  },

  quandril_host_storage_write: function (name, bytes, length) {
    return Module.quandrilHost.storageWrite(UTF8ToString(name), HEAPU8.slice(bytes, bytes + length)) ? 1 : 0;
  },

  quandril_host_computer_traders__deps: ['malloc'],
  quandril_host_computer_traders: function () {
    var text = Module.quandrilHost.computerTraders();
    var length = lengthBytesUTF8(text) + 1;
    var copy = _malloc(length);
    stringToUTF8(text, copy, length);
    return copy;
  },

  quandril_host_speed: function () {
    return Module.quandrilHost.gameSpeed();
  },

  quandril_host_failure: function (message) {
    Module.quandrilHost.showFailure(UTF8ToString(message));
  },
});
