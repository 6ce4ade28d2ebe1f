// Runs the Khronos glTF validator over every .glb under the models folder (argument 1, default
// <repo>/assets/models) and fails on any error; warnings and infos are printed, not failed.
import { readdir, readFile } from 'node:fs/promises';
import path from 'node:path';
import { fileURLToPath } from 'node:url';
import validator from 'gltf-validator';

const here = path.dirname(fileURLToPath(import.meta.url));
const dir = process.argv[2] ?? path.join(here, '..', '..', 'assets', 'models');
const files = (await readdir(dir)).filter((f) => f.endsWith('.glb')).sort();
if (files.length === 0) {
  console.error(`validate: no .glb files in ${dir}`);
  process.exit(1);
}
let failed = 0;
for (const file of files) {
  const bytes = new Uint8Array(await readFile(path.join(dir, file)));
  const report = await validator.validateBytes(bytes, { uri: file, maxIssues: 50 });
  const { numErrors, numWarnings, numInfos, messages } = report.issues;
  for (const m of messages.filter((m) => m.severity <= 1))
    console.log(`${file}: ${m.severity === 0 ? 'error' : 'warning'} ${m.code} ${m.pointer ?? ''}: ${m.message}`);
  console.log(`${file}: ${numErrors} errors, ${numWarnings} warnings, ${numInfos} infos`);
  if (numErrors > 0) failed += 1;
}
console.log(`validate: ${files.length} files, ${failed} with errors`);
process.exit(failed > 0 ? 1 : 0);
