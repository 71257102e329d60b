// The page's service worker: the game's files are kept in a cache named after the build, so a
// second visit starts without the network and with the network cut. A new build brings a new
// copy of this file (its build name and file list change); it fills its own cache beside the
// running one and waits until the page asks it to take over, so a game in progress never mixes
// the files of two builds. Taking over drops every other build's cache.
'use strict';
const kBuild = '@SALVO_BUILD@';
const kFiles = @SALVO_FILES@;
const kCache = 'salvo-' + kBuild;

// Each file is checked with the server rather than taken from the browser's cache unasked (that
// might hold another build's); an unchanged one comes back as "not modified", so the worker
// installed on a first visit fetches nothing the page has just fetched.
self.addEventListener('install', (event) => {
  event.waitUntil(caches.open(kCache).then((cache) => cache.addAll(kFiles.map((f) => new Request(f, { cache: 'no-cache' })))));
});

self.addEventListener('activate', (event) => {
  event.waitUntil((async () => {
    for (const name of await caches.keys())
      if (name.startsWith('salvo-') && name !== kCache) await caches.delete(name);
    await self.clients.claim();
  })());
});

self.addEventListener('message', (event) => {
  if (event.data === 'salvo-update') self.skipWaiting();
  else if (event.data === 'salvo-build' && event.source) event.source.postMessage({ build: kBuild });
});

// The build's own files come from its cache (the page's address with any query is the page);
// everything else, banners included, goes to the network as it would without a worker.
self.addEventListener('fetch', (event) => {
  const request = event.request;
  const url = new URL(request.url);
  if (request.method !== 'GET' || url.origin !== self.location.origin) return;
  const scope = new URL(self.registration.scope);
  let file = url.pathname.startsWith(scope.pathname) ? url.pathname.slice(scope.pathname.length) : null;
  if (file === '') file = 'index.html';
  if (file === null || !kFiles.includes(file)) return;
  event.respondWith((async () => {
    const cache = await caches.open(kCache);
    const hit = await cache.match(file);
    if (hit) return hit;
    const response = await fetch(request);
    if (response.ok) await cache.put(file, response.clone());
    return response;
  })());
});
