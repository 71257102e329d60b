// Plays the browser build in headless Chromium the way a player on a phone would: the page loads
// and draws before the rest of the game's files come (refused once, then held back), "tap to
// start" goes, the start scene's loading bar fills and CONTINUE leads to the menu, CHOOSE A GUN
// opens the weapon chooser, its arrows step to MG4 and a tap on the picture opens it; touches seat
// the magazine, rack the handle, flip the selector and hold the trigger while the round count
// falls, and a setting changed on the page is still there when the page is opened again, as are
// the changes made in each of two tabs, also when both save at once. Then as a phone (390x844 CSS
// px at 3x, touch only, upright and on its side): every control takes a finger upright, a magazine
// gun and a belt gun are seated, racked, fired and zoomed with their feeds whole on screen, the
// phone's back gesture goes back; full screen comes back after the browser left it; each shot on
// the phone's side vibrates; a page without IndexedDB plays from memory and says so; a new build
// is offered and loaded by a tap; the app installs and starts again with the server gone.
// Screenshots are checked for drawn pixels and kept in the output folder.
//
//   node tests/web/browser_test.js SITE_DIR OUT_DIR      (puppeteer-core on NODE_PATH)
'use strict';
const fs = require('fs');
const os = require('os');
const http = require('http');
const path = require('path');
const zlib = require('zlib');
const puppeteer = require('puppeteer-core');
const { serve } = require('./serve_site');

const [siteDir, outDir] = process.argv.slice(2).map((p) => path.resolve(p));
const chromium = process.env.CHROMIUM || '/usr/bin/chromium';
const kViewport = { width: 1280, height: 720 };
const kSizeBudget = 6 * 1024 * 1024;  // the whole download, gzipped
const failures = [];
const check = (ok, what) => {
  console.log(`${ok ? 'ok  ' : 'FAIL'} ${what}`);
  if (!ok) failures.push(what);
};

// A PNG (8-bit RGB or RGBA, not interlaced, as Chromium writes them) as RGBA pixels.
function decodePng(buf) {
  let pos = 8, width = 0, height = 0, channels = 0;
  const idat = [];
  while (pos < buf.length) {
    const len = buf.readUInt32BE(pos), type = buf.toString('ascii', pos + 4, pos + 8);
    const body = buf.subarray(pos + 8, pos + 8 + len);
    if (type === 'IHDR') {
      width = body.readUInt32BE(0);
      height = body.readUInt32BE(4);
      if (body[8] !== 8 || body[12] !== 0) throw new Error('unsupported PNG');
      channels = { 2: 3, 6: 4 }[body[9]];
      if (!channels) throw new Error('unsupported PNG colour type ' + body[9]);
    } else if (type === 'IDAT') idat.push(body);
    pos += 12 + len;
  }
  const raw = zlib.inflateSync(Buffer.concat(idat));
  const stride = width * channels, out = Buffer.alloc(width * height * 4);
  let prev = Buffer.alloc(stride);
  for (let y = 0; y < height; ++y) {
    const filter = raw[y * (stride + 1)];
    const line = Buffer.from(raw.subarray(y * (stride + 1) + 1, (y + 1) * (stride + 1)));
    for (let i = 0; i < stride; ++i) {
      const a = i >= channels ? line[i - channels] : 0, b = prev[i], c = i >= channels ? prev[i - channels] : 0;
      const p = a + b - c, pa = Math.abs(p - a), pb = Math.abs(p - b), pc = Math.abs(p - c);
      const pred = [0, a, b, (a + b) >> 1, pa <= pb && pa <= pc ? a : pb <= pc ? b : c][filter];
      line[i] = (line[i] + pred) & 0xff;
    }
    for (let x = 0; x < width; ++x)
      for (let k = 0; k < 4; ++k) out[(y * width + x) * 4 + k] = k < channels ? line[x * channels + k] : 255;
    prev = line;
  }
  return { width, height, pixels: out };
}

// What a screenshot shows: how many colours (in 4-bit steps) and what share of it is not near black.
function look(png) {
  const { pixels } = decodePng(png);
  const colours = new Set();
  let lit = 0;
  for (let i = 0; i < pixels.length; i += 4) {
    const [r, g, b] = [pixels[i], pixels[i + 1], pixels[i + 2]];
    colours.add(((r >> 4) << 8) | ((g >> 4) << 4) | (b >> 4));
    if (r + g + b > 60) ++lit;
  }
  return { colours: colours.size, lit: lit / (pixels.length / 4), pixels };
}

function differs(a, b) {
  let n = 0;
  for (let i = 0; i < a.length; i += 4) if (Math.abs(a[i] - b[i]) + Math.abs(a[i + 1] - b[i + 1]) + Math.abs(a[i + 2] - b[i + 2]) > 30) ++n;
  return n / (a.length / 4);
}

// The game's files as they travel: raw, and the gzip and brotli copies beside them.
const kFiles = ['index.html', 'page.js', 'salvo.js', 'salvo.wasm', 'salvo-start.data', 'salvo.data'];
function sizes(dir) {
  const size = (f) => (fs.existsSync(f) ? fs.statSync(f).size : NaN);
  return kFiles.map((f) => {
    const file = path.join(dir, f);
    return { file: f, raw: size(file), gz: size(file + '.gz'), br: size(file + '.br') };
  });
}

const median = (v) => [...v].sort((a, b) => a - b)[Math.floor(v.length / 2)];

