// The first frame, the menu's PLAY button and touch control of the character.

import { describe, test } from 'node:test';
import assert from 'node:assert/strict';
import { inFreshContext, openGame, PHONE, READY_LINE, useServerAndBrowser } from '../harness.mjs';

describe('first frame, PLAY and the joystick', () => {
    const suite = useServerAndBrowser();

    // Each case plays in a context of its own: a fresh save, and no tab of another case about.
    const withGame = fn => inFreshContext(suite.chrome.browser, async ctx => fn(await openGame(ctx, suite.server.url)));

    test('the first frame appears once, with no page error', () => withGame(async g => {
        // A few more frames, so that an error thrown by a later frame shows too.
        await g.waitGameFrames(30);
        assert.deepEqual(g.errors(), []);
        assert.equal(g.lines.filter(l => l === READY_LINE).length, 1, 'the ready line is logged exactly once');
        const canvas = await g.page.evaluate(() => {
            const c = document.getElementById('canvas');
            const r = c.getBoundingClientRect();
            return { w: c.width, h: c.height, cw: r.width, ch: r.height };
        });
        assert.ok(canvas.w > 0 && canvas.h > 0, `the canvas has a drawing buffer: ${JSON.stringify(canvas)}`);
        assert.ok(canvas.cw > 0 && canvas.ch > 0, `the canvas is laid out: ${JSON.stringify(canvas)}`);
        const s = await g.state();
        assert.equal(s.state, 'Menu', 'a fresh profile opens on the menu');
        assert.equal(s.level, 1, 'a fresh profile starts at level 1');
    }));

    test('a tap on PLAY starts a level', () => withGame(async g => {
        assert.equal((await g.state()).state, 'Menu');
        const play = await g.waitForButton('PLAY');
        const r = await g.canvasRect();
        assert.ok(play.x >= 0 && play.y >= 0 && play.x + play.w <= r.width + 1 && play.y + play.h <= r.height + 1,
            `PLAY lies on the canvas: ${JSON.stringify(play)} in ${JSON.stringify(r)}`);
        await g.startPlay();
        assert.equal((await g.state()).level, 1);
        await g.waitGameFrames(30);
        assert.equal((await g.state()).state, 'Game', 'the level stays on after the tap');
        assert.deepEqual(g.errors(), []);
    }));

    test('a tap away from PLAY leaves the menu up', () => withGame(async g => {
        await g.waitForButton('PLAY');
        const r = await g.canvasRect();
        // The top corner is clear of the menu's buttons.
        const buttons = await g.buttons();
        const x = r.left + 8, y = r.top + 8;
        assert.ok(!buttons.some(b => r.left + b.x <= x && x <= r.left + b.x + b.w && r.top + b.y <= y && y <= r.top + b.y + b.h),
            'the corner has no button');
        // Taps on the corner until the first launch's PLAY gate is open, and once more after, when a
        // tap on PLAY would have started the level.
        let open = false;
        do {
            open = (await g.state()).canStart === true;
            await g.tap(x, y);
            await g.waitGameFrames(20);
            assert.equal((await g.state()).state, 'Menu', 'a tap off the buttons starts nothing');
        } while (!open);
        await g.startPlay();
    }));

    // Drags from the lower middle of the canvas by (dx, dy) CSS pixels after PLAY; gives the
    // player's position before and after.
    const dragAfterPlay = (dx, dy) => withGame(async g => {
        await g.startPlay();
        // Let the level's start settle: the camera swing and the character landing.
        await g.waitGameFrames(60);
        const r = await g.canvasRect();
        const from = { x: r.left + r.width / 2, y: r.top + r.height * 0.75 };
        const before = await g.player();
        await g.drag(from, { x: from.x + dx, y: from.y + dy }, { holdFrames: 60 });
        const after = await g.player();
        assert.deepEqual(g.errors(), []);
        return { before, after };
    });

    test('dragging up moves the character along the road (+z), about straight', async () => {
        const { before, after } = await dragAfterPlay(0, -PHONE.width * 0.2);
        const dz = after.z - before.z, dx = after.x - before.x;
        assert.ok(dz > 0.5, `z grows: ${JSON.stringify({ before, after })}`);
        assert.ok(Math.abs(dx) < dz, `the move is mostly along z: ${JSON.stringify({ before, after })}`);
    });

    test('dragging right moves the character to +x', async () => {
        const { before, after } = await dragAfterPlay(PHONE.width * 0.2, 0);
        const dz = after.z - before.z, dx = after.x - before.x;
        assert.ok(dx > 0.5, `x grows: ${JSON.stringify({ before, after })}`);
        assert.ok(Math.abs(dz) < dx, `the move is mostly along x: ${JSON.stringify({ before, after })}`);
    });

    test('with no finger down the character stays put', () => withGame(async g => {
        await g.startPlay();
        await g.waitGameFrames(60);
        const before = await g.player();
        await g.waitGameFrames(60);
        const after = await g.player();
        const d = Math.hypot(after.x - before.x, after.z - before.z);
        assert.ok(d < 0.25, `no drift without input: ${JSON.stringify({ before, after })}`);
    }));
});
