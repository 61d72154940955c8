// The browser build against the real web service: zelvane-service ($ZELVANE_SERVICE, or the
// first of the dev, release and asan builds' bin/) on loopback with the page's origin allowed, a device signed in through the
// game's own HTTP client with the X-Zelvane-Cookie header (the page may not set Cookie), the
// e-mail's link accepted from the service's output, and the rotated token read from
// X-Zelvane-Set-Cookie (the page may not read Set-Cookie).
//     tests/web/run online.test.mjs
import { after, before, test } from 'node:test';
import assert from 'node:assert/strict';
import { spawn } from 'node:child_process';
import { createHmac } from 'node:crypto';
import { existsSync, mkdtempSync, rmSync } from 'node:fs';
import { tmpdir } from 'node:os';
import path from 'node:path';
import { fileURLToPath } from 'node:url';
import { httpThroughGame, launchBrowser, openGame, serve, waitForFrames } from './harness.mjs';

const here = path.dirname(fileURLToPath(import.meta.url));
const siteFolder = path.resolve(process.env.ZELVANE_SITE ?? path.join(here, '../../build/web/site'));
const serviceProgram = path.resolve(process.env.ZELVANE_SERVICE ??
  ['dev', 'release', 'asan'].map((p) => path.join(here, `../../build/${p}/bin/zelvane-service`))
    .find((p) => existsSync(p)) ?? path.join(here, '../../build/dev/bin/zelvane-service'));

let site, browser, game, service, storeFolder;
const output = [];

// Starts the service; resolves with its address once it says on which port it listens.
function startService(origin) {
  storeFolder = mkdtempSync(path.join(tmpdir(), 'zelvane-web-service-'));
  service = spawn(serviceProgram, [
    '--listen', '127.0.0.1', '--port', '0', '--plain-http', 'on',
    '--database', `sqlite:${path.join(storeFolder, 'store.db')}`, '--allowed-origins', origin,
  ]);
  return new Promise((resolve, reject) => {
    const read = (chunk) => {
      output.push(chunk.toString());
      const m = output.join('').match(/listening on port ([0-9]+)/);
      if (m) resolve(`http://127.0.0.1:${m[1]}`);
    };
    service.stdout.on('data', read);
    service.stderr.on('data', read);
    service.on('exit', (code) => reject(new Error(`zelvane-service ended (${code}): ${output.join('')}`)));
  });
}

// The device's first token, as the game computes it with the default texts of both sides.
const firstToken = (email, device, secret) =>
  createHmac('sha512', secret)
    .update(`$${email}:${device}|Zelvane/Korvath1|${secret}|zvl-first-v1`)
    .digest('hex');

const header = (answer, name) =>
  answer.headers.find(([n]) => n.toLowerCase() === name)?.[1] ?? '';

before(async () => {
  if (!existsSync(serviceProgram)) throw new Error(`no ${serviceProgram}: build the dev preset`);
  site = await serve(siteFolder);
  browser = await launchBrowser();
  game = await openGame(browser, site.url);
  await waitForFrames(game.page, 10);
});

after(async () => {
  service?.kill('SIGTERM');
  await browser?.close();
  await site?.close();
  if (storeFolder) rmSync(storeFolder, { recursive: true, force: true });
});

test('a device signs in from the page and its token rotates', async () => {
  const api = await startService(new URL(site.url).origin);
  const email = 'web@example.org', device = 'browser-device-1';
  const secret = '0A-1B-2C-3D-4E-5F-60-71-82-93-A4-B5-C6-D7-E8-F9';
  const cookie = (first, value) => `${first}=${value};deviceid=${device};service=Zelvane`;

  const asked = await httpThroughGame(game.page, 'POST', `${api}/auth`,
    JSON.stringify({ lang: 'en', deviceDescription: 'web browser', activationSecret: secret }),
    'application/json', ['X-Zelvane-Cookie', cookie('email', email)]);
  assert.equal(asked.status, 200, asked.text + asked.error);

  const link = output.join('').match(/\/auth\/confirm\?code=([0-9a-f]{64})/);
  assert.ok(link, 'the confirmation link is in the service output');
  const accepted = await fetch(`${api}/auth/confirm`, {
    method: 'POST', body: new URLSearchParams({ code: link[1] }),
  });
  assert.equal(accepted.status, 200);

  let token = firstToken(email, device, secret);
  for (let round = 0; round < 2; round++) {
    const answer = await httpThroughGame(game.page, 'GET', `${api}/data`, '', '',
      ['X-Zelvane-Cookie', cookie('token', token)]);
    assert.equal(answer.status, 200, answer.text + answer.error);
    const next = header(answer, 'x-zelvane-set-cookie').match(/^nextToken=([0-9a-f]{64});/);
    assert.ok(next, `the page reads the rotated token: ${JSON.stringify(answer.headers)}`);
    assert.notEqual(next[1], token);
    token = next[1];
  }
  assert.deepEqual(game.errors, []);
});
