// Browser smoke test of the web build: the site in build/web/site (or $ZELVANE_SITE) opened in
// headless Chromium as a phone (390x844 CSS pixels, devicePixelRatio 3, touch). The game must
// draw a level at full device resolution, follow a turn to landscape, place touches and clicks
// where they are made, keep progress, secrets and a level drawn in the editor across a reload,
// decide every turn of a level as the desktop build does (the rules' state hashes), and log no
// error.
import { after, before, test } from 'node:test';
import assert from 'node:assert/strict';
import { spawnSync } from 'node:child_process';
import { existsSync, mkdtempSync, rmSync } from 'node:fs';
import { tmpdir } from 'node:os';
import path from 'node:path';
import { fileURLToPath } from 'node:url';
import {
  PHONE, callGame, drag, fingerByFrames, httpThroughGame, launchBrowser, openGame, openNextLevel,
  packagedJson, play, presses, recordPresses, screenshotPixels, serve, swipe, touch, waitForFrames,
  waitUntilSaved,
} from './harness.mjs';

const here = path.dirname(fileURLToPath(import.meta.url));
const siteFolder = path.resolve(process.env.ZELVANE_SITE ?? path.join(here, '../../build/web/site'));
const levelId = (file) => 'levels.story.' + path.basename(file, '.json');

// The desktop build's `zelvane --headless --state-hash` lines for a packaged level and moves
// ($ZELVANE_BIN, or the game of the dev, release or asan build).
const nativeGame = path.resolve(process.env.ZELVANE_BIN ?? (
  ['dev', 'release', 'asan'].map((p) => path.join(here, `../../build/${p}/bin/zelvane`))
    .find((p) => existsSync(p)) ?? path.join(here, '../../build/dev/bin/zelvane')));
function nativeStateHashes(level, moves) {
  const data = mkdtempSync(path.join(tmpdir(), 'zelvane-web-hashes-'));
  try {
    const run = spawnSync(nativeGame, ['--headless', '--level', level, '--moves', moves,
      '--state-hash'], { env: { ...process.env, ZELVANE_DATA_DIR: data }, encoding: 'utf8' });
    assert.equal(run.status, 0, `${nativeGame}: ${run.stderr}`);
    return run.stdout.split('\n').filter((l) => l.startsWith('turn '));
  } finally {
    rmSync(data, { recursive: true, force: true });
  }
}

// The story's levels in order, as packaged in the site under test (not the source tree, which
// may have changed since the build).
let site, browser, game, storyLevels, startCell;

before(async () => {
  site = await serve(siteFolder);
  browser = await launchBrowser();
  game = await openGame(browser, site.url);
  // Loading the package and the saved data, the menu, then the first level and its fade-in.
  await waitForFrames(game.page, 10);
  storyLevels = (await packagedJson(game.page, 'index.json')).levels
    .filter((l) => l.startsWith('Levels/story/'));
  assert.equal(await openNextLevel(game.page), levelId(storyLevels[0]));
  await waitForFrames(game.page, 40);
  startCell = (await game.page.evaluate(() => window.zelvane.hero)).slice();
});

after(async () => {
  await browser?.close();
  await site?.close();
});

const luminance = ([r, g, b]) => 0.2126 * r + 0.7152 * g + 0.0722 * b;

// What a drawn level looks like from afar: a dark ground, and a wide, detailed block of lit
// tiles across the middle of the screen (not a blank page, not a picture at a third of the size
// in a corner).
function checkLevelDrawn(shot, label) {
  const { width, height } = shot;
  for (const [x, y] of [[2, 2], [width - 3, 2], [2, height - 3], [width - 3, height - 3]])
    assert.ok(luminance(shot.pixel(x, y)) < 40, `${label}: the ground at (${x}, ${y}) is dark`);
  let lit = 0, samples = 0;
  let left = width, right = -1;
  const colours = new Set();
  const step = 6;
  for (let y = 0; y < height; y += step)
    for (let x = 0; x < width; x += step) {
      const p = shot.pixel(x, y);
      samples++;
      colours.add((p[0] >> 4) * 256 + (p[1] >> 4) * 16 + (p[2] >> 4));
      if (luminance(p) > 50) {
        lit++;
        left = Math.min(left, x);
        right = Math.max(right, x);
      }
    }
  assert.ok(lit / samples > 0.03, `${label}: lit pixels ${(100 * lit / samples).toFixed(1)}% > 3%`);
  const span = right - left, least = Math.min(width, height) / 2;
  assert.ok(span > least, `${label}: what is drawn spans ${span} pixels (> ${least})`);
  const centre = (left + right) / 2;
  assert.ok(Math.abs(centre - width / 2) < width / 6, `${label}: it is near the middle (${centre})`);
  assert.ok(colours.size >= 16, `${label}: ${colours.size} colours (tiles have detail)`);
}

