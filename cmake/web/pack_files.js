// Packs the game's asset folder for the page in two files: salvo-start.data holds the files the
// first frame reads (listed by a desktop run with --files-used), salvo.data all the others. The
// page puts the first in place before the game starts and fetches the second once it runs, so on
// a slow link the game shows after the first pack, and the start scene's bar follows the rest.
//
// A pack is "SLVP", the length of its index (4 bytes, little-endian), the index as JSON
// ({"files": [[path, bytes], ...]}, paths under the game's file system) and the files' bytes in
// the index's order. A pack is written only when its bytes change. A file under OVERLAY_DIR takes
// the place of the asset folder's file of the same name (the page's smaller font).
//
//   node pack_files.js ASSET_DIR FIRST_FRAME_LIST SITE_DIR [OVERLAY_DIR]
'use strict';
const fs = require('fs');
const path = require('path');

const [assets, firstList, site, overlay] = process.argv.slice(2);
if (!assets || !firstList || !site) {
  console.error('usage: node pack_files.js ASSET_DIR FIRST_FRAME_LIST SITE_DIR [OVERLAY_DIR]');
  process.exit(2);
}

function walk(dir, under, out) {
  for (const entry of fs.readdirSync(dir, { withFileTypes: true }).sort((a, b) => (a.name < b.name ? -1 : 1))) {
    const rel = under ? under + '/' + entry.name : entry.name;
    if (entry.isDirectory()) walk(path.join(dir, entry.name), rel, out);
    else if (entry.isFile()) out.push(rel);
  }
  return out;
}

const all = walk(assets, '', []);
const first = fs.readFileSync(firstList, 'utf8').split('\n').filter((line) => line !== '');
for (const f of first) {
  if (!all.includes(f)) {
    console.error(`pack_files: ${f} (from ${firstList}) is not in ${assets}`);
    process.exit(1);
  }
}
if (first.length === 0) {
  console.error(`pack_files: ${firstList} lists no files: the first frame would have nothing to show`);
  process.exit(1);
}

function pack(files) {
  const from = (f) => (overlay && fs.existsSync(path.join(overlay, f)) ? path.join(overlay, f) : path.join(assets, f));
  const contents = files.map((f) => fs.readFileSync(from(f)));
  const index = Buffer.from(JSON.stringify({ files: files.map((f, i) => ['/assets/' + f, contents[i].length]) }));
  const head = Buffer.alloc(8);
  head.write('SLVP', 0, 'latin1');
  head.writeUInt32LE(index.length, 4);
  return Buffer.concat([head, index, ...contents]);
}

function write(name, bytes) {
  const file = path.join(site, name);
  if (fs.existsSync(file) && fs.readFileSync(file).equals(bytes)) return;
  fs.writeFileSync(file, bytes);
}

fs.mkdirSync(site, { recursive: true });
const firstPack = pack(first), restPack = pack(all.filter((f) => !first.includes(f)));
write('salvo-start.data', firstPack);
write('salvo.data', restPack);
console.log(`packed ${first.length} files for the first frame (${firstPack.length} bytes) and ` +
            `${all.length - first.length} after it (${restPack.length} bytes)`);
