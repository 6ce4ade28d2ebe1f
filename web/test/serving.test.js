// scripts/stage-web and scripts/web-serve against a stand-in build folder: what gets staged, what
// the service worker is told, and what the server answers.
'use strict';
const test = require('node:test');
const assert = require('node:assert/strict');
const {spawn, spawnSync} = require('node:child_process');
const fs = require('node:fs');
const os = require('node:os');
const path = require('node:path');

const REPO = path.resolve(__dirname, '..', '..');
const STAGE = path.join(REPO, 'scripts', 'stage-web');
const SERVE = path.join(REPO, 'scripts', 'web-serve');

const made = [];
function tempDir() {
    const dir = fs.mkdtempSync(path.join(os.tmpdir(), 'fp-web-test-'));
    made.push(dir);
    return dir;
}
test.after(() => {
    for (const dir of made) fs.rmSync(dir, {recursive: true, force: true});
});

function fakeBuild(contents = {}) {
    const dir = tempDir();
    const files = {'flushpoint.js': 'var Module;', 'flushpoint.wasm': '\0asm', 'flushpoint.data': 'data', ...contents};
    for (const [name, text] of Object.entries(files)) if (text !== null) fs.writeFileSync(path.join(dir, name), text);
    return dir;
}

function stage(build, out) {
    return spawnSync('python3', [STAGE, build, out], {encoding: 'utf8'});
}

// The staged worker's version and file list, read back the way the browser would run them.
function workerConstants(out) {
    const code = fs.readFileSync(path.join(out, 'sw.js'), 'utf8');
    const version = /const FP_VERSION = '([^']*)';/.exec(code)[1];
    const files = JSON.parse(/const FP_FILES = (\[.*\]);/.exec(code)[1]);
    return {code, version, files};
}

function listFiles(dir, prefix = '') {
    return fs.readdirSync(dir, {withFileTypes: true}).flatMap((e) => e.isDirectory()
        ? listFiles(path.join(dir, e.name), prefix + e.name + '/') : [prefix + e.name]).sort();
}

test('stage-web stages the game and the page, and tells the worker every file but itself', () => {
    const out = path.join(tempDir(), 'web');
    const result = stage(fakeBuild(), out);
    assert.equal(result.status, 0, result.stderr);
    const {code, version, files} = workerConstants(out);
    assert.doesNotMatch(code, /__FP_/);
    assert.match(version, /^[0-9a-f]{16}$/);
    const staged = listFiles(out).filter((f) => !f.startsWith('.'));
    for (const f of ['flushpoint.js', 'flushpoint.wasm', 'flushpoint.data', 'index.html', 'shell.js', 'sw.js',
        'manifest.webmanifest', 'icons/icon-192.png', 'icons/icon-512.png']) assert.ok(staged.includes(f), f);
    assert.ok(!staged.some((f) => f.startsWith('test/')), 'the page tests are not part of the page');
    assert.deepEqual([...files].sort(), staged.filter((f) => f !== 'sw.js'));
    assert.equal(fs.readFileSync(path.join(out, 'flushpoint.data'), 'utf8'), 'data');
});

test('the version follows the staged contents and nothing else', () => {
    const parent = tempDir();
    const versionOf = (build, out) => {
        const result = stage(build, path.join(parent, out));
        assert.equal(result.status, 0, result.stderr);
        return workerConstants(path.join(parent, out)).version;
    };
    const first = versionOf(fakeBuild(), 'a');
    assert.equal(versionOf(fakeBuild(), 'a'), first, 'restaging the same inputs over the old output');
    assert.equal(versionOf(fakeBuild(), 'b'), first, 'the same inputs into another folder');
    assert.notEqual(versionOf(fakeBuild({'flushpoint.wasm': '\0asm2'}), 'a'), first, 'a new wasm');
    assert.notEqual(versionOf(fakeBuild({'flushpoint.data': 'dat'}), 'a'), first, 'a new data package');
});

test('restaging replaces the folder whole', () => {
    const out = path.join(tempDir(), 'web');
    assert.equal(stage(fakeBuild(), out).status, 0);
    fs.writeFileSync(path.join(out, 'left-over.js'), 'old');
    assert.equal(stage(fakeBuild(), out).status, 0);
    assert.ok(!fs.existsSync(path.join(out, 'left-over.js')));
});

