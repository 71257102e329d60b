// Runs inside the game's module before main(): the game's files are fetched in two packs, and
// the data folder lives on the page's IndexedDB,
// read back from the last visit before the game opens its settings, and written back after each
// save. The page (page.js) hooks in through the Module.salvo* functions.
// The address may open another gun or scene: index.html?gun=3, index.html?scene=gallery;
// index.html?device plays the phone's side as --device does (its vibration reaches the phone's).
Module['arguments'] = (Module['arguments'] || []).concat(['--data-dir', '/persist']);
(function () {
  var query = new URLSearchParams(location.search);
  var gun = query.get('gun'), scene = query.get('scene');
  if (gun !== null && /^[0-9]{1,2}$/.test(gun)) Module['arguments'].push('--gun', gun);
  if (scene !== null && /^[A-Za-z0-9_-]{1,64}$/.test(scene)) Module['arguments'].push('--scene', scene);
  if (query.has('device')) Module['arguments'].push('--device');
})();
// Where IndexedDB is missing, refused (private windows, blocked storage) or does not answer, the
// game plays from memory and the page says the settings will not be kept; it never waits on it.
Module.salvoStorageWaitMs = 8000;
Module['preRun'] = [].concat(Module['preRun'] || [], function () {
  // Rasters are kept in memory only; a disk cache in the page's memory would be a second copy.
  ENV['SALVO_RASTER_CACHE'] = 'off';
  FS.mkdir('/persist');
  Module.salvoKept = false;
  var settled = false;
  function ready(kept, why) {
    if (settled) return;
    settled = true;
    Module.salvoKept = kept;
    if (!kept) {
      console.log('[warning] settings are kept in memory only: ' + why);
      try { FS.unmount('/persist'); } catch (e) {}
    }
    if (Module.salvoStorageReady) Module.salvoStorageReady(kept, why);
    removeRunDependency('salvo-settings');
  }
  addRunDependency('salvo-settings');
  var idb = null;
  try { idb = typeof indexedDB !== 'undefined' ? indexedDB : null; } catch (e) {}  // a refusal may throw
  if (!idb) return ready(false, 'this browser gives the page no storage');
  var timer = setTimeout(function () { ready(false, 'the browser\'s storage does not answer'); }, Module.salvoStorageWaitMs);
  try {
    FS.mount(IDBFS, {}, '/persist');
    FS.syncfs(true, function (err) {
      clearTimeout(timer);
      if (err) ready(false, 'the browser refused its storage (' + (err.message || err) + ')');
      else {
        Module.salvoReadStamp();
        ready(true, '');
      }
    });
  } catch (e) {
    clearTimeout(timer);
    ready(false, 'the browser refused its storage (' + (e.message || e) + ')');
  }
});