class Player {
  constructor(page, cdp) {
    this.page = page;
    this.cdp = cdp;
  }
  frames(n) {
    return this.page.evaluate((n) => new Promise((done) => {
      let k = 0;
      const next = () => (++k >= n ? done() : requestAnimationFrame(next));
      requestAnimationFrame(next);
    }), n);
  }
  ask(question) { return this.page.evaluate((q) => window.salvoPage.ask(q), question); }
  // Game pixels (origin bottom-left) to the page's CSS pixels.
  async point(name) {
    const answer = await this.ask('point ' + name);
    if (!answer) throw new Error('no active object "' + name + '" on the page');
    let [x, y] = answer.split(' ').map(Number);
    const k = await this.page.evaluate(() => {
      const c = document.getElementById('canvas');
      return { sx: c.clientWidth / c.width, sy: c.clientHeight / c.height, w: c.width, h: c.height, ch: c.clientHeight };
    });
    // On a wide, short screen an object can stand partly off the edge (the magazine below the
    // gun): a finger takes the middle of the part of its touch area that shows. A touch begun off
    // the page never reaches it, and its end never comes, so the page would wait on it for good.
    if (x < 0 || y < 0 || x > k.w || y > k.h) {
      const area = await this.ask('touch ' + name);
      if (!area) throw new Error(`"${name}" stands off the screen at ${x} ${y} and has no touch area`);
      const [x0, y0, x1, y1] = area.split(' ').map(Number);
      const [l, b, r, t] = [Math.max(x0, 0), Math.max(y0, 0), Math.min(x1, k.w), Math.min(y1, k.h)];
      if (l >= r || b >= t) throw new Error(`no part of "${name}"'s touch area is on the screen (${area})`);
      [x, y] = [(l + r) / 2, (b + t) / 2];
    }
    return { x: x * k.sx, y: k.ch - y * k.sy, sx: k.sx, sy: k.sy };
  }
  touch(type, at) {
    return this.cdp.send('Input.dispatchTouchEvent', { type, touchPoints: at ? [{ x: at.x, y: at.y, id: 1 }] : [] });
  }
  async tap(name) {
    const p = await this.point(name);
    await this.touch('touchStart', p);
    await this.frames(2);
    await this.touch('touchEnd');
    await this.frames(2);
  }
  // Drags from the object by (dx, dy) game pixels over n frames, then lets go.
  async swipe(name, dx, dy, n) {
    const p = await this.point(name);
    await this.touch('touchStart', p);
    await this.frames(1);
    for (let i = 1; i <= n; ++i) {
      await this.touch('touchMove', { x: p.x + (dx * p.sx * i) / n, y: p.y - (dy * p.sy * i) / n });
      await this.frames(1);
    }
    await this.touch('touchEnd');
    await this.frames(2);
  }
  // Waits until the named object is active (the page can point at it).
  async waitForObject(name, frames = 600) {
    for (let i = 0; i < frames; ++i) {
      if (await this.ask('point ' + name)) return true;
      await this.frames(1);
    }
    return false;
  }
  async waitFor(question, wanted, frames = 120) {
    let seen;
    for (let i = 0; i < frames; ++i) {
      if ((seen = await this.ask(question)) === wanted) return seen;
      await this.frames(1);
    }
    return seen;
  }
}

// Every address the pages asked for: with no banner server set, only the page's own.
const requested = [];

async function open(browser, url, errors, newPage = () => browser.newPage()) {
  const page = await newPage();
  await page.setViewport(kViewport);
  page.on('request', (r) => requested.push(r.url()));
  page.on('pageerror', (e) => errors.push(String(e)));
  page.on('console', (m) => {
    if (/^\[(error|warning)\]|^\[host\]/.test(m.text())) console.log('  page: ' + m.text());
    if (m.text().startsWith('[error]')) errors.push(m.text());
  });
  const started = Date.now();
  await page.goto(url);
  await page.waitForFunction(() => window.salvoPage && (window.salvoPage.firstFrameMs !== null || window.salvoPage.ended !== null),
    { timeout: 60000 });
  return { page, player: new Player(page, await page.createCDPSession()), wallMs: Date.now() - started };
}

async function startTap(player) {
  const cover = await player.page.$eval('#cover', (c) => ({ width: c.clientWidth, height: c.clientHeight }));
  await player.touch('touchStart', { x: cover.width / 2, y: cover.height / 3 });
  await player.touch('touchEnd');
  await player.frames(2);
  return player.page.$eval('#cover', (c) => getComputedStyle(c).display === 'none');
}

async function shot(page, name) {
  const png = await page.screenshot({ path: path.join(outDir, name), type: 'png' });
  return look(Buffer.from(png));
}

// From the start scene through the menu and the weapon chooser's tap path to MG4.
async function openMg4(player) {
  const page = player.page;
  check(await player.waitForObject('btn_continue'), 'the start scene\'s loading bar fills and offers to continue');
  check((await player.ask('text txt_btn_continue')) === 'CONTINUE', 'the start scene shows CONTINUE');
  const start = await shot(page, 'web_start.png');
  check(start.colours > 40 && start.lit > 0.05, `the start scene is drawn (${start.colours} colours, ${(start.lit * 100).toFixed(0)}% lit)`);

  await player.tap('btn_continue');
  check(await player.waitForObject('btn_weapons'), 'CONTINUE opens the menu');
  check((await player.ask('text txt_btn_weapons')) === 'CHOOSE A GUN', 'the menu offers CHOOSE A GUN');
  await player.frames(10);
  const menu = await shot(page, 'web_menu.png');
  check(menu.colours > 20 && differs(start.pixels, menu.pixels) > 0.05, 'the menu is drawn over the start scene');

  await player.tap('btn_weapons');
  check(await player.waitForObject('btn_Oruzje'), 'CHOOSE A GUN opens the weapon chooser');
  // The first run shuffles the first six positions: the chooser's arrows step to wherever MG4 is.
  const order = JSON.parse(await player.ask('field save_load_GlobalSettings.vr_Oruzja'));
  const position = order.indexOf(1);
  check(position >= 0 && position < 6, `MG4 stands at free position ${position} of the chooser`);
  for (let i = 0; i < position; ++i) await player.tap('btn_next');
  check((await player.ask('field Panel_Main_Menu2.pozicija')) === String(position), 'the chooser\'s arrow steps to MG4');
  const chooser = await shot(page, 'web_chooser.png');
  check(chooser.colours > 20 && differs(menu.pixels, chooser.pixels) > 0.05, 'the weapon chooser is drawn');

  await player.tap('btn_Oruzje');
  check(await player.waitFor('text txt_gun_name', 'MG4') === 'MG4', 'a tap on the picture opens MG4');
  check(await player.waitFor('text txt_bullets_num', '0/50') === '0/50', 'the round counter shows 0/50');
  await player.frames(20);
  return shot(page, 'web_gun.png');
}

