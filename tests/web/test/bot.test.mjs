// The bot's seeded, fixed-step run repeats itself exactly in the browser.

import { describe, test } from 'node:test';
import assert from 'node:assert/strict';
import { exitCodeOf, gameUrl, launchBrowser, openGame, useServerAndBrowser } from '../harness.mjs';

const RUN_TIMEOUT = 900_000;

describe('the bot in the browser', () => {
    const suite = useServerAndBrowser({ browser: false });

    // One run on a fresh profile: its level lines and its exit line.
    async function botRun(args) {
        const chrome = await launchBrowser();
        try {
            const g = await openGame(chrome.browser, gameUrl(suite.server.url, args));
            const end = await g.waitForLine(l => exitCodeOf(l) !== null, { timeout: RUN_TIMEOUT });
            return { levels: g.lines.filter(l => /^level \d+ counter \d+ /.test(l)), end, errors: g.errors(), lines: g.lines };
        } finally {
            await chrome.close();
        }
    }

    test('plays 3 levels, the same way twice, and ends with exit code 0', { timeout: 2 * RUN_TIMEOUT }, async () => {
        // Information lines reach the console only when asked for, as on a player's phone they do not.
        const args = { bot: true, levels: 3, seed: 5, 'fixed-dt': true, 'log-level': 'info' };
        const a = await botRun(args);
        assert.deepEqual(a.errors, [], 'first run: no page error');
        assert.equal(exitCodeOf(a.end), 0, `first run ends cleanly; last lines:\n${a.lines.slice(-10).join('\n')}`);
        assert.equal(a.levels.length, 3, `one line per level:\n${a.levels.join('\n')}`);
        a.levels.forEach((l, i) => assert.match(l, new RegExp(`^level ${i + 1} `), 'levels come in order'));
        assert.ok(a.lines.some(l => l.includes('level_start')), 'the game log reaches the console');

        const b = await botRun(args);
        assert.deepEqual(b.errors, [], 'second run: no page error');
        assert.equal(exitCodeOf(b.end), 0);
        assert.deepEqual(b.levels, a.levels, 'the same seed on a fresh profile plays the same levels');
    });
});
