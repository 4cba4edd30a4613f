// What the page's tests share: the built site, native runs of the same media,
// headless Chromium from file:// (a DOM dump, or a DevTools client on its
// pipe), and readers of PNG and zip files.
import { spawn, spawnSync } from 'node:child_process';
import fs from 'node:fs';
import http from 'node:http';
import os from 'node:os';
import path from 'node:path';
import zlib from 'node:zlib';

export const root = path.resolve(path.dirname(new URL(import.meta.url).pathname), '../..');
export const site = path.join(root, 'build-web/site');
export const nativeBinary = path.join(root, 'build/tarninst');
export const browser = process.env.TARN_BROWSER || 'chromium-headless-shell';
// A fixed clock, so that the page and the native run date their files alike.
export const clockEpoch = '738927000';
export const demoDisks = ['program', 'printer', 'utility', 'sample'];

// The page's command line for the demo (page.js builds the same one).
export function demoArgs() {
  const args = [];
  for (const d of demoDisks) args.push('-A', `A/${d}.img.gz`);
  return args.concat(['-C', 'C']);
}

// A scratch folder laid out as the page lays out its in-memory files.
export function demoWork() {
  const dir = fs.mkdtempSync(path.join(os.tmpdir(), 'tarn-web-'));
  fs.mkdirSync(path.join(dir, 'A'));
  fs.mkdirSync(path.join(dir, 'C'));
  for (const d of demoDisks)
    fs.copyFileSync(path.join(site, 'demo', d + '.img.gz'), path.join(dir, 'A', d + '.img.gz'));
  return dir;
}

// The native program on those files; screen is the --screen file (a .png is read as bytes).
export function runNative(dir, args, keys, screen = 'screen.txt') {
  fs.writeFileSync(path.join(dir, 'keys.txt'), keys);
  const r = spawnSync(nativeBinary, [...args, '--keys', 'keys.txt', '--screen', screen],
                      { cwd: dir, env: { ...process.env, SOURCE_DATE_EPOCH: clockEpoch, TZ: 'UTC' } });
  const bytes = fs.readFileSync(path.join(dir, screen));
  return { status: r.status, screen: screen.endsWith('.png') ? bytes : bytes.toString('utf8') };
}

export function pageUrl(params) {
  const q = new URLSearchParams({ clock: clockEpoch, ...params });
  return 'file://' + path.join(site, 'index.html') + '?' + q.toString();
}

// A static host on 127.0.0.1 for folders: roots are [prefix, dir] pairs, and a
// path is served from the first dir under whose prefix it is and that has it.
const kTypes = { '.html': 'text/html', '.css': 'text/css', '.js': 'text/javascript', '.wasm': 'application/wasm' };
export function serve(roots) {
  const server = http.createServer((req, res) => {
    const wanted = decodeURIComponent(new URL(req.url, 'http://x').pathname);
    for (const [prefix, dir] of roots) {
      if (!wanted.startsWith(prefix)) continue;
      const file = path.join(dir, wanted.slice(prefix.length));
      if (!file.startsWith(dir) || !fs.existsSync(file) || fs.statSync(file).isDirectory()) continue;
      res.writeHead(200, { 'Content-Type': kTypes[path.extname(file)] || 'application/octet-stream' });
      fs.createReadStream(file).pipe(res);
      return;
    }
    res.writeHead(404);
    res.end();
  });
  return new Promise(resolve => server.listen(0, '127.0.0.1', () => resolve(server)));
}

const browserFlags = ['--no-sandbox', '--disable-gpu', '--no-first-run', '--user-data-dir=' + os.tmpdir() + '/tarn-web-profile-' + process.pid];

// The page's DOM once the run has ended (a scripted run needs no input).
export function dumpDom(url) {
  const r = spawnSync(browser, [...browserFlags, '--virtual-time-budget=60000', '--dump-dom', url],
                      { encoding: 'utf8', maxBuffer: 64 << 20, env: { ...process.env, TZ: 'UTC' }, timeout: 120000 });
  if (r.status !== 0) throw new Error(browser + ' failed: ' + r.stderr.slice(-2000));
  return r.stdout;
}