// The start scene draws before the rest of the game's files come: its bar waits for them, no
// CONTINUE is offered and the page says it is waiting; a failed fetch of them is asked for again,
// and once they are in the game goes on.
async function restComesLater(browser, base, errors) {
  let asked = 0, held = null;
  const { page, player } = await openPhone(browser, base + '/index.html', kPortrait, errors, async (page) => {
    await page.setBypassServiceWorker(true);
    await page.setRequestInterception(true);
    page.on('request', (r) => {
      if (!r.url().endsWith('/salvo.data')) return r.continue();
      if (++asked === 1) return r.respond({ status: 503, body: 'busy' });
      held = r;
    });
  });
  check(await page.evaluate(() => window.salvoPage.filesInMs === null), 'the first frame is drawn before the rest of the files');
  check(await startTap(player), 'a tap starts the game while the rest of its files are on their way');
  for (let i = 0; i < 400 && !held; ++i) await player.frames(1);
  check(held !== null && asked === 2, `a failed fetch of the rest is asked for again (${asked} asks)`);
  await player.frames(240);
  const saying = await player.ask('text txt_loading');
  check(saying === 'LOADING' && !(await player.ask('point btn_continue')),
        `after 4 s the start scene still says ${saying} and offers no CONTINUE: it waits for the files`);
  check(await page.$eval('#note', (n) => n.style.display === 'block' && /Waiting for the network/.test(n.textContent)),
        'the page says it is waiting for the network');
  if (held) held.continue();
  check(await player.waitForObject('btn_continue'), 'once the files are in, the bar fills and offers to continue');
  check(await page.$eval('#note', (n) => n.style.display === 'none'), 'the waiting note goes');
  await player.tap('btn_continue');
  check(await player.waitForObject('btn_weapons'), 'CONTINUE opens the menu with the files that came later');
  await page.close();
}

async function playMg4(browser, base, errors) {
  const { page, player, wallMs } = await open(browser, base + '/index.html', errors);
  const firstFrame = await page.evaluate(() => window.salvoPage.firstFrameMs);
  check(firstFrame !== null, 'the page draws its first frame');
  console.log(`figure: page load to first drawn frame ${firstFrame.toFixed(0)} ms (navigation to the signal: ${wallMs} ms)`);
  check((await page.$eval('#status', (s) => s.textContent)) === 'Tap to start', 'the page says "Tap to start" once loaded');
  check(await startTap(player), 'a tap on the cover starts the game');
  const gun = await openMg4(player);
  check(gun.colours > 40 && gun.lit > 0.05, 'the gun side is drawn');

  await player.tap('clip');
  check(await player.waitFor('field bulletsNo.Bullets', '50') === '50', 'a tap seats the magazine: 50 rounds');
  await player.swipe('rel_button', -400, 0, 12);
  check(await player.waitFor('field gizmo.OnceReloaded', 'true') === 'true', 'a drag racks the charging handle');
  await player.swipe('lock', -250, 0, 8);
  check(await player.waitFor('field swipeHoriz.auto', 'true') === 'true', 'a swipe sets the selector to automatic');

  const costsBefore = await page.evaluate(() => window.salvoPage.frameMs.length);
  await player.touch('touchStart', await player.point('trigger'));
  await player.frames(30);
  const burst = await shot(page, 'web_burst.png');
  const midBurst = Number(await player.ask('field bulletsNo.Bullets'));
  check(midBurst < 50 && midBurst > 0, `holding the trigger fires: ${midBurst} rounds left mid-burst`);
  check(burst.colours > 40 && differs(gun.pixels, burst.pixels) > 0.002, 'the burst is drawn (the picture changed)');
  await player.frames(60);
  const later = Number(await player.ask('field bulletsNo.Bullets'));
  await player.touch('touchEnd');
  check(later < midBurst, `the round count keeps falling: ${later} rounds left`);
  await player.frames(5);
  const stopped = await player.ask('field bulletsNo.Bullets');
  const costs = await page.evaluate((from) => window.salvoPage.frameMs.slice(from), costsBefore);
  console.log(`figure: frame cost during the burst, ${costs.length} frames: median ${median(costs).toFixed(2)} ms, worst ${Math.max(...costs).toFixed(2)} ms`);

  // Turned into a phone held upright: the canvas fills the page at the device's pixel ratio and
  // the game goes on. (Switching puppeteer's mobile or touch emulation would reload the page.)
  await page.setViewport({ width: 390, height: 844, deviceScaleFactor: 2 });
  await player.frames(10);
  const canvas = await page.$eval('#canvas', (c) => [c.width, c.height, c.clientWidth, c.clientHeight]);
  check(canvas.join() === '780,1688,390,844', `the canvas follows the page to 390x844 at 2x (${canvas.join(', ')})`);
  check((await player.ask('text txt_gun_name')) === 'MG4' && (await player.ask('field bulletsNo.Bullets')) === stopped,
    'the game goes on where it was after the turn');
  const upright = await shot(page, 'web_portrait.png');
  // Upright, the gun spans the width and the rest of the tall screen is the dark range: less of
  // the page is lit than in landscape.
  check(upright.colours > 40 && upright.lit > 0.02,
    `the upright page is drawn (${upright.colours} colours, ${(upright.lit * 100).toFixed(1)}% lit)`);
  await page.close();
}

