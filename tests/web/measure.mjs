// Measures the browser build in headless Chromium on SwiftShader:
//   (a) the first visit's download: every file fetched, by the page or by the service worker's
//       precache, raw and compressed with gzip at level 9;
//   (b) the time from navigation to the first frame ("flushpoint: ready"), median of 5 fresh loads;
//   (c) in play at 390x844: frames the page shows a second (requestAnimationFrame callbacks over
//       5 s) against frames the game computes (the state probe's frame count over the same time).
//
//   taskset -c 0,1 node measure.mjs            (two cores, as on a phone-sized machine)
//
// The site comes from FP_WEB_DIR (default build/web) and is served by scripts/web-serve.

import { gzipSync } from 'node:zlib';
import {
    PHONE, READY_LINE, READY_TIMEOUT, GamePage, gameUrl, launchBrowser, startServer,
} from './harness.mjs';

const LOADS = 5;
const SAMPLE_MS = 5000;

function median(xs) {
    const s = [...xs].sort((a, b) => a - b);
    const m = s.length >> 1;
    return s.length % 2 ? s[m] : (s[m - 1] + s[m]) / 2;
}

const kb = n => `${(n / 1024).toFixed(1)} KiB`;
const mb = n => `${(n / (1024 * 1024)).toFixed(2)} MiB`;

// A tab in its own fresh browser context: empty HTTP cache, no storage, no service worker.
async function freshPage(browser, viewport = PHONE) {
    const context = await browser.createBrowserContext();
    const page = await context.newPage();
    await page.setViewport({ ...viewport, isMobile: true, hasTouch: true });
    // When the ready line is logged, in the page's own clock (0 = the navigation's start).
    await page.evaluateOnNewDocument(ready => {
        const log = console.log.bind(console);
        console.log = (...args) => {
            if (args.length === 1 && args[0] === ready && window.__fpReadyAt === undefined) {
                window.__fpReadyAt = performance.now();
            }
            log(...args);
        };
    }, READY_LINE);
    const g = new GamePage(page, await page.createCDPSession());
    return { context, g };
}

async function firstVisit(browser, base) {
    const { context, g } = await freshPage(browser);
    const fetched = new Set();
    g.page.on('response', r => {
        if (r.url().startsWith(base) && r.status() < 400) fetched.add(r.url().split('?')[0].split('#')[0]);
    });
    await g.goto(base);
    const precached = await g.page.evaluate(async timeout => {
        if (!('serviceWorker' in navigator)) return [];
        const ready = await Promise.race([navigator.serviceWorker.ready, new Promise(r => setTimeout(r, timeout))]);
        if (!ready) return [];
        // The worker's own script is fetched by the browser, not by the page.
        const out = [ready.active?.scriptURL].filter(Boolean);
        for (const k of await caches.keys()) {
            for (const r of await (await caches.open(k)).keys()) out.push(r.url);
        }
        return out;
    }, READY_TIMEOUT);
    for (const u of precached) fetched.add(u.split('?')[0]);
    await context.close();

    const files = [];
    for (const u of [...fetched].sort()) {
        const res = await fetch(u, { cache: 'no-store' });
        if (!res.ok) continue;
        const body = Buffer.from(await res.arrayBuffer());
        files.push({ name: new URL(u).pathname, raw: body.length, gzip: gzipSync(body, { level: 9 }).length });
    }
    // The page and its index.html alias are one file.
    const seen = new Set();
    const unique = files.filter(f => {
        const key = f.name.endsWith('/') ? `${f.name}index.html` : f.name;
        if (seen.has(key)) return false;
        seen.add(key);
        return true;
    });
    return unique;
}

async function loadTimes(browser, base) {
    const times = [];
    for (let i = 0; i < LOADS; i++) {
        const { context, g } = await freshPage(browser);
        await g.goto(base);
        times.push(await g.page.waitForFunction(() => window.__fpReadyAt, { timeout: READY_TIMEOUT })
            .then(h => h.jsonValue()));
        await context.close();
    }
    return times;
}

