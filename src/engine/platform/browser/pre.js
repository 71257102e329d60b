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
      else ready(true, '');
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
Module.salvoSaved = 0;
(function () {
  var running = false, again = false;
  Module.salvoPersist = function () {
    if (!Module.salvoKept) return;  // in memory only, as the page said
    if (running) { again = true; return; }
    running = true;
    FS.syncfs(false, function (err) {
      running = false;
      if (err) console.error('[error] settings could not be written to IndexedDB: ' + err);
      else Module.salvoSaved++;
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
