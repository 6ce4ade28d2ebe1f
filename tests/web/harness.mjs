// Drives the browser build in Debian's headless Chromium: starts scripts/web-serve on a free port,
// launches Chromium through puppeteer-core, opens the game at a phone-sized viewport with touch,
// collects the console, probes the game's state and sends real touches through the DevTools
// protocol (the same events a finger gives, so they reach the game as SDL finger events).

import { spawn } from 'node:child_process';
import { mkdtemp, rm } from 'node:fs/promises';
import { existsSync } from 'node:fs';
import { tmpdir } from 'node:os';
import path from 'node:path';
import { fileURLToPath } from 'node:url';
import { inflateSync } from 'node:zlib';
import puppeteer from 'puppeteer-core';
import { after, before } from 'node:test';

export const repoRoot = path.resolve(path.dirname(fileURLToPath(import.meta.url)), '..', '..');
export const webDir = process.env.FP_WEB_DIR || path.join(repoRoot, 'build', 'web');
export const shotsDir = process.env.FP_WEB_SHOTS || path.join(repoRoot, 'build', 'web-shots');
const serveScript = process.env.FP_WEB_SERVE || path.join(repoRoot, 'scripts', 'web-serve');

// Generous guards against a hang; nothing here asserts speed.
export const READY_TIMEOUT = 120_000;
export const LINE_TIMEOUT = 120_000;

export const PHONE = { width: 390, height: 844, deviceScaleFactor: 3 };
export const TABLET = { width: 768, height: 1024, deviceScaleFactor: 2 };

export const READY_LINE = 'flushpoint: ready';
export const ELSEWHERE_LINE = 'flushpoint: the game is open elsewhere';
export const ELSEWHERE_TEXT = 'Flushpoint is already open in another tab or window. Close it there to play here.';
// Lines the page logs when something is broken, besides its "flushpoint: error: ..." ones.
const FAULT_PREFIXES = [
    'flushpoint: error',
    'flushpoint: cannot ',
    'flushpoint: offline play is not available',
    'flushpoint: the browser took the graphics context away',
    'flushpoint: flushpoint.data is ',
];
const EXIT_RE = /^flushpoint: run ended with exit code (-?\d+)$/;

export function exitCodeOf(line) {
    const m = EXIT_RE.exec(line);
    return m ? Number(m[1]) : null;
}

// ---------------------------------------------------------------------------------------------
// The server

export async function startServer({ dir = webDir, timeout = 30_000 } = {}) {
    if (!existsSync(serveScript)) throw new Error(`no server script at ${serveScript}`);
    if (!existsSync(dir)) throw new Error(`no site at ${dir} (stage the web build first)`);
    // Its own process group, so that stopping it also stops whatever the script started.
    const child = spawn(serveScript, [dir, '0'], { stdio: ['ignore', 'pipe', 'pipe'], detached: true });
    let out = '';
    let err = '';
    const url = await new Promise((resolve, reject) => {
        const timer = setTimeout(() => fail(new Error(`web-serve printed no serving line in ${timeout} ms`)), timeout);
        function fail(e) {
            clearTimeout(timer);
            try { process.kill(-child.pid, 'SIGTERM'); } catch { /* already gone */ }
            reject(new Error(`${e.message}\nstdout: ${out}\nstderr: ${err}`));
        }
        child.stdout.on('data', d => {
            out += d;
            const m = /^flushpoint web: serving (.+) at (http:\/\/127\.0\.0\.1:(\d+)\/)$/m.exec(out);
            if (m) {
                clearTimeout(timer);
                resolve(m[2]);
            }
        });
        child.stderr.on('data', d => { err += d; });
        child.on('error', fail);
        child.on('exit', code => fail(new Error(`web-serve exited with ${code} before serving`)));
    });
    child.removeAllListeners('exit');
    let stopped = false;
    return {
        url,
        output: () => ({ stdout: out, stderr: err }),
        async stop() {
            if (stopped) return;
            stopped = true;
            const gone = new Promise(r => {
                if (child.exitCode !== null || child.signalCode !== null) r();
                else child.once('exit', r);
            });
            try { process.kill(-child.pid, 'SIGTERM'); } catch { /* already gone */ }
            const t = setTimeout(() => { try { process.kill(-child.pid, 'SIGKILL'); } catch { /* gone */ } }, 5000);
            await gone;
            clearTimeout(t);
        },
    };
}

