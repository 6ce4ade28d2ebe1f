// The page around the game: it turns the address's query into the game's arguments, keeps one tab
// at a time, downloads the game with a progress bar, mounts the browser's storage at /save, tells the
// game when the page is hidden or shown and where the notch is, and shows the messages the game cannot
// draw itself (another tab, the end of a run, an error, no WebGL 2).
'use strict';

// ---- Pure helpers (also loaded by the page's unit tests under node) ----

// Decodes one query component as a form would send it; a malformed escape is kept as it was typed.
function decodeQueryPart(text) {
    const spaced = text.replace(/\+/g, ' ');
    try {
        return decodeURIComponent(spaced);
    } catch (e) {
        return spaced;
    }
}

// Turns "?bot&levels=3" into ["--bot", "--levels", "3"]: a key alone is a flag, a key with "=" is
// followed by its value (which may be empty), in the order written. Leading dashes on a key are
// dropped, so "?--seed=5" means the same as "?seed=5"; empty keys are skipped.
function queryToArguments(search) {
    const args = [];
    const query = search.startsWith('?') ? search.slice(1) : search;
    for (const part of query.split('&')) {
        if (part === '') continue;
        const eq = part.indexOf('=');
        const key = decodeQueryPart(eq < 0 ? part : part.slice(0, eq)).replace(/^-+/, '');
        if (key === '') continue;
        args.push('--' + key);
        if (eq >= 0) args.push(decodeQueryPart(part.slice(eq + 1)));
    }
    return args;
}

// The canvas's box in CSS pixels: the whole viewport when it is upright, a centred 9:16 column
// the viewport's height tall when it is wider than high.
function canvasBox(viewWidth, viewHeight) {
    if (viewWidth > viewHeight) {
        const width = Math.min(viewWidth, Math.round((viewHeight * 9) / 16));
        return {left: Math.floor((viewWidth - width) / 2), top: 0, width, height: viewHeight, wide: true};
    }
    return {left: 0, top: 0, width: viewWidth, height: viewHeight, wide: false};
}

// How far the viewport's safe-area insets reach into the canvas's box, per side, in CSS pixels:
// 0 where the box lies clear of the notch or the rounded corner, never more than the box itself.
function safeAreaInBox(viewWidth, viewHeight, insets, box) {
    const clamp = (v, max) => Math.min(Math.max(v, 0), max);
    return {
        top: clamp(insets.top - box.top, box.height),
        right: clamp(box.left + box.width - (viewWidth - insets.right), box.width),
        bottom: clamp(box.top + box.height - (viewHeight - insets.bottom), box.height),
        left: clamp(insets.left - box.left, box.width),
    };
}

// "Downloading data... (12/345)" from the data package's loader, as fractions of bytes.
function parseDownloadStatus(text) {
    const m = /\((\d+)\/(\d+)\)/.exec(text || '');
    return m ? {loaded: Number(m[1]), total: Number(m[2])} : null;
}

if (typeof module === 'object' && module.exports) {
    module.exports = {queryToArguments, canvasBox, safeAreaInBox, parseDownloadStatus};
} else {
    startFlushpointPage();
}

// ---- The page ----

