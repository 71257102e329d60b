// Runs inside the game's module before main(): the data folder lives on the page's IndexedDB,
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

// main() returned without handing its frames to the browser: the game could not start (a bad
// address, a missing scene); the console has the reason, the page shows the status.
Module['postRun'] = [].concat(Module['postRun'] || [], function () {
  if (!Browser.mainLoop.func && Module.salvoEnded) Module.salvoEnded(EXITSTATUS || 1);
});

// Overlapping saves are merged: one copy to IndexedDB runs at a time, and one more follows it
// when a save came in meanwhile. Module.salvoSaved counts the copies finished.
// Another tab of the game may have written the settings file since this one read or wrote it:
// then its file is merged into this one first (the keys this tab changed keep its values, the
// rest take the other tab's), so neither tab's changes undo the other's. Tabs take turns
// (a Web Lock) so two never copy at once.
Module.salvoSaved = 0;
(function () {
  var kFile = '/persist/settings.sqlite3', kTheirs = '/persist-theirs';
  var running = false, again = false;
  // A write may change only the log beside the file (the file's own time stays), so the stamp is
  // both times: a save in another tab shows in one of them.
  function stamp() {
    var time = function (path) { try { return FS.stat(path).mtime.getTime(); } catch (e) { return null; } };
    var file = time(kFile);
    return file === null ? null : file + '/' + time(kFile + '-wal');
  }
  Module.salvoReadStamp = function () { Module.salvoStamp = stamp(); };
  function inTurn(work) {
    if (navigator.locks && navigator.locks.request)
      navigator.locks.request('salvo-settings', function () { return new Promise(work); }).catch(function () {});
    else work(function () {});
  }
  // The settings file and its log as the shared storage holds them, or null.
  function readTheirs(done) {
    IDBFS.getDB('/persist', function (err, db) {
      if (err) return done(null);
      var found = {}, left = 2;
      try {
        var files = db.transaction(['FILE_DATA'], 'readonly').objectStore('FILE_DATA');
        [kFile, kFile + '-wal'].forEach(function (path) {
          var get = files.get(path);
          get.onsuccess = function () { found[path] = get.result || null; if (--left === 0) done(found); };
          get.onerror = function () { found[path] = null; if (--left === 0) done(found); };
        });
      } catch (e) { done(null); }
    });
  }
  function mergeTheirs(found) {
    var theirs = found && found[kFile];
    var log = found[kFile + '-wal'];
    if (!theirs || +theirs.timestamp + '/' + (log ? +log.timestamp : null) === Module.salvoStamp) return;
    try { FS.mkdir(kTheirs); } catch (e) {}
    ['', '-wal', '-shm'].forEach(function (s) { try { FS.unlink(kTheirs + '/settings.sqlite3' + s); } catch (e) {} });
    FS.writeFile(kTheirs + '/settings.sqlite3', theirs.contents);
    if (found[kFile + '-wal']) FS.writeFile(kTheirs + '/settings.sqlite3-wal', found[kFile + '-wal'].contents);
    Module.ccall('salvo_settings_merge', 'number', ['string'], [kTheirs + '/settings.sqlite3']);
  }
  Module.salvoPersist = function () {
    if (!Module.salvoKept) return;  // in memory only, as the page said
    if (running) { again = true; return; }
    running = true;
    var saves = Module.ccall('salvo_settings_saves', 'number', [], []);
    inTurn(function (release) {
      readTheirs(function (found) {
        mergeTheirs(found);
        var pushed = stamp();
        FS.syncfs(false, function (err) {
          running = false;
          if (err) console.error('[error] settings could not be written to IndexedDB: ' + err);
          else {
            Module.salvoStamp = pushed;
            Module.ccall('salvo_settings_shared', null, ['number'], [saves]);
            Module.salvoSaved++;
          }
          release();
          if (again) { again = false; Module.salvoPersist(); }
        });
      });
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
