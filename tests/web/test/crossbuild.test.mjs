// One run everywhere: the same seeded bot, over ten levels, plays the same game in the browser build as
// in the desktop build (level lines, recording apart from its start line, saves and analytics), and the
// browser's recording replays on the desktop to the same saves and analytics.

import { after, before, describe, test } from 'node:test';
import assert from 'node:assert/strict';
import { spawn, spawnSync } from 'node:child_process';
import { existsSync } from 'node:fs';
import { mkdir, mkdtemp, readFile, rm, writeFile } from 'node:fs/promises';
import { tmpdir } from 'node:os';
import path from 'node:path';
import { exitCodeOf, gameUrl, launchBrowser, openGame, repoRoot, startServer } from '../harness.mjs';

const desktopBinary = process.env.FP_DESKTOP_BIN || path.join(repoRoot, 'build', 'release', 'flushpoint');
const SEEDS = [1, 3, 8];
const LEVELS = 10;
const RUN_TIMEOUT = 1_500_000;
// The desktop's default window, and the browser's viewport at one pixel per CSS pixel: the page's canvas
// starts at the game's default size and keeps it, so the recordings' screen lines agree (at another
// viewport the browser's recording would carry a resize on its first frame) and the bot's taps land on the
// same pixels.
const SCREEN = { width: 540, height: 960, deviceScaleFactor: 1 };
const LEVEL_RE = /^level \d+ counter \d+ /;

// What a run leaves behind, in a form to compare: the level lines, the recording without its start line,
// the saves as SQL without the install's own identifier, the analytics without their clock and session.
function normalise({ levels, recording, saves, analytics }) {
    return {
        levels,
        recording: recording === null ? null : recording.split('\n').filter(l => !l.startsWith('start ')),
        saves,
        analytics: analytics.split('\n').filter(l => l !== '').map(l => {
            const e = JSON.parse(l);
            delete e.time;
            delete e.session;
            return JSON.stringify(e);
        }),
    };
}