// ---------------------------------------------------------------------------------------------
// The browser

export function chromiumPath() {
    if (process.env.FP_CHROMIUM) return process.env.FP_CHROMIUM;
    for (const d of (process.env.PATH || '').split(path.delimiter)) {
        const p = path.join(d, 'chromium');
        if (d && existsSync(p)) return p;
    }
    throw new Error('no Chromium: set FP_CHROMIUM or put chromium on PATH');
}

export async function newProfileDir() {
    return mkdtemp(path.join(tmpdir(), 'fp-web-profile-'));
}

// Launches Chromium on the given profile folder, or on a fresh temporary one that close() removes.
export async function launchBrowser({ userDataDir } = {}) {
    const own = !userDataDir;
    const dir = userDataDir || await newProfileDir();
    const args = [
        '--headless=new',
        '--disable-gpu',
        '--use-angle=swiftshader',
        '--enable-unsafe-swiftshader',
        '--no-first-run',
        '--disable-background-networking',
        '--disable-component-update',
        '--disable-sync',
    ];
    if (process.getuid?.() === 0) args.push('--no-sandbox');
    const browser = await puppeteer.launch({
        executablePath: chromiumPath(),
        headless: true,
        userDataDir: dir,
        args,
        protocolTimeout: 300_000,
    });
    return {
        browser,
        userDataDir: dir,
        async close() {
            await browser.close().catch(() => {});
            if (own) await rm(dir, { recursive: true, force: true });
        },
    };
}

// The page's query is the game's command line: {bot: true, levels: 3} -> ?bot&levels=3.
export function gameUrl(base, args = {}) {
    const parts = [];
    for (const [k, v] of Object.entries(args)) {
        if (v === false || v === undefined || v === null) continue;
        parts.push(v === true ? encodeURIComponent(k) : `${encodeURIComponent(k)}=${encodeURIComponent(String(v))}`);
    }
    return parts.length ? `${base}?${parts.join('&')}` : base;
}

// ---------------------------------------------------------------------------------------------
// A page with the game on it

export class GamePage {
    constructor(page, cdp) {
        this.page = page;
        this.cdp = cdp;
        this.lines = [];
        this.readyAt = 0;
        this.pageErrors = [];
        this.failedRequests = [];
        this.waiters = new Set();
        page.on('console', msg => this.#onLine(msg.text()));
        page.on('pageerror', e => {
            this.pageErrors.push(String(e?.message ?? e));
            this.#wake();
        });
        page.on('requestfailed', r => this.failedRequests.push(`${r.url()} ${r.failure()?.errorText ?? ''}`));
    }

    #onLine(text) {
        if (text === READY_LINE) this.readyAt = Date.now();
        this.lines.push(text);
        this.#wake();
    }

