// Runs the browser tests one file at a time, each in a node --test process of its own: every file
// starts its own server and Chromium, and one at a time keeps two of them from competing for the
// machine. (Node 18, Debian's, has no --test-concurrency.)

import { spawnSync } from 'node:child_process';
import { readdirSync } from 'node:fs';
import path from 'node:path';
import { fileURLToPath } from 'node:url';

const dir = path.join(path.dirname(fileURLToPath(import.meta.url)), 'test');
const only = process.argv.slice(2);
const files = readdirSync(dir)
    .filter(f => f.endsWith('.test.mjs'))
    .filter(f => only.length === 0 || only.some(o => f.includes(o)))
    .sort();
const failed = [];
for (const f of files) {
    const r = spawnSync(process.execPath, ['--test', path.join(dir, f)], { stdio: 'inherit' });
    if (r.status !== 0) failed.push(f);
}
if (failed.length > 0) {
    console.error(`browser tests: ${failed.length} of ${files.length} files failed: ${failed.join(', ')}`);
    process.exit(1);
}
console.log(`browser tests: all ${files.length} files passed`);
