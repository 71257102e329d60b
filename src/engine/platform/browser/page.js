// The page around the game: a progress bar while the assets load, "tap to start" (browsers
// let a page play sound and go full screen only after a touch or a click), the phone's parts the
// game uses (full screen, the back gesture, keeping the screen on, vibration), the service worker
// that keeps the game for offline play, and what the page reports about the game:
// window.salvoPage holds the first frame's time, when all the game's files were in, each frame's cost, the game's end, whether the
// settings are kept and the service worker's state.
(function () {
  var cover = document.getElementById('cover');
  var fill = document.getElementById('fill');
  var status = document.getElementById('status');
  var canvas = document.getElementById('canvas');
  var note = document.getElementById('note');
  var update = document.getElementById('update');
  var page = window.salvoPage = { firstFrameMs: null, filesInMs: null, frameMs: [], ended: null, started: false, firstError: null,
                                  storage: null, worker: null, awake: false, vibrated: [] };

  function showError(text) {
    status.textContent = text;
    cover.style.display = 'flex';
  }

  window.Module = {
    canvas: canvas,
    print: function (text) { console.log(text); },
    printErr: function (text) {
      console.log(text);
      if (text.startsWith('[error] ') && page.firstError === null) page.firstError = text.slice(8);
    },
    // The share of the files the game needs to start (pre.js). Of the runtime's own status lines
    // only its start is shown.
    salvoLoadProgress: function (share) { fill.style.width = (100 * share) + '%'; },
    setStatus: function (text) { if (/^Running/.test(text)) status.textContent = 'Starting…'; },
    // The rest of the game's files, fetched while the game runs: late, then in.
    salvoFilesLate: function () { say('Waiting for the network to bring the rest of the game…', 0); },
    salvoFilesIn: function () {
      page.filesInMs = performance.now();
      if (note.textContent.startsWith('Waiting for the network')) note.style.display = 'none';
      keepForOffline();
    },
    salvoFrameDone: function (ms) {
      if (page.firstFrameMs === null) {
        page.firstFrameMs = performance.now();
        fill.style.width = '100%';
        status.textContent = 'Tap to start';
      }
      page.frameMs.push(ms);
      if (page.frameMs.length > 36000) page.frameMs.splice(0, 18000);
    },
    salvoEnded: function (code) {
      page.ended = code;
      keepAwake(false);
      leaveHistory();
      showError(code === 0 ? 'The game has ended.'
                           : 'The game stopped: ' + (page.firstError || 'status ' + code + ', see the console') + '.');
    },
    // Where the settings live: kept (IndexedDB) or in memory only, with the reason said on screen.
    salvoStorageReady: function (kept, why) {
      page.storage = { kept: kept, why: why || '' };
      if (!kept) say('Settings will not be kept: ' + why + '. The game plays on from memory.', 0);
    },
    salvoKeepAwake: function (on) { keepAwake(on); },
    salvoVibrate: function (ms) {
      page.vibrated.push(ms);
      if (page.vibrated.length > 100) page.vibrated.shift();
      if (navigator.vibrate) navigator.vibrate(ms);
    },
    salvoToggleFullscreen: function () { toggleFullscreen(); },
    onAbort: function (what) { showError('The game could not run: ' + what); }
  };
  // Where the game cannot start at all (no WebGL, no wasm), say so instead of a blank page.
  window.addEventListener('error', function (e) { if (page.firstFrameMs === null) showError(String(e.message)); });

  // A line over the game; 0 seconds keeps it until the page closes.
  var noteTimer = null;
  function say(text, seconds) {
    note.textContent = text;
    note.style.display = 'block';
    clearTimeout(noteTimer);
    if (seconds > 0) noteTimer = setTimeout(function () { note.style.display = 'none'; }, seconds * 1000);
  }

  // ---- full screen ----------------------------------------------------------------------------
  // A phone plays the game full screen: once the start tap has asked for it, a touch on the game
  // after the browser left it (the back gesture, a swipe from the screen's edge) asks again. Left
  // by the game's own toggle (F11), it stays left until the toggle is pressed again.
  var fullscreenWanted = false;
  function fullscreenElement() { return document.fullscreenElement || document.webkitFullscreenElement || null; }
  function enterFullscreen() {
    var root = document.documentElement;
    var ask = root.requestFullscreen || root.webkitRequestFullscreen;
    fullscreenWanted = true;
    if (!ask || fullscreenElement()) return;
    try {
      var asked = ask.call(root, { navigationUI: 'hide' });
      if (asked && asked.catch) asked.catch(function () {});  // refused: the game plays in the page
    } catch (e) {}
  }
  function toggleFullscreen() {
    if (!fullscreenElement()) return enterFullscreen();
    fullscreenWanted = false;
    var leave = document.exitFullscreen || document.webkitExitFullscreen;
    if (leave) {
      var left = leave.call(document);
      if (left && left.catch) left.catch(function () {});
    }
  }

  // ---- the back gesture -----------------------------------------------------------------------
  // While the game runs the page keeps one history entry of its own above where it was opened:
  // the phone's back takes it away, the game gets its back key, and the entry is put back. Only
  // the game's own exit leaves it for good.
  var inHistory = false;
  function enterHistory() {
    if (inHistory) return;
    history.pushState({ salvo: true }, '');
    inHistory = true;
  }
  function leaveHistory() {
    if (!inHistory) return;
    inHistory = false;
    history.back();
  }
  window.addEventListener('popstate', function () {
    if (!inHistory) return;
    if (page.ended !== null) {
      inHistory = false;
      return;
    }
    Module.ccall('salvo_page_back', null, [], []);
    history.pushState({ salvo: true }, '');
  });

  // ---- the screen stays on while a gun is open ------------------------------------------------
  var lock = null;
  function keepAwake(on) {
    page.awake = on;
    if (!on) {
      if (lock) lock.release().catch(function () {});
      lock = null;
      return;
    }
    if (lock || !navigator.wakeLock || document.visibilityState !== 'visible') return;
    navigator.wakeLock.request('screen').then(function (l) {
      if (!page.awake) return l.release();
      lock = l;
      l.addEventListener('release', function () { if (lock === l) lock = null; });
    }).catch(function (e) { console.log('[warning] the screen may dim: ' + e.message); });
  }
  // The browser lets go of the lock when the page is hidden; it is asked for again on return.
  document.addEventListener('visibilitychange', function () {
    if (document.visibilityState === 'visible' && page.awake) keepAwake(true);
  });

  function start(e) {
    if (page.firstFrameMs === null) return;  // still loading
    e.preventDefault();
    cover.style.display = 'none';
    page.started = true;
    enterFullscreen();
    enterHistory();
    // Said on the cover; once the game shows, it stays a little longer, then clears the buttons.
    if (page.storage && !page.storage.kept) say(note.textContent, 8);
    Module.salvoUnlockAudio();
    canvas.focus();
  }
  cover.addEventListener('click', start);
  cover.addEventListener('touchend', start);
  document.addEventListener('keydown', function (e) { if (!page.started) start(e); });
  // Sound stays unlocked: some browsers suspend it again when the tab is hidden.
  canvas.addEventListener('pointerdown', function () { Module.salvoUnlockAudio(); });
  canvas.addEventListener('pointerup', function (e) {
    if (e.pointerType === 'touch' && fullscreenWanted && !fullscreenElement()) enterFullscreen();
  });

  // A hidden, frozen or closing page is the browser's orderly exit: the game saves its settings.
  function hidden() {
    if (page.firstFrameMs !== null && page.ended === null) Module.ccall('salvo_page_hidden', null, [], []);
  }
  document.addEventListener('visibilitychange', function () { if (document.visibilityState === 'hidden') hidden(); });
  window.addEventListener('pagehide', hidden);
  document.addEventListener('freeze', hidden);

  // ---- offline play and updates ---------------------------------------------------------------
  // The worker keeps this build's files. A new build's worker waits until the player takes it:
  // the page says so and reloads once it has taken over.
  function watch(registration) {
    function offer() {
      if (!registration.waiting || !navigator.serviceWorker.controller) return;
      page.worker.waiting = true;
      update.style.display = 'block';
    }
    offer();
    registration.addEventListener('updatefound', function () {
      var next = registration.installing;
      if (next) next.addEventListener('statechange', function () { if (next.state === 'installed') offer(); });
    });
    update.addEventListener('click', function () {
      update.disabled = true;
      if (registration.waiting) registration.waiting.postMessage('salvo-update');
    });
  }
  // Registered once the game has all its files: the worker's own fetch of them then comes from
  // the browser's cache instead of sharing a slow link with the first visit's.
  function keepForOffline() {
    if (!('serviceWorker' in navigator) || !window.isSecureContext || page.worker) return;
    page.worker = { registered: false, waiting: false, error: null };
    var hadController = !!navigator.serviceWorker.controller;
    navigator.serviceWorker.addEventListener('controllerchange', function () {
      if (hadController) location.reload();
      hadController = true;
    });
    navigator.serviceWorker.register('sw.js').then(function (registration) {
      page.worker.registered = true;
      watch(registration);
    }).catch(function (e) {
      page.worker.error = String(e.message || e);
      console.log('[warning] no offline play: ' + page.worker.error);
    });
  }

  // Asks the running game ("field bulletsNo.Bullets", "point trigger"); "" when it has no answer.
  page.ask = function (question) { return Module.ccall('salvo_ask', 'string', ['string'], [question]); };
})();
