// The page's benchmark line: the gzip bytes of each file it loads before its
// first screen (over a static host, and from file://, where the module comes
// as a script) and their sums, and the time from navigation to the first key
// wait, the median of seven loads of each kind. Run after scripts/web.sh:
//   node bench/web_bench.mjs
// With TARN_DOSBOX_DIR naming the dist folder of the npm package "emulators"
// (DOSBox compiled to WebAssembly, unpacked on the local disk), DOSBox's first
// frame is measured in the same run, from the same static host, as the
// reference; without it the reference is the figure measured before, 141 ms.
import fs from 'node:fs';
import os from 'node:os';
import path from 'node:path';
import zlib from 'node:zlib';
import { Browser, serve, site } from '../tests/web/web_support.mjs';

const kLoads = 7;
const kGoalBytes = 320 * 1024;
const kEarlierDosboxMs = 141;
const dosboxDir = process.env.TARN_DOSBOX_DIR || '';
// An empty DOSBox that shows its prompt: its first frame is its first screen.
const dosboxPage = `<!DOCTYPE html><html><body><script src="emulators.js"></script><script>
emulators.pathPrefix = './';
emulators.dosboxDirect([{ dosboxConf: '[autoexec]\\necho ready\\n', jsdosConf: { version: '8' } }]).then(ci =>
  ci.events().onFrame(() => { document.body.dataset.firstFrame ??= String(Math.round(performance.now())); }));
</script></body></html>`;
const dosboxFiles = ['emulators.js', 'wdosbox.js', 'wdosbox.wasm'];
const served = ['index.html', 'page.css', 'tarninst.js', 'page.js', 'tarninst-module.js', 'tarninst-module.wasm'];
const fromFile = ['index.html', 'page.css', 'tarninst.js', 'page.js', 'tarninst-module.js', 'tarninst-module.wasm.js'];

function gzipBytes(dir, name) {
  return zlib.gzipSync(fs.readFileSync(path.join(dir, name)), { level: 9 }).length;
}

function sizes(label, names, dir = site, goal = false) {
  let sum = 0;
  const parts = names.map(n => { const b = gzipBytes(dir, n); sum += b; return `${n} ${b}`; });
  const said = goal ? `, goal <= 320 KB: ${sum <= kGoalBytes ? 'met' : 'MISSED'}` : '';
  console.log(`${label}: ${parts.join(', ')}; sum ${sum} B gzip (${(sum / 1024).toFixed(1)} KB${said})`);
  return sum <= kGoalBytes;
}

const kMarks = ['tarninst:module', 'tarninst:media', 'tarninst:run'];
const median = values => values.slice().sort((a, c) => a - c)[values.length >> 1];

// The median of kLoads navigations to url of the time the page puts in
// <body data-NAME> (ms after navigation), and of the times of the page's
// marks on the way there.
async function firstKeyWait(b, url, name = 'firstKeyWait') {
  const times = [], marks = kMarks.map(() => []);
  for (let i = 0; i < kLoads; i++) {
    await b.page('Page.navigate', { url: 'about:blank' });
    await b.page('Page.navigate', { url });
    await b.until(`document.body && document.body.dataset.${name} !== undefined`, 30000);
    times.push(Number(await b.evaluate(`document.body.dataset.${name}`)));
    const at = await b.evaluate(`${JSON.stringify(kMarks)}.map(m => performance.getEntriesByName(m)[0]?.startTime ?? NaN)`);
    at.forEach((t, k) => marks[k].push(t));
  }
  times.sort((a, c) => a - c);
  return { median: times[kLoads >> 1], all: times, marks: marks.map(median) };
}

// The goal is for what a visitor downloads; from file:// nothing is downloaded.
const ok = sizes('static host', served, site, true);
sizes('file://', fromFile);
// The reference page is served from a folder of its own, beside DOSBox's files.
const dosboxPageDir = fs.mkdtempSync(path.join(os.tmpdir(), 'tarn-bench-dosbox-'));
fs.writeFileSync(path.join(dosboxPageDir, 'index.html'), dosboxPage);
const server = await serve([['/dosbox/', dosboxPageDir], ...(dosboxDir ? [['/dosbox/', dosboxDir]] : []), ['/', site]]);
const b = await Browser.launch();
try {
  const host = `http://127.0.0.1:${server.address().port}`;
  let reference = kEarlierDosboxMs, referenceSaid = `DOSBox's ${kEarlierDosboxMs} ms measured before`;
  if (dosboxDir) {
    sizes('DOSBox (emulators package)', dosboxFiles, dosboxDir);
    const dosbox = await firstKeyWait(b, `${host}/dosbox/index.html`, 'firstFrame');
    reference = dosbox.median;
    referenceSaid = `DOSBox's first frame in this run, ${dosbox.median} ms (${dosbox.all.join(' ')})`;
  }
  const httpTimes = await firstKeyWait(b, `${host}/index.html`);
  const fileTimes = await firstKeyWait(b, 'file://' + path.join(site, 'index.html'));
  const met = httpTimes.median < reference;
  console.log(`first key wait after navigation, median of ${kLoads}: static host ${httpTimes.median} ms ` +
              `(${httpTimes.all.join(' ')}), file:// ${fileTimes.median} ms (${fileTimes.all.join(' ')}); ` +
              `goal sooner than ${referenceSaid}: ${met ? 'met' : 'MISSED'} ` +
              `(ratio ${(httpTimes.median / reference).toFixed(2)})`);
  const [module, media, run] = httpTimes.marks.map(t => t.toFixed(1));
  console.log(`on the way, static host, medians: module compiled ${module} ms, media unpacked ${media} ms, ` +
              `program started ${run} ms, first key wait ${httpTimes.median} ms`);
  if (!ok || !met) process.exitCode = 1;
} finally {
  await b.close();
  server.close();
  fs.rmSync(dosboxPageDir, { recursive: true, force: true });
}
