// The demo installation under node (build-web/tarninst-node) and natively
// (build/tarninst), on the same media with the same key script and clock:
// the installed trees with their dates, the written images, the final
// screens and the reports are the same bytes.
import assert from 'node:assert/strict';
import { spawnSync } from 'node:child_process';
import fs from 'node:fs';
import os from 'node:os';
import path from 'node:path';
import { test } from 'node:test';
import { clockEpoch, nativeBinary, root } from './web_support.mjs';

const nodeBinary = path.join(root, 'build-web/tarninst-node');
const demoTool = path.join(root, 'build/tarn_demo');
const kClear = 'Backspace '.repeat(8);

const kOntoC = `Enter Enter Y insert A: 2 Enter Enter N insert A: 3 Enter Y insert A: 4 Enter N`;
const kOnto360K = `Enter ${kClear} "B:" Enter Enter Enter Enter Enter N Enter Y Enter N`;

const cases = [
  { name: 'onto C:, a host folder', keys: kOntoC, fixed: ['-C', 'C'], made: ['C/'] },
  {
    name: 'onto three new 360K images in drive B:',
    keys: kOnto360K,
    fixed: ['--auto-disks', '-B', 'b1.img,new,format=360K', '-B', 'b2.img,new,format=360K',
            '-B', 'b3.img,new,format=360K'],
    made: ['b1.img', 'b2.img', 'b3.img'],
  },
  { name: 'onto a new 32 MB hard-disk image', keys: kOntoC, fixed: ['-C', 'hd.img,new,size=32M'], made: ['hd.img'] },
];

// Every file under dir with its bytes and modification time, and every folder.
function tree(dir, prefix = '', out = {}) {
  for (const name of fs.readdirSync(dir).sort()) {
    const full = path.join(dir, name), st = fs.statSync(full);
    if (st.isDirectory()) {
      out[prefix + name + '/'] = 'folder';
      tree(full, prefix + name + '/', out);
    } else {
      out[prefix + name] = { mtime: st.mtimeMs, bytes: fs.readFileSync(full).toString('base64') };
    }
  }
  return out;
}

function run(binary, c) {
  const dir = fs.mkdtempSync(path.join(os.tmpdir(), 'tarn-node-demo-'));
  spawnSync(demoTool, [path.join(dir, 'disks')]);
  if (c.made.includes('C/')) fs.mkdirSync(path.join(dir, 'C'));
  fs.writeFileSync(path.join(dir, 'keys.txt'), c.keys);
  const args = [];
  for (const d of ['program', 'printer', 'utility', 'sample'])
    args.push('-A', `disks/${d},label=${d.toUpperCase()},ro`);
  args.push(...c.fixed, '--keys', 'keys.txt', '--screen', 'screen.txt', '--report', 'report.json');
  const r = spawnSync(binary, args, { cwd: dir, encoding: 'utf8',
                                      env: { ...process.env, SOURCE_DATE_EPOCH: clockEpoch, TZ: 'UTC' } });
  const made = {};
  for (const m of c.made) {
    const p = path.join(dir, m);
    made[m] = m.endsWith('/') ? tree(p) : fs.readFileSync(p).toString('base64');
  }
  return { status: r.status, stderr: r.stderr, made, screen: fs.readFileSync(path.join(dir, 'screen.txt'), 'utf8'),
           report: fs.readFileSync(path.join(dir, 'report.json'), 'utf8') };
}

for (const c of cases) {
  test(`the demo ${c.name} is the native run's, byte for byte`, () => {
    const native = run(nativeBinary, c), web = run(nodeBinary, c);
    assert.equal(native.status, 0, native.stderr);
    assert.equal(web.status, native.status, web.stderr);
    assert.ok(native.screen.includes('Installation complete'));
    assert.equal(web.screen, native.screen);
    assert.equal(web.report, native.report);
    assert.deepEqual(web.made, native.made);
  });
}
