// The browser build played in headless Chromium with a touch screen. The game runs on its fixed
// step and only when a test asks for frames (?manual), so nothing here depends on the machine's
// speed; what happened is read from the game's own state.
//   node --test tests/web/page_test.js   (BLASTGRID_WEB_DIR: the build, default build-web;
//                                          BLASTGRID_WEB_SHOTS: where screenshots are kept)
'use strict';
const { test, before, after } = require('node:test');
const assert = require('node:assert/strict');
const fs = require('fs');
const os = require('os');
const path = require('path');
const { chromium } = require('playwright-core');
const { startServer } = require('./serve');

const BUILD = path.resolve(process.env.BLASTGRID_WEB_DIR || path.join(__dirname, '../../build-web'));
const SHOTS = process.env.BLASTGRID_WEB_SHOTS || fs.mkdtempSync(path.join(os.tmpdir(), 'blastgrid-shots-'));
const CHROMIUM = process.env.CHROMIUM || '/usr/bin/chromium';

let server, context, profile, base;

before(async () => {
  server = await startServer(BUILD);
  base = `http://127.0.0.1:${server.address().port}/`;
  profile = fs.mkdtempSync(path.join(os.tmpdir(), 'blastgrid-profile-'));
  context = await chromium.launchPersistentContext(profile, {
    executablePath: CHROMIUM,
    headless: true,
    chromiumSandbox: process.getuid() !== 0, // Chromium refuses its sandbox to root
    args: ['--disable-gpu', '--disable-quic', '--no-first-run', '--disable-background-networking',
           '--disable-component-update', '--disable-sync'],
    viewport: { width: 1280, height: 720 },
    deviceScaleFactor: 1,
    hasTouch: true,
    isMobile: false,
  });
});

after(async () => {
  if (context) await context.close();
  if (server) server.close();
  fs.rmSync(profile, { recursive: true, force: true });
});

// A page of the game, built and waiting for frames.
async function open(query) {
  const page = context.pages()[0] || (await context.newPage());
  page.removeAllListeners('pageerror');
  page.on('pageerror', (e) => { throw e; });
  await page.goto(base + 'index.html?manual&no-offline&' + query);
  await page.waitForFunction(() => window.blastgrid && window.blastgrid.ready);
  return page;
}

const advance = (page, n) => page.evaluate((n) => window.blastgrid.advance(n), n);
const state = (page) => page.evaluate(() => window.blastgrid.state());
const object = (s, name) => s.objects.find((o) => o.name === name && o.active);

// Frames until live play has begun (the area start sequence is over).
async function untilPlay(page) {
  for (let i = 0; i < 40; ++i) {
    assert.equal(await advance(page, 30), -1, 'the game stopped');
    if ((await state(page)).settings.isGameStart) return;
  }
  assert.fail('live play never began');
}

function centre(r) {
  return { x: r.x + r.w / 2, y: r.y + r.h / 2 };
}

test('the page shows the arena, drawn as the game itself draws it', async () => {
  const page = await open('seed=42&warp=1:1');
  await untilPlay(page);
  await page.screenshot({ path: path.join(SHOTS, 'arena.png') });
  const s = await state(page);
  assert.ok(s.objects.some((o) => o.tag === 'TileDestroyable'), 'no bricks were laid');
  // The canvas against the game's own rasterizer, pixel by pixel.
  const differing = await page.evaluate(async () => {
    const png = window.blastgrid.picture();
    const bitmap = await createImageBitmap(new Blob([png], { type: 'image/png' }));
    const canvas = document.getElementById('game');
    const ours = new OffscreenCanvas(bitmap.width, bitmap.height).getContext('2d');
    ours.drawImage(bitmap, 0, 0);
    const a = ours.getImageData(0, 0, bitmap.width, bitmap.height).data;
    const b = canvas.getContext('2d').getImageData(0, 0, canvas.width, canvas.height).data;
    if (a.length !== b.length) return 1;
    let off = 0;
    for (let i = 0; i < a.length; i += 4) {
      if (Math.abs(a[i] - b[i]) > 8 || Math.abs(a[i + 1] - b[i + 1]) > 8 || Math.abs(a[i + 2] - b[i + 2]) > 8) ++off;
    }
    return off / (a.length / 4);
  });
  assert.ok(differing < 0.01, `${(differing * 100).toFixed(2)}% of the canvas differs from the game's picture`);
});