test('a level is drawn at the device resolution in portrait', async () => {
  const hook = await game.page.evaluate(() => window.zelvane);
  const w = PHONE.width * PHONE.deviceScaleFactor, h = PHONE.height * PHONE.deviceScaleFactor;
  assert.deepEqual([hook.width, hook.height], [w, h], 'the drawable is CSS size x devicePixelRatio');
  const shot = await screenshotPixels(game.page);
  assert.deepEqual([shot.width, shot.height], [w, h]);
  checkLevelDrawn(shot, 'portrait');
});

// Browsers let a page sound only after a gesture: SDL's audio context waits for the first key,
// click or touch, then plays the game's music.
test('the sound starts with the first key press', async () => {
  const { page } = game;
  const state = () => page.evaluate(() => Module.SDL2?.audioContext?.state ?? 'none');
  assert.notEqual(await state(), 'none', 'no audio context was made');
  await page.keyboard.press('Shift');  // a key the game does not use
  await page.waitForFunction(() => Module.SDL2.audioContext.state === 'running', null,
    { timeout: 10000 });
  // The game's mixer fills the context's buffers with the music (never silent).
  await page.waitForFunction(() => {
    const b = Module.SDL2.audio.currentOutputBuffer;
    return b !== undefined && b.getChannelData(0).some((v) => Math.abs(v) > 1e-4);
  }, null, { timeout: 10000 });
});

test('touches and clicks land where they are made', async () => {
  const { page } = game;
  const s = PHONE.deviceScaleFactor, h = PHONE.height * s;
  await recordPresses(page);
  await touch(page, 100, 200);
  await page.mouse.click(300, 700);
  await waitForFrames(page, 2);
  const seen = await presses(page);
  // Engine positions are device pixels from the bottom-left corner.
  const expected = [
    { kind: 'touch', x: 100 * s, y: h - 200 * s },
    { kind: 'mouse', x: 300 * s, y: h - 700 * s },
  ];
  assert.equal(seen.length, expected.length, JSON.stringify(seen));
  expected.forEach((e, i) => {
    assert.equal(seen[i].kind, e.kind);
    assert.ok(Math.abs(seen[i].x - e.x) <= s && Math.abs(seen[i].y - e.y) <= s,
      `${e.kind} at (${seen[i].x}, ${seen[i].y}), expected (${e.x}, ${e.y})`);
  });
});

// The pad's arrows, in canvas units from its centre, and the step each gives (y up).
const PAD = { U: [0, 66, 0, 1], R: [66, 0, 1, 0], D: [0, -66, 0, -1], L: [-66, 0, -1, 0] };
const solutionOf = (level) => level.replace(/\.json$/, '.solution.json');
const heroState = (page) =>
  page.evaluate(() => ({ turns: window.zelvane.turns, hero: window.zelvane.hero }));
// The pad sits at the bottom centre, 104 canvas units up (a gap of 12 below its 184-unit
// square, docs/screen.md). A 1170-pixel-wide screen has an
// interface scale of 2: 2 device pixels per unit. Canvas units from the pad's centre to CSS
// pixels of the page.
const padPoint = (dx, dy) => {
  const scale = 2, s = PHONE.deviceScaleFactor;
  return { x: PHONE.width / 2 + (dx * scale) / s, y: PHONE.height - ((104 + dy) * scale) / s };
};
// Once the hero takes moves again: what a gesture did (turns played, the hero's new cell).
async function afterTheTurn(page, before) {
  await page.waitForFunction((n) => window.zelvane.turns > n, before.turns, { timeout: 10000, polling: 16 })
    .catch(() => {});  // no turn: the checks below say so
  await page.waitForFunction(() => window.zelvane.ready, null, { timeout: 10000, polling: 16 });
  await waitForFrames(page, 10);
  return heroState(page);
}

