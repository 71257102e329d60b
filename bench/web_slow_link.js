// The browser build over a phone's slow link: how long a first visit takes to its first frame
// (the page's bar done, "Tap to start") and until the game has all its files, and how long a
// second visit takes (the service worker's copy). The link is a loopback proxy in front of
// scripts/serve-web that lets RATE bytes a second through, downstream, for all connections
// together, and holds every piece of data half the round trip each way. Chromium emulates a
// phone held upright (390x844 CSS px at 3x, touch).
//
// Chromium asks for brotli on https and on localhost (this link), as a phone does on the https
// address it installs the game from; --gzip takes br out of what it asks for, as a browser on a
// plain http address does.
//
//   node bench/web_slow_link.js SITE_DIR [--rate 200000] [--rtt 150] [--gzip]
//   (puppeteer-core on NODE_PATH: NODE_PATH=$(bash scripts/install-deps --node-path))
'use strict';
const net = require('net');
const path = require('path');
const puppeteer = require('puppeteer-core');
const { serve } = require('../tests/web/serve_site');

const args = process.argv.slice(2);
const siteDir = path.resolve(args[0] || 'build-web/site');
const option = (name, fallback) => (args.includes(name) ? Number(args[args.indexOf(name) + 1]) : fallback);
const rate = option('--rate', 200000);  // 1.6 Mbit/s
const rtt = option('--rtt', 150);
const gzipOnly = args.includes('--gzip');
const chromium = process.env.CHROMIUM || '/usr/bin/chromium';

// One bottleneck for every connection: a piece leaves once the link has sent what came before
// it, and lands half a round trip later.
function slowLink(upstreamPort) {
  let linkFree = 0, bytesDown = 0;
  const later = (ms, work) => setTimeout(work, Math.max(0, ms - Date.now()));
  const server = net.createServer((client) => {
    const upstream = net.connect(upstreamPort, '127.0.0.1');
    let upAt = 0;
    client.on('data', (chunk) => {
      let text = chunk.toString('latin1');
      if (gzipOnly) text = text.replace(/^(accept-encoding:)([^\r\n]*)/im, (h, name, list) =>
        name + list.split(',').filter((e) => e.trim().split(';')[0] !== 'br').join(','));
      const data = Buffer.from(text, 'latin1');
      upAt = Math.max(upAt, Date.now() + rtt / 2);  // in order, half the round trip later
      later(upAt, () => upstream.write(data));
    });
    upstream.on('data', (chunk) => {
      for (let at = 0; at < chunk.length; at += 4096) {
        const piece = chunk.subarray(at, at + 4096);
        linkFree = Math.max(linkFree, Date.now()) + (1000 * piece.length) / rate;
        bytesDown += piece.length;
        later(linkFree + rtt / 2, () => client.write(piece));
      }
    });
    const close = () => { client.destroy(); upstream.destroy(); };
    client.on('error', close);
    upstream.on('error', close);
    client.on('close', () => later(upAt + 1, () => upstream.end()));
    upstream.on('end', () => later(linkFree + rtt / 2 + 1, () => client.end()));
  });
  return new Promise((resolve) => server.listen(0, '127.0.0.1', () => resolve({
    port: server.address().port, close: () => server.close(), bytes: () => bytesDown,
  })));
}

async function visit(browser, url, what, link) {
  const page = await browser.newPage();
  await page.emulate({
    viewport: { width: 390, height: 844, deviceScaleFactor: 3, isMobile: true, hasTouch: true },
    userAgent: 'Mozilla/5.0 (Linux; Android 14; Pixel 8) AppleWebKit/537.36 (KHTML, like Gecko) Chrome/120.0 Mobile Safari/537.36',
  });
  const before = link.bytes();
  await page.goto(url, { waitUntil: 'domcontentloaded' });
  await page.waitForFunction(() => window.salvoPage && window.salvoPage.firstFrameMs !== null, { timeout: 120000, polling: 50 });
  await page.waitForFunction(() => window.salvoPage.filesInMs !== null, { timeout: 120000, polling: 50 });
  const t = await page.evaluate(() => ({ first: window.salvoPage.firstFrameMs, all: window.salvoPage.filesInMs }));
  console.log(`${what}: first frame ${(t.first / 1000).toFixed(2)} s, all files ${(t.all / 1000).toFixed(2)} s, ` +
              `${((link.bytes() - before) / 1e6).toFixed(2)} MB through the link`);
  return page;
}

async function main() {
  const site = await serve(siteDir);
  const link = await slowLink(site.port);
  const url = `http://localhost:${link.port}/`;
  console.log(`link: ${(rate * 8 / 1e6).toFixed(2)} Mbit/s down, ${rtt} ms round trip, ${gzipOnly ? 'gzip only' : 'brotli taken'}`);
  const root = typeof process.getuid === 'function' && process.getuid() === 0;
  const browser = await puppeteer.launch({
    executablePath: chromium,
    headless: true,
    args: [...(root ? ['--no-sandbox'] : []), '--use-angle=swiftshader', '--enable-unsafe-swiftshader',
           '--disable-dev-shm-usage', '--disable-background-networking', '--disable-component-update'],
  });
  try {
    const first = await visit(browser, url, 'first visit', link);
    // The worker registers once the files are in and fills its cache from the browser's.
    const filesIn = link.bytes();
    await first.waitForFunction(() => navigator.serviceWorker && navigator.serviceWorker.controller !== null ||
                                      (window.salvoPage.worker && window.salvoPage.worker.error), { timeout: 120000 });
    await new Promise((r) => setTimeout(r, 1000));
    console.log(`the service worker, installing and taking over: ${((link.bytes() - filesIn) / 1e3).toFixed(1)} kB ` +
                'through the link (its files come from the browser\'s cache)');
    await first.close();
    const second = await visit(browser, url, 'second visit', link);
    await second.close();
  } finally {
    await browser.close();
    link.close();
    site.close();
  }
}

main().catch((e) => {
  console.error(e);
  process.exit(1);
});
