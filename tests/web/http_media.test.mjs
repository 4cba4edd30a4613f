// The page over a static host, with media from URLs of each kind: a gzip
// file (unpacked as it arrives), a zip archive and a plain image end as the
// native run on the same disks does.
import assert from 'node:assert/strict';
import fs from 'node:fs';
import os from 'node:os';
import path from 'node:path';
import { test } from 'node:test';
import zlib from 'node:zlib';
import { Browser, clockEpoch, demoArgs, demoWork, runNative, serve, site } from './web_support.mjs';

const kInstall = `Enter Enter Y insert A: 2 Enter Enter N insert A: 3 Enter Y insert A: 4 Enter N`;

// A zip archive of one member, deflated.
function zipOf(name, bytes) {
  const packed = zlib.deflateRawSync(bytes), nameBytes = Buffer.from(name);
  const crc = crc32(bytes);
  const fields = (sig, central) => {
    const h = Buffer.alloc(central ? 46 : 30);
    h.writeUInt32LE(sig, 0);
    let at = central ? 6 : 4;
    if (central) h.writeUInt16LE(20, 4);
    h.writeUInt16LE(20, at); h.writeUInt16LE(8, at + 4);
    h.writeUInt32LE(crc, at + 10); h.writeUInt32LE(packed.length, at + 14); h.writeUInt32LE(bytes.length, at + 18);
    h.writeUInt16LE(nameBytes.length, at + 22);
    return Buffer.concat([h, nameBytes]);
  };
  const local = fields(0x04034b50, false), central = fields(0x02014b50, true);
  const end = Buffer.alloc(22);
  end.writeUInt32LE(0x06054b50, 0);
  end.writeUInt16LE(1, 8); end.writeUInt16LE(1, 10);
  end.writeUInt32LE(central.length, 12); end.writeUInt32LE(local.length + packed.length, 16);
  return Buffer.concat([local, packed, central, end]);
}

function crc32(bytes) {
  let c = ~0;
  for (const x of bytes) {
    c ^= x;
    for (let k = 0; k < 8; k++) c = c & 1 ? 0xedb88320 ^ (c >>> 1) : c >>> 1;
  }
  return ~c >>> 0;
}

test('media from URLs, gzip, zip and plain, end as the native run does', async () => {
  const media = fs.mkdtempSync(path.join(os.tmpdir(), 'tarn-web-media-'));
  const plain = d => zlib.gunzipSync(fs.readFileSync(path.join(site, 'demo', d + '.img.gz')));
  fs.writeFileSync(path.join(media, 'program.img'), plain('program'));
  fs.writeFileSync(path.join(media, 'printer.zip'), zipOf('PRINTER.IMG', plain('printer')));
  fs.writeFileSync(path.join(media, 'sample.img'), plain('sample'));
  const native = runNative(demoWork(), demoArgs(), kInstall);
  assert.equal(native.status, 0);
  const server = await serve([['/media/', media], ['/', site]]);
  const b = await Browser.launch();
  try {
    const q = new URLSearchParams([['A', 'media/program.img'], ['A', 'media/printer.zip'], ['A', 'demo/utility.img.gz'],
                                   ['A', 'media/sample.img'], ['keys', kInstall], ['clock', clockEpoch]]);
    await b.page('Page.navigate', { url: `http://127.0.0.1:${server.address().port}/index.html?${q}` });
    await b.until(`/^[0-9]+$/.test(document.body?.dataset.status)`, 60000);
    assert.equal(await b.evaluate('document.body.dataset.status'), '0');
    assert.equal(await b.evaluate(`document.getElementById('screen').textContent`), native.screen);
  } finally {
    await b.close();
    server.close();
    fs.rmSync(media, { recursive: true, force: true });
  }
});