test('tapping the on-screen pad moves the hero', async () => {
  const { page } = game;
  // The first move of the level's solution: a step this level allows.
  const first = (await packagedJson(page, solutionOf(storyLevels[0]))).moves[0];
  assert.ok(PAD[first], `the first level's solution starts with a step, not ${first}`);
  const [dx, dy, stepX, stepY] = PAD[first];
  const before = await heroState(page);
  assert.ok(Array.isArray(before.hero), 'the game reports the hero');
  await fingerByFrames(page, [{ ...padPoint(dx, dy), frames: 4 }]);
  await waitForFrames(page, 40);  // the turn plays (0.45 s)
  const after = await heroState(page);
  assert.equal(after.turns, before.turns + 1, 'one turn played');
  assert.deepEqual(after.hero, [before.hero[0] + stepX, before.hero[1] + stepY],
    `the hero stepped ${first}`);
});

test('a swipe down from the pad centre steps down; a tap on the centre waits', async () => {
  const { page } = game;
  // The level's solution goes on downwards after its first step.
  const second = (await packagedJson(page, solutionOf(storyLevels[0]))).moves[1];
  assert.equal(second, 'D', "the first level's solution steps down again");
  await page.waitForFunction(() => window.zelvane.ready, null, { timeout: 10000, polling: 16 });
  const before = await heroState(page);
  await swipe(page, padPoint(0, 0), padPoint(0, -95), 4);
  const swiped = await afterTheTurn(page, before);
  assert.equal(swiped.turns, before.turns + 1, 'the swipe played one turn');
  assert.deepEqual(swiped.hero, [before.hero[0], before.hero[1] - 1], 'the hero stepped down');
  await fingerByFrames(page, [{ ...padPoint(0, 0), frames: 2 }]);
  const waited = await afterTheTurn(page, swiped);
  assert.equal(waited.turns, swiped.turns + 1, 'the tap on the centre played one turn');
  assert.deepEqual(waited.hero, swiped.hero, 'the hero waited where it stood');
});

test('a touch on the level beside the pad does not move the hero', async () => {
  const { page } = game;
  const before = await heroState(page);
  const beside = padPoint(200, 0);  // 200 canvas units right of the pad's centre
  await touch(page, beside.x, beside.y, 4);
  await waitForFrames(page, 40);
  assert.deepEqual(await heroState(page), before);
});

// Canvas units from the top-left corner to CSS pixels (interface scale 2, as for the pad).
const topLeftPoint = (x, y) => ({ x: (x * 2) / PHONE.deviceScaleFactor, y: (y * 2) / PHONE.deviceScaleFactor });

test('the in-level menu opens by touch, holds the world still and retries the level', async () => {
  const { page } = game;
  await page.waitForFunction(() => window.zelvane.ready, null, { timeout: 10000, polling: 16 });
  const before = await heroState(page);
  assert.ok(before.turns > 0, 'the earlier tests played turns');
  // The menu button: 38, 44 from the top-left corner, 66 units (44 CSS pixels) square.
  const button = topLeftPoint(38, 44);
  await touch(page, button.x, button.y, 2);
  await waitForFrames(page, 30);
  // Open: a tap on the pad plays no turn.
  const { x, y } = padPoint(66, 0);
  await touch(page, x, y, 4);
  await waitForFrames(page, 40);
  assert.deepEqual(await heroState(page), before, 'no turn while the menu is open');
  // The panel's first button, Retry: 142, 128 from the top-left corner.
  const retry = topLeftPoint(142, 128);
  await touch(page, retry.x, retry.y, 2);
  await page.waitForFunction(() => window.zelvane.turns === 0 && window.zelvane.ready, null,
    { timeout: 20000, polling: 16 });
  assert.deepEqual((await heroState(page)).hero, startCell, 'the hero is back on its start');
});

test('turning the phone to landscape resizes the drawable and redraws the level', async () => {
  const { page } = game;
  await page.setViewportSize({ width: PHONE.height, height: PHONE.width });
  await waitForFrames(page, 10);
  const hook = await page.evaluate(() => window.zelvane);
  const s = PHONE.deviceScaleFactor;
  assert.deepEqual([hook.width, hook.height], [PHONE.height * s, PHONE.width * s]);
  checkLevelDrawn(await screenshotPixels(page), 'landscape');
});

// A page of its own for each reload test: a fresh device with its own storage, small and at
// devicePixelRatio 1 so that the software renderer draws its frames fast; the phone's page
// keeps running for the checks after them.
const SMALL = { width: 360, height: 640, deviceScaleFactor: 1 };

