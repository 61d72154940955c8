// Browser smoke test of the web build: the site in build/web/site (or $ZELVANE_SITE) opened in
// headless Chromium as a phone (390x844 CSS pixels, devicePixelRatio 3, touch). The game must
// draw a level at full device resolution, follow a turn to landscape, place touches and clicks
// where they are made, keep its data folder across a reload, and log no error.
import { after, before, test } from 'node:test';
import assert from 'node:assert/strict';
import path from 'node:path';
import { fileURLToPath } from 'node:url';
import {
  PHONE, launchBrowser, openGame, presses, recordPresses, screenshotPixels, serve, touch,
  waitForFrames,
} from './harness.mjs';

const here = path.dirname(fileURLToPath(import.meta.url));
const siteFolder = path.resolve(process.env.ZELVANE_SITE ?? path.join(here, '../../build/web/site'));

let site, browser, game;

before(async () => {
  site = await serve(siteFolder);
  browser = await launchBrowser();
  game = await openGame(browser, site.url);
  // Loading the package and the saved data, then a few frames for the level's fade-in.
  await waitForFrames(game.page, 60);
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

test('tapping the on-screen pad moves the hero', async () => {
  const { page } = game;
  const before = await page.evaluate(() => ({ turns: window.zelvane.turns, hero: window.zelvane.hero }));
  assert.ok(Array.isArray(before.hero), 'the game reports the hero');
  // The pad sits at the bottom centre, 165 canvas units up; its right arrow 66 units to the
  // right. A 1170-pixel-wide screen has an interface scale of 2: 2 device pixels per unit.
  const scale = 2, s = PHONE.deviceScaleFactor;
  const x = PHONE.width / 2 + (66 * scale) / s, y = PHONE.height - (165 * scale) / s;
  await touch(page, x, y, 4);
  await waitForFrames(page, 40);  // the turn plays (0.45 s)
  const after = await page.evaluate(() => ({ turns: window.zelvane.turns, hero: window.zelvane.hero }));
  assert.equal(after.turns, before.turns + 1, 'one turn played');
  assert.deepEqual(after.hero, [before.hero[0] + 1, before.hero[1]], 'the hero stepped right');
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

test('the data folder survives a reload', async () => {
  // A page of its own: the phone's page keeps running for the checks after this one.
  const other = await openGame(browser, site.url);
  const { page } = other;
  await waitForFrames(page, 2);
  const saved = await page.evaluate(() => new Promise((resolve) => {
    Module.FS.writeFile('/zelvane-data/smoke.txt', 'kept');
    Module.FS.syncfs(false, (err) => resolve(err ? String(err) : 'saved'));
  }));
  assert.equal(saved, 'saved');
  await page.reload();
  await waitForFrames(page, 2);
  const text = await page.evaluate(() => Module.FS.readFile('/zelvane-data/smoke.txt', { encoding: 'utf8' }));
  assert.equal(text, 'kept');
  assert.deepEqual(other.errors, []);
  await other.context.close();
});

test('nothing went wrong in the page', () => {
  assert.deepEqual(game.errors, []);
  assert.ok(game.lines.some((l) => l.startsWith('zelvane: first frame drawn')), 'first frame logged');
});