    #wake() {
        for (const w of [...this.waiters]) w();
    }

    // Lines saying something went wrong: uncaught page errors and the page's own fault lines.
    errors() {
        return [
            ...this.pageErrors.map(e => `pageerror: ${e}`),
            ...this.lines.filter(l => FAULT_PREFIXES.some(p => l.startsWith(p))),
        ];
    }

    // Waits for a console line matching a string (exactly), a RegExp or a predicate, at or after
    // index `from` of the lines seen so far. Fails early when the page reports an error.
    waitForLine(match, { timeout = LINE_TIMEOUT, from = 0, failOnError = true } = {}) {
        const test = typeof match === 'string' ? l => l === match
            : match instanceof RegExp ? l => match.test(l) : match;
        return new Promise((resolve, reject) => {
            const check = () => {
                for (let i = from; i < this.lines.length; i++) {
                    if (test(this.lines[i])) return done(null, this.lines[i]);
                }
                if (failOnError && this.errors().length) {
                    return done(new Error(`page reported an error while waiting for ${match}:\n${this.errors().join('\n')}`));
                }
            };
            const timer = setTimeout(() => done(new Error(
                `no console line ${match} within ${timeout} ms; last lines:\n${this.lines.slice(-15).join('\n')}`)), timeout);
            const done = (e, v) => {
                clearTimeout(timer);
                this.waiters.delete(check);
                if (e) reject(e); else resolve(v);
            };
            this.waiters.add(check);
            check();
        });
    }

    async goto(url, { waitReady = true } = {}) {
        const from = this.lines.length;
        await this.page.goto(url, { waitUntil: 'load', timeout: READY_TIMEOUT });
        if (waitReady) await this.waitForLine(READY_LINE, { from, timeout: READY_TIMEOUT });
        return from;
    }

    async reload({ waitReady = true } = {}) {
        const from = this.lines.length;
        await this.page.reload({ waitUntil: 'load', timeout: READY_TIMEOUT });
        if (waitReady) await this.waitForLine(READY_LINE, { from, timeout: READY_TIMEOUT });
        return from;
    }

    async probe(name) {
        const s = await this.page.evaluate(n => Module.ccall('fp_probe', 'string', ['string'], [n]), name);
        try {
            return JSON.parse(s);
        } catch {
            throw new Error(`probe ${name} gave no JSON: ${s}`);
        }
    }

    state() { return this.probe('state'); }
    player() { return this.probe('player'); }
    buttons() { return this.probe('buttons'); }

    // Resolves once the game has computed `count` more frames than it had when called.
    async waitGameFrames(count, { timeout = LINE_TIMEOUT } = {}) {
        const start = (await this.state()).frames;
        await this.page.waitForFunction(target => {
            const s = JSON.parse(Module.ccall('fp_probe', 'string', ['string'], ['state']));
            return s.frames >= target;
        }, { polling: 'raf', timeout }, start + count);
    }

    async waitState(want, { timeout = LINE_TIMEOUT } = {}) {
        await this.page.waitForFunction(w => {
            const s = JSON.parse(Module.ccall('fp_probe', 'string', ['string'], ['state']));
            return s.state === w;
        }, { polling: 'raf', timeout }, want);
    }

    // Resolves after the page has shown `count` animation frames.
    animationFrames(count = 1) {
        return this.page.evaluate(n => new Promise(resolve => {
            let k = 0;
            const step = () => { if (++k >= n) resolve(); else requestAnimationFrame(step); };
            requestAnimationFrame(step);
        }), count);
    }

    async canvasRect() {
        return this.page.evaluate(() => {
            const r = document.getElementById('canvas').getBoundingClientRect();
            return { left: r.left, top: r.top, width: r.width, height: r.height };
        });
    }

    async #touch(type, points) {
        await this.cdp.send('Input.dispatchTouchEvent', {
            type,
            touchPoints: points.map(([x, y]) => ({ x, y, id: 1, radiusX: 4, radiusY: 4, force: 1 })),
        });
    }

    // A tap at page coordinates: down, a frame, up, a frame.
    async tap(x, y) {
        await this.#touch('touchStart', [[x, y]]);
        await this.animationFrames(2);
        await this.#touch('touchEnd', []);
        await this.animationFrames(2);
    }

    // A finger going down at `from`, moving to `to` over `steps` frames, held there while the game
    // computes `holdFrames` frames, then lifted.
    async drag(from, to, { steps = 12, holdFrames = 45 } = {}) {
        await this.#touch('touchStart', [[from.x, from.y]]);
        await this.animationFrames(2);
        for (let i = 1; i <= steps; i++) {
            const t = i / steps;
            await this.#touch('touchMove', [[from.x + (to.x - from.x) * t, from.y + (to.y - from.y) * t]]);
            await this.animationFrames(1);
        }
        // Keep the finger reporting its place while held, as a real one does.
        const start = (await this.state()).frames;
        for (;;) {
            await this.#touch('touchMove', [[to.x, to.y]]);
            await this.animationFrames(3);
            if ((await this.state()).frames >= start + holdFrames) break;
        }
        await this.#touch('touchEnd', []);
        await this.animationFrames(2);
    }

    // The active button whose text is `text`, in page coordinates (centre).
    async findButton(text) {
        const buttons = await this.buttons();
        const b = buttons.find(x => x.text === text) ?? buttons.find(x => x.text?.trim().toUpperCase() === text.toUpperCase());
        if (!b) return null;
        const r = await this.canvasRect();
        return { ...b, cx: r.left + b.x + b.w / 2, cy: r.top + b.y + b.h / 2 };
    }

    // Waits for a button with that text to be up and interactable (the menu's buttons come in
    // over a few frames), then gives it as findButton does.
    async waitForButton(text, { timeout = LINE_TIMEOUT } = {}) {
        try {
            await this.page.waitForFunction(t => {
                const bs = JSON.parse(Module.ccall('fp_probe', 'string', ['string'], ['buttons']));
                return bs.some(b => b.text === t || b.text?.trim().toUpperCase() === t.toUpperCase());
            }, { polling: 'raf', timeout }, text);
        } catch (e) {
            throw new Error(`no button "${text}" within ${timeout} ms; buttons: ${JSON.stringify(await this.buttons())}; ` +
                `state: ${JSON.stringify(await this.state())}`);
        }
        return this.findButton(text);
    }

    async tapButton(text) {
        const b = await this.waitForButton(text);
        await this.tap(b.cx, b.cy);
        return b;
    }

    // Resolves true once the state probe says `want`, false if the game computes `frames` frames
    // without getting there.
    async reachesState(want, frames) {
        const start = (await this.state()).frames;
        const h = await this.page.waitForFunction((w, end) => {
            const s = JSON.parse(Module.ccall('fp_probe', 'string', ['string'], ['state']));
            return s.state === w ? 'yes' : s.frames >= end ? 'no' : false;
        }, { polling: 'raf', timeout: LINE_TIMEOUT }, want, start + frames);
        return (await h.jsonValue()) === 'yes';
    }

    // Taps PLAY and waits for the level to be on. A first launch keeps PLAY shut for its first
    // seconds; the state probe says when it answers (canStart), and a tap after that must start
    // the level.
    async startPlay() {
        await this.page.waitForFunction(
            () => JSON.parse(Module.ccall('fp_probe', 'string', ['string'], ['state'])).canStart === true,
            { polling: 'raf', timeout: LINE_TIMEOUT });
        await this.tapButton('PLAY');
        if (!(await this.reachesState('Game', 60))) {
            throw new Error(`a tap on PLAY did not start a level: ${JSON.stringify(await this.state())}; ` +
                `buttons: ${JSON.stringify(await this.buttons())}`);
        }
    }

    async screenshot(file) {
        return this.page.screenshot({ path: file, type: 'png' });
    }
}

