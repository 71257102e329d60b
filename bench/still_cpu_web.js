// CPU the browser build takes on still screens and in a burst, in headless Chromium (SwiftShader
// WebGL): the menu at rest, the weapon chooser, a gun at rest, and a gun firing. For each, the
// share of one core that all of Chromium's processes take over a stretch of wall time (user +
// system time from /proc), and how many frames the game ran in it (the page's own counter).
//
//   node bench/still_cpu_web.js SITE_DIR [SECONDS per still screen, default 10]
//   (puppeteer-core on NODE_PATH: NODE_PATH=$(bash scripts/install-deps --node-path))
'use strict';
const fs = require('fs');
const http = require('http');
const path = require('path');
const puppeteer = require('puppeteer-core');

const siteDir = path.resolve(process.argv[2]);
const seconds = Number(process.argv[3] || 10);
const chromium = process.env.CHROMIUM || '/usr/bin/chromium';
const hz = 100;  // clock ticks per second in /proc/PID/stat on Linux

function serve(dir) {
  const types = { '.html': 'text/html', '.js': 'text/javascript', '.wasm': 'application/wasm' };
  const server = http.createServer((req, res) => {
    const url = new URL(req.url, 'http://localhost');
    const file = path.resolve(dir, '.' + decodeURIComponent(url.pathname === '/' ? '/index.html' : url.pathname));
    if (!file.startsWith(dir + path.sep) || !fs.existsSync(file) || !fs.statSync(file).isFile()) return res.writeHead(404).end();
    res.writeHead(200, { 'Content-Type': types[path.extname(file)] || 'application/octet-stream' });
    fs.createReadStream(file).pipe(res);
  });
  return new Promise((resolve) => server.listen(0, '127.0.0.1', () => resolve(server)));
}

// CPU ticks of a process and all its descendants.
function ticks(root) {
  const children = new Map();
  const own = new Map();
  for (const pid of fs.readdirSync('/proc').filter((d) => /^\d+$/.test(d))) {
    let stat;
    try { stat = fs.readFileSync(`/proc/${pid}/stat`, 'utf8'); } catch { continue; }
    const f = stat.slice(stat.lastIndexOf(')') + 2).split(' ');  // fields from the 3rd on
    own.set(Number(pid), Number(f[11]) + Number(f[12]));
    const parent = Number(f[1]);
    if (!children.has(parent)) children.set(parent, []);
    children.get(parent).push(Number(pid));
  }
  let sum = 0;
  const stack = [root];
  while (stack.length) {
    const pid = stack.pop();
    sum += own.get(pid) || 0;
    stack.push(...(children.get(pid) || []));
  }
  return sum;
}

const sleep = (ms) => new Promise((r) => setTimeout(r, ms));

async function main() {
  const server = await serve(siteDir);
  const base = `http://127.0.0.1:${server.address().port}`;
  const browser = await puppeteer.launch({
    executablePath: chromium,
    headless: true,
    args: ['--no-sandbox', '--use-angle=swiftshader', '--enable-unsafe-swiftshader',
           '--autoplay-policy=no-user-gesture-required', '--disable-dev-shm-usage'],
  });
  const root = browser.process().pid;
  try {
    const page = await browser.newPage();
    await page.setViewport({ width: 1280, height: 720 });
    const cdp = await page.createCDPSession();
    const ask = (q) => page.evaluate((q) => window.salvoPage.ask(q), q);
    const frames = () => page.evaluate(() => window.salvoPage.frameMs.length);
    const touch = (type, at) => cdp.send('Input.dispatchTouchEvent', { type, touchPoints: at ? [{ x: at.x, y: at.y, id: 1 }] : [] });
    async function point(name) {
      for (let i = 0; i < 300; ++i) {
        const answer = await ask('point ' + name);
        if (answer) {
          const [x, y] = answer.split(' ').map(Number);
          const k = await page.evaluate(() => {
            const c = document.getElementById('canvas');
            return { sx: c.clientWidth / c.width, sy: c.clientHeight / c.height, h: c.clientHeight };
          });
          return { x: x * k.sx, y: k.h - y * k.sy, sx: k.sx, sy: k.sy };
        }
        await sleep(50);
      }
      throw new Error('no object ' + name);
    }
    async function tap(name) {
      const p = await point(name);
      await touch('touchStart', p);
      await sleep(100);
      await touch('touchEnd');
      await sleep(200);
    }
    async function swipe(name, dx, dy, n) {
      const p = await point(name);
      await touch('touchStart', p);
      await sleep(50);
      for (let i = 1; i <= n; ++i) {
        await touch('touchMove', { x: p.x + (dx * p.sx * i) / n, y: p.y - (dy * p.sy * i) / n });
        await sleep(30);
      }
      await touch('touchEnd');
      await sleep(200);
    }
    async function measure(what, s) {
      const t0 = ticks(root), f0 = await frames(), w0 = Date.now();
      await sleep(s * 1000);
      const t1 = ticks(root), f1 = await frames(), wall = (Date.now() - w0) / 1000;
      console.log(`cpu: ${what.padEnd(14)} ${(100 * (t1 - t0) / hz / wall).toFixed(1).padStart(5)} % of one core ` +
                  `(all of Chromium), ${((f1 - f0) / wall).toFixed(1)} game frames a second, over ${wall.toFixed(1)} s`);
    }

    await page.goto(base + '/index.html');
    await page.waitForFunction(() => window.salvoPage && window.salvoPage.firstFrameMs !== null, { timeout: 60000 });
    const cover = await page.$eval('#cover', (c) => ({ x: c.clientWidth / 2, y: c.clientHeight / 3 }));
    await touch('touchStart', cover);
    await touch('touchEnd');
    await tap('btn_continue');
    await point('btn_weapons');
    await sleep(3000);
    await measure('menu at rest', seconds);
    await tap('btn_weapons');
    await point('btn_Oruzje');
    await sleep(3000);
    await measure('chooser', seconds);
    // MG4, the gun the burst is worked on, stands where the first run's order put it.
    const position = JSON.parse(await ask('field save_load_GlobalSettings.vr_Oruzja')).indexOf(1);
    for (let i = 0; i < position; ++i) await tap('btn_next');
    await tap('btn_Oruzje');
    await point('trigger');
    await sleep(3000);
    await measure('gun at rest', seconds);
    // The burst: seat, rack, automatic, then the trigger held for most of the belt.
    await tap('clip');
    await swipe('rel_button', -400, 0, 12);
    await swipe('lock', -250, 0, 8);
    await sleep(1000);
    const loaded = await ask('field bulletsNo.Bullets');
    await touch('touchStart', await point('trigger'));
    await sleep(300);
    const before = await ask('field bulletsNo.Bullets');
    await measure('burst', 3);
    const after = await ask('field bulletsNo.Bullets');
    await touch('touchEnd');
    console.log(`rounds: ${loaded} seated, ${before} after the first 0.3 s of the burst, ${after} 3 s later`);
  } finally {
    await browser.close();
    server.close();
  }
}

main().catch((e) => {
  console.error(e);
  process.exit(1);
});
