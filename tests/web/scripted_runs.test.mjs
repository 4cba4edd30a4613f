// Scripted runs of the page from file://: its status and its text mirror are
// the native run's status and --screen text, and its canvas is the native PNG
// of the same screen, pixel for pixel.
import assert from 'node:assert/strict';
import { test } from 'node:test';
import { decodePng, demoArgs, demoWork, domPre, domStatus, dumpDom, pageUrl, runNative } from './web_support.mjs';

const kInstall = `Enter Enter Y insert A: 2 Enter Enter N insert A: 3 Enter Y insert A: 4 Enter N`;

const cases = [
  { name: 'a complete installation', keys: kInstall, status: 0 },
  { name: 'Ctrl-C at the destination', keys: 'Enter Ctrl-C', status: 0 },
  { name: 'Abort in the critical-error box',
    keys: 'Enter Enter Y expect "Place Printer Disk in drive A:" eject A: Enter expect "Retry or Abort:" a', status: 1 },
  { name: 'keys that run out', keys: 'Enter', status: 75 },
  { name: 'an expect the screen does not meet', keys: 'expect "No such text" Enter', status: 65 },
];

for (const c of cases) {
  test(c.name + ' ends as the native run does', () => {
    const native = runNative(demoWork(), demoArgs(), c.keys);
    assert.equal(native.status, c.status);
    // A key delay: the run sleeps at every key, so that the page's stack is
    // unwound and wound up again at each wait, the critical-error box's too.
    const dom = dumpDom(pageUrl({ keys: c.keys, delay: '1' }));
    assert.equal(domStatus(dom), String(c.status));
    assert.equal(domPre(dom, 'screen'), native.screen);
  });
}

// Each adapter's raster, with its own font and palette, and the plain picture.
const pictures = [[], ['--display', 'mono'], ['--display', 'cga'], ['--picture', 'plain']];

for (const extra of pictures) {
  test(`the canvas is the native PNG of the same screen (${extra.join(' ') || 'colour'})`, () => {
    // The screen of the printer list, with its box, colours and highlighted row.
    const keys = 'Enter Enter Y insert A: 2 Enter Down';
    const native = runNative(demoWork(), [...demoArgs(), ...extra], keys, 'screen.png');
    const png = decodePng(native.screen);
    const dom = dumpDom(pageUrl({ keys, pixels: '1', args: extra.join(' ') }));
    assert.equal(domStatus(dom), String(native.status));
    const canvas = Buffer.from(domPre(dom, 'pixels'), 'base64');
    assert.equal(canvas.length, png.width * png.height * 4);
    let differing = 0;
    for (let i = 0; i < canvas.length; i += 4)
      if (canvas.readUInt32LE(i) !== png.rgba.readUInt32LE(i)) differing++;
    assert.equal(differing, 0);
  });
}