async function settingSurvivesReload(browser, base, errors) {
  const url = base + '/index.html?scene=settings_test';
  let { page, player } = await open(browser, url, errors);
  await startTap(player);
  await player.tap('btn_open_settings');
  const before = await player.ask('field save_load_GlobalSettings.checkKontrole_b');
  const saved = await page.evaluate(() => Module.salvoSaved);
  await player.tap('toggle_00');
  await player.tap('btn_settings_close');
  const after = await player.ask('field save_load_GlobalSettings.checkKontrole_b');
  check(after !== before && after !== '', 'a tap on the first toggle changes the setting');
  // A phone freezes a page it puts away: the game saves then, and the copy to IndexedDB follows.
  await player.cdp.send('Page.setWebLifecycleState', { state: 'frozen' });
  await player.cdp.send('Page.setWebLifecycleState', { state: 'active' });
  await page.waitForFunction((n) => Module.salvoSaved > n, { timeout: 60000 }, saved).catch(() => {});
  check(await page.evaluate((n) => Module.salvoSaved > n, saved), 'a page put away saves its settings to IndexedDB');
  // The tab is closed and the page opened again.
  await page.close();
  ({ page, player } = await open(browser, url, errors));
  await startTap(player);
  await player.tap('btn_open_settings');
  check(await player.ask('field save_load_GlobalSettings.checkKontrole_b') === after, 'the setting is still there when the page is opened again');
  const settings = await shot(page, 'web_settings.png');
  check(settings.colours > 20 && settings.lit > 0.05, 'the settings panel is drawn');
  await page.close();
}

// A page in a window of its own: it stays shown (and draws) whatever the other windows do.
async function newWindow(browser) {
  const known = new Set(browser.targets());
  const cdp = await browser.target().createCDPSession();
  await cdp.send('Target.createTarget', { url: 'about:blank', newWindow: true });
  const target = await browser.waitForTarget((t) => t.type() === 'page' && !known.has(t));
  return target.page();
}

// Two tabs on one storage, each on the settings panel. The toggles are stored already (the test
// before stores them, as a first run's start scene does): a tab that makes the stored value anew
// cannot tell which toggles it changed, and its whole array stands.
async function openTabs(browser, url, errors, newPage) {
  const tabs = [];
  for (let i = 0; i < 2; ++i) {
    const tab = await open(browser, url, errors, newPage);
    await startTap(tab.player);
    await tab.player.tap('btn_open_settings');
    tabs.push(tab);
  }
  return tabs;
}

const toggles = async (player) => JSON.parse((await player.ask('field save_load_GlobalSettings.checkKontrole_b')) || 'null');
const flipped = (values, ...which) => values.map((on, i) => (which.includes(i) ? !on : on));
const same = (a, b) => JSON.stringify(a) === JSON.stringify(b);

// Flips the toggle and closes the panel (which writes the toggles); true when the toggle changed.
async function flip(tab, index) {
  await tab.page.bringToFront();
  const before = await toggles(tab.player);
  await tab.player.tap('toggle_' + String(index).padStart(2, '0'));
  await tab.player.tap('btn_settings_close');
  return same(await toggles(tab.player), flipped(before, index));
}

// Resolves true once the tab's copy to IndexedDB after `saved` copies has finished.
const savedAfter = (tab, saved) =>
  tab.page.waitForFunction((n) => Module.salvoSaved > n, { timeout: 60000, polling: 100 }, saved).then(() => true, () => false);

// The toggles and the game speed a fresh page opens with.
async function kept(browser, url, errors) {
  const { page, player } = await open(browser, url, errors);
  await startTap(player);
  await player.tap('btn_open_settings');
  const found = { toggles: await toggles(player), speed: await player.ask('text txt_speed_value') };
  await page.close();
  return found;
}

// Two tabs on one storage: each makes its own change and saves, one after the other: tab A moves
// the game speed and flips one toggle, tab B flips another (all twenty are one stored value; the
// toggles this test and the next leave on only loop sounds at a gun, so the phone plays as before);
// opened again, the game has all three. A tab in the background draws no frames, so each is
// brought to the front before it is touched, and the saves are awaited by the clock.
async function twoTabsKeepBoth(browser, base, errors) {
  const url = base + '/index.html?scene=settings_test';
  const [a, b] = await openTabs(browser, url, errors);
  const start = await toggles(a.player);
  const saveNow = async (tab) => {
    const saved = await tab.page.evaluate(() => Module.salvoSaved);
    await tab.player.cdp.send('Page.setWebLifecycleState', { state: 'frozen' });
    await tab.player.cdp.send('Page.setWebLifecycleState', { state: 'active' });
    return savedAfter(tab, saved);
  };
  await a.page.bringToFront();
  const speedBefore = await a.player.ask('text txt_speed_value');
  await a.player.touch('touchStart', await a.player.point('slider'));
  await a.player.frames(2);
  await a.player.touch('touchEnd');
  await a.player.frames(2);
  const speed = await a.player.ask('text txt_speed_value');
  check(speed !== speedBefore && speed !== '', `tab A changes the game speed (${speedBefore} to ${speed})`);
  check(await flip(a, 6), 'tab A flips the seventh toggle');
  check(await saveNow(a), 'tab A saves its settings');
  check(await flip(b, 0), 'tab B flips the first toggle');
  check(await saveNow(b), 'tab B saves its settings');
  await a.page.close();
  await b.page.close();
  const found = await kept(browser, url, errors);
  check(found.speed === speed && same(found.toggles, flipped(start, 0, 6)),
        `opened again, the game keeps both tabs' changes (speed ${found.speed}, wanted ${speed}; ` +
        `toggles ${JSON.stringify(found.toggles)}, wanted ${JSON.stringify(flipped(start, 0, 6))})`);
}

// Two tabs save at the same moment, each after flipping a toggle of its own. Each is in a window
// of its own, so neither is hidden, which would save it at once; both saves start in one go (the
// page's own freeze handler, called in each at once), and a fresh page has both toggles.
async function twoTabsSaveAtOnce(browser, base, errors) {
  const url = base + '/index.html?scene=settings_test';
  const tabs = await openTabs(browser, url, errors, () => newWindow(browser));
  const start = await toggles(tabs[0].player);
  const savedCount = () => Promise.all(tabs.map((tab) => tab.page.evaluate(() => Module.salvoSaved)));
  const opened = await savedCount();
  check(await flip(tabs[0], 7) && await flip(tabs[1], 8), 'each tab flips a toggle of its own');
  const saved = await savedCount();
  check(same(saved, opened), 'neither tab has saved its toggle yet');
  await Promise.all(tabs.map((tab) => tab.page.evaluate(() => document.dispatchEvent(new Event('freeze')))));
  const done = await Promise.all(tabs.map((tab, i) => savedAfter(tab, saved[i])));
  check(done.every(Boolean), 'both tabs, saving at the same moment, finish their saves');
  for (const tab of tabs) await tab.page.close();
  const found = await kept(browser, url, errors);
  check(same(found.toggles, flipped(start, 7, 8)),
        `opened again, the game keeps both tabs' toggles (${JSON.stringify(found.toggles)}, wanted ${JSON.stringify(flipped(start, 7, 8))})`);
}

