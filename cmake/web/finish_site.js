// Finishes the browser build's folder: names the build after its files' contents, writes the
// service worker that caches exactly those files under that name, and puts a gzip and a brotli
// copy beside every file that compresses (scripts/serve-web sends whichever the browser takes).
//
//   node finish_site.js SITE_DIR SW_TEMPLATE
'use strict';
const crypto = require('crypto');
const fs = require('fs');
const path = require('path');
const zlib = require('zlib');

const [site, template] = process.argv.slice(2);
if (!site || !template) {
  console.error('usage: node finish_site.js SITE_DIR SW_TEMPLATE');
  process.exit(2);
}
// The page and what it loads, in the order the page needs them.
const files = ['index.html', 'page.js', 'salvo.js', 'salvo.wasm', 'salvo-start.data', 'salvo.data', 'manifest.webmanifest',
  'icon-192.png', 'icon-512.png'];
const hash = crypto.createHash('sha256');
for (const f of files) {
  const file = path.join(site, f);
  if (!fs.existsSync(file)) {
    console.error(`finish_site: ${file} is missing`);
    process.exit(1);
  }
  hash.update(f + '\0').update(fs.readFileSync(file)).update('\0');
}
const build = hash.digest('hex').slice(0, 16);

const worker = fs.readFileSync(template, 'utf8')
  .replace('@SALVO_BUILD@', build)
  .replace('@SALVO_FILES@', JSON.stringify(files));
const swFile = path.join(site, 'sw.js');
if (!fs.existsSync(swFile) || fs.readFileSync(swFile, 'utf8') !== worker) fs.writeFileSync(swFile, worker);

// Pictures are compressed already; a copy that saves nothing is not kept.
for (const f of [...files, 'sw.js']) {
  if (f.endsWith('.png')) continue;
  const file = path.join(site, f);
  const source = fs.statSync(file);
  const copies = {
    '.gz': (b) => zlib.gzipSync(b, { level: 9 }),
    '.br': (b) => zlib.brotliCompressSync(b, {
      params: { [zlib.constants.BROTLI_PARAM_QUALITY]: 11, [zlib.constants.BROTLI_PARAM_SIZE_HINT]: b.length },
    }),
  };
  for (const [suffix, compress] of Object.entries(copies)) {
    const out = file + suffix;
    if (fs.existsSync(out) && fs.statSync(out).mtimeMs >= source.mtimeMs) continue;
    const packed = compress(fs.readFileSync(file));
    if (packed.length < source.size) fs.writeFileSync(out, packed);
    else if (fs.existsSync(out)) fs.unlinkSync(out);
  }
}
console.log(`site ${site}: build ${build}`);
