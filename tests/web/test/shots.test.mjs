// Screenshots of the menu and of play on a phone and a tablet, each checked to show a picture.

import { before, describe, test } from 'node:test';
import assert from 'node:assert/strict';
import { mkdir, writeFile } from 'node:fs/promises';
import path from 'node:path';
import { PHONE, TABLET, colourStats, decodePng, newGamePage, openGame, shotsDir, useServerAndBrowser } from '../harness.mjs';

const SIZES = [['phone', PHONE], ['tablet', TABLET]];

describe('screenshots', () => {
    const suite = useServerAndBrowser();
    before(async () => { await mkdir(shotsDir, { recursive: true }); });

    async function shoot(g, name, viewport) {
        // The loading screen fades out after the first frame: shoot the game, not the fade.
        await g.page.waitForFunction(() => {
            const loading = document.getElementById('fp-loading');
            return !loading || getComputedStyle(loading).visibility === 'hidden';
        }, { timeout: 30_000 });
        const png = await g.page.screenshot({ type: 'png' });
        const file = path.join(shotsDir, `${name}.png`);
        await writeFile(file, png);
        const img = decodePng(png);
        assert.equal(img.width, Math.round(viewport.width * viewport.deviceScaleFactor), `${name}: width`);
        assert.equal(img.height, Math.round(viewport.height * viewport.deviceScaleFactor), `${name}: height`);
        const s = colourStats(img);
        assert.ok(s.distinct >= 16 && s.topShare < 0.9, `${file} is not blank: ${JSON.stringify(s)}`);
        return s;
    }

    test('a phone on its side plays in a portrait column beside a hint', { timeout: 300_000 }, async () => {
        const viewport = { width: 844, height: 390, deviceScaleFactor: 3 };
        const g = await openGame(suite.chrome.browser, suite.server.url, { viewport });
        const c = await g.page.evaluate(() => {
            const r = document.getElementById('canvas').getBoundingClientRect();
            return { w: r.width, h: r.height };
        });
        assert.ok(Math.abs(c.h - viewport.height) <= 1 && Math.abs(c.w - c.h * 9 / 16) <= 2,
            `a 9:16 column the height of the screen: ${JSON.stringify(c)}`);
        const hint = await g.page.evaluate(() => document.body.innerText);
        assert.match(hint, /Turn your phone upright to play/);
        await g.waitGameFrames(10);
        await shoot(g, 'phone-844x390-landscape', viewport);
        assert.deepEqual(g.errors(), []);
        await g.page.close();
    });

    test('the UI keeps out of a notch and a home bar', { timeout: 300_000 }, async () => {
        // The menu's top-right sound button, without and with a 47 px notch and a 34 px home bar.
        const soundButtonTop = async insets => {
            const g = await newGamePage(suite.chrome.browser, { viewport: PHONE });
            if (insets)
                await g.cdp.send('Emulation.setSafeAreaInsetsOverride', {
                    insets: { top: insets.top, topMax: insets.top, bottom: insets.bottom, bottomMax: insets.bottom },
                });
            await g.goto(suite.server.url);
            await g.waitForButton('PLAY');
            await g.waitGameFrames(10);
            const buttons = await g.buttons();
            if (insets) await shoot(g, 'phone-390x844-notch', PHONE);
            assert.deepEqual(g.errors(), []);
            await g.page.close();
            return { sound: buttons.find(b => b.name === 'SoundButton'), play: buttons.find(b => b.text === 'PLAY') };
        };
        const plain = await soundButtonTop(null);
        const notched = await soundButtonTop({ top: 47, bottom: 34 });
        assert.ok(plain.sound && notched.sound, 'the sound button is on the menu');
        assert.ok(notched.sound.y >= 47, `below the notch: ${JSON.stringify(notched.sound)}`);
        assert.ok(notched.sound.y - plain.sound.y >= 40, `moved down with the margin: ${plain.sound.y} -> ${notched.sound.y}`);
        assert.ok(notched.play.y + notched.play.h <= PHONE.height - 34, `PLAY above the home bar: ${JSON.stringify(notched.play)}`);
    });

    for (const [label, viewport] of SIZES) {
        test(`menu and play at ${viewport.width}x${viewport.height}`, { timeout: 300_000 }, async () => {
            const g = await openGame(suite.chrome.browser, suite.server.url, { viewport });
            // The game draws at most two device pixels per CSS pixel.
            const c = await g.page.evaluate(() => {
                const e = document.getElementById('canvas');
                const r = e.getBoundingClientRect();
                return { w: e.width, h: e.height, cw: r.width, ch: r.height };
            });
            const scale = Math.min(viewport.deviceScaleFactor, 2);
            assert.ok(Math.abs(c.w - c.cw * scale) <= 2 && Math.abs(c.h - c.ch * scale) <= 2,
                `drawing buffer at ${scale}x the canvas's size: ${JSON.stringify(c)}`);
            assert.ok(Math.abs(c.cw - viewport.width) <= 1 && Math.abs(c.ch - viewport.height) <= 1,
                `the canvas fills the viewport: ${JSON.stringify(c)}`);

            await g.waitGameFrames(10);
            const menu = await shoot(g, `${label}-${viewport.width}x${viewport.height}-menu`, viewport);
            await g.startPlay();
            await g.waitGameFrames(90);
            const play = await shoot(g, `${label}-${viewport.width}x${viewport.height}-play`, viewport);
            assert.ok(menu.distinct > 0 && play.distinct > 0);
            assert.deepEqual(g.errors(), []);
            await g.page.close();
        });
    }
});
