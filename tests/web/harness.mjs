// What the browser tests share: a static server for the built site on 127.0.0.1, headless
// Chromium with phone emulation, the page's hooks (window.zelvane), touches, playing a level
// with the keyboard, waiting for the data folder to be saved, and pixels.
import { createServer } from 'node:http';
import { readFile } from 'node:fs/promises';
import { existsSync } from 'node:fs';
import { inflateSync } from 'node:zlib';
import path from 'node:path';
import { chromium } from 'playwright-core';

export const PHONE = { width: 390, height: 844, deviceScaleFactor: 3 };

const TYPES = {
  '.html': 'text/html; charset=utf-8',
  '.js': 'text/javascript',
  '.wasm': 'application/wasm',
  '.data': 'application/octet-stream',
};

// Serves `folder` on an ephemeral port of 127.0.0.1; resolves to { url, close() }. /echo
// answers any method with "METHOD content-type body" and returns the request's X-Zelvane
// header as X-Echo, for the HTTP client's test.
export async function serve(folder) {
  const server = createServer(async (req, res) => {
    const name = decodeURIComponent(new URL(req.url, 'http://x').pathname);
    if (name === '/echo') {
      const chunks = [];
      for await (const chunk of req) chunks.push(chunk);
      const echo = req.headers['x-zelvane'] ?? '';
      res.writeHead(200, { 'Content-Type': 'text/plain', 'X-Echo': echo });
      res.end(`${req.method} ${req.headers['content-type'] ?? ''} ${Buffer.concat(chunks)}`);
      return;
    }
    const file = path.join(folder, path.normalize(name === '/' ? '/index.html' : name));
    if (!file.startsWith(folder)) {
      res.writeHead(403).end();
      return;
    }
    try {
      const body = await readFile(file);
      res.writeHead(200, { 'Content-Type': TYPES[path.extname(file)] ?? 'application/octet-stream' });
      res.end(body);
    } catch {
      res.writeHead(404).end();
    }
  });
  await new Promise((resolve) => server.listen(0, '127.0.0.1', resolve));
  return {
    url: `http://127.0.0.1:${server.address().port}/`,
    close: () => new Promise((resolve) => server.close(resolve)),
  };
}

// Headless Chromium. WebGL runs on SwiftShader, Chromium's CPU renderer (no GPU here). The
// sandbox needs an unprivileged user, so it is off only when running as root (CI).
export async function launchBrowser() {
  const executablePath = process.env.CHROMIUM ?? '/usr/bin/chromium';
  if (!existsSync(executablePath)) throw new Error(`no browser at ${executablePath}`);
  const args = ['--use-angle=swiftshader', '--enable-unsafe-swiftshader', '--ignore-gpu-blocklist'];
  if (process.getuid?.() === 0) args.push('--no-sandbox');
  return chromium.launch({ executablePath, headless: true, args });
}

// Opens the game on an emulated phone (touch, devicePixelRatio 3). `errors` collects every
// console error, uncaught exception and failed request; `lines` every console line.
export async function openGame(browser, url, device = PHONE) {
  const context = await browser.newContext({
    viewport: { width: device.width, height: device.height },
    deviceScaleFactor: device.deviceScaleFactor,
    isMobile: true,
    hasTouch: true,
  });
  const page = await context.newPage();
  const errors = [];
  const lines = [];
  page.on('console', (m) => {
    lines.push(m.text());
    if (m.type() === 'error') errors.push(`console: ${m.text()}`);
  });
  page.on('pageerror', (e) => errors.push(`page: ${e.message}`));
  page.on('requestfailed', (r) => errors.push(`request: ${r.url()} ${r.failure()?.errorText}`));
  page.on('response', (r) => {
    if (r.status() >= 400) errors.push(`response: ${r.status()} ${r.url()}`);
  });
  await page.goto(url);
  return { context, page, errors, lines };
}

// Waits until the game has drawn at least `count` frames (after any already drawn).
export async function waitForFrames(page, count, timeout = 120000) {
  const start = await page.evaluate(() => window.zelvane?.frames ?? 0);
  await page.waitForFunction((n) => (window.zelvane?.frames ?? 0) >= n, start + count, {
    timeout,
    polling: 50,
  });
}

// Starts recording the presses the engine sees ({kind, x, y} in engine pixels, origin bottom
// left) into window.zelvane.presses.
export async function recordPresses(page) {
  await page.evaluate(() => {
    window.zelvane.presses = [];
    window.Module.onZelvanePress = (kind, x, y) => window.zelvane.presses.push({ kind, x, y });
  });
}