// The save database (and its write-ahead log, when one is left) as SQL, through the sqlite3 program.
async function dumpSaves(dir) {
    const r = spawnSync('sqlite3', [path.join(dir, 'save.db'), '.dump'], { encoding: 'utf8' });
    assert.equal(r.status, 0, `sqlite3 .dump: ${r.stderr}`);
    return r.stdout.split('\n').filter(l => !/^INSERT INTO settings VALUES\('uuid',/.test(l));
}

async function desktopRun(args, dir) {
    const child = spawn(desktopBinary, ['--headless', '--data-dir', dir, ...args], {
        env: { ...process.env, SDL_AUDIODRIVER: 'dummy' },
        stdio: ['ignore', 'pipe', 'pipe'],
    });
    let stdout = '';
    let stderr = '';
    child.stdout.on('data', d => { stdout += d; });
    child.stderr.on('data', d => { stderr += d; });
    const status = await new Promise(resolve => child.on('close', resolve));
    assert.equal(status, 0, `desktop run ${args.join(' ')} exits 0:\n${stderr.slice(-2000)}`);
    const recording = existsSync(path.join(dir, 'run.rec')) ? await readFile(path.join(dir, 'run.rec'), 'utf8') : null;
    return {
        levels: stdout.split('\n').filter(l => LEVEL_RE.test(l)),
        recording,
        saves: await dumpSaves(dir),
        analytics: await readFile(path.join(dir, 'analytics.jsonl'), 'utf8'),
    };
}

// Lists of lines must be equal; when they are not, the message shows where they part, not all of them.
function assertSameLines(actual, expected, what) {
    const n = Math.max(actual.length, expected.length);
    for (let i = 0; i < n; i++) {
        if (actual[i] === expected[i]) continue;
        const around = (list) => list.slice(Math.max(0, i - 2), i + 3).map(l => `  ${l}`).join('\n');
        assert.fail(`${what}: line ${i + 1} of ${actual.length} (browser) / ${expected.length} (desktop) differs\n` +
            `browser:\n${around(actual)}\ndesktop:\n${around(expected)}`);
    }
}

describe('the same run on the desktop and in the browser', () => {
    let server;
    let work;
    before(async () => {
        assert.ok(existsSync(desktopBinary), `no desktop build at ${desktopBinary} (FP_DESKTOP_BIN)`);
        server = await startServer();
        work = await mkdtemp(path.join(tmpdir(), 'fp-crossbuild-'));
    });
    after(async () => {
        await server?.stop();
        if (work) await rm(work, { recursive: true, force: true });
    });

    // The browser's run on a fresh profile; its files are read out of the page's file system at the end
    // and written to `dir`, as the desktop's are.
    async function browserRun(seed, dir) {
        const chrome = await launchBrowser();
        try {
            const url = gameUrl(server.url, {
                bot: true, levels: LEVELS, seed, 'fixed-dt': true, network: 'down', record: '/save/run.rec',
                'log-level': 'info',
            });
            const g = await openGame(chrome.browser, url, { viewport: SCREEN });
            const end = await g.waitForLine(l => exitCodeOf(l) !== null, { timeout: RUN_TIMEOUT });
            assert.deepEqual(g.errors(), [], 'no page error');
            assert.equal(exitCodeOf(end), 0, `the browser run ends cleanly; last lines:\n${g.lines.slice(-10).join('\n')}`);
            const files = await g.page.evaluate(() => {
                const out = {};
                for (const name of ['run.rec', 'save.db', 'save.db-wal', 'analytics.jsonl']) {
                    try {
                        out[name] = btoa(Array.from(Module.FS.readFile('/save/' + name), c => String.fromCharCode(c)).join(''));
                    } catch { /* not there */ }
                }
                return out;
            });
            for (const [name, b64] of Object.entries(files)) await writeFile(path.join(dir, name), Buffer.from(b64, 'base64'));
            return {
                levels: g.lines.filter(l => LEVEL_RE.test(l)),
                recording: files['run.rec'] ? await readFile(path.join(dir, 'run.rec'), 'utf8') : null,
                saves: await dumpSaves(dir),
                analytics: await readFile(path.join(dir, 'analytics.jsonl'), 'utf8'),
            };
        } finally {
            await chrome.close();
        }
    }

    // Each seed's desktop run, browser run and desktop replay of the browser's recording; the seeds' browsers
    // run side by side.
    async function crossRun(seed) {
        const dirs = Object.fromEntries(['desktop', 'browser', 'replay'].map(k => [k, path.join(work, `${seed}-${k}`)]));
        for (const d of Object.values(dirs)) await mkdir(d, { recursive: true });
        const [desktop, browser] = await Promise.all([
            desktopRun(['--bot', '--levels', String(LEVELS), '--seed', String(seed), '--fixed-dt', '--network', 'down',
                '--record', path.join(dirs.desktop, 'run.rec')], dirs.desktop),
            browserRun(seed, dirs.browser),
        ]);
        const replay = await desktopRun(['--replay', path.join(dirs.browser, 'run.rec')], dirs.replay);
        return { desktop: normalise(desktop), browser: normalise(browser), replay: normalise(replay) };
    }

    test(`seeds ${SEEDS.join(', ')}, ${LEVELS} levels each: the same lines, recording, saves and analytics; the browser's recording replays on the desktop`,
        { timeout: 2 * RUN_TIMEOUT }, async () => {
            const runs = await Promise.all(SEEDS.map(crossRun));
            runs.forEach(({ desktop: d, browser: b, replay }, i) => {
                const seed = `seed ${SEEDS[i]}`;
                assert.equal(d.levels.length, LEVELS, `${seed}: the desktop plays ${LEVELS} levels:\n${d.levels.join('\n')}`);
                assertSameLines(b.levels, d.levels, `${seed}: level lines`);
                assert.ok(b.recording !== null && d.recording !== null, `${seed}: both runs leave a recording`);
                assertSameLines(b.recording, d.recording, `${seed}: recordings (apart from the start line)`);
                assertSameLines(b.saves, d.saves, `${seed}: saves`);
                assertSameLines(b.analytics, d.analytics, `${seed}: analytics`);
                assertSameLines(replay.saves, b.saves, `${seed}: the replay on the desktop ends with the browser's saves`);
                assertSameLines(replay.analytics, b.analytics, `${seed}: and its analytics`);
            });
        });
});