// The hooks a suite shares: before it, a server for the staged build and (unless `browser` is false) a
// headless Chromium; after it, both stopped. Call it inside describe(); the returned object's `server` and
// `chrome` are set once the suite's first test runs.
export function useServerAndBrowser({ browser = true } = {}) {
    const suite = { server: null, chrome: null };
    before(async () => {
        suite.server = await startServer();
        if (browser) suite.chrome = await launchBrowser();
    });
    after(async () => {
        await suite.chrome?.close();
        await suite.server?.stop();
    });
    return suite;
}

// Runs fn(context) in a browser context of its own (its own storage, so its own saves and its
// own one-tab lock), closed afterwards whatever happens.
export async function inFreshContext(browser, fn) {
    const context = await browser.createBrowserContext();
    try {
        return await fn(context);
    } finally {
        await context.close().catch(() => {});
    }
}

// Opens a new tab at `viewport` with touch, without going anywhere yet. `browser` may also be a
// browser context.
export async function newGamePage(browser, { viewport = PHONE } = {}) {
    const page = await browser.newPage();
    await page.setViewport({ ...viewport, isMobile: true, hasTouch: true });
    const cdp = await page.createCDPSession();
    return new GamePage(page, cdp);
}

// Opens a tab at `viewport`, goes to `url` and waits for the first frame.
export async function openGame(browser, url, { viewport = PHONE, waitReady = true } = {}) {
    const g = await newGamePage(browser, { viewport });
    await g.goto(url, { waitReady });
    return g;
}

