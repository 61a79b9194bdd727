// What the Chromium tests share: the browser on PATH, and the screenshots
// Chromium writes, decoded to check their pixels.
import assert from 'node:assert/strict';
import fs from 'node:fs';
import path from 'node:path';
import zlib from 'node:zlib';

export function chromiumOnPath() {
  for (const dir of (process.env.PATH || '').split(path.delimiter)) {
    for (const name of ['chromium', 'chromium-browser']) {
      const file = path.join(dir, name);
      try {
        fs.accessSync(file, fs.constants.X_OK);
        return file;
      } catch {
        // not here
      }
    }
  }
  throw new Error('chromium is not on PATH (apt-get install chromium)');
}

// A PNG as Chromium writes its screenshots (8 bits, RGB or RGBA, not
// interlaced): width, height and one [r, g, b] a pixel.
export function decodePng(png) {
  const width = png.readUInt32BE(16);
  const height = png.readUInt32BE(20);
  const [depth, type, , , interlace] = png.subarray(24, 29);
  assert.ok(depth === 8 && (type === 2 || type === 6) && interlace === 0, `PNG depth ${depth} type ${type}`);
  const idat = [];
  for (let at = 8; at < png.length;) {
    const length = png.readUInt32BE(at);
    if (png.toString('latin1', at + 4, at + 8) === 'IDAT') idat.push(png.subarray(at + 8, at + 8 + length));
    at += 12 + length;
  }
  const raw = zlib.inflateSync(Buffer.concat(idat));
  const bpp = type === 6 ? 4 : 3;
  const stride = width * bpp;
  const out = Buffer.alloc(height * stride);
  for (let y = 0; y < height; y++) {
    const filter = raw[y * (stride + 1)];
    for (let x = 0; x < stride; x++) {
      const v = raw[y * (stride + 1) + 1 + x];
      const a = x >= bpp ? out[y * stride + x - bpp] : 0;
      const b = y > 0 ? out[(y - 1) * stride + x] : 0;
      const c = x >= bpp && y > 0 ? out[(y - 1) * stride + x - bpp] : 0;
      const p = a + b - c;
      const pa = Math.abs(p - a), pb = Math.abs(p - b), pc = Math.abs(p - c);
      const paeth = pa <= pb && pa <= pc ? a : pb <= pc ? b : c;
      out[y * stride + x] = (v + [0, a, b, (a + b) >> 1, paeth][filter]) & 255;
    }
  }
  const pixel = (x, y) => Array.from(out.subarray((y * width + x) * bpp, (y * width + x) * bpp + 3));
  return { width, height, pixel };
}

// The news ticker runs at its own pace: a long message takes many seconds.
const SCREEN_TIMEOUT_MS = Number(process.env.QUANDRIL_SCREEN_TIMEOUT_MS || 120000);

// Reading the game's screen on a page (a function giving the current one)
// and handing it keys the way a person does.
export function gameOnPage(currentPage, pageErrors) {
  const rows = () => currentPage().evaluate(() => window.quandrilScreenText());

  // Until the screen matches (rows: 1-based row number to a regular
  // expression) and the game waits for a key.
  async function waitForScreen(want, what) {
    const page = currentPage();
    const sources = Object.entries(want).map(([row, re]) => [Number(row), re.source]);
    try {
      await page.waitForFunction((checks) => {
        if (!window.quandrilScreenText || !window.quandrilWaitingForKey()) return false;
        const text = window.quandrilScreenText();
        return checks.every(([row, source]) => new RegExp(source).test(text[row - 1]));
      }, sources, { timeout: SCREEN_TIMEOUT_MS, polling: 50 });
    } catch (e) {
      const failure = await page.evaluate(() => window.quandrilFailure && window.quandrilFailure());
      throw new Error(`waiting for ${what}: ${e.message}\nfailure: ${failure}\npage errors: ${pageErrors.join('; ')}\n` +
                      (await rows()).map((r, i) => String(i + 1).padStart(2) + '|' + r + '|').join('\n'));
    }
  }

  // Does what types a key once the game waits for one, then waits until the
  // game has taken it: keys typed while it is busy are thrown away by design.
  async function whenTaken(type) {
    const page = currentPage();
    await page.waitForFunction(() => window.quandrilWaitingForKey(), null, { timeout: SCREEN_TIMEOUT_MS, polling: 10 });
    const reads = await page.evaluate(() => window.quandrilKeyReads());
    await type();
    await page.waitForFunction((n) => window.quandrilKeyReads() > n, reads, { timeout: 10000, polling: 10 });
  }

  return { rows, waitForScreen, whenTaken };
}