test('a won level is still won after a reload', async () => {
  const other = await openGame(browser, site.url, SMALL);
  const { page } = other;
  await waitForFrames(page, 2);
  assert.equal(await openNextLevel(page), levelId(storyLevels[0]));
  // The designers' solution, played with the arrow keys.
  const { moves } = await packagedJson(page, solutionOf(storyLevels[0]));
  const played = await play(page, moves);
  await page.waitForFunction(() => window.zelvane.outcome === 1, null, { timeout: 30000 });
  assert.equal(played.turns, moves.length);
  // Turn for turn the same rules' state as the desktop build's replay of the same moves.
  const checks = (await page.evaluate(() => window.zelvane.checks ?? []))
    .filter((c) => c.level === levelId(storyLevels[0])).slice(0, moves.length)
    .map((c) => `turn ${c.turn} ${c.hash}`);
  assert.equal(checks.length, moves.length);
  assert.deepEqual(checks, nativeStateHashes(storyLevels[0], moves));
  await waitUntilSaved(page);
  await page.reload();
  await waitForFrames(page, 2);
  // The menu now opens the next level: the win was stored and read back.
  assert.equal(await openNextLevel(page), levelId(storyLevels[1]));
  assert.deepEqual(other.errors, []);
  await other.context.close();
});

test('a drag turns the menu wheel and Enter opens what it brings to the top', async () => {
  const other = await openGame(browser, site.url, SMALL);
  const { page } = other;
  await waitForFrames(page, 60);
  // The mode chooser rests on Continue. A finger on the wheel's upper side turns it a third of
  // a turn clockwise (from Continue, back past Editor to Demo), holds while the wheel follows,
  // and lets go: the wheel settles on Demo.
  const cx = SMALL.width / 2, cy = SMALL.height / 2, r = 0.32 * SMALL.height / 2;
  const arc = [];
  for (let i = 0; i <= 16; i++) {
    const a = (i / 16) * (2 * Math.PI / 3);
    arc.push({ x: cx + r * Math.sin(a), y: cy - r * Math.cos(a) });
  }
  await drag(page, arc, 90);
  await waitForFrames(page, 90);
  await page.evaluate(() => { window.zelvane.level = undefined; });
  await page.keyboard.press('Enter');  // Demo: its levels, the first one selected
  await waitForFrames(page, 60);
  await page.keyboard.press('Enter');
  await page.waitForFunction(() => window.zelvane.level, null, { timeout: 60000, polling: 50 });
  assert.equal(await page.evaluate(() => window.zelvane.level), 'levels.demo.01_taste01');
  assert.deepEqual(other.errors, []);
  await other.context.close();
});

test('the account token is kept across a reload, encrypted', async () => {
  const other = await openGame(browser, site.url, SMALL);
  const { page } = other;
  await waitForFrames(page, 2);
  const token = `smoke-${Date.now()}-token`;
  assert.equal(await callGame(page, 'zelvane_token', 'string'), '');
  await callGame(page, 'zelvane_save_token', null, ['string'], [token]);
  await waitUntilSaved(page);
  await page.reload();
  await waitForFrames(page, 2);
  assert.equal(await callGame(page, 'zelvane_token', 'string'), token);
  // At rest: the preference store holds it sealed under the device key, never in clear.
  const stored = await page.evaluate(() => ({
    store: new TextDecoder('latin1').decode(Module.FS.readFile('/zelvane-data/preferences.sqlite')),
    keySize: Module.FS.readFile('/zelvane-data/device.key').length,
  }));
  assert.ok(stored.store.includes('secure:token'), 'the store has the sealed token');
  assert.ok(!stored.store.includes(token), 'the token is not in clear');
  assert.equal(stored.keySize, 32);
  // The device key kept its owner-only mode through IndexedDB (else it is restricted again).
  assert.deepEqual(other.lines.filter((l) => l.includes('Credentials')), []);
  assert.deepEqual(other.errors, []);
  await other.context.close();
});

