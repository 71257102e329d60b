// The page around the game: a progress bar while the assets load, "tap to start" (browsers
// let a page play sound only after a touch or a click), and what the page reports about the game:
// window.salvoPage holds the first frame's time, each frame's cost and the game's end.
(function () {
  var cover = document.getElementById('cover');
  var fill = document.getElementById('fill');
  var status = document.getElementById('status');
  var canvas = document.getElementById('canvas');
  var page = window.salvoPage = { firstFrameMs: null, frameMs: [], ended: null, started: false, firstError: null };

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
    // The asset package reports "Downloading data... (loaded/total)".
    setStatus: function (text) {
      var m = /\((\d+(?:\.\d+)?)\/(\d+)\)/.exec(text);
      if (m) fill.style.width = (100 * Number(m[1]) / Number(m[2])) + '%';
      if (text) status.textContent = text.replace(/\s*\(.*\)/, '').replace('Downloading data...', 'Loading…');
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
      showError(code === 0 ? 'The game has ended.'
                           : 'The game stopped: ' + (page.firstError || 'status ' + code + ', see the console') + '.');
    },
    onAbort: function (what) { showError('The game could not run: ' + what); }
  };
  // Where the game cannot start at all (no WebGL, no wasm), say so instead of a blank page.
  window.addEventListener('error', function (e) { if (page.firstFrameMs === null) showError(String(e.message)); });

  function start(e) {
    if (page.firstFrameMs === null) return;  // still loading
    e.preventDefault();
    cover.style.display = 'none';
    page.started = true;
    Module.salvoUnlockAudio();
    canvas.focus();
  }
  cover.addEventListener('click', start);
  cover.addEventListener('touchend', start);
  document.addEventListener('keydown', function (e) { if (!page.started) start(e); });
  // Sound stays unlocked: some browsers suspend it again when the tab is hidden.
  canvas.addEventListener('pointerdown', function () { Module.salvoUnlockAudio(); });

  // A hidden, frozen or closing page is the browser's orderly exit: the game saves its settings.
  function hidden() {
    if (page.firstFrameMs !== null && page.ended === null) Module.ccall('salvo_page_hidden', null, [], []);
  }
  document.addEventListener('visibilitychange', function () { if (document.visibilityState === 'hidden') hidden(); });
  window.addEventListener('pagehide', hidden);
  document.addEventListener('freeze', hidden);

  // Asks the running game ("field bulletsNo.Bullets", "point trigger"); "" when it has no answer.
  page.ask = function (question) { return Module.ccall('salvo_ask', 'string', ['string'], [question]); };
})();