export const presses = (page) => page.evaluate(() => window.zelvane.presses);

// A finger down at (x, y) in CSS pixels, held for `frames` frames, then lifted.
export async function touch(page, x, y, frames = 2) {
  const cdp = await page.context().newCDPSession(page);
  await cdp.send('Input.dispatchTouchEvent', { type: 'touchStart', touchPoints: [{ x, y }] });
  await waitForFrames(page, frames);
  await cdp.send('Input.dispatchTouchEvent', { type: 'touchEnd', touchPoints: [] });
  await waitForFrames(page, 1);
  await cdp.detach();
}

// A finger that lands at `path[0]` ({x, y, frames} in CSS pixels) and moves to each next
// point, staying at each for its `frames` game frames (at least 1), then lifts at the last.
// The page sends each touch event as the game reports a frame, so every point is seen for
// exactly its frames however slow the machine: events sent from here land in as many frames
// as the machine's load makes them. For gestures whose turns are counted. Resolves once the
// game has seen the lift.
export async function fingerByFrames(page, path) {
  await page.evaluate((steps) => new Promise((resolve) => {
    const canvas = Module.canvas;
    const at = (p) => new Touch({
      identifier: 7, target: canvas, clientX: p.x, clientY: p.y, pageX: p.x, pageY: p.y,
      screenX: p.x, screenY: p.y, radiusX: 1, radiusY: 1, force: 1,
    });
    const send = (type, p) => {
      const t = at(p), down = type !== 'touchend';
      canvas.dispatchEvent(new TouchEvent(type, {
        bubbles: true, cancelable: true, touches: down ? [t] : [], targetTouches: down ? [t] : [],
        changedTouches: [t],
      }));
    };
    // Event i goes out in the frame before the one that sees it; then its point's frames run.
    const events = steps.map((p, i) => [i === 0 ? 'touchstart' : 'touchmove', p, p.frames ?? 1]);
    events.push(['touchend', steps[steps.length - 1], 1]);
    const report = Module.onZelvaneFrame;
    let next = 0, wait = 0;
    const step = () => {
      if (wait > 0 && --wait > 0) return;
      if (next === events.length) {
        Module.onZelvaneFrame = report;
        resolve();
        return;
      }
      const [type, p, frames] = events[next++];
      send(type, p);
      wait = Math.max(1, frames);
    };
    Module.onZelvaneFrame = (...args) => {
      report(...args);
      step();
    };
    step();
  }), path);
}

// A finger that lands at `points[0]` and slides through the others, one frame apart, stays
// still at the last for `hold` frames, then lifts.
export async function drag(page, points, hold = 0) {
  const cdp = await page.context().newCDPSession(page);
  await cdp.send('Input.dispatchTouchEvent', { type: 'touchStart', touchPoints: [points[0]] });
  await waitForFrames(page, 1);
  for (const p of points.slice(1)) {
    await cdp.send('Input.dispatchTouchEvent', { type: 'touchMove', touchPoints: [p] });
    await waitForFrames(page, 1);
  }
  if (hold > 0) await waitForFrames(page, hold);
  await cdp.send('Input.dispatchTouchEvent', { type: 'touchEnd', touchPoints: [] });
  await waitForFrames(page, 1);
  await cdp.detach();
}

// A finger that lands at `from` and slides to `to` (CSS pixels) in `steps` moves, one game
// frame apart, then lifts there (sent by the page, frame by frame: see fingerByFrames).
export async function swipe(page, from, to, steps = 4) {
  const at = (i) => ({ x: from.x + ((to.x - from.x) * i) / steps, y: from.y + ((to.y - from.y) * i) / steps });
  await fingerByFrames(page, Array.from({ length: steps + 1 }, (_, i) => at(i)));
}

// From the menu, as a player does with the keyboard: Enter chooses the mode chooser's first
// entry, Continue, which opens the best level of the current mode (story on a fresh device:
// its first unsolved level); a chapter's introduction in front of it is read through with
// Enter. Resolves to the id of the level that opens, once its hero takes moves.
export async function openNextLevel(page) {
  await page.evaluate(() => { window.zelvane.level = undefined; });
  await page.keyboard.press('Enter');
  await page.waitForFunction(() => window.zelvane.level, null, { timeout: 60000, polling: 50 });
  for (let i = 0; i < 40; ++i) {
    await waitForFrames(page, 10);
    if (await page.evaluate(() => window.zelvane.ready)) break;
    await page.keyboard.press('Enter');  // the introduction's next line, then its close
  }
  await page.waitForFunction(() => window.zelvane.ready, null, { timeout: 60000, polling: 50 });
  return page.evaluate(() => window.zelvane.level);
}