async function badAddress(browser, base) {
  const { page } = await open(browser, base + '/index.html?scene=nosuch', []);
  const status = await page.$eval('#status', (s) => s.textContent);
  check(status.includes('no scene "nosuch"'), `an unknown scene in the address is named on the page ("${status}")`);
  await page.close();
}

// ---- the phone -------------------------------------------------------------------------------
// Chromium as a phone: 390x844 CSS pixels at 3 device pixels each, touch only; then on its side.
const kPortrait = { width: 390, height: 844, deviceScaleFactor: 3, isMobile: true, hasTouch: true };
const kLandscape = { width: 844, height: 390, deviceScaleFactor: 3, isMobile: true, hasTouch: true, isLandscape: true };
const kPhoneAgent = 'Mozilla/5.0 (Linux; Android 14; Pixel 8) AppleWebKit/537.36 (KHTML, like Gecko) Chrome/120.0 Mobile Safari/537.36';

async function openPhone(browser, url, viewport, errors, prepare) {
  const page = await browser.newPage();
  await page.emulate({ viewport, userAgent: kPhoneAgent });
  if (prepare) await prepare(page);
  page.on('pageerror', (e) => errors.push(String(e)));
  page.on('console', (m) => {
    if (/^\[(error|warning)\]/.test(m.text()) && !/8765|WWW Error|TXT FILE|DELLETED|\|\|/.test(m.text())) console.log('  page: ' + m.text());
    if (m.text().startsWith('[error]')) errors.push(m.text());
  });
  await page.goto(url);
  await page.waitForFunction(() => window.salvoPage && (window.salvoPage.firstFrameMs !== null || window.salvoPage.ended !== null),
    { timeout: 60000 });
  return { page, player: new Player(page, await page.createCDPSession()) };
}

// An object's touch area in CSS pixels (width, height), as the game hit-tests it.
async function touchArea(player, name) {
  const answer = await player.ask('touch ' + name);
  if (!answer) return null;
  const [x0, y0, x1, y1] = answer.split(' ').map(Number);
  const k = await player.page.evaluate(() => {
    const c = document.getElementById('canvas');
    return c.width / c.clientWidth;
  });
  return { w: (x1 - x0) / k, h: (y1 - y0) / k };
}

// Measures what is on screen now; in portrait every one must take a finger (48 CSS px each way).
async function measure(player, names, where, figures, required) {
  for (const name of names) {
    const a = await touchArea(player, name);
    if (!a) continue;
    figures.push(`${where} ${name} ${a.w.toFixed(0)}x${a.h.toFixed(0)}`);
    if (required) check(a.w >= 47.5 && a.h >= 47.5, `${where}: ${name} takes a finger (${a.w.toFixed(0)}x${a.h.toFixed(0)} CSS px)`);
  }
}

// From the start scene through the menu and the chooser to the gun at weapon index `weapon`.
async function openGunByTouch(player, weapon, label, tag, figures, required) {
  const page = player.page;
  check(await player.waitForObject('btn_continue'), `${tag}: the start scene offers to continue`);
  await measure(player, ['btn_continue'], tag, figures, required);
  await shot(page, `phone_${tag}_start.png`);
  await player.tap('btn_continue');
  check(await player.waitForObject('btn_weapons'), `${tag}: CONTINUE opens the menu`);
  await player.frames(10);
  await measure(player, ['btn_weapons', 'btn_menu_settings', 'btn_torch', 'btn_rate', 'btn_share', 'btn_more', 'btn_info', 'btn_exit'],
    tag + ' menu', figures, required);
  await shot(page, `phone_${tag}_menu.png`);
  await player.tap('btn_weapons');
  check(await player.waitForObject('btn_Oruzje'), `${tag}: CHOOSE A GUN opens the chooser`);
  const order = JSON.parse(await player.ask('field save_load_GlobalSettings.vr_Oruzja'));
  // The chooser opens where it was left: the arrow steps on until the gun stands there.
  const position = String(order.indexOf(weapon));
  for (let i = 0; i < 16 && (await player.ask('field Panel_Main_Menu2.pozicija')) !== position; ++i) {
    await player.waitFor('point btn_next', 'x', 10);  // lets a page turn finish
    await player.tap((await player.ask('point btn_next')) ? 'btn_next' : 'btn_more_next');
  }
  await player.frames(5);
  await measure(player, ['btn_prev', 'btn_next', 'btn_menu2_back', 'btn_Oruzje'], tag + ' chooser', figures, required);
  await shot(page, `phone_${tag}_chooser.png`);
  await player.tap('btn_Oruzje');
  check(await player.waitFor('text txt_gun_name', label) === label, `${tag}: a tap on the picture opens ${label}`);
  await player.frames(20);
}

// The feed's touch area lies whole on the screen, so a finger reaches all of it.
async function feedOnScreen(player, tag, label, state) {
  const area = await player.ask('touch clip');
  const [w, h] = await player.page.evaluate(() => {
    const c = document.getElementById('canvas');
    return [c.width, c.height];
  });
  const [x0, y0, x1, y1] = (area || '0 0 0 0').split(' ').map(Number);
  check(area && x1 > x0 && x0 >= -1 && y0 >= -1 && x1 <= w + 1 && y1 <= h + 1,
        `${tag}: ${label}'s feed ${state} is all on screen (touch area ${x0.toFixed(0)},${y0.toFixed(0)} to ` +
        `${x1.toFixed(0)},${y1.toFixed(0)} on ${w}x${h})`);
}