// ---------------------------------------------------------------------------------------------
// Pictures

// Decodes an 8-bit RGB or RGBA, non-interlaced PNG (what Chromium's screenshots are).
export function decodePng(buf) {
    const sig = Buffer.from([0x89, 0x50, 0x4e, 0x47, 0x0d, 0x0a, 0x1a, 0x0a]);
    if (!buf.subarray(0, 8).equals(sig)) throw new Error('not a PNG');
    let off = 8;
    let width = 0, height = 0, bitDepth = 0, colorType = 0, interlace = 0;
    const idat = [];
    while (off < buf.length) {
        const len = buf.readUInt32BE(off);
        const type = buf.toString('latin1', off + 4, off + 8);
        const data = buf.subarray(off + 8, off + 8 + len);
        if (type === 'IHDR') {
            width = data.readUInt32BE(0);
            height = data.readUInt32BE(4);
            bitDepth = data[8];
            colorType = data[9];
            interlace = data[12];
        } else if (type === 'IDAT') {
            idat.push(data);
        } else if (type === 'IEND') {
            break;
        }
        off += 12 + len;
    }
    if (bitDepth !== 8 || (colorType !== 2 && colorType !== 6) || interlace !== 0) {
        throw new Error(`unsupported PNG: depth ${bitDepth}, colour type ${colorType}, interlace ${interlace}`);
    }
    const bpp = colorType === 6 ? 4 : 3;
    const raw = inflateSync(Buffer.concat(idat));
    const stride = width * bpp;
    const out = Buffer.alloc(width * height * 4);
    let prev = Buffer.alloc(stride);
    for (let y = 0; y < height; y++) {
        const filter = raw[y * (stride + 1)];
        const line = Buffer.from(raw.subarray(y * (stride + 1) + 1, (y + 1) * (stride + 1)));
        for (let i = 0; i < stride; i++) {
            const a = i >= bpp ? line[i - bpp] : 0;
            const b = prev[i];
            const c = i >= bpp ? prev[i - bpp] : 0;
            let v = line[i];
            switch (filter) {
                case 0: break;
                case 1: v += a; break;
                case 2: v += b; break;
                case 3: v += (a + b) >> 1; break;
                case 4: {
                    const p = a + b - c;
                    const pa = Math.abs(p - a), pb = Math.abs(p - b), pc = Math.abs(p - c);
                    v += pa <= pb && pa <= pc ? a : pb <= pc ? b : c;
                    break;
                }
                default: throw new Error(`bad PNG filter ${filter}`);
            }
            line[i] = v & 0xff;
        }
        for (let x = 0; x < width; x++) {
            const o = (y * width + x) * 4;
            out[o] = line[x * bpp];
            out[o + 1] = line[x * bpp + 1];
            out[o + 2] = line[x * bpp + 2];
            out[o + 3] = bpp === 4 ? line[x * bpp + 3] : 255;
        }
        prev = line;
    }
    return { width, height, data: out };
}

// How varied a picture is: distinct colours (to 5 bits a channel) and the share of the commonest.
export function colourStats(img) {
    const counts = new Map();
    const n = img.width * img.height;
    for (let i = 0; i < n; i++) {
        const o = i * 4;
        const key = ((img.data[o] >> 3) << 10) | ((img.data[o + 1] >> 3) << 5) | (img.data[o + 2] >> 3);
        counts.set(key, (counts.get(key) || 0) + 1);
    }
    let top = 0;
    for (const c of counts.values()) top = Math.max(top, c);
    return { distinct: counts.size, topShare: top / n };
}
