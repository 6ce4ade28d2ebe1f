// After one visit the service worker has the whole game: a second visit plays with no network.

import { describe, test } from 'node:test';
import assert from 'node:assert/strict';
import { newGamePage, openGame, useServerAndBrowser } from '../harness.mjs';

describe('offline', () => {
    const suite = useServerAndBrowser();

    test('a second visit with the network off and the server gone still plays', { timeout: 600_000 }, async () => {
        const first = await openGame(suite.chrome.browser, suite.server.url);
        // The worker is registered after the first frame; wait for it to be active and in control.
        await first.page.evaluate(async () => {
            await navigator.serviceWorker.ready;
            if (!navigator.serviceWorker.controller) {
                await new Promise(r => navigator.serviceWorker.addEventListener('controllerchange', r, { once: true }));
            }
        }).catch(async e => {
            throw new Error(`service worker never took control: ${e.message}`);
        });
        const cached = await first.page.evaluate(async () => {
            const out = [];
            for (const k of await caches.keys()) {
                for (const r of await (await caches.open(k)).keys()) out.push(new URL(r.url).pathname);
            }
            return out;
        });
        assert.ok(cached.some(p => p.endsWith('.wasm')), `the worker keeps the wasm: ${cached.join(' ')}`);
        assert.deepEqual(first.errors(), []);
        await first.page.close();

        await suite.server.stop();
        const second = await newGamePage(suite.chrome.browser);
        await second.page.setOfflineMode(true);
        await second.goto(suite.server.url);
        assert.ok(await second.page.evaluate(() => !!navigator.serviceWorker.controller), 'the page came from the worker');
        await second.startPlay();
        await second.waitGameFrames(30);
        assert.equal((await second.state()).state, 'Game');
        assert.deepEqual(second.errors(), []);
        await second.page.close();
    });
});