test('a finger on the pad walks the player and a second finger lays a bomb', async () => {
  const page = await open('seed=42&warp=1:1');
  await untilPlay(page);
  const right = centre(await page.evaluate(() => window.blastgrid.rect('RightButton')));
  const bomb = centre(await page.evaluate(() => window.blastgrid.rect('BombButton')));
  const before = object(await state(page), 'Player');
  const touch = await context.newCDPSession(page);
  const points = (list) => list.map((p, i) => ({ x: p.x, y: p.y, id: i + 1 }));

  await touch.send('Input.dispatchTouchEvent', { type: 'touchStart', touchPoints: points([right]) });
  await advance(page, 45);
  const walked = object(await state(page), 'Player');
  assert.ok(walked.x > before.x + 0.5, `the player stayed at x ${walked.x}`);

  // The thumb stays on the pad while another finger presses the bomb button.
  await touch.send('Input.dispatchTouchEvent', { type: 'touchStart', touchPoints: points([right, bomb]) });
  await advance(page, 3);
  await touch.send('Input.dispatchTouchEvent', { type: 'touchEnd', touchPoints: points([right]) });
  await advance(page, 3);
  const s = await state(page);
  assert.ok(s.objects.some((o) => o.tag === 'Bomb' && o.active), 'no bomb was laid');
  await page.screenshot({ path: path.join(SHOTS, 'bomb.png') });
  await touch.send('Input.dispatchTouchEvent', { type: 'touchEnd', touchPoints: [] });
  await touch.detach();
});

const text = (s, name) => (object(s, name) || {}).text;

test('the preferences live in the page storage and survive a reload', async () => {
  let page = await open('');
  await advance(page, 30);
  const first = await page.evaluate(() => localStorage.getItem('blastgrid.prefs'));
  assert.match(first || '', /^JoystickSize=10$/m, 'the first launch was not kept');
  const edited = first.replace(/^HighScores=.*\n/m, '') + 'HighScores=1234\n';
  await page.evaluate((t) => localStorage.setItem('blastgrid.prefs', t), edited);
  page = await open('');
  await advance(page, 30);
  assert.equal(text(await state(page), 'HighScores'), 'TOP 001234');
  assert.match(await page.evaluate(() => localStorage.getItem('blastgrid.prefs')), /^HighScores=1234$/m);
});

test('an unreadable stored entry is set aside and the game starts afresh', async () => {
  let page = await open('');
  await page.evaluate(() => localStorage.setItem('blastgrid.prefs', 'Area=two\n'));
  page = await open('');
  assert.equal(await advance(page, 30), -1, 'the game stopped');
  const stored = await page.evaluate(() => ({
    bad: localStorage.getItem('blastgrid.prefs.bad'),
    prefs: localStorage.getItem('blastgrid.prefs'),
  }));
  assert.equal(stored.bad, 'Area=two\n');
  assert.match(stored.prefs || '', /^Area=1$/m);
  assert.equal(text(await state(page), 'HighScores'), 'TOP 000000');
});

test('hiding the page opens the settings menu, which stops the game', async () => {
  const page = await open('seed=42&warp=1:1');
  await untilPlay(page);
  assert.equal((await state(page)).timeScale, 1);
  await page.evaluate(() => {
    Object.defineProperty(document, 'hidden', { configurable: true, get: () => true });
    document.dispatchEvent(new Event('visibilitychange'));
  });
  await advance(page, 2);
  assert.equal((await state(page)).timeScale, 0);
});
