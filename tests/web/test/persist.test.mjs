// Progress is kept in the browser's storage: across a reload, across a browser restart on the
// same profile, and across a browser killed without warning 2 s after a save.

import { after, before, describe, test } from 'node:test';
import assert from 'node:assert/strict';
import { rm } from 'node:fs/promises';
import { setTimeout as sleep } from 'node:timers/promises';
import { exitCodeOf, gameUrl, launchBrowser, newProfileDir, openGame, useServerAndBrowser } from '../harness.mjs';

// The page writes the save folder out every second; this waits past one such write.
const PERSIST_WAIT_MS = 2500;

describe('saves', () => {
    const suite = useServerAndBrowser({ browser: false });
    let profile;
    before(async () => { profile = await newProfileDir(); });
    after(async () => { if (profile) await rm(profile, { recursive: true, force: true }); });

    test('a won level is still won after a reload and after a browser restart', { timeout: 900_000 }, async () => {
        let chrome = await launchBrowser({ userDataDir: profile });
        try {
            const g = await openGame(chrome.browser, gameUrl(suite.server.url, { bot: true, levels: 1, seed: 5, 'fixed-dt': true }));
            const end = await g.waitForLine(l => exitCodeOf(l) !== null, { timeout: 600_000 });
            assert.equal(exitCodeOf(end), 0);
            const level = g.lines.find(l => /^level 1 /.test(l));
            assert.ok(level, 'the bot finished a level');
            assert.match(level, / result win\b/, 'the seeded bot wins its level');
            await sleep(PERSIST_WAIT_MS);

            await g.goto(suite.server.url);
            const s = await g.state();
            assert.equal(s.level, 2, `after a reload the next level is 2: ${JSON.stringify(s)}`);
            assert.equal(s.state, 'Menu');
            assert.deepEqual(g.errors(), []);
        } finally {
            await chrome.browser.close();
        }

        chrome = await launchBrowser({ userDataDir: profile });
        try {
            const g = await openGame(chrome.browser, suite.server.url);
            const s = await g.state();
            assert.equal(s.level, 2, `after a browser restart the next level is still 2: ${JSON.stringify(s)}`);
            // And it plays from there.
            await g.startPlay();
            assert.equal((await g.state()).level, 2);
            assert.deepEqual(g.errors(), []);
        } finally {
            await chrome.browser.close();
        }
    });

    test('a browser killed 2 s after a save keeps it', { timeout: 900_000 }, async () => {
        const killed = await newProfileDir();
        try {
            let chrome = await launchBrowser({ userDataDir: killed });
            const g = await openGame(chrome.browser, gameUrl(suite.server.url, { bot: true, levels: 3, seed: 5, 'fixed-dt': true }));
            // The first level is won and saved; the bot plays on, and nothing but the page's
            // once-a-second write takes the save to the disk before the kill.
            await g.waitForLine(l => /^level 1 .* result win\b/.test(l), { timeout: 600_000 });
            await sleep(2000);
            chrome.browser.process().kill('SIGKILL');
            await new Promise(resolve => chrome.browser.process().once('exit', resolve)).catch(() => {});

            chrome = await launchBrowser({ userDataDir: killed });
            try {
                const again = await openGame(chrome.browser, suite.server.url);
                const s = await again.state();
                assert.ok(s.level >= 2, `the won level survived the kill: ${JSON.stringify(s)}`);
                assert.deepEqual(again.errors(), []);
            } finally {
                await chrome.browser.close();
            }
        } finally {
            await rm(killed, { recursive: true, force: true });
        }
    });

    test('a fresh profile starts at level 1', async () => {
        const chrome = await launchBrowser();
        try {
            const g = await openGame(chrome.browser, suite.server.url);
            assert.equal((await g.state()).level, 1);
        } finally {
            await chrome.close();
        }
    });
});
