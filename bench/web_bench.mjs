// The page's benchmark line: the gzip bytes of each file it loads before its
// first screen (over a static host, and from file://, where the module comes
// as a script) and their sums, and the time from navigation to the first key
// wait, the median of seven loads of each kind. Run after scripts/web.sh:
//   node bench/web_bench.mjs
import fs from 'node:fs';
import http from 'node:http';
import path from 'node:path';
import zlib from 'node:zlib';
import { Browser, site } from '../tests/web/web_support.mjs';

const kLoads = 7;
const kGoalBytes = 320 * 1024;
const served = ['index.html', 'page.css', 'tarninst.js', 'page.js', 'tarninst-module.js', 'tarninst-module.wasm', 'font.bin'];
const fromFile = ['index.html', 'page.css', 'tarninst.js', 'page.js', 'tarninst-module.js', 'tarninst-module.wasm.js', 'font.js'];

function gzipBytes(name) {
  return zlib.gzipSync(fs.readFileSync(path.join(site, name)), { level: 9 }).length;
}

function sizes(label, names) {
  let sum = 0;
  const parts = names.map(n => { const b = gzipBytes(n); sum += b; return `${n} ${b}`; });
  console.log(`${label}: ${parts.join(', ')}; sum ${sum} B gzip (${(sum / 1024).toFixed(1)} KB, goal <= 320 KB: ${sum <= kGoalBytes ? 'met' : 'MISSED'})`);
  return sum <= kGoalBytes;
}

const types = { '.html': 'text/html', '.css': 'text/css', '.js': 'text/javascript', '.wasm': 'application/wasm' };
function serve() {
  const server = http.createServer((req, res) => {
    const file = path.join(site, decodeURIComponent(new URL(req.url, 'http://x').pathname));
    if (!file.startsWith(site) || !fs.existsSync(file) || fs.statSync(file).isDirectory()) { res.writeHead(404); res.end(); return; }
    res.writeHead(200, { 'Content-Type': types[path.extname(file)] || 'application/octet-stream' });
    fs.createReadStream(file).pipe(res);
  });
  return new Promise(resolve => server.listen(0, '127.0.0.1', () => resolve(server)));
}

async function firstKeyWait(b, url) {
  const times = [];
  for (let i = 0; i < kLoads; i++) {
    await b.page('Page.navigate', { url: 'about:blank' });
    await b.page('Page.navigate', { url });
    await b.until(`document.body && document.body.dataset.firstKeyWait !== undefined`, 30000);
    times.push(Number(await b.evaluate('document.body.dataset.firstKeyWait')));
  }
  times.sort((a, c) => a - c);
  return { median: times[kLoads >> 1], all: times };
}

// The goal is for what a visitor downloads; from file:// nothing is downloaded.
const ok = sizes('static host', served);
sizes('file://', fromFile);
const server = await serve();
const b = await Browser.launch();
try {
  const httpTimes = await firstKeyWait(b, `http://127.0.0.1:${server.address().port}/index.html`);
  const fileTimes = await firstKeyWait(b, 'file://' + path.join(site, 'index.html'));
  console.log(`first key wait after navigation, median of ${kLoads}: static host ${httpTimes.median} ms ` +
              `(${httpTimes.all.join(' ')}), file:// ${fileTimes.median} ms (${fileTimes.all.join(' ')}); goal < 141 ms: ` +
              (httpTimes.median < 141 ? 'met' : 'MISSED'));
  if (!ok || httpTimes.median >= 141) process.exitCode = 1;
} finally {
  await b.close();
  server.close();
}