// The game's files come in two packs (cmake/web/pack_files.js): salvo-start.data, what the first
// frame reads, is in place before main(); salvo.data, the rest, is fetched once the game runs, so
// on a slow link the page shows at once. Module.salvoFilesArrived is the share of the game's files
// in place (the game's loading bar follows it and its scene loads wait for 1). An address that
// opens a gun or a scene needs everything at once: then both come before main().
// A pack that cannot be fetched is asked for again, later and later, and the page says so.
Module.salvoFilesArrived = 0;
(function () {
  // Fetches a pack and writes its files; a failed or broken fetch is tried again.
  function fetchPack(url, progress, done) {
    var wait = 1000;
    function attempt() {
      readPack(url, progress).then(function (bytes) {
        unpack(url, bytes);
        done();
      }).catch(function (e) {
        console.log('[warning] ' + url + ' could not be fetched (' + (e.message || e) + '); asking again in ' + wait / 1000 + ' s');
        if (Module.salvoFilesLate) Module.salvoFilesLate(url);
        setTimeout(attempt, wait);
        wait = Math.min(wait * 2, 30000);
      });
    }
    attempt();
  }
  // The pack's bytes, with the share read reported as they come (the index says the total).
  function readPack(url, progress) {
    return fetch(url).then(function (response) {
      if (!response.ok) throw new Error('status ' + response.status);
      if (!response.body || !response.body.getReader) return response.arrayBuffer().then(function (b) { return new Uint8Array(b); });
      var reader = response.body.getReader(), chunks = [], got = 0, total = 0;
      function next() {
        return reader.read().then(function (r) {
          if (r.done) return joined();
          chunks.push(r.value);
          got += r.value.length;
          if (!total && got >= 8) total = packSize(joined());
          if (total) progress(Math.min(got / total, 1));
          return next();
        });
      }
      function joined() {
        if (chunks.length === 1) return chunks[0];
        var all = new Uint8Array(got), at = 0;
        chunks.forEach(function (c) { all.set(c, at); at += c.length; });
        chunks = [all];
        return all;
      }
      return next();
    });
  }
  function indexOf(bytes) {
    if (bytes.length < 8 || String.fromCharCode(bytes[0], bytes[1], bytes[2], bytes[3]) !== 'SLVP') return null;
    var length = bytes[4] | bytes[5] << 8 | bytes[6] << 16 | bytes[7] << 24;
    if (bytes.length < 8 + length) return null;
    return { at: 8 + length, files: JSON.parse(new TextDecoder().decode(bytes.subarray(8, 8 + length))).files };
  }
  // The whole pack's length once its index has come; 0 before.
  function packSize(bytes) {
    var index = indexOf(bytes);
    return index ? index.files.reduce(function (n, f) { return n + f[1]; }, index.at) : 0;
  }
  function unpack(url, bytes) {
    var index = indexOf(bytes);
    if (!index || packSize(bytes) !== bytes.length) throw new Error(url + ' is not a whole pack of the game\'s files');
    var at = index.at;
    index.files.forEach(function (f) {
      FS.mkdirTree(f[0].slice(0, f[0].lastIndexOf('/')));
      FS.writeFile(f[0], bytes.subarray(at, at + f[1]));
      at += f[1];
    });
  }
  // What the cover's bar shows: the packs fetched before main().
  function cover(share) { if (Module.salvoLoadProgress) Module.salvoLoadProgress(share); }

  var query = new URLSearchParams(location.search);
  var all = query.has('gun') || query.has('scene');
  var packs = all ? ['salvo-start.data', 'salvo.data'] : ['salvo-start.data'];
  Module['preRun'] = [].concat(Module['preRun'] || [], function () {
    var shares = packs.map(function () { return 0; });
    packs.forEach(function (url, i) {
      addRunDependency('salvo-files ' + url);
      fetchPack(url, function (share) {
        shares[i] = share;
        cover(shares.reduce(function (a, b) { return a + b; }, 0) / packs.length);
      }, function () { removeRunDependency('salvo-files ' + url); });
    });
    if (all) Module.salvoFilesArrived = 1;
  });
  Module['postRun'] = [].concat(Module['postRun'] || [], function () {
    if (all) return Module.salvoFilesIn && Module.salvoFilesIn();
    // Held just under 1 until the files are written, so the game never reads half of them.
    fetchPack('salvo.data', function (share) { Module.salvoFilesArrived = Math.min(share, 0.99); }, function () {
      Module.salvoFilesArrived = 1;
      if (Module.salvoFilesIn) Module.salvoFilesIn();
    });
  });
})();

// main() returned without handing its frames to the browser: the game could not start (a bad
// address, a missing scene); the console has the reason, the page shows the status.
Module['postRun'] = [].concat(Module['postRun'] || [], function () {
  if (!Browser.mainLoop.func && Module.salvoEnded) Module.salvoEnded(EXITSTATUS || 1);
});

