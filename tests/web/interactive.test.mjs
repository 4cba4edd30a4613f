// A whole interactive installation in the page, driven by real key events
// through the DevTools protocol: a typed destination, Alt-H, the disks changed
// with the page's disk controls. The destination it offers as a zip holds the
// native run's tree, bytes and dates.
import assert from 'node:assert/strict';
import path from 'node:path';
import { test } from 'node:test';
import { Browser, demoArgs, demoWork, pageUrl, readTree, readZip, runNative } from './web_support.mjs';

// What the user does below, as a key script for the native run.
const kSameKeys = `Enter Backspace Backspace Backspace Backspace Backspace "DEMO" Enter Y
  insert A: 2 Enter Alt-H Enter Enter N insert A: 3 Enter Y insert A: 4 Enter N`;

const kKeys = {
  Enter: { key: 'Enter', code: 'Enter', windowsVirtualKeyCode: 13, text: '\r' },
  Backspace: { key: 'Backspace', code: 'Backspace', windowsVirtualKeyCode: 8 },
};

async function press(b, name, modifiers = 0) {
  const k = kKeys[name] || { key: name, code: 'Key' + name.toUpperCase(), windowsVirtualKeyCode: name.toUpperCase().charCodeAt(0),
                             text: modifiers ? undefined : name };
  await b.page('Input.dispatchKeyEvent', { type: k.text ? 'keyDown' : 'rawKeyDown', modifiers, ...k });
  await b.page('Input.dispatchKeyEvent', { type: 'keyUp', modifiers, key: k.key, code: k.code, windowsVirtualKeyCode: k.windowsVirtualKeyCode });
}

const shows = text => `(document.getElementById('screen')?.textContent || '').includes(${JSON.stringify(text)}) &&
  document.body.dataset.status === 'waiting'`;

// Picks medium n (1-based) of A:'s box in the page's disk control.
async function insert(b, n) {
  await b.evaluate(`(() => { const s = document.querySelector('select[data-drive="A"]');
    s.value = '${n - 1}'; s.dispatchEvent(new Event('change')); })()`);
  await b.until(`document.getElementById('status').textContent.includes('${n}/4')`);
}

test('an interactive installation in the page equals the native one', async () => {
  const b = await Browser.launch();
  try {
    await b.page('Page.navigate', { url: pageUrl({}) });
    await b.until(shows('Welcome'));
    await press(b, 'Enter');
    await b.until(shows('C:\\TARN3'));
    for (let i = 0; i < 5; i++) await press(b, 'Backspace');
    for (const ch of 'DEMO') await press(b, ch, 8 /* Shift */);
    await press(b, 'Enter');
    await b.until(shows('(Y/N)'));
    await press(b, 'y');
    await b.until(shows('Place Printer Disk in drive A:'));
    await insert(b, 2);
    await press(b, 'Enter');
    await b.until(shows('Select Printer'));
    await press(b, 'h', 1 /* Alt */);
    await b.until(shows('Choose your printer'));
    await press(b, 'Enter');
    await b.until(shows('Select Printer'));
    await press(b, 'Enter');
    await b.until(shows('additional printers'));
    await press(b, 'n');
    await b.until(shows('Utilit'));
    await insert(b, 3);
    await press(b, 'Enter');
    await b.until(shows('(Y/N)'));
    await press(b, 'y');
    await b.until(shows('Sample'));
    await insert(b, 4);
    await press(b, 'Enter');
    await b.until(shows('README'));
    await press(b, 'n');
    await b.until(`document.body.dataset.status === '0'`);

    // The zip the page offers for download, as the visitor would save it.
    const zip = await b.evaluate(`(async () => {
      const link = document.querySelector('#results a[download="destination.zip"]');
      const bytes = new Uint8Array(await (await fetch(link.href)).arrayBuffer());
      let s = ''; for (const x of bytes) s += String.fromCharCode(x); return btoa(s); })()`);
    const work = demoWork();
    const native = runNative(work, demoArgs(), kSameKeys);
    assert.equal(native.status, 0);
    const page = readZip(Buffer.from(zip, 'base64'));
    const tree = readTree(path.join(work, 'C'));
    assert.deepEqual([...page.keys()].sort(), [...tree.keys()].sort());
    assert.ok(tree.size > 20, 'the installation wrote its files');
    for (const [name, f] of tree) {
      if (f.dir) continue;
      const p = page.get(name);
      assert.ok(Buffer.compare(p.bytes, f.bytes) === 0, name + ': the same bytes');
      assert.equal(p.date, f.date, name + ': the same date');
      assert.equal(p.time, f.time, name + ': the same time');
    }
  } finally {
    await b.close();
  }
});