// Seats, racks, sets automatic, fires; zooms; goes back by the phone's back gesture.
async function workGun(player, tag, label, figures, required) {
  const page = player.page;
  await measure(player, ['btn_back', 'btn_media', 'btn_settings', 'btn_zoom', 'trigger', 'clip', 'rel_button', 'lock',
    ...[1, 2, 3, 4, 5, 6, 7, 8, 9].map((k) => 'btn_gun_meny_' + k)], `${tag} ${label}`, figures, required);
  const gunShot = await shot(page, `phone_${tag}_${label}.png`);
  check(gunShot.colours > 40 && gunShot.lit > 0.05, `${tag}: ${label} is drawn`);
  await feedOnScreen(player, tag, label, 'hanging out');
  await player.tap('clip');
  const full = await player.waitFor('field bulletsNo.Bullets', String(await player.ask('field bulletsNo.max_bullets')));
  check(Number(full) > 0, `${tag}: a tap seats ${label}'s feed (${full} rounds)`);
  await player.frames(20);
  await feedOnScreen(player, tag, label, 'seated');
  await player.swipe('rel_button', -400, 0, 12);
  check(await player.waitFor('field gizmo.OnceReloaded', 'true') === 'true', `${tag}: a drag racks ${label}'s handle`);
  await player.swipe('lock', -250, 0, 8);
  check(await player.waitFor('field swipeHoriz.auto', 'true') === 'true', `${tag}: a swipe sets ${label} to automatic`);
  const before = Number(await player.ask('field bulletsNo.Bullets'));
  await player.touch('touchStart', await player.point('trigger'));
  await player.frames(40);
  await shot(page, `phone_${tag}_${label}_burst.png`);
  await player.touch('touchEnd');
  await player.frames(3);
  const after = Number(await player.ask('field bulletsNo.Bullets'));
  check(after < before, `${tag}: a held trigger fires ${label} (${before} to ${after} rounds)`);
  await player.tap('btn_zoom');
  check(await player.waitFor('field btn_Zoom.zoom_ratio', '1') === '1', `${tag}: the magnifier zooms in`);
  await player.tap('btn_zoom');
  await player.tap('btn_zoom');
  check(await player.waitFor('field btn_Zoom.zoom_ratio', '0') === '0', `${tag}: two more taps zoom back out`);
  // The phone's back gesture: the browser's history goes back, the game goes back to the menu.
  await page.goBack({ timeout: 3000 }).catch(() => {});
  let back = false;
  for (let i = 0; i < 120 && !back; ++i) {
    back = !!(await player.ask('point btn_Oruzje')) || !!(await player.ask('point btn_weapons'));
    if (!back) await player.frames(1);
  }
  check(back && !(await player.ask('point btn_back')), `${tag}: the phone's back gesture leaves the gun for the menu side`);
  check(page.url().includes('index.html'), `${tag}: the page stays (${page.url()})`);
  if (await player.ask('point btn_Oruzje')) await player.tap('btn_menu2_back');
  check(await player.waitForObject('btn_weapons', 120), `${tag}: the menu is there`);
}

async function playPhone(browser, base, viewport, tag, errors, figures, required) {
  const { page, player } = await openPhone(browser, base + '/index.html', viewport, errors);
  check(await startTap(player), `${tag}: a tap on the cover starts the game`);
  await openGunByTouch(player, 1, 'MG4', tag, figures, required);
  // On its side the layout is the wide one: its sizes are measured, not held to a finger's.
  await workGun(player, tag, 'MG4', figures, required);
  await page.close();
  // A belt gun, from a fresh start.
  const again = await openPhone(browser, base + '/index.html', viewport, errors);
  await startTap(again.player);
  await openGunByTouch(again.player, 0, 'MG2', tag, [], false);
  await workGun(again.player, tag, 'MG2', figures, required);
  await again.page.close();
}

// The manifest is valid for installing, the worker is active and controls the page, the game
// starts again with the server gone, and a new build is offered as an update.
async function installAndOffline(browser, base, server, errors) {
  const { page } = await openPhone(browser, base + '/index.html', kPortrait, errors);
  const cdp = await page.createCDPSession();
  const manifest = await cdp.send('Page.getAppManifest');
  const parsed = JSON.parse(manifest.data || '{}');
  check(manifest.errors.length === 0 && parsed.display === 'fullscreen' && parsed.orientation === 'any' &&
        parsed.icons.some((i) => i.sizes === '512x512') && parsed.icons.some((i) => i.sizes === '192x192'),
        'the manifest is valid: full screen, any orientation, icons of 192 and 512 px' +
        (manifest.errors.length ? ' (' + manifest.errors.map((e) => e.message).join('; ') + ')' : ''));
  const icons = await page.evaluate(async () => Promise.all(['icon-192.png', 'icon-512.png'].map((f) => fetch(f).then((r) => r.ok))));
  check(icons.every(Boolean), 'its icons are served');
  const state = await page.evaluate(async () => {
    const reg = await navigator.serviceWorker.ready;
    return reg.active && reg.active.state;
  });
  check(state === 'activated', `the service worker is active (${state})`);
  await page.reload();
  await page.waitForFunction(() => window.salvoPage && window.salvoPage.firstFrameMs !== null, { timeout: 60000 });
  check(await page.evaluate(() => !!navigator.serviceWorker.controller), 'the reloaded page is served by the worker');
  // The network is cut: the server goes away.
  server.close();
  await new Promise((r) => setTimeout(r, 300));
  await page.reload();
  const offline = await page.waitForFunction(() => window.salvoPage && window.salvoPage.firstFrameMs !== null, { timeout: 60000 })
    .then(() => true, () => false);
  check(offline && (await page.$eval('#status', (s) => s.textContent)) === 'Tap to start',
        'with the server gone the page loads from the worker\'s cache and offers to start');
  await shot(page, 'phone_offline.png');
  await page.close();
}

