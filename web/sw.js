// Offline play: every staged file is cached at install under this build's version, and same-origin
// requests are answered from that cache first. scripts/stage-web fills in the version and the list.
'use strict';

const FP_VERSION = '__FP_VERSION__';
const FP_FILES = __FP_FILES__;
const CACHE_PREFIX = 'flushpoint-';
const CACHE_NAME = CACHE_PREFIX + FP_VERSION;

self.addEventListener('install', (event) => {
    event.waitUntil((async () => {
        const cache = await caches.open(CACHE_NAME);
        // Checked with the server, so an older copy in the browser's HTTP cache cannot mix builds,
        // while a file the page has just downloaded comes back as a cheap "not modified".
        await cache.addAll(FP_FILES.map((file) => new Request(file, {cache: 'no-cache'})));
        await self.skipWaiting();
    })());
});

self.addEventListener('activate', (event) => {
    event.waitUntil((async () => {
        for (const name of await caches.keys()) {
            if (name.startsWith(CACHE_PREFIX) && name !== CACHE_NAME) await caches.delete(name);
        }
        await self.clients.claim();
    })());
});

// The page itself is one file whatever its query says: "/", "index.html?bot" and "/?seed=3" are all
// index.html, so a link with arguments opens offline too.
function isThePage(url) {
    const scope = new URL(self.registration.scope);
    return url.pathname === scope.pathname || url.pathname === scope.pathname + 'index.html';
}

async function answer(request) {
    const url = new URL(request.url);
    const cache = await caches.open(CACHE_NAME);
    const cached = isThePage(url)
        ? await cache.match(new URL('index.html', self.registration.scope).href)
        : await cache.match(request);
    return cached || fetch(request);
}

self.addEventListener('fetch', (event) => {
    const request = event.request;
    if (request.method !== 'GET' || new URL(request.url).origin !== self.location.origin) return;
    event.respondWith(answer(request));
});
