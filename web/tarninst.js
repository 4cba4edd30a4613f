// tarninst in a page: one script tag gives window.Tarninst.
//
//   const run = Tarninst.run({media, args, keys, canvas, onProgress});
//   run.type('Enter "C:\\TARN3" Enter');   // key script key names
//   run.screenText(); run.screenshot();    // text of the 25 rows; a PNG Blob
//   run.addEventListener('keywait', e => ...);
//   const {status, report, files} = await run.done;
//
// media: entries {path, bytes, mtime} (mtime in ms; a path ending in / is a
// directory) or {path, url}; gzip and zip files are unpacked here, as the
// module reads only plain images. args: the native command line over those
// paths. keys: a key script (an unattended run; the page shows it as it goes).
(function (global) {
  'use strict';
  const base = document.currentScript.src.replace(/[^/]*$/, '');
  const kWork = '/run';
  // The kinds of event the module takes at a key wait (web_events.h).
  const kKind = { key: 0, brk: 1, menu: 2, next: 3, auto: 4, stop: 5 };

  function pack(kind, drive, value) {
    return ((kind << 24) | ((drive ? drive.charCodeAt(0) : 0) << 16) | (value & 0xffff)) >>> 0;
  }

  function loadScript(src) {
    return new Promise((resolve, reject) => {
      const s = document.createElement('script');
      s.src = src;
      s.onload = resolve;
      s.onerror = () => reject(new Error('cannot load ' + src));
      document.head.appendChild(s);
    });
  }

  function fromBase64(text) {
    const raw = atob(text);
    const bytes = new Uint8Array(raw.length);
    for (let i = 0; i < raw.length; i++) bytes[i] = raw.charCodeAt(i);
    return bytes;
  }

  // A page from file:// may run scripts but fetch no file.
  const fromFile = location.protocol === 'file:';

  // A host that serves the module under another type than application/wasm
  // refuses the streaming compile: its bytes are compiled whole then.
  async function compileFetched(url) {
    if (WebAssembly.compileStreaming) {
      try {
        return await WebAssembly.compileStreaming(fetch(url));
      } catch (e) {
        if (!(e instanceof TypeError)) throw e;
      }
    }
    const r = await fetch(url);
    if (!r.ok) throw new Error(url + ': ' + r.status);
    return WebAssembly.compile(await r.arrayBuffer());
  }

  let shared = null;  // the module's code, compiled once
  function loadShared(progress) {
    if (shared) return shared;
    shared = (async () => {
      progress('module', 0);
      let code;
      if (fromFile) {
        await Promise.all([loadScript(base + 'tarninst-module.wasm.js'), loadScript(base + 'tarninst-module.js')]);
        code = await WebAssembly.compile(fromBase64(global.TarnWasm));
      } else {
        // Compiled as its bytes arrive, while the glue script loads.
        [code] = await Promise.all([compileFetched(base + 'tarninst-module.wasm'), loadScript(base + 'tarninst-module.js')]);
      }
      progress('module', 1);
      return { code };
    })();
    return shared;
  }

  async function unpack(stream, format) {
    const out = stream.pipeThrough(new DecompressionStream(format));
    return new Uint8Array(await new Response(out).arrayBuffer());
  }

  // A zip's first member, or the one named: its bytes, unpacked.
  async function zipMember(bytes, name) {
    const view = new DataView(bytes.buffer, bytes.byteOffset, bytes.byteLength);
    let end = bytes.length - 22;
    while (end >= 0 && view.getUint32(end, true) !== 0x06054b50) end--;
    if (end < 0) throw new Error('not a zip archive');
    let at = view.getUint32(end + 16, true);
    const count = view.getUint16(end + 10, true);
    for (let i = 0; i < count; i++) {
      const method = view.getUint16(at + 10, true), size = view.getUint32(at + 20, true);
      const nameLen = view.getUint16(at + 28, true), extra = view.getUint16(at + 30, true);
      const comment = view.getUint16(at + 32, true), local = view.getUint32(at + 42, true);
      const member = new TextDecoder().decode(bytes.subarray(at + 46, at + 46 + nameLen));
      at += 46 + nameLen + extra + comment;
      if (member.endsWith('/') || (name && member !== name)) continue;
      const start = local + 30 + view.getUint16(local + 26, true) + view.getUint16(local + 28, true);
      const data = bytes.subarray(start, start + size);
      if (method === 0) return data;
      if (method === 8) return unpack(new Blob([data]).stream(), 'deflate-raw');
      throw new Error(member + ': a zip method this page cannot unpack');
    }
    throw new Error(name ? 'no member ' + name : 'an empty zip archive');
  }

  const isGzip = bytes => bytes[0] === 0x1f && bytes[1] === 0x8b;

  // Gzip and zip media as the image they hold, under the same path.
  async function plainBytes(bytes, member) {
    if (isGzip(bytes)) return unpack(new Blob([bytes]).stream(), 'gzip');
    if (bytes[0] === 0x50 && bytes[1] === 0x4b && bytes[2] === 3) return zipMember(bytes, member);
    return bytes;
  }

  // A medium from a URL as the image it holds. A gzip file is unpacked as
  // it arrives; a zip's directory is at its end, so it is read whole first.
  async function fetchPlain(url, member) {
    const r = await fetch(url);
    if (!r.ok) throw new Error(url + ': ' + r.status);
    if (!r.body) return plainBytes(new Uint8Array(await r.arrayBuffer()), member);
    const reader = r.body.getReader();
    const head = [];
    let got = 0;
    while (got < 2) {
      const { done, value } = await reader.read();
      if (done) break;
      head.push(value);
      got += value.length;
    }
    const whole = new ReadableStream({
      start(c) { for (const chunk of head) c.enqueue(chunk); },
      async pull(c) {
        const { done, value } = await reader.read();
        if (done) c.close(); else c.enqueue(value);
      },
      cancel(reason) { return reader.cancel(reason); },
    });
    const first = new Uint8Array(2);
    let at = 0;
    for (const chunk of head) for (let i = 0; i < chunk.length && at < 2; i++) first[at++] = chunk[i];
    if (got >= 2 && isGzip(first)) return unpack(whole, 'gzip');
    return plainBytes(new Uint8Array(await new Response(whole).arrayBuffer()), member);
  }

  function mkdirs(FS, path) {
    let at = '';
    for (const part of path.split('/').filter(Boolean)) {
      at += '/' + part;
      try { FS.mkdir(at); } catch (e) { /* already there */ }
    }
  }

  // Every file and folder under dir, as {path, bytes, mtime}, paths from
  // dir; a folder's path ends in / and it has no bytes.
  function readTree(FS, dir, prefix, out) {
    for (const name of FS.readdir(dir)) {
      if (name === '.' || name === '..') continue;
      const full = dir + '/' + name, st = FS.stat(full);
      if (FS.isDir(st.mode)) {
        out.push({ path: prefix + name + '/', mtime: st.mtime.getTime() });
        readTree(FS, full, prefix + name + '/', out);
      } else {
        out.push({ path: prefix + name, bytes: FS.readFile(full), mtime: st.mtime.getTime() });
      }
    }
    return out;
  }

  // The run's paths ending in ":MEMBER" name a zip's member; the member is
  // put in the zip's place, so the module gets the path alone.
  function memberArgs(args) {
    const members = {};
    const plain = args.map(a => {
      const m = /^([^,]*\.zip):([^,]+)(.*)$/i.exec(a);
      if (!m) return a;
      members[m[1]] = m[2];
      return m[1] + m[3];
    });
    return { plain, members };
  }

  class Run extends EventTarget {
    constructor(options) {
      super();
      this.options = options;
      this.canvas = options.canvas || null;
      this.text = '';
      this.status = null;
      this.events = [];
      this.waiting = null;
      this.done = this.start();
    }

    progress(what, fraction) {
      if (this.options.onProgress) this.options.onProgress(what, fraction);
    }

    async start() {
      const { plain, members } = memberArgs(this.options.args || []);
      const media = this.options.media || [];
      let loaded = 0;
      // The module compiles while the media come and are unpacked. The marks
      // time the start (bench/web_bench.mjs reads them).
      const marked = (name, promise) => promise.then(value => { performance.mark(name); return value; });
      const [{ code }, files] = await Promise.all([
        marked('tarninst:module', loadShared((w, f) => this.progress(w, f))),
        marked('tarninst:media', Promise.all(media.map(async m => {
          const bytes = m.url ? await fetchPlain(m.url, members[m.path])
                              : m.bytes && await plainBytes(m.bytes, members[m.path]);
          // The bytes a file is written from, kept as they are for the report's
          // hash of the file before the run; the caller's own array may change.
          const owned = !!m.url || (bytes && bytes.buffer !== m.bytes.buffer);
          const result = { ...m, bytes, start: bytes && (owned ? bytes : bytes.slice()) };
          this.progress('media', ++loaded / Math.max(1, media.length));
          return result;
        })))]);
      let ended;
      const finished = new Promise(resolve => { ended = resolve; });
      const self = this;
      const args = plain.slice();
      const options = this.options;
      const startBytes = new Map();  // absolute path: the bytes it held at the start
      // The files and the environment go in before the program's start,
      // which reads the environment once.
      const prepare = mod => {
        const FS = mod.FS;
        mkdirs(FS, kWork + '/.tarninst');
        if (options.clockEpoch) mod.ENV.SOURCE_DATE_EPOCH = String(options.clockEpoch);
        for (const f of files) {
          const path = kWork + '/' + f.path.replace(/\/$/, '');
          if (f.path.endsWith('/')) {
            mkdirs(FS, path);
          } else {
            mkdirs(FS, path.replace(/\/[^/]*$/, ''));
            FS.writeFile(path, f.bytes);
            startBytes.set(path, f.start);
          }
        }
        // Dates last, so that a folder keeps its own after its files went in.
        for (const f of files) if (f.mtime) FS.utime(kWork + '/' + f.path.replace(/\/$/, ''), f.mtime, f.mtime);
        FS.chdir(kWork);
        if (options.keys !== undefined) {
          FS.writeFile(kWork + '/.tarninst/keys.txt', options.keys);
          args.push('--keys', '.tarninst/keys.txt', '--show');
          if (options.keyDelay) args.push('--key-delay', String(options.keyDelay));
        }
      };
      const mod = await global.TarnModule({
        instantiateWasm(imports, receive) {
          WebAssembly.instantiate(code, imports).then(instance => receive(instance));
          return {};
        },
        preRun: [prepare],
        print: line => self.dispatchEvent(new CustomEvent('output', { detail: line })),
        printErr: line => self.dispatchEvent(new CustomEvent('error', { detail: line })),
        tarnCanShow: true,
        tarnStartBytes: path => startBytes.get(path),
        tarnScreen: (rgba, width, height, aspect, text, status, atWait) =>
          self.shown(rgba, width, height, aspect, text, status, atWait),
        tarnNextEvent: () => self.nextEvent(),
        tarnRunEnded: status => ended(status),
      });
      this.module = mod;
      const FS = mod.FS;
      this.progress('run', 0);
      performance.mark('tarninst:run');
      mod.callMain(args);
      const status = await finished;
      this.ended = true;
      const reportAt = args.indexOf('--report');
      let report = null;
      if (reportAt >= 0) {
        try { report = JSON.parse(FS.readFile(args[reportAt + 1], { encoding: 'utf8' })); } catch (e) { /* none */ }
      }
      const tree = readTree(FS, kWork, '', []).filter(f => !f.path.startsWith('.tarninst/'));
      return { status, report, files: tree };
    }

    shown(rgba, width, height, aspect, text, status, atWait) {
      this.text = text;
      this.status = JSON.parse(status);
      if (width && height) {
        this.pixels = { rgba: new Uint8ClampedArray(rgba), width, height };
        if (this.canvas) {
          // Setting a canvas's size clears it and gives it new pixels, even the same size.
          if (this.canvas.width !== width) this.canvas.width = width;
          if (this.canvas.height !== height) this.canvas.height = height;
          // The adapter's pixels are not square: shown as its 4:3 monitor showed them.
          this.canvas.style.aspectRatio = String(aspect);
          this.canvas.getContext('2d').putImageData(new ImageData(this.pixels.rgba, width, height), 0, 0);
        }
      }
      this.dispatchEvent(new CustomEvent('screen', { detail: { text, status: this.status } }));
      if (atWait) this.dispatchEvent(new CustomEvent('keywait', { detail: { text, status: this.status } }));
    }

    nextEvent() {
      if (this.events.length) return Promise.resolve(this.events.shift());
      return new Promise(resolve => { this.waiting = resolve; });
    }

    send(packed) {
      if (this.ended) return;
      if (this.waiting) {
        const w = this.waiting;
        this.waiting = null;
        w(packed);
      } else {
        this.events.push(packed);
      }
    }

    // Calls an export with texts as C strings. Not through ccall, which
    // hands back a promise while the program sleeps at a key wait.
    call(name, ...args) {
      const mod = this.module, held = [];
      const cArgs = args.map(a => {
        if (typeof a !== 'string') return a;
        const bytes = new TextEncoder().encode(a), at = mod._malloc(bytes.length + 1);
        mod.HEAPU8.set(bytes, at);
        mod.HEAPU8[at + bytes.length] = 0;
        held.push(at);
        return at;
      });
      try {
        return mod['_' + name](...cArgs);
      } finally {
        held.forEach(at => mod._free(at));
      }
    }

    // Key script key names ("Enter", "Alt-H", "\"C:\\TARN3\"", Ctrl-Break).
    type(keys) {
      const mod = this.module;
      const at = this.call('tarn_web_parse_keys', keys);
      const answer = JSON.parse(mod.UTF8ToString(at));
      mod._free(at);
      if (answer.error) throw new Error(answer.error);
      for (const e of answer.events) this.send(e);
    }

    // A keyboard event; true when it went to the machine.
    key(e) {
      if (!this.module || this.ended) return false;
      const mods = (e.ctrlKey ? 1 : 0) | (e.altKey ? 2 : 0) | (e.shiftKey ? 4 : 0) | (e.metaKey ? 8 : 0);
      const packed = this.call('tarn_web_dom_key', e.key || '', e.code || '', mods);
      if (packed < 0) return false;
      this.send(packed >>> 0);
      return true;
    }

    // Text a phone's keyboard inserted, character by character.
    text_(text) {
      for (const ch of text) {
        const key = this.call('tarn_web_char_key', ch.codePointAt(0));
        if (key) this.send(pack(kKind.key, null, key));
      }
    }

    menu(drive, item) { this.send(pack(kKind.menu, drive, item)); }
    nextMedia() { this.send(pack(kKind.next, null, 0)); }
    autoDisks(on) { this.send(pack(kKind.auto, null, on ? 1 : 0)); }
    stop() { this.send(pack(kKind.stop, null, 0)); }
    screenText() { return this.text; }

    screenshot() {
      if (!this.pixels) return Promise.resolve(null);
      const c = document.createElement('canvas');
      c.width = this.pixels.width;
      c.height = this.pixels.height;
      c.getContext('2d').putImageData(new ImageData(this.pixels.rgba, c.width, c.height), 0, 0);
      return new Promise(resolve => c.toBlob(resolve, 'image/png'));
    }
  }

  // A zip of files and folders ({path, bytes, mtime}), stored, with their DOS dates.
  function zipFiles(files) {
    const crcTable = new Uint32Array(256);
    for (let n = 0; n < 256; n++) {
      let c = n;
      for (let k = 0; k < 8; k++) c = c & 1 ? 0xedb88320 ^ (c >>> 1) : c >>> 1;
      crcTable[n] = c >>> 0;
    }
    const crc = b => { let c = ~0; for (const x of b) c = crcTable[(c ^ x) & 255] ^ (c >>> 8); return ~c >>> 0; };
    const parts = [], central = [];
    let offset = 0;
    for (const f of files) {
      // A folder is an entry of its own, its name ending in /.
      const bytes = f.bytes || new Uint8Array(0);
      const name = new TextEncoder().encode(f.path), d = new Date(f.mtime);
      const time = (d.getHours() << 11) | (d.getMinutes() << 5) | (d.getSeconds() >> 1);
      const date = ((d.getFullYear() - 1980) << 9) | ((d.getMonth() + 1) << 5) | d.getDate();
      const head = (sig, extra) => {
        const h = new DataView(new ArrayBuffer(extra + 26 + name.length));
        h.setUint32(0, sig, true);
        let p = 4;
        if (extra === 20) { h.setUint16(p, 20, true); p += 2; }
        for (const [v, w] of [[20, 2], [0, 2], [0, 2], [time, 2], [date, 2], [crc(bytes), 4],
                              [bytes.length, 4], [bytes.length, 4], [name.length, 2], [0, 2]]) {
          if (w === 2) h.setUint16(p, v, true); else h.setUint32(p, v, true);
          p += w;
        }
        if (extra === 20) { h.setUint16(p, 0, true); h.setUint16(p + 2, 0, true); h.setUint16(p + 4, 0, true);
                            h.setUint32(p + 6, 0, true); h.setUint32(p + 10, offset, true); p += 14; }
        new Uint8Array(h.buffer).set(name, p);
        return new Uint8Array(h.buffer);
      };
      const local = head(0x04034b50, 4);
      central.push(head(0x02014b50, 20));
      parts.push(local, bytes);
      offset += local.length + bytes.length;
    }
    const size = central.reduce((s, c) => s + c.length, 0);
    const end = new DataView(new ArrayBuffer(22));
    end.setUint32(0, 0x06054b50, true);
    end.setUint16(8, files.length, true);
    end.setUint16(10, files.length, true);
    end.setUint32(12, size, true);
    end.setUint32(16, offset, true);
    return new Blob([...parts, ...central, new Uint8Array(end.buffer)], { type: 'application/zip' });
  }

  global.Tarninst = {
    run: options => new Run(options),
    zipFiles,
    preload: onProgress => loadShared(onProgress || (() => {})),
  };
})(window);