// A new build served at the same address: the running page offers it, and a tap loads it.
async function updateOffered(browser, errors) {
  const copy = fs.mkdtempSync(path.join(os.tmpdir(), 'salvo-site-'));
  fs.cpSync(siteDir, copy, { recursive: true });
  const server = await serve(copy);
  try {
    const { page } = await openPhone(browser, `http://127.0.0.1:${server.port}/index.html`, kPortrait, errors);
    const build = () => page.evaluate(() => new Promise((done) => {
      navigator.serviceWorker.addEventListener('message', (e) => done(e.data.build), { once: true });
      navigator.serviceWorker.controller.postMessage('salvo-build');
    }));
    await page.waitForFunction(() => !!navigator.serviceWorker.controller, { timeout: 60000 });
    const old = await build();
    // The next build: its worker carries a new name, as a changed file gives it.
    const worker = path.join(copy, 'sw.js');
    fs.writeFileSync(worker, fs.readFileSync(worker, 'utf8').replace(old, [...old].reverse().join('')));
    for (const copyOf of ['.br', '.gz']) fs.rmSync(worker + copyOf, { force: true });
    await page.reload();
    const offered = await page.waitForFunction(() => getComputedStyle(document.getElementById('update')).display !== 'none',
      { timeout: 60000 }).then(() => true, () => false);
    check(offered, 'a new build at the same address: the page offers "A new version of Salvo is ready"');
    if (offered) {
      const reloaded = page.waitForNavigation({ timeout: 60000 });
      await page.tap('#update');
      await reloaded;
      await page.waitForFunction(() => window.salvoPage && window.salvoPage.firstFrameMs !== null &&
                                       !!navigator.serviceWorker.controller, { timeout: 60000 });
      const now = await build();
      check(now !== old, `a tap loads it: the page runs build ${now} (was ${old})`);
    }
    await page.close();
  } finally {
    server.close();
    fs.rmSync(copy, { recursive: true, force: true });
  }
}

// Playing the phone's side (?device), each shot with the vibration setting on reaches the phone's
// motor: navigator.vibrate, 50 ms a shot.
async function vibratesOnThePhone(browser, base, errors) {
  const { page, player } = await openPhone(browser, base + '/index.html?device&gun=10', kPortrait, errors, (p) =>
    p.evaluateOnNewDocument(() => {
      window.buzzed = [];
      navigator.vibrate = (ms) => { window.buzzed.push(ms); return true; };
    }));
  check(await startTap(player), 'the phone\'s side (?device) starts on MG10');
  check(await player.waitFor('text txt_gun_name', 'MG10') === 'MG10', 'the address opens MG10');
  await player.frames(30);  // the start tap's full screen settles: a touch meanwhile lands on the old layout
  // The vibration switch on, whatever earlier pages left it at.
  await player.tap('btn_settings');
  check(await player.waitForObject('toggle_00'), 'the gun side\'s SETTINGS opens the settings panel');
  // Upright, the panel's buttons stand whole on the screen, side by side, and take a finger.
  const size = await page.evaluate(() => [document.getElementById('canvas').width, document.getElementById('canvas').height]);
  const areas = {};
  for (const name of ['toggle_00', 'btn_reset_records', 'btn_settings_close']) {
    areas[name] = (await player.ask('touch ' + name)).split(' ').map(Number);
    const [x0, y0, x1, y1] = areas[name], k = size[0] / 390;
    check(x0 >= 0 && y0 >= 0 && x1 <= size[0] && y1 <= size[1] && (x1 - x0) / k >= 47.5 && (y1 - y0) / k >= 47.5,
          `upright settings: ${name} is whole on the screen and takes a finger (${((x1 - x0) / k).toFixed(0)}x${((y1 - y0) / k).toFixed(0)} CSS px)`);
  }
  const [reset, close] = [areas.btn_reset_records, areas.btn_settings_close];
  check(reset[2] <= close[0] && Math.abs(reset[1] - close[1]) < 1, 'upright settings: RESET RECORDS stands left of CLOSE, in its row');
  if (!JSON.parse(await player.ask('field save_load_GlobalSettings.checkKontrole_b') || '[]')[0]) await player.tap('toggle_00');
  await player.tap('btn_settings_close');
  check(JSON.parse(await player.ask('field save_load_GlobalSettings.checkKontrole_b') || '[]')[0] === true,
        'the settings panel switches "Vibrate on every shot" on');
  await player.tap('clip');
  await player.waitFor('field bulletsNo.Bullets', String(await player.ask('field bulletsNo.max_bullets')));
  await player.swipe('rel_button', -400, 0, 12);
  await player.swipe('lock', 0, 200, 8);
  const before = Number(await player.ask('field bulletsNo.Bullets'));
  await player.touch('touchStart', await player.point('trigger'));
  await player.frames(30);
  await player.touch('touchEnd');
  await player.frames(3);
  const fired = before - Number(await player.ask('field bulletsNo.Bullets'));
  const buzzed = await page.evaluate(() => window.buzzed);
  check(fired > 0 && buzzed.length === fired && buzzed.every((ms) => ms === 50),
        `every shot vibrates the phone: ${fired} shots, navigator.vibrate called ${buzzed.length} times (${[...new Set(buzzed)]} ms)`);
  await page.close();
}

// The start tap takes the phone's page full screen; after the browser leaves it, a touch on the
// game takes it back, and after the game's own toggle (F11) leaves it, it stays left.
async function fullScreenOnThePhone(browser, base, errors) {
  const { page, player } = await openPhone(browser, base + '/index.html', kPortrait, errors);
  const full = () => page.evaluate(() => new Promise((done) => setTimeout(() => done(!!document.fullscreenElement), 300)));
  const tapGame = async () => {
    await page.touchscreen.tap(195, 40);  // the start scene's empty top
    await player.frames(2);
  };
  check(await startTap(player) && await full(), 'the start tap takes the page full screen');
  await page.evaluate(() => document.exitFullscreen());
  check(!(await full()), 'the browser leaves full screen (the back gesture, an edge swipe)');
  await tapGame();
  check(await full(), 'a touch on the game takes it full screen again');
  await page.keyboard.press('F11');
  check(!(await full()), 'the game\'s own toggle (F11) leaves full screen');
  await tapGame();
  check(!(await full()), 'and then a touch leaves it so');
  await page.keyboard.press('F11');
  check(await full(), 'the toggle takes it full screen again');
  await page.close();
}