function unescapeHtml(text) {
  return text.replace(/&lt;/g, '<').replace(/&gt;/g, '>').replace(/&quot;/g, '"').replace(/&#39;/g, "'").replace(/&amp;/g, '&');
}

export function domStatus(dom) {
  const m = /<body[^>]*data-status="([^"]*)"/.exec(dom);
  return m ? m[1] : null;
}

export function domPre(dom, id) {
  const m = new RegExp('<pre id="' + id + '"[^>]*>([\\s\\S]*?)</pre>').exec(dom);
  return m ? unescapeHtml(m[1]) : null;
}

// A PNG's pixels as RGBA: 8-bit RGB(A) and palette images of any depth.
export function decodePng(bytes) {
  let at = 8, width = 0, height = 0, depth = 0, type = 0, palette = null;
  const idat = [];
  while (at < bytes.length) {
    const len = bytes.readUInt32BE(at), kind = bytes.toString('latin1', at + 4, at + 8);
    const data = bytes.subarray(at + 8, at + 8 + len);
    if (kind === 'IHDR') [width, height, depth, type] = [data.readUInt32BE(0), data.readUInt32BE(4), data[8], data[9]];
    if (kind === 'PLTE') palette = data;
    if (kind === 'IDAT') idat.push(data);
    at += 12 + len;
  }
  const raw = zlib.inflateSync(Buffer.concat(idat));
  const channels = { 2: 3, 6: 4, 3: 1 }[type];
  const bpp = Math.max(1, (channels * depth) >> 3), stride = (width * channels * depth + 7) >> 3;
  const rows = [];
  let prev = Buffer.alloc(stride);
  for (let y = 0; y < height; y++) {
    const f = raw[y * (stride + 1)], line = Buffer.from(raw.subarray(y * (stride + 1) + 1, (y + 1) * (stride + 1)));
    for (let i = 0; i < stride; i++) {
      const a = i >= bpp ? line[i - bpp] : 0, b = prev[i], c = i >= bpp ? prev[i - bpp] : 0;
      const p = a + b - c, pa = Math.abs(p - a), pb = Math.abs(p - b), pc = Math.abs(p - c);
      const pred = [0, a, b, (a + b) >> 1, pa <= pb && pa <= pc ? a : pb <= pc ? b : c][f];
      line[i] = (line[i] + pred) & 255;
    }
    rows.push(line);
    prev = line;
  }
  const out = Buffer.alloc(width * height * 4);
  for (let y = 0; y < height; y++) {
    for (let x = 0; x < width; x++) {
      const o = (y * width + x) * 4, line = rows[y];
      if (type === 3) {
        const bit = x * depth, v = (line[bit >> 3] >> (8 - depth - (bit & 7))) & ((1 << depth) - 1);
        out[o] = palette[v * 3]; out[o + 1] = palette[v * 3 + 1]; out[o + 2] = palette[v * 3 + 2]; out[o + 3] = 255;
      } else {
        out[o] = line[x * channels]; out[o + 1] = line[x * channels + 1]; out[o + 2] = line[x * channels + 2];
        out[o + 3] = channels === 4 ? line[x * channels + 3] : 255;
      }
    }
  }
  return { width, height, rgba: out };
}

// The entries of a stored zip: path to {bytes, date, time} (DOS packed); a
// folder's name ends in /.
export function readZip(bytes) {
  const files = new Map();
  let at = 0;
  while (bytes.readUInt32LE(at) === 0x04034b50) {
    const time = bytes.readUInt16LE(at + 10), date = bytes.readUInt16LE(at + 12);
    const size = bytes.readUInt32LE(at + 18), nameLen = bytes.readUInt16LE(at + 26), extra = bytes.readUInt16LE(at + 28);
    const name = bytes.toString('utf8', at + 30, at + 30 + nameLen);
    const start = at + 30 + nameLen + extra;
    files.set(name, { bytes: bytes.subarray(start, start + size), date, time });
    at = start + size;
  }
  return files;
}