const ARROWS = { U: 'ArrowUp', R: 'ArrowRight', D: 'ArrowDown', L: 'ArrowLeft', W: 'Space' };

// Plays hero one's moves (U, R, D, L, W) as the headless replay does: each key is pressed when
// the hero takes a move and held until the turn starts. Resolves to window.zelvane afterwards.
export async function play(page, moves) {
  for (const move of moves) {
    await page.waitForFunction(() => window.zelvane.ready, null, { timeout: 30000, polling: 16 });
    const turns = await page.evaluate(() => window.zelvane.turns);
    await page.keyboard.down(ARROWS[move]);
    await page.waitForFunction((n) => window.zelvane.turns > n, turns, {
      timeout: 30000,
      polling: 16,
    });
    await page.keyboard.up(ARROWS[move]);
  }
  return page.evaluate(() => window.zelvane);
}

// Waits until the data folder's changes have reached IndexedDB (no save running or queued).
export async function waitUntilSaved(page) {
  await waitForFrames(page, 2);
  await page.waitForFunction(() => !Module.zelvaneSyncing && !Module.zelvaneSyncAgain, null, {
    timeout: 30000,
    polling: 50,
  });
}

// Sends a request through the game's HTTP client (one optional request header); resolves to
// { status, text, error, headers } once the game has delivered the answer.
export const httpThroughGame = (page, method, url, body = '', type = '', header = ['', '']) =>
  page.evaluate((args) => new Promise((resolve) => {
    Module.onZelvaneHttp = (status, text, error, headers) =>
      resolve({ status, text, error, headers });
    Module.ccall('zelvane_http', null, Array(6).fill('string'), args);
  }), [method, url, body, type, ...header]);

// A JSON file of the game's packaged assets (zelvane.data, at /assets in the page), parsed.
export const packagedJson = (page, file) =>
  page.evaluate((f) => JSON.parse(Module.FS.readFile('/assets/' + f, { encoding: 'utf8' })), file);

// Calls one of the game's exported test hooks (app/app.cpp) through Module.ccall.
export const callGame = (page, name, returnType, argTypes = [], args = []) =>
  page.evaluate(([n, r, t, a]) => Module.ccall(n, r, t, a), [name, returnType, argTypes, args]);

// The page as the player sees it: { width, height, pixel(x, y) -> [r, g, b] } in device pixels.
export async function screenshotPixels(page) {
  return decodePng(await page.screenshot({ type: 'png' }));
}

// Decodes an 8-bit, non-interlaced RGB or RGBA PNG (what the browser's screenshots are).
export function decodePng(png) {
  let width = 0, height = 0, colorType = 0;
  const idat = [];
  for (let at = 8; at < png.length; ) {
    const length = png.readUInt32BE(at);
    const type = png.toString('latin1', at + 4, at + 8);
    const body = png.subarray(at + 8, at + 8 + length);
    if (type === 'IHDR') {
      width = body.readUInt32BE(0);
      height = body.readUInt32BE(4);
      colorType = body[9];
      if (body[8] !== 8 || body[12] !== 0 || (colorType !== 2 && colorType !== 6))
        throw new Error('unsupported PNG');
    } else if (type === 'IDAT') {
      idat.push(body);
    }
    at += 12 + length;
  }
  const channels = colorType === 6 ? 4 : 3;
  const stride = width * channels;
  const raw = inflateSync(Buffer.concat(idat));
  const out = Buffer.alloc(stride * height);
  for (let y = 0; y < height; y++) {
    const filter = raw[y * (stride + 1)];
    const line = raw.subarray(y * (stride + 1) + 1, (y + 1) * (stride + 1));
    for (let i = 0; i < stride; i++) {
      const a = i >= channels ? out[y * stride + i - channels] : 0;
      const b = y > 0 ? out[(y - 1) * stride + i] : 0;
      const c = y > 0 && i >= channels ? out[(y - 1) * stride + i - channels] : 0;
      let v = line[i];
      if (filter === 1) v += a;
      else if (filter === 2) v += b;
      else if (filter === 3) v += (a + b) >> 1;
      else if (filter === 4) {
        const p = a + b - c, pa = Math.abs(p - a), pb = Math.abs(p - b), pc = Math.abs(p - c);
        v += pa <= pb && pa <= pc ? a : pb <= pc ? b : c;
      }
      out[y * stride + i] = v & 255;
    }
  }
  return {
    width,
    height,
    pixel: (x, y) => {
      const i = y * stride + x * channels;
      return [out[i], out[i + 1], out[i + 2]];
    },
  };
}