async function noIndexedDb(browser, base, errors) {
  const { page, player } = await openPhone(browser, base + '/index.html', kPortrait, errors, (p) =>
    p.evaluateOnNewDocument(() => { Object.defineProperty(window, 'indexedDB', { value: undefined, configurable: true }); }));
  const storage = await page.evaluate(() => window.salvoPage.storage);
  check(storage && storage.kept === false, 'without indexedDB the page starts and plays from memory');
  const note = await page.$eval('#note', (n) => (getComputedStyle(n).display !== 'none' ? n.textContent : ''));
  check(/Settings will not be kept/.test(note), `it says so on screen ("${note}")`);
  await startTap(player);
  check(await player.waitForObject('btn_continue'), 'and the game plays');
  await shot(page, 'phone_no_storage.png');
  await page.close();
}


// The server sends each file's compressed copy with the file's own type, and the plain file to a
// browser that takes no compression.
async function servedRight(base) {
  const get = (file, encoding, more = {}) => new Promise((resolve, reject) => {
    http.get(base + '/' + file, { headers: { ...(encoding ? { 'Accept-Encoding': encoding } : {}), ...more } }, (res) => {
      const parts = [];
      res.on('data', (d) => parts.push(d));
      res.on('end', () => resolve({ status: res.statusCode, headers: res.headers, body: Buffer.concat(parts) }));
    }).on('error', reject);
  });
  const raw = fs.readFileSync(path.join(siteDir, 'salvo.wasm'));
  const br = await get('salvo.wasm', 'gzip, deflate, br');
  check(br.headers['content-encoding'] === 'br' && br.headers['content-type'] === 'application/wasm' &&
        /Accept-Encoding/.test(br.headers.vary || '') && zlib.brotliDecompressSync(br.body).equals(raw),
        'salvo.wasm goes out as brotli, typed application/wasm, varying by encoding');
  const gz = await get('salvo.data', 'gzip');
  check(gz.headers['content-encoding'] === 'gzip' && zlib.gunzipSync(gz.body).equals(fs.readFileSync(path.join(siteDir, 'salvo.data'))),
        'salvo.data goes out as gzip to a browser that takes only gzip');
  const plain = await get('salvo.wasm', null);
  check(!plain.headers['content-encoding'] && plain.body.equals(raw), 'a browser that takes no compression gets the file itself');
  const page = await get('', 'br');
  check(page.status === 200 && /text\/html/.test(page.headers['content-type']) && page.headers['cache-control'] === 'no-cache',
        'the page is served at / and checked again on every visit');
  const again = await get('salvo.wasm', 'br', { 'If-None-Match': br.headers.etag || '' });
  check(br.headers.etag && again.status === 304 && again.body.length === 0,
        'asked again with its ETag, a file comes back "not modified", without its body');
  for (const bad of ['../CMakeCache.txt', '%2e%2e/CMakeCache.txt', 'salvo.wasm.br'])
    check((await get(bad, null)).status === 404, `"${bad}" is not served`);
}

async function main() {
  fs.mkdirSync(outDir, { recursive: true });
  const files = sizes(siteDir);
  for (const f of files) console.log(`figure: ${f.file} ${f.raw} bytes raw, ${f.gz} gzip, ${f.br} brotli`);
  const total = (k) => files.reduce((sum, f) => sum + f[k], 0);
  console.log(`figure: download ${(total('raw') / 1048576).toFixed(2)} MB raw, ${(total('gz') / 1048576).toFixed(2)} MB gzip, ` +
              `${(total('br') / 1048576).toFixed(2)} MB brotli`);
  check(files.every((f) => f.br < f.raw && f.gz < f.raw), 'every file has a smaller gzip and brotli copy beside it');
  check(total('br') <= kSizeBudget, 'the whole download is at most 6 MB compressed');
  const server = await serve(siteDir);
  const base = `http://127.0.0.1:${server.port}`;
  await servedRight(base);
  const browser = await puppeteer.launch({
    executablePath: chromium,
    headless: true,
    args: ['--no-sandbox', '--use-angle=swiftshader', '--enable-unsafe-swiftshader',
           '--autoplay-policy=no-user-gesture-required', '--disable-dev-shm-usage'],
  });
  const errors = [];
  try {
    await restComesLater(browser, base, errors);
    await playMg4(browser, base, errors);
    await settingSurvivesReload(browser, base, errors);
    await twoTabsKeepBoth(browser, base, errors);
    await twoTabsSaveAtOnce(browser, base, errors);
    await badAddress(browser, base);
    const figures = [];
    await playPhone(browser, base, kPortrait, 'portrait', errors, figures, true);
    await playPhone(browser, base, kLandscape, 'landscape', errors, figures, false);
    for (const f of figures) console.log('figure: touch area (CSS px) ' + f);
    await fullScreenOnThePhone(browser, base, errors);
    await vibratesOnThePhone(browser, base, errors);
    await noIndexedDb(browser, base, errors);
    await updateOffered(browser, errors);
    await installAndOffline(browser, base, server, errors);
  } catch (e) {
    check(false, 'the run went through: ' + (e && e.stack || e));
  } finally {
    await browser.close();
    server.close();
  }
  check(errors.length === 0, 'no errors on the page' + (errors.length ? ': ' + errors.join(' | ') : ''));
  const elsewhere = requested.filter((u) => !u.startsWith(base + '/'));
  check(requested.length > 0 && elsewhere.length === 0,
    'with no banner server set the pages call no address but their own' + (elsewhere.length ? ': ' + elsewhere.join(' ') : ''));
  console.log(failures.length ? `${failures.length} check(s) failed` : 'all browser checks passed');
  process.exit(failures.length ? 1 : 0);
}

main();