// Shown and computed frames a second over SAMPLE_MS, sampled inside the page.
async function frameRates(g) {
    return g.page.evaluate(ms => new Promise(resolve => {
        const frames = () => JSON.parse(Module.ccall('fp_probe', 'string', ['string'], ['state'])).frames;
        let shown = 0;
        let t0 = null;
        let f0 = 0;
        const step = now => {
            if (t0 === null) {
                t0 = now;
                f0 = frames();
            } else {
                shown++;
                if (now - t0 >= ms) {
                    const secs = (now - t0) / 1000;
                    resolve({ seconds: secs, shown: shown / secs, computed: (frames() - f0) / secs });
                    return;
                }
            }
            requestAnimationFrame(step);
        };
        requestAnimationFrame(step);
    }), SAMPLE_MS);
}

// The renderer's last frame (draw calls, triangles, its CPU time, the canvas's pixels), where the
// build has that probe.
async function renderStats(g) {
    try {
        return await g.probe('render');
    } catch {
        return null;
    }
}

async function inPlay(browser, base) {
    const out = {};
    {
        const { context, g } = await freshPage(browser);
        await g.goto(base);
        await g.startPlay();
        await g.waitGameFrames(60);
        out.tapped = await frameRates(g);
        out.tappedRender = await renderStats(g);
        out.tappedErrors = g.errors();
        await context.close();
    }
    {
        const { context, g } = await freshPage(browser);
        await g.goto(gameUrl(base, { bot: true, levels: 1000, seed: 5 }));
        await g.waitState('Game');
        await g.waitGameFrames(60);
        out.bot = await frameRates(g);
        out.botRender = await renderStats(g);
        out.botErrors = g.errors();
        await context.close();
    }
    return out;
}

async function main() {
    const server = await startServer();
    const chrome = await launchBrowser();
    try {
        const base = server.url;
        console.log(`flushpoint web measure: ${base} (${process.env.FP_WEB_DIR || 'build/web'}), ` +
            `Chromium on SwiftShader, ${PHONE.width}x${PHONE.height} at ${PHONE.deviceScaleFactor}x`);

        const files = await firstVisit(chrome.browser, base);
        const raw = files.reduce((s, f) => s + f.raw, 0);
        const gz = files.reduce((s, f) => s + f.gzip, 0);
        console.log(`\n(a) first visit: ${files.length} files, ${raw} bytes raw (${mb(raw)}), ${gz} bytes gzip -9 (${mb(gz)})`);
        for (const f of [...files].sort((a, b) => b.raw - a.raw)) {
            console.log(`    ${f.name.padEnd(32)} ${String(f.raw).padStart(10)} raw ${kb(f.raw).padStart(12)}  ` +
                `${String(f.gzip).padStart(10)} gzip ${kb(f.gzip).padStart(12)}`);
        }

        const times = await loadTimes(chrome.browser, base);
        console.log(`\n(b) navigation to first frame, ${LOADS} fresh loads: median ${median(times).toFixed(0)} ms ` +
            `(${times.map(t => t.toFixed(0)).join(', ')} ms)`);

        const play = await inPlay(chrome.browser, base);
        const line = r => `${r.shown.toFixed(1)} shown/s, ${r.computed.toFixed(1)} computed/s over ${r.seconds.toFixed(1)} s`;
        console.log(`\n(c) in play at ${PHONE.width}x${PHONE.height}:`);
        console.log(`    after PLAY, no input:  ${line(play.tapped)}`);
        console.log(`    the bot playing:       ${line(play.bot)}`);
        const render = r => r ? `${r.drawCalls} draw calls, ${r.triangles} triangles, ${r.cpuMs} ms render CPU, ` +
            `canvas ${r.width}x${r.height}` : 'no render probe';
        console.log(`    last frame after PLAY:  ${render(play.tappedRender)}`);
        console.log(`    last frame of the bot:  ${render(play.botRender)}`);
        const errs = [...play.tappedErrors, ...play.botErrors];
        if (errs.length) console.log(`    page faults seen: ${errs.join(' | ')}`);
    } finally {
        await chrome.close();
        await server.stop();
    }
}

main().catch(e => {
    console.error(`measure: ${e.stack || e}`);
    process.exit(1);
});
