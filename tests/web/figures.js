// The browser build's figures, measured in headless Chromium on this machine (not a test: the
// numbers depend on the machine). node tests/web/figures.js [BUILD_DIR]
//   frame     one frame of live play at a 1280x720 canvas: simulation, drawing and the canvas
//             made ready (a one-pixel read forces the canvas to be drawn before the clock stops)
//   load      page load to the first picture on the canvas, served from 127.0.0.1 (gzipped)
//   download  page, script, wasm, content, manifest, icons and offline worker, gzipped
'use strict';
const fs = require('fs');
const os = require('os');
const path = require('path');
const zlib = require('zlib');
const { chromium } = require('playwright-core');
const { startServer } = require('./serve');

const BUILD = path.resolve(process.argv[2] || path.join(__dirname, '../../build-web'));

function stats(list) {
  const s = [...list].sort((a, b) => a - b);
  const at = (q) => s[Math.min(s.length - 1, Math.floor(q * s.length))];
  const mean = s.reduce((a, b) => a + b, 0) / s.length;
  return `median ${at(0.5).toFixed(2)} ms, p95 ${at(0.95).toFixed(2)} ms, mean ${mean.toFixed(2)} ms (${s.length} frames)`;
}

async function main() {
  const files = ['index.html', 'blastgrid.js', 'blastgrid.wasm', 'blastgrid.data',
                 'manifest.webmanifest', 'sw.js', 'icon-192.png', 'icon-512.png'];
  const gz = files.map((f) => zlib.gzipSync(fs.readFileSync(path.join(BUILD, f)), { level: 9 }).length);
  console.log(`download: ${(gz.reduce((a, b) => a + b, 0) / 1024).toFixed(1)} KiB gzipped (` +
              files.map((f, i) => `${f} ${(gz[i] / 1024).toFixed(1)}`).join(', ') + ')');

  const server = await startServer(BUILD);
  const base = `http://127.0.0.1:${server.address().port}/index.html?no-offline`;
  const profile = fs.mkdtempSync(path.join(os.tmpdir(), 'blastgrid-figures-'));
  const context = await chromium.launchPersistentContext(profile, {
    executablePath: process.env.CHROMIUM || '/usr/bin/chromium',
    headless: true,
    chromiumSandbox: process.getuid() !== 0,
    args: ['--disable-gpu', '--disable-quic', '--no-first-run', '--disable-background-networking',
           '--disable-component-update', '--disable-sync'],
    viewport: { width: 1280, height: 720 },
    deviceScaleFactor: 1,
    hasTouch: true,
  });
  try {
    const page = context.pages()[0] || (await context.newPage());
    const loads = [];
    for (let i = 0; i < 5; ++i) {
      await page.goto(base + '&n=' + i);
      await page.waitForFunction(() => window.blastgrid && window.blastgrid.firstFrameMs !== null);
      loads.push(await page.evaluate(() => window.blastgrid.firstFrameMs));
    }
    console.log('load to first frame: ' + loads.map((t) => t.toFixed(0) + ' ms').join(', '));

    await page.goto(base + '&manual&seed=42&warp=1:1');
    await page.waitForFunction(() => window.blastgrid && window.blastgrid.ready);
    const times = await page.evaluate(() => {
      const game = window.blastgrid;
      for (let i = 0; i < 40 && !game.state().settings.isGameStart; ++i) game.advance(30);
      const ctx = document.getElementById('game').getContext('2d');
      const out = [];
      for (let i = 0; i < 600; ++i) {
        const t0 = performance.now();
        game.advance(1);
        ctx.getImageData(0, 0, 1, 1);
        out.push(performance.now() - t0);
      }
      return out;
    });
    const size = await page.evaluate(() => [document.getElementById('game').width, document.getElementById('game').height]);
    console.log(`frame at ${size[0]}x${size[1]}: ${stats(times)}`);
  } finally {
    await context.close();
    server.close();
    fs.rmSync(profile, { recursive: true, force: true });
  }
}

main().catch((e) => {
  console.error(e);
  process.exit(1);
});