// Overlapping saves are merged: one copy to IndexedDB runs at a time, and one more follows it
// when a save came in meanwhile. Module.salvoSaved counts the copies finished.
// Another tab of the game may have shared the settings file since this one read or shared it:
// then its file is merged into this one first (a key this tab changed keeps its value, an array
// keeps the elements this tab changed, the rest take the other tab's), so neither tab's changes
// undo the other's. Reading what the other tabs shared, merging it in and writing this tab's
// files back is one IndexedDB transaction, and the browser runs two such transactions one after
// the other whichever tabs they come from: another tab's save can never fall between the read
// and the write. (A Web Lock would order them as well, but only a page from https or from this
// machine gets one.)
Module.salvoSaved = 0;
(function () {
  var kDir = '/persist', kFile = kDir + '/settings.sqlite3', kTheirs = '/persist-theirs';
  var kSettings = [kFile, kFile + '-wal'];
  var running = false, again = false;
  var synced = {};  // path -> the file's time (ms) when this tab last read or shared it
  function localTimes() {
    var times = {};
    IDBFS.getLocalSet({ mountpoint: kDir }, function (err, set) {
      if (err) throw err;
      for (var path in set.entries) times[path] = set.entries[path].timestamp.getTime();
    });
    return times;
  }
  Module.salvoReadStamp = function () { synced = localTimes(); };

  // One turn on the storage: done(error) once it is written, or abandoned with nothing written.
  function share(done) {
    IDBFS.getDB(kDir, function (err, db) {
      if (err) return done(err);
      var tx, store, failed = null, written = null;
      // An error in a step abandons the whole turn.
      function step(work) {
        return function () {
          try { work.apply(null, arguments); } catch (e) { failed = failed || e; try { tx.abort(); } catch (x) {} }
        };
      }
      try {
        tx = db.transaction([IDBFS.DB_STORE_NAME], 'readwrite');
        store = tx.objectStore(IDBFS.DB_STORE_NAME);
      } catch (e) { return done(e); }
      tx.oncomplete = function () {
        synced = written || synced;
        done(null);
      };
      tx.onabort = function () { done(failed || tx.error || new Error('the write was abandoned')); };
      storedTimes(store, step(function (stored) {
        mergeTheirs(store, stored, step, step(function () { written = writeMine(store, stored); }));
      }));
    });
  }
  // path -> time (ms) of every file the storage holds.
  function storedTimes(store, done) {
    var times = {};
    var request = store.index('timestamp').openKeyCursor();
    request.onsuccess = function () {
      var at = request.result;
      if (!at) return done(times);
      times[at.primaryKey] = at.key.getTime();
      at.continue();
    };
  }
  // The settings file another tab shared, when it did since this tab last read or shared it.
  function mergeTheirs(store, stored, step, done) {
    var changed = kSettings.some(function (path) { return stored[path] !== synced[path]; });
    if (!(kFile in stored) || !changed) return done();
    var found = {}, left = kSettings.length;
    kSettings.forEach(function (path) {
      var get = store.get(path);
      get.onsuccess = step(function () {
        found[path] = get.result;
        if (--left) return;
        try { FS.mkdir(kTheirs); } catch (e) {}
        ['', '-wal', '-shm'].forEach(function (s) { try { FS.unlink(kTheirs + '/settings.sqlite3' + s); } catch (e) {} });
        FS.writeFile(kTheirs + '/settings.sqlite3', found[kFile].contents);
        if (found[kFile + '-wal']) FS.writeFile(kTheirs + '/settings.sqlite3-wal', found[kFile + '-wal'].contents);
        Module.ccall('salvo_settings_merge', 'number', ['string'], [kTheirs + '/settings.sqlite3']);
        done();
      });
    });
  }
  // This tab's files over the storage's: each whose time differs from the stored one or that
  // changed here since the last turn; a stored file this tab does not have goes. A file changed
  // here that carries the very time of the stored one (two saves in one millisecond) is given a
  // later time, so the other tabs see it changed. Returns the times written.
  function writeMine(store, stored) {
    var local = localTimes();
    Object.keys(local).sort().forEach(function (path) {
      var time = local[path];
      if (stored[path] === time && synced[path] === time) return;
      if (stored[path] === time) {
        local[path] = time + 1;
        FS.utime(path, time + 1, time + 1);
      }
      IDBFS.loadLocalEntry(path, function (err, entry) {
        if (err) throw err;
        store.put(entry, path);
      });
    });
    Object.keys(stored).forEach(function (path) { if (!(path in local)) store.delete(path); });
    return local;
  }

  Module.salvoPersist = function () {
    if (!Module.salvoKept) return;  // in memory only, as the page said
    if (running) { again = true; return; }
    running = true;
    var saves = Module.ccall('salvo_settings_saves', 'number', [], []);
    share(function (err) {
      running = false;
      if (err) console.error('[error] settings could not be written to IndexedDB: ' + (err.message || err));
      else {
        Module.ccall('salvo_settings_shared', null, ['number'], [saves]);
        Module.salvoSaved++;
      }
      if (again) { again = false; Module.salvoPersist(); }
    });
  };
})();

// Browsers start audio suspended until the player touches the page.
Module.salvoUnlockAudio = function () {
  if (typeof AL === 'undefined' || !AL.contexts) return;
  for (var id in AL.contexts) {
    var c = AL.contexts[id];
    if (c && c.audioCtx && c.audioCtx.state !== 'running') c.audioCtx.resume();
  }
};