function startFlushpointPage() {
    const LOCK_NAME = 'flushpoint-save';
    const LOCK_PATIENCE_MS = 1500; // how long a page waits for a lock another page is letting go of
    const SAVE_DIR = '/save';
    const PERSIST_EVERY_MS = 1000;

    const stage = document.getElementById('fp-stage');
    const canvas = document.getElementById('canvas');
    const loading = document.getElementById('fp-loading');
    const bar = document.getElementById('fp-bar');
    const barFill = document.getElementById('fp-bar-fill');
    const status = document.getElementById('fp-status');
    const message = document.getElementById('fp-message');
    const messagePanel = document.getElementById('fp-message-panel');
    const messageText = document.getElementById('fp-message-text');
    const messageDetail = document.getElementById('fp-message-detail');
    const turnHint = document.getElementById('fp-turn');
    const safeProbe = document.getElementById('fp-safe-probe');

    let runtimeReady = false; // main() may be called into: set at runtime initialisation
    let gameAlive = true;     // false once the run has ended or the program aborted
    let firstFrameSeen = false;
    let errorShown = false;
    let box = canvasBox(window.innerWidth, window.innerHeight);

    // ---- Failures ----

    function describe(reason) {
        if (reason instanceof Error) {
            return reason.name && reason.name !== 'Error' ? reason.name + ': ' + reason.message : reason.message;
        }
        if (reason && typeof reason === 'object' && 'message' in reason) return String(reason.message);
        return String(reason);
    }

    // The program's own way of stopping, not a failure.
    function isExit(reason) {
        return reason === 'unwind' || (reason && typeof reason === 'object' && reason.name === 'ExitStatus');
    }

    // A message takes the progress bar's place while the loading screen is up, and lies over the
    // game's picture once the game has drawn.
    function showMessage(text, detail, isError) {
        messageText.textContent = text;
        messageDetail.textContent = detail || '';
        messagePanel.classList.toggle('fp-error', !!isError);
        if (loading.classList.contains('fp-gone')) {
            message.appendChild(messagePanel);
            message.classList.add('fp-shown');
        } else {
            loading.classList.add('fp-stopped');
            loading.appendChild(messagePanel);
        }
    }

    // Logs every failure; the page shows the first, as later ones usually follow from it.
    function fail(text) {
        console.log('flushpoint: error: ' + text);
        if (errorShown) return;
        errorShown = true;
        showMessage('Something went wrong and the game stopped. Reload the page to play again.', text, true);
    }

    let aborted = false;
    window.addEventListener('error', (event) => {
        if (isExit(event.error)) return;
        // An abort reaches onAbort first, then throws the same news as an uncaught RuntimeError.
        if (aborted && /Aborted\(/.test(String(event.message))) return;
        const where = event.filename ? ' (' + event.filename.split('/').pop() + ':' + event.lineno + ')' : '';
        fail((event.error ? describe(event.error) : event.message) + where);
    });
    window.addEventListener('unhandledrejection', (event) => {
        if (isExit(event.reason)) return;
        fail(describe(event.reason));
    });

    // ---- Layout: the canvas's box, the hint beside it, the safe area ----

    function readSafeInsets() {
        const style = getComputedStyle(safeProbe);
        return {
            top: parseFloat(style.paddingTop) || 0,
            right: parseFloat(style.paddingRight) || 0,
            bottom: parseFloat(style.paddingBottom) || 0,
            left: parseFloat(style.paddingLeft) || 0,
        };
    }

    function tellSafeArea() {
        if (!runtimeReady || !gameAlive) return;
        const area = safeAreaInBox(window.innerWidth, window.innerHeight, readSafeInsets(), box);
        Module._fp_set_safe_area(area.top, area.right, area.bottom, area.left);
    }

    function layout() {
        const viewWidth = window.innerWidth;
        const viewHeight = window.innerHeight;
        box = canvasBox(viewWidth, viewHeight);
        stage.style.left = box.left + 'px';
        stage.style.top = box.top + 'px';
        stage.style.width = box.width + 'px';
        stage.style.height = box.height + 'px';
        document.body.classList.toggle('fp-wide', box.wide);
        if (box.wide) {
            // The hint takes the free strip to the right of the column.
            const right = box.left + box.width;
            turnHint.style.left = right + 'px';
            turnHint.style.width = viewWidth - right + 'px';
            turnHint.style.top = '0px';
            turnHint.style.height = viewHeight + 'px';
            turnHint.style.justifyContent = 'center';
        }
        tellSafeArea();
    }

    window.addEventListener('resize', layout);
    window.addEventListener('orientationchange', () => {
        layout();
        // Some browsers report the new size only after the rotation has finished.
        requestAnimationFrame(layout);
    });
    layout();

    // ---- Touch: the game gets every touch; the browser scrolls, zooms and opens menus on none ----

    const stop = (event) => event.preventDefault();
    document.addEventListener('contextmenu', stop);
    document.addEventListener('dblclick', stop);
    document.addEventListener('touchmove', stop, {passive: false});
    for (const name of ['gesturestart', 'gesturechange', 'gestureend']) document.addEventListener(name, stop);
    canvas.addEventListener('webglcontextlost', (event) => {
        event.preventDefault();
        console.log('flushpoint: the browser took the graphics context away');
        showMessage('The browser took the game\'s graphics away. Reload the page to play on.', '', true);
    });

    // ---- Loading screen ----

    const progress = {wasm: {loaded: 0, total: 0}, data: {loaded: 0, total: 0}};

    function formatMegabytes(bytes) {
        return (bytes / (1024 * 1024)).toFixed(1) + ' MB';
    }

    function showProgress() {
        const parts = [progress.wasm, progress.data];
        const loaded = parts.reduce((sum, p) => sum + p.loaded, 0);
        const known = parts.every((p) => p.total > 0);
        if (known) {
            const total = parts.reduce((sum, p) => sum + p.total, 0);
            const percent = Math.min(100, Math.floor((loaded * 100) / total));
            bar.classList.remove('fp-unknown');
            barFill.style.width = percent + '%';
            bar.setAttribute('aria-valuenow', String(percent));
            status.textContent = 'Loading… ' + percent + ' %';
        } else {
            bar.classList.add('fp-unknown');
            status.textContent = 'Loading… ' + formatMegabytes(loaded);
        }
    }

    function showStarting() {
        bar.classList.remove('fp-unknown');
        barFill.style.width = '100%';
        status.textContent = 'Starting…';
    }

    // Downloads a file whole, counting its bytes into `counter` as they arrive.
    async function download(url, counter) {
        const response = await fetch(url);
        if (!response.ok) throw new Error('cannot download ' + url + ' (HTTP ' + response.status + ')');
        const length = Number(response.headers.get('Content-Length'));
        counter.total = Number.isFinite(length) && length > 0 ? length : 0;
        if (!response.body || !response.body.getReader) {
            const whole = await response.arrayBuffer();
            counter.loaded = whole.byteLength;
            showProgress();
            return whole;
        }
        const reader = response.body.getReader();
        const chunks = [];
        let size = 0;
        for (;;) {
            const {done, value} = await reader.read();
            if (done) break;
            chunks.push(value);
            size += value.byteLength;
            counter.loaded = size;
            showProgress();
        }
        const whole = new Uint8Array(size);
        let at = 0;
        for (const chunk of chunks) {
            whole.set(chunk, at);
            at += chunk.byteLength;
        }
        return whole.buffer;
    }

    // ---- Saves: IDBFS at /save, written back to the browser's storage every second ----

    let persisting = false;
    let persistAgain = false;
    let persistFailureLogged = false;
    let persistRetried = false;

    function persist() {
        if (!runtimeReady) return;
        if (persisting) {
            persistAgain = true;
            return;
        }
        persisting = true;
        Module.FS.syncfs(false, (err) => {
            persisting = false;
            if (err && !persistRetried) {
                // A write cut short (the storage busy with the page before this one, a navigation) is
                // tried once more before the player hears of it.
                persistRetried = true;
                setTimeout(persist, 250);
            } else if (err) {
                if (!persistFailureLogged) {
                    persistFailureLogged = true;
                    console.log("flushpoint: cannot save to the browser's storage: " + describe(err));
                }
            } else {
                persistRetried = false;
                persistFailureLogged = false; // a later failure is news again
            }
            if (persistAgain) {
                persistAgain = false;
                persist();
            }
        });
    }

    function mountSaves() {
        const FS = Module.FS;
        FS.mkdir(SAVE_DIR);
        FS.mount(FS.filesystems.IDBFS, {}, SAVE_DIR);
        Module.addRunDependency('fp-idbfs');
        FS.syncfs(true, (err) => {
            if (err) console.log("flushpoint: cannot read the saves from the browser's storage: " + describe(err));
            Module.removeRunDependency('fp-idbfs');
        });
    }

    // ---- Lifecycle ----

    function tellVisibility(visible) {
        if (!runtimeReady || !gameAlive) return;
        Module._fp_page_visibility(visible ? 1 : 0);
        if (!visible) persist();
    }

    document.addEventListener('visibilitychange', () => tellVisibility(!document.hidden));
    window.addEventListener('pagehide', () => tellVisibility(false));

    // ---- The module ----

    function onFirstFrame() {
        if (firstFrameSeen) return;
        firstFrameSeen = true;
        console.log('flushpoint: ready');
        loading.classList.add('fp-gone');
        registerServiceWorker();
    }

    function onRunEnd(exitCode) {
        gameAlive = false;
        persist();
        console.log('flushpoint: run ended with exit code ' + exitCode);
        showMessage('The run has ended (exit code ' + exitCode + ').', '', false);
    }

    function printLines(text) {
        for (const line of String(text).split('\n')) console.log(line);
    }

    window.Module = {
        arguments: queryToArguments(window.location.search),
        canvas,
        print: printLines,
        printErr: printLines,
        preRun: [mountSaves],
        onRuntimeInitialized() {
            runtimeReady = true;
            tellSafeArea();
            setInterval(persist, PERSIST_EVERY_MS);
        },
        onAbort(what) {
            gameAlive = false;
            aborted = true;
            fail(describe(what));
        },
        onExit() {
            gameAlive = false;
        },
        setStatus(text) {
            // Only heard when the data package downloads itself rather than taking ours.
            const got = parseDownloadStatus(text);
            if (got) {
                progress.data = got;
                showProgress();
            }
        },
        monitorRunDependencies(left) {
            if (left === 0 && !firstFrameSeen) showStarting();
        },
        fpPersist: persist,
        fpOnFirstFrame: onFirstFrame,
        fpOnRunEnd: onRunEnd,
    };

    async function loadGame() {
        showProgress();
        const [wasm, data] = await Promise.all([
            download('flushpoint.wasm', progress.wasm),
            download('flushpoint.data', progress.data),
        ]);
        Module.wasmBinary = wasm;
        let packaged = data;
        Module.getPreloadedPackage = (name, size) => {
            if (!packaged || !name.endsWith('flushpoint.data')) return null;
            if (packaged.byteLength !== size) {
                console.log('flushpoint: flushpoint.data is ' + packaged.byteLength + ' bytes, the game expects ' + size);
            }
            const handed = packaged;
            packaged = null; // the file system keeps its own copy
            return handed;
        };
        showStarting();
        const script = document.createElement('script');
        script.src = 'flushpoint.js';
        script.async = true;
        script.onerror = () => fail('cannot load flushpoint.js');
        document.body.appendChild(script);
    }

    function start() {
        loadGame().catch((err) => fail(describe(err)));
    }

    // ---- Offline play ----

    function registerServiceWorker() {
        if (!('serviceWorker' in navigator) || !window.isSecureContext) return;
        // A page opened from the cache asks at once whether a newer build is out; the new worker
        // then fills its own cache, takes over and removes the old one.
        navigator.serviceWorker.register('sw.js').then((registration) => registration.update()).catch((err) => {
            console.log('flushpoint: offline play is not available: ' + describe(err));
        });
    }

    // ---- Start: WebGL 2, then one tab at a time, then the download ----

    if (!document.createElement('canvas').getContext('webgl2')) {
        console.log('flushpoint: error: this browser has no WebGL 2');
        showMessage('Flushpoint needs WebGL 2, which this browser does not offer or has switched off. '
            + 'Try an up-to-date Chrome, Firefox or Safari.', '', true);
        return;
    }

    if (navigator.locks && navigator.locks.request) {
        // A reload or a tab just closed lets go of the lock a moment after this page asks for it, so
        // the page waits a little before it calls the game open elsewhere.
        const patience = new AbortController();
        const giveUp = setTimeout(() => patience.abort(), LOCK_PATIENCE_MS);
        navigator.locks.request(LOCK_NAME, {signal: patience.signal}, () => {
            clearTimeout(giveUp);
            start();
            return new Promise(() => {}); // held for the page's life
        }).catch((err) => {
            if (err && err.name === 'AbortError') {
                console.log('flushpoint: the game is open elsewhere');
                showMessage('Flushpoint is already open in another tab or window. Close it there to play here.', '', false);
                return;
            }
            fail('cannot take the save lock: ' + describe(err));
        });
    } else {
        start();
    }
}
