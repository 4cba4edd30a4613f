// The page: the demo disks or the visitor's own, the screen, the status line
// with the disk controls, the keys, and the results as downloads.
//
// Query: A=URL and B=URL (repeatable: the drive's box), C=new or C=URL (a new
// empty folder, or a hard-disk image), keys=SCRIPT, delay=MS, auto=1,
// clock=EPOCH (SOURCE_DATE_EPOCH), args=EXTRA (more command-line words,
// space-separated), pixels=1 (the last screen's pixels into #pixels, for tests).
// With "Keep C:" ticked, the folder C: is kept in the browser (IndexedDB)
// between visits, unless the query names a C:.
(function () {
  'use strict';
  const $ = id => document.getElementById(id);
  const query = new URLSearchParams(location.search);
  const demoDisks = ['program', 'printer', 'utility', 'sample'];
  let run = null;
  let picked = null;  // media the visitor chose: {A: [entries], keys, delay}
  let autoOn = query.get('auto') === '1';

  function progress(what, fraction) {
    const steps = { module: 0, media: 1, run: 2 };
    $('progress').value = (steps[what] + fraction) / 3;
    if (what === 'run') $('progress').hidden = true;
  }

  async function demoMedia() {
    // Fetched as they are where the page may fetch; from file:// as a script.
    if (location.protocol !== 'file:')
      return demoDisks.map(d => ({ path: 'A/' + d + '.img.gz', url: 'demo/' + d + '.img.gz' }));
    if (!self.TarnDemoDisks) {
      await new Promise((resolve, reject) => {
        const s = document.createElement('script');
        s.src = 'demo/disks.js';
        s.onload = resolve;
        s.onerror = reject;
        document.head.appendChild(s);
      });
    }
    return demoDisks.map(d => {
      const raw = atob(self.TarnDemoDisks[d]);
      const bytes = new Uint8Array(raw.length);
      for (let i = 0; i < raw.length; i++) bytes[i] = raw.charCodeAt(i);
      return { path: 'A/' + d + '.img.gz', bytes };
    });
  }

  function nameOf(url, i) {
    const last = decodeURIComponent(new URL(url, location.href).pathname.split('/').pop() || '');
    return (last || 'medium' + i).replace(/[^\w.-]/g, '_');
  }

  // The media and command line of this run, from the query or the visitor's choice.
  async function setup() {
    const media = [], args = [];
    for (const drive of ['A', 'B']) {
      const urls = query.getAll(drive);
      urls.forEach((url, i) => {
        const path = drive + '/' + i + '-' + nameOf(url, i);
        media.push({ path, url });
        args.push('-' + drive, path);
      });
    }
    if (picked && picked.A.length) {
      const dirs = new Set();
      for (const m of picked.A) {
        media.push(m);
        const top = m.path.split('/').slice(0, 2).join('/');
        if (m.folder) { if (!dirs.has(top)) { dirs.add(top); args.push('-A', top); } }
        else args.push('-A', m.path);
      }
    }
    if (!args.length) {
      for (const m of await demoMedia()) {
        media.push(m);
        args.push('-A', m.path);
      }
    }
    const c = query.get('C') || 'new';
    if (c === 'new') {
      media.push({ path: 'C/' });
      if (!query.has('C') && $('keepC').checked) media.push(...await keptTree());
      args.push('-C', 'C');
    } else {
      media.push({ path: 'C.img', url: c });
      args.push('-C', 'C.img');
    }
    const extra = query.get('args');
    if (extra) args.push(...extra.split(' ').filter(Boolean));
    args.push('--report', 'report.json', '--record', 'run.cast');
    let keys = query.has('keys') ? query.get('keys') : undefined;
    if (picked && picked.keys !== undefined) keys = picked.keys;
    if (keys === undefined) args.push('--record-keys', 'keys.txt');
    // A scripted run takes its automatic disks from the command line; an
    // interactive one from the page's switch, which the visitor may turn.
    if (autoOn && keys !== undefined) args.push('--auto-disks');
    const delay = picked ? picked.delay : Number(query.get('delay') || 0);
    return { media, args, keys, keyDelay: delay };
  }

  function showStatus(status) {
    $('status').textContent = status.line || '';
    const box = $('drives');
    if (!status.drives) return;
    box.textContent = '';
    for (const d of status.drives) {
      if (d.fixed) continue;
      const label = document.createElement('label');
      label.textContent = d.letter + ': ';
      const select = document.createElement('select');
      select.dataset.drive = d.letter;
      select.setAttribute('aria-label', 'Disk in ' + d.letter + ':');
      (d.items || []).forEach((item, i) => {
        const o = document.createElement('option');
        o.value = String(i);
        o.textContent = item.kind === 'new' ? 'New formatted disk' + (item.format ? ' (' + item.format + ')' : '')
                      : item.kind === 'eject' ? 'Eject' : item.text;
        o.selected = item.current;
        select.appendChild(o);
      });
      if (d.empty) {
        const o = document.createElement('option');
        o.textContent = '(empty)';
        o.selected = true;
        o.disabled = true;
        select.appendChild(o);
      }
      select.addEventListener('change', () => run.menu(d.letter, Number(select.value)));
      label.appendChild(select);
      box.appendChild(label);
    }
    const next = document.createElement('button');
    next.textContent = 'Next disk';
    next.id = 'nextDisk';
    next.addEventListener('click', () => run.nextMedia());
    const auto = document.createElement('label');
    const check = document.createElement('input');
    check.type = 'checkbox';
    check.id = 'autoDisks';
    check.checked = !!autoOn;
    check.addEventListener('change', () => { autoOn = check.checked; run.autoDisks(autoOn); });
    auto.append(check, ' Automatic disks');
    box.append(next, auto);
    if (status.wanted) {
      const w = document.createElement('span');
      w.textContent = 'Wanted: ' + status.wanted;
      box.appendChild(w);
    }
  }
  function download(name, blob) {
    const a = document.createElement('a');
    a.href = URL.createObjectURL(blob);
    a.download = name;
    a.textContent = name;
    $('results').appendChild(a);
  }

  function offerResults(result) {
    const box = $('results');
    box.textContent = '';
    box.hidden = false;
    const dest = destination(result.files);
    if (dest.length) download('destination.zip', Tarninst.zipFiles(dest));
    for (const f of result.files) {
      if (f.path === 'report.json') download('report.json', new Blob([f.bytes], { type: 'application/json' }));
      if (f.path === 'run.cast') download('run.cast', new Blob([f.bytes]));
      if (f.path === 'keys.txt') download('keys.txt', new Blob([f.bytes], { type: 'text/plain' }));
      if (/\.(img|ima)$/i.test(f.path) && /\/(newdisk\d+|.*new.*)\.img$/i.test(f.path)) download(f.path.split('/').pop(), new Blob([f.bytes]));
    }
    run.screenshot().then(png => png && download('screen.png', png));
  }

  // The files and folders of C:, with paths from C:'s root.
  function destination(files) {
    return files.filter(f => f.path.startsWith('C/') && f.path !== 'C/').map(f => ({ ...f, path: f.path.slice(2) }));
  }

  // C: kept between visits: one record of its files and folders.
  function keptStore(mode, use) {
    return new Promise((resolve, reject) => {
      const open = indexedDB.open('tarninst', 1);
      open.onupgradeneeded = () => open.result.createObjectStore('trees');
      open.onerror = () => reject(open.error);
      open.onsuccess = () => {
        const tx = open.result.transaction('trees', mode);
        const request = use(tx.objectStore('trees'));
        tx.oncomplete = () => resolve(request.result);
        tx.onerror = () => reject(tx.error);
      };
    });
  }
  async function keptTree() {
    try {
      const kept = await keptStore('readonly', store => store.get('C'));
      return (kept || []).map(f => ({ ...f, path: 'C/' + f.path }));
    } catch (e) {
      console.warn('C: could not be read back: ' + e);
      return [];
    }
  }
  async function keepTree(files) {
    try {
      await keptStore('readwrite', store => store.put(files, 'C'));
    } catch (e) {
      console.warn('C: could not be kept: ' + e);
    }
  }
  $('keepC').checked = localStorage.getItem('tarninst.keepC') === '1';
  $('keepC').addEventListener('change', () => {
    localStorage.setItem('tarninst.keepC', $('keepC').checked ? '1' : '0');
  });
  $('forgetC').addEventListener('click', () => keptStore('readwrite', store => store.delete('C')));

  function base64(bytes) {
    let s = '';
    for (let i = 0; i < bytes.length; i += 0x8000) s += String.fromCharCode.apply(null, bytes.subarray(i, i + 0x8000));
    return btoa(s);
  }

  async function start() {
    document.body.dataset.status = 'loading';
    $('results').hidden = true;
    const options = await setup();
    run = Tarninst.run({ ...options, canvas: $('canvas'), onProgress: progress,
                         clockEpoch: query.get('clock') || undefined });
    self.tarninstRun = run;
    if (autoOn && options.keys === undefined) run.autoDisks(true);
    run.addEventListener('screen', e => {
      $('screen').textContent = e.detail.text;
      showStatus(e.detail.status);
    });
    run.addEventListener('keywait', () => {
      if (!document.body.dataset.firstKeyWait) document.body.dataset.firstKeyWait = String(Math.round(performance.now()));
      document.body.dataset.status = 'waiting';
    });
    run.addEventListener('error', e => console.warn(e.detail));
    try {
      const result = await run.done;
      self.tarninstResult = result;
      if (query.get('pixels') === '1' && run.pixels) {
        const pre = document.createElement('pre');
        pre.id = 'pixels';
        pre.hidden = true;
        pre.textContent = base64(new Uint8Array(run.pixels.rgba.buffer));
        document.body.appendChild(pre);
      }
      if ($('keepC').checked && !query.has('C')) await keepTree(destination(result.files));
      offerResults(result);
      document.body.dataset.status = String(result.status);
    } catch (e) {
      console.error(e);
      document.body.dataset.status = 'failed';
      $('status').textContent = String(e.message || e);
    }
  }

  document.addEventListener('keydown', e => {
    if (!run || e.target.tagName === 'INPUT' || e.target.tagName === 'TEXTAREA' && e.key === 'Unidentified') return;
    if (e.target.tagName === 'SELECT') return;
    if (run.key(e)) e.preventDefault();
  });
  // A phone's keyboard sends key events without a usable key: its text comes here.
  $('typing').addEventListener('beforeinput', e => {
    if (!run) return;
    if (e.inputType === 'insertLineBreak') run.type('Enter');
    else if (e.inputType === 'deleteContentBackward') run.type('Backspace');
    else if (e.data) run.text_(e.data);
    e.preventDefault();
  });
  for (const b of document.querySelectorAll('#keys button')) {
    b.addEventListener('click', () => { if (run) run.type(b.dataset.keys); $('canvas').focus(); });
  }

  async function entriesOf(files) {
    const out = [];
    for (const f of files) {
      const rel = f.webkitRelativePath || f.name;
      const folder = !!f.webkitRelativePath;
      out.push({ path: 'A/' + (folder ? 'folder/' + rel : out.length + '-' + f.name), bytes: new Uint8Array(await f.arrayBuffer()),
                 mtime: f.lastModified, folder });
    }
    return out;
  }
  async function restart() {
    picked = {
      A: [...await entriesOf($('pickA').files), ...await entriesOf($('pickFolder').files)],
      keys: $('pickKeys').files.length ? await $('pickKeys').files[0].text() : undefined,
      delay: Number($('keyDelay').value || 0),
    };
    if (run && !run.ended) run.stop();
    start();
  }
  $('restart').addEventListener('click', restart);
  document.addEventListener('dragover', e => e.preventDefault());
  document.addEventListener('drop', async e => {
    e.preventDefault();
    const files = [];
    const walk = async (entry, prefix) => {
      if (entry.isFile) {
        const file = await new Promise((res, rej) => entry.file(res, rej));
        files.push({ path: 'A/folder/' + prefix + entry.name, bytes: new Uint8Array(await file.arrayBuffer()), mtime: file.lastModified, folder: !!prefix });
      } else {
        const reader = entry.createReader();
        const children = await new Promise((res, rej) => reader.readEntries(res, rej));
        for (const c of children) await walk(c, prefix + entry.name + '/');
      }
    };
    for (const item of e.dataTransfer.items) {
      const entry = item.webkitGetAsEntry && item.webkitGetAsEntry();
      if (entry) await walk(entry, '');
    }
    picked = { A: files.map((f, i) => f.folder ? f : { ...f, path: 'A/' + i + '-' + f.path.split('/').pop() }), delay: 0 };
    if (run && !run.ended) run.stop();
    start();
  });

  start();
})();