test('stage-web fails clearly and leaves folders it did not make alone', () => {
    const foreign = tempDir();
    fs.writeFileSync(path.join(foreign, 'keep.txt'), 'mine');
    const cases = [
        {name: 'no data package', build: fakeBuild({'flushpoint.data': null}), out: path.join(tempDir(), 'web'), says: /flushpoint\.data missing/},
        {name: 'no build folder', build: path.join(tempDir(), 'nowhere'), out: path.join(tempDir(), 'web'), says: /not a folder/},
        {name: 'an unrelated folder', build: fakeBuild(), out: foreign, says: /not staged by stage-web/},
    ];
    for (const c of cases) {
        const result = stage(c.build, c.out);
        assert.notEqual(result.status, 0, c.name);
        assert.match(result.stderr, c.says, c.name);
    }
    assert.deepEqual(fs.readdirSync(foreign), ['keep.txt']);
    assert.notEqual(spawnSync('python3', [STAGE], {encoding: 'utf8'}).status, 0, 'no arguments');
});

// Starts web-serve on a free port and resolves with its address once it says it listens.
function startServer(dir) {
    const child = spawn('python3', [SERVE, dir, '0'], {stdio: ['ignore', 'pipe', 'pipe']});
    return new Promise((resolve, reject) => {
        let out = '';
        child.stdout.on('data', (chunk) => {
            out += chunk;
            const m = /^flushpoint web: serving (.*) at (http:\/\/127\.0\.0\.1:\d+\/)\n/.exec(out);
            if (m) resolve({child, dir: m[1], url: m[2], line: out});
        });
        child.on('exit', (code) => reject(new Error('web-serve exited with ' + code)));
    });
}

function exitOf(child) {
    return new Promise((resolve) => child.on('exit', (code, signal) => resolve({code, signal})));
}

test('web-serve answers with the right types and keeps the page and worker fresh', async () => {
    const out = path.join(tempDir(), 'web');
    assert.equal(stage(fakeBuild(), out).status, 0);
    const server = await startServer(out);
    try {
        assert.equal(server.dir, out);
        const cases = [
            {file: '', type: 'text/html; charset=utf-8', fresh: true},
            {file: 'index.html?bot&seed=3', type: 'text/html; charset=utf-8', fresh: true},
            {file: 'sw.js', type: 'text/javascript; charset=utf-8', fresh: true},
            {file: 'shell.js', type: 'text/javascript; charset=utf-8'},
            {file: 'flushpoint.wasm', type: 'application/wasm'},
            {file: 'flushpoint.data', type: 'application/octet-stream'},
            {file: 'manifest.webmanifest', type: 'application/manifest+json; charset=utf-8'},
            {file: 'icons/icon-192.png', type: 'image/png'},
        ];
        for (const c of cases) {
            const response = await fetch(server.url + c.file);
            assert.equal(response.status, 200, c.file);
            assert.equal(response.headers.get('content-type'), c.type, c.file);
            if (c.fresh) assert.equal(response.headers.get('cache-control'), 'no-cache', c.file);
            await response.arrayBuffer();
        }
        assert.equal((await fetch(server.url + 'missing.js')).status, 404);
        assert.equal((await fetch(server.url + 'icons/')).status, 404, 'no folder listings');
    } finally {
        server.child.kill('SIGTERM');
    }
    assert.deepEqual(await exitOf(server.child), {code: 0, signal: null}, 'SIGTERM is a clean stop');
});

test('web-serve refuses a missing folder and a bad port', () => {
    const cases = [
        {args: [path.join(tempDir(), 'nowhere')], says: /not a folder/},
        {args: [tempDir(), 'eighty'], says: /not a port/},
    ];
    for (const c of cases) {
        const result = spawnSync('python3', [SERVE, ...c.args], {encoding: 'utf8'});
        assert.equal(result.status, 2, c.args.join(' '));
        assert.match(result.stderr, c.says);
        assert.equal(result.stdout, '');
    }
});
