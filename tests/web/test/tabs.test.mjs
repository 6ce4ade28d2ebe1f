// One game per origin: a second tab is refused and says why; the first plays on.

import { describe, test } from 'node:test';
import assert from 'node:assert/strict';
import { ELSEWHERE_LINE, ELSEWHERE_TEXT, READY_LINE, openGame, useServerAndBrowser } from '../harness.mjs';

describe('two tabs', () => {
    const suite = useServerAndBrowser();

    test('a second tab shows the open-elsewhere message and the first keeps playing', { timeout: 600_000 }, async () => {
        const first = await openGame(suite.chrome.browser, suite.server.url);
        await first.startPlay();

        const second = await openGame(suite.chrome.browser, suite.server.url, { waitReady: false });
        await second.waitForLine(ELSEWHERE_LINE);
        await second.page.waitForFunction(t => document.body.innerText.includes(t), { timeout: 30_000 }, ELSEWHERE_TEXT)
            .catch(async () => {
                throw new Error(`the refused tab does not show the message; it shows: ${await second.page.evaluate(() => document.body.innerText)}`);
            });
        assert.deepEqual(second.errors(), []);

        await first.page.bringToFront();
        const before = await first.state();
        await first.waitGameFrames(60);
        const now = await first.state();
        assert.equal(now.state, 'Game', 'the first tab is still in its level');
        assert.ok(now.frames >= before.frames + 60);
        assert.ok(!first.lines.includes(ELSEWHERE_LINE), 'the first tab is not refused');
        assert.deepEqual(first.errors(), []);
        assert.ok(!second.lines.includes(READY_LINE), 'the refused tab never starts the game');
    });
});