// Every file and folder of a host tree: path to {bytes, date, time} as a
// stored zip dates them (local time, 2-second steps); a folder's path ends in
// / and it is {dir: true}.
export function readTree(dir, prefix = '', out = new Map()) {
  for (const name of fs.readdirSync(dir).sort()) {
    const full = path.join(dir, name), st = fs.statSync(full);
    if (st.isDirectory()) {
      // A folder's date is the host's, of its last change: only its name counts.
      out.set(prefix + name + '/', { dir: true });
      readTree(full, prefix + name + '/', out);
      continue;
    }
    const d = st.mtime;
    out.set(prefix + name, {
      bytes: fs.readFileSync(full),
      date: ((d.getFullYear() - 1980) << 9) | ((d.getMonth() + 1) << 5) | d.getDate(),
      time: (d.getHours() << 11) | (d.getMinutes() << 5) | (d.getSeconds() >> 1),
    });
  }
  return out;
}

// Headless Chromium driven through the DevTools protocol on its pipe
// (--remote-debugging-pipe: commands on descriptor 3, answers on 4).
export class Browser {
  static async launch() {
    // In a process group of its own: the distribution's command is a script
    // that starts the browser as its child.
    const child = spawn(browser, [...browserFlags, '--remote-debugging-pipe', 'about:blank'],
                        { stdio: ['ignore', 'ignore', 'ignore', 'pipe', 'pipe'], env: { ...process.env, TZ: 'UTC' },
                          detached: true });
    const b = new Browser(child);
    const { targetInfos } = await b.send('Target.getTargets');
    const page = targetInfos.find(t => t.type === 'page');
    const { sessionId } = await b.send('Target.attachToTarget', { targetId: page.targetId, flatten: true });
    b.session = sessionId;
    await b.send('Runtime.enable', {}, sessionId);
    return b;
  }

  constructor(child) {
    this.child = child;
    this.next = 1;
    this.pending = new Map();
    let buffered = '';
    child.stdio[4].on('data', chunk => {
      buffered += chunk.toString('utf8');
      let end;
      while ((end = buffered.indexOf('\0')) >= 0) {
        const message = JSON.parse(buffered.slice(0, end));
        buffered = buffered.slice(end + 1);
        const waiter = this.pending.get(message.id);
        if (!waiter) continue;
        this.pending.delete(message.id);
        if (message.error) waiter.reject(new Error(JSON.stringify(message.error)));
        else waiter.resolve(message.result);
      }
    });
  }

  send(method, params = {}, sessionId = undefined) {
    const id = this.next++;
    const message = { id, method, params };
    if (sessionId) message.sessionId = sessionId;
    this.child.stdio[3].write(JSON.stringify(message) + '\0');
    return new Promise((resolve, reject) => this.pending.set(id, { resolve, reject }));
  }

  page(method, params) { return this.send(method, params, this.session); }

  async evaluate(expression) {
    const r = await this.page('Runtime.evaluate', { expression, awaitPromise: true, returnByValue: true });
    if (r.exceptionDetails) throw new Error(r.exceptionDetails.exception?.description || r.exceptionDetails.text);
    return r.result.value;
  }

  // Waits until expression is true (polled), at most timeoutMs.
  async until(expression, timeoutMs = 20000) {
    const end = Date.now() + timeoutMs;
    while (Date.now() < end) {
      if (await this.evaluate(expression)) return;
      await new Promise(r => setTimeout(r, 20));
    }
    throw new Error('timed out waiting for ' + expression + '; screen:\n' + await this.evaluate('document.getElementById("screen").textContent'));
  }

  // Asks the browser to close, and ends what is left of its processes.
  async close() {
    const child = this.child;
    const closed = child.exitCode !== null || child.signalCode !== null ? Promise.resolve()
                 : new Promise(resolve => child.once('exit', resolve));
    await Promise.race([this.send('Browser.close').catch(() => {}), new Promise(r => setTimeout(r, 2000))]);
    try { process.kill(-child.pid, 'SIGKILL'); } catch (e) { /* already gone */ }
    await closed;
  }
}
