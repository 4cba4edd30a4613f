// The page's report hashes every image as it stood before the run, though it
// takes those hashes only at the end: an image the run writes has the hash of
// the bytes it was given before, and of what the run made of it after.
import assert from 'node:assert/strict';
import { spawnSync } from 'node:child_process';
import crypto from 'node:crypto';
import fs from 'node:fs';
import os from 'node:os';
import path from 'node:path';
import { test } from 'node:test';
import zlib from 'node:zlib';
import { Browser, clockEpoch, demoDisks, nativeBinary, pageUrl, site } from './web_support.mjs';

const kInstall = `Enter Enter Y insert A: 2 Enter Enter N insert A: 3 Enter Y insert A: 4 Enter N`;
const sha256 = bytes => crypto.createHash('sha256').update(bytes).digest('hex');

// A freshly formatted 8 MB hard-disk image, made by the native program.
function blankHardDisk() {
  const dir = fs.mkdtempSync(path.join(os.tmpdir(), 'tarn-web-report-'));
  const r = spawnSync(nativeBinary, ['-A', path.join(site, 'demo/program.img.gz'), '-C', 'hd.img,new,size=8M',
                                     '--keys', '/dev/null'], { cwd: dir, env: { ...process.env, SOURCE_DATE_EPOCH: clockEpoch } });
  assert.equal(r.status, 75, String(r.stderr));
  const image = fs.readFileSync(path.join(dir, 'hd.img'));
  fs.rmSync(dir, { recursive: true, force: true });
  return image;
}

test('the report hashes each image as given before the run and as written after it', async () => {
  const blank = blankHardDisk();
  const media = demoDisks.map(d => ({ path: `A/${d}.img.gz`,
                                      bytes: fs.readFileSync(path.join(site, 'demo', d + '.img.gz')).toString('base64') }));
  media.push({ path: 'hd.img.gz', bytes: zlib.gzipSync(blank).toString('base64') });
  const args = [...demoDisks.flatMap(d => ['-A', `A/${d}.img.gz`]), '-C', 'hd.img.gz', '--report', 'report.json'];
  const b = await Browser.launch();
  try {
    await b.page('Page.navigate', { url: pageUrl({ keys: '' }) });
    await b.until(`self.Tarninst !== undefined && document.body.dataset.status !== 'loading'`);
    const result = JSON.parse(await b.evaluate(`(async () => {
      const bytes = t => Uint8Array.from(atob(t), c => c.charCodeAt(0));
      const media = ${JSON.stringify(media)}.map(m => ({ path: m.path, bytes: bytes(m.bytes) }));
      const { status, report, files } = await Tarninst.run({ media, args: ${JSON.stringify(args)},
                                                             keys: ${JSON.stringify(kInstall)} }).done;
      const image = files.find(f => f.path === 'hd.img.gz').bytes;
      const hex = new Uint8Array(await crypto.subtle.digest('SHA-256', image));
      return JSON.stringify({ status, report, after: [...hex].map(x => x.toString(16).padStart(2, '0')).join('') });
    })()`));
    assert.equal(result.status, 0);
    const hd = result.report.media.find(m => m.path === 'hd.img.gz');
    assert.equal(hd.written, true);
    assert.equal(hd.sha256_before, sha256(blank));
    assert.equal(hd.sha256_after, result.after);
    assert.notEqual(hd.sha256_after, hd.sha256_before);
    for (const d of demoDisks) {
      const disk = result.report.media.find(m => m.path === `A/${d}.img.gz`);
      const unpacked = zlib.gunzipSync(fs.readFileSync(path.join(site, 'demo', d + '.img.gz')));
      assert.equal(disk.sha256_before, sha256(unpacked), d);
      assert.equal(disk.sha256_after, disk.sha256_before, d);
    }
  } finally {
    await b.close();
  }
});