test('HTTP requests go through the browser and keep their answers', async () => {
  const other = await openGame(browser, site.url, SMALL);
  const { page } = other;
  await waitForFrames(page, 2);
  const echo = site.url + 'echo';
  const got = await httpThroughGame(page, 'GET', echo + '?q=1', '', '', ['X-Zelvane', 'hello']);
  assert.deepEqual([got.status, got.text, got.error], [200, 'GET  ', '']);
  assert.ok(got.headers.some(([n, v]) => n.toLowerCase() === 'x-echo' && v === 'hello'),
    JSON.stringify(got.headers));
  const posted = await httpThroughGame(page, 'POST', echo, '{"a":1}', 'application/json');
  assert.equal(posted.text, 'POST application/json {"a":1}');
  assert.equal((await httpThroughGame(page, 'PUT', echo)).text, 'PUT  ');
  const missing = await httpThroughGame(page, 'GET', site.url + 'missing');
  assert.deepEqual([missing.status, missing.error], [404, 'HTTP 404 Not Found']);
  const refused = await httpThroughGame(page, 'GET', 'http://127.0.0.1:1/');
  assert.equal(refused.status, 0);
  assert.match(refused.error, /No answer from http:\/\/127\.0\.0\.1:1\//);
  const notUrl = await httpThroughGame(page, 'GET', 'not a url');
  assert.deepEqual([notUrl.status, notUrl.error], [0, 'Not an http or https URL: not a url']);
  // The browser reports the two failures itself; nothing else went wrong.
  const unexpected = other.errors.filter((e) => !/\/missing|127\.0\.0\.1:1\//.test(e) &&
    !/Failed to load resource/.test(e));
  assert.deepEqual(unexpected, []);
  await other.context.close();
});

test('a level drawn in the editor is still there after a reload', async () => {
  const other = await openGame(browser, site.url, PHONE);
  const { page } = other;
  await waitForFrames(page, 10);
  // The editor is the mode wheel's last entry, one step back from the first, whichever
  // entries come before it (the wheel wraps round).
  const openEditor = async () => {
    await page.keyboard.press('ArrowUp');
    await waitForFrames(page, 30);
    await page.keyboard.press('Enter');
    await waitForFrames(page, 60);
  };
  await openEditor();
  // Where world (x, y) is on the page: the editing square fitted between the bar and the
  // palette as the editor's screen lays them out (canvas units; interface scale 2 here).
  const scale = 2, W = PHONE.width * PHONE.deviceScaleFactor / scale;
  const H = PHONE.height * PHONE.deviceScaleFactor / scale;
  const bottom = 10 + 2 * 48 + 6 + 52, top = H - 76 - 4 - 54 - 32;
  const ppu = Math.min(W, top - bottom) / 12.6;  // canvas units per cell
  const toCss = (x, y) => [
    (W / 2 + x * ppu) * scale / PHONE.deviceScaleFactor,
    PHONE.height - ((bottom + top) / 2 + y * ppu) * scale / PHONE.deviceScaleFactor,
  ];
  // Floor (the first tool) on an empty cell near the square's top: walls grow around it.
  // (The save panel's name field sits 106 units below the top of its 270-unit plate.)
  await touch(page, ...toCss(0.5, 5.5));
  await waitForFrames(page, 5);
  await page.keyboard.press('Control+s');
  await waitForFrames(page, 5);
  // A tap on the name field asks with the page's dialog (a phone opens no keyboard for a
  // canvas); Enter saves under the name given.
  page.once('dialog', (dialog) => dialog.accept('web_lab'));
  const field = toCss(0, 0);
  await touch(page, field[0], PHONE.height - (H / 2 + 135 - 106) * scale / PHONE.deviceScaleFactor);
  await waitForFrames(page, 5);
  await page.keyboard.press('Enter');
  await waitForFrames(page, 30);
  await waitUntilSaved(page);
  await page.reload();
  await waitForFrames(page, 10);
  const level = await page.evaluate(() =>
    JSON.parse(Module.FS.readFile('/zelvane-data/mylevels/web_lab.json', { encoding: 'utf8' })));
  const tileAt = (x, y) => {
    const { m_Position: p, m_Size: n } = level.bounds;
    if (x < p.x || y < p.y || x >= p.x + n.x || y >= p.y + n.y) return '';
    const t = level.tiles[(x - p.x) + (y - p.y) * n.x];
    return t < 0 ? '' : level.tileTypes[t];
  };
  assert.equal(tileAt(0, 5), 'floor');
  assert.equal(tileAt(0, 6), 'wall');
  assert.equal(tileAt(1, 5), 'wall');
  // And the editor opens it again.
  await openEditor();
  assert.deepEqual(other.errors, []);
  await other.context.close();
});

test('nothing went wrong in the page', () => {
  assert.deepEqual(game.errors, []);
  assert.ok(game.lines.some((l) => l.startsWith('zelvane: first frame drawn')), 'first frame logged');
});
