// End-to-end tests of the browser client in the system's Chromium (playwright-core,
// never a downloaded browser): the built page (ZV_PAGE_DIR, else build/web/page)
// is served from 127.0.0.1, the splashes wait for a gesture, a duel starts and
// the screenshots show the table. The figures (compressed sizes, time to the
// first frame, frames per second) are printed as "mesure" lines.
//
//   node --test web/test/
'use strict';
const test = require('node:test');
const assert = require('node:assert');
const fs = require('node:fs');
const http = require('node:http');
const path = require('node:path');
const zlib = require('node:zlib');
const os = require('node:os');
const { chromium } = require('playwright-core');

const ROOT = path.resolve(__dirname, '..', '..');
const PAGE_DIR = process.env.ZV_PAGE_DIR || path.join(ROOT, 'build', 'web', 'page');
const CHROMIUM = process.env.ZV_CHROMIUM || '/usr/bin/chromium';
const TYPES = {
  '.html': 'text/html; charset=utf-8',
  '.js': 'text/javascript',
  '.wasm': 'application/wasm',
  '.json': 'application/json',
  '.data': 'application/octet-stream',
};

const PROBE_DIR = path.join(path.dirname(PAGE_DIR), 'probe');
const PROBE_PAGE = '<!doctype html><meta charset="utf-8"><script>var Module = { arguments: ' +
  '["ws", "http"].map(function (k) { return new URLSearchParams(location.search).get(k); }).filter(Boolean), print: function (t) { console.log(t); }, ' +
  'onExit: function (s) { window.zvExit = s; } };</script><script src="zv_page_probe.js"></script>';

const DUEL_PAGE = '<!doctype html><meta charset="utf-8"><script>var Module = { arguments: ' +
  '[new URLSearchParams(location.search).get("address")], print: function (t) { console.log(t); }, ' +
  'onExit: function (s) { window.zvExit = s; } };</script><script src="zv_duel_probe.js"></script>';

// A static server of the page's folder on the loopback interface (nothing
// outside the folder is served; probe/ serves the WebSocket probe), which
// also echoes every binary WebSocket message it is sent.
function serve(dir) {
  const server = http.createServer((req, res) => {
    let name = decodeURIComponent(new URL(req.url, 'http://127.0.0.1').pathname).replace(/^\/+/, '') || 'index.html';
    if (name === 'probe/index.html' || name === 'probe/duel.html') {
      res.writeHead(200, { 'Content-Type': TYPES['.html'] });
      res.end(name === 'probe/duel.html' ? DUEL_PAGE : PROBE_PAGE);
      return;
    }
    if (name.startsWith('http/')) return answer(name.slice(5), req, res);
    let folder = dir;
    if (name.startsWith('probe/')) {
      folder = PROBE_DIR;
      name = name.slice(6);
    }
    const file = path.resolve(folder, name);
    if (!file.startsWith(path.resolve(folder) + path.sep)) {
      res.writeHead(403);
      res.end();
      return;
    }
    fs.readFile(file, (err, data) => {
      if (err) {
        res.writeHead(404);
        res.end();
        return;
      }
      res.writeHead(200, { 'Content-Type': TYPES[path.extname(file)] || 'application/octet-stream' });
      res.end(data);
    });
  });
  server.on('upgrade', echo);
  server.on('connection', (socket) => sockets.add(socket));
  return new Promise((resolve) => server.listen(0, '127.0.0.1', () => resolve(server)));
}

const sockets = new Set();

// A ZIP archive of deflated entries, as a voice pack ships (CRC-32 from zlib).
function makeZip(entries) {
  const locals = [], centrals = [];
  let offset = 0;
  for (const [name, text] of entries) {
    const data = Buffer.from(text), packed = zlib.deflateRawSync(data), file = Buffer.from(name);
    const crc = zlib.crc32 ? zlib.crc32(data) : crc32(data);
    const head = Buffer.alloc(30);
    head.writeUInt32LE(0x04034b50, 0); head.writeUInt16LE(20, 4); head.writeUInt16LE(8, 8);
    head.writeUInt32LE(crc, 14); head.writeUInt32LE(packed.length, 18); head.writeUInt32LE(data.length, 22);
    head.writeUInt16LE(file.length, 26);
    const central = Buffer.alloc(46);
    central.writeUInt32LE(0x02014b50, 0); central.writeUInt16LE(20, 4); central.writeUInt16LE(20, 6);
    central.writeUInt16LE(8, 10); central.writeUInt32LE(crc, 16); central.writeUInt32LE(packed.length, 20);
    central.writeUInt32LE(data.length, 24); central.writeUInt16LE(file.length, 28); central.writeUInt32LE(offset, 42);
    locals.push(head, file, packed);
    centrals.push(central, file);
    offset += head.length + file.length + packed.length;
  }
  const directory = Buffer.concat(centrals), end = Buffer.alloc(22);
  end.writeUInt32LE(0x06054b50, 0); end.writeUInt16LE(entries.length, 8); end.writeUInt16LE(entries.length, 10);
  end.writeUInt32LE(directory.length, 12); end.writeUInt32LE(offset, 16);
  return Buffer.concat([...locals, directory, end]);
}

function crc32(bytes) {
  let c = ~0;
  for (const b of bytes) {
    c ^= b;
    for (let k = 0; k < 8; ++k) c = (c & 1) ? 0xEDB88320 ^ (c >>> 1) : c >>> 1;
  }
  return ~c >>> 0;
}

// The German voice pack of the tests' distribution service, and its index.
const VOICE_PACK = makeZip([['title.ogg', 'OggS ' + 'Zelvorant! '.repeat(40)], ['lisez.txt', 'pas une voix']]);
const VOICE_INDEX = JSON.stringify({ de: { sha256: require('node:crypto').createHash('sha256').update(VOICE_PACK).digest('hex') } });

// The answers the probe's HTTP requests expect.
function answer(name, req, res) {
  const cors = { 'Access-Control-Allow-Origin': '*', 'Access-Control-Expose-Headers': 'X-Zv' };
  if (name === 'service/apk/voix/index.json') {
    res.writeHead(200, { ...cors, 'Content-Type': 'application/json' });
    res.end(VOICE_INDEX);
  } else if (name === 'service/apk/voix/de.zip') {
    res.writeHead(200, { ...cors, 'Content-Type': 'application/zip' });
    res.end(VOICE_PACK);
  } else if (name === 'answer') {
    res.writeHead(201, { ...cors, 'X-Zv': req.headers['x-zv-sonde'] || '?' });
    res.end('bonjour');
  } else if (name === 'echo') {
    const parts = [];
    req.on('data', (c) => parts.push(c));
    req.on('end', () => {
      res.writeHead(200, { ...cors, 'X-Zv': req.method });
      res.end(Buffer.concat(parts));
    });
  } else if (name === 'slow') {
    setTimeout(() => { res.writeHead(200, cors); res.end('trop tard'); }, 2000);
  } else {
    res.writeHead(404, cors);
    res.end('absent');
  }
}

// The server side of a WebSocket (RFC 6455), as small as an echo allows:
// binary messages come back as they came, a close is answered.
function echo(req, socket) {
  const key = req.headers['sec-websocket-key'];
  const accept = require('node:crypto').createHash('sha1')
    .update(key + '258EAFA5-E914-47DA-95CA-C5AB0DC85B11').digest('base64');
  socket.write('HTTP/1.1 101 Switching Protocols\r\nUpgrade: websocket\r\nConnection: Upgrade\r\n' +
               `Sec-WebSocket-Accept: ${accept}\r\n\r\n`);
  let pending = Buffer.alloc(0);
  const frame = (opcode, payload) => {
    const n = payload.length;
    const head = n < 126 ? Buffer.from([0x80 | opcode, n])
      : n < 65536 ? Buffer.from([0x80 | opcode, 126, n >> 8, n & 255])
      : Buffer.concat([Buffer.from([0x80 | opcode, 127]), (() => { const b = Buffer.alloc(8); b.writeBigUInt64BE(BigInt(n)); return b; })()]);
    socket.write(Buffer.concat([head, payload]));
  };
  socket.on('data', (chunk) => {
    pending = Buffer.concat([pending, chunk]);
    for (;;) {
      if (pending.length < 2) return;
      const opcode = pending[0] & 15, masked = (pending[1] & 128) !== 0;
      let n = pending[1] & 127, at = 2;
      if (n === 126) { if (pending.length < 4) return; n = pending.readUInt16BE(2); at = 4; }
      else if (n === 127) { if (pending.length < 10) return; n = Number(pending.readBigUInt64BE(2)); at = 10; }
      const mask = masked ? pending.subarray(at, at + 4) : null;
      at += masked ? 4 : 0;
      if (pending.length < at + n) return;
      const payload = Buffer.from(pending.subarray(at, at + n));
      if (mask) for (let i = 0; i < n; ++i) payload[i] ^= mask[i & 3];
      pending = pending.subarray(at + n);
      if (opcode === 2) frame(2, payload);
      else if (opcode === 8) { frame(8, payload.subarray(0, 2)); socket.end(); return; }
    }
  });
  socket.on('error', () => {});
}

// Counts the screenshot's pixels of each named class inside a rectangle
// (fractions of the image), decoded by the browser itself.
async function classify(page, png, rect) {
  return page.evaluate(async ({ b64, rect }) => {
    const img = new Image();
    img.src = 'data:image/png;base64,' + b64;
    await img.decode();
    const c = document.createElement('canvas');
    c.width = img.width;
    c.height = img.height;
    const ctx = c.getContext('2d');
    ctx.drawImage(img, 0, 0);
    const x0 = Math.floor(rect[0] * img.width), y0 = Math.floor(rect[1] * img.height);
    const w = Math.max(1, Math.floor((rect[2] - rect[0]) * img.width));
    const h = Math.max(1, Math.floor((rect[3] - rect[1]) * img.height));
    const d = ctx.getImageData(x0, y0, w, h).data;
    const n = { red: 0, cyan: 0, white: 0, dark: 0, total: w * h, whiteX: 0, whiteY: 0, cyanX: 0, cyanY: 0 };
    for (let i = 0; i < d.length; i += 4) {
      const r = d[i], g = d[i + 1], b = d[i + 2];
      if (r > 170 && g < 110 && b < 110) n.red++;
      if (b > 170 && g > 140 && r < 130) {
        n.cyan++;
        n.cyanX += (i / 4) % w;
        n.cyanY += Math.floor(i / 4 / w);
      }
      if (r > 230 && g > 230 && b > 230) {
        n.white++;
        n.whiteX += (i / 4) % w;
        n.whiteY += Math.floor(i / 4 / w);
      }
      if (r < 60 && g < 70 && b < 80) n.dark++;
    }
    return n;
  }, { b64: png.toString('base64'), rect });
}

function kb(bytes) {
  return (bytes / 1024).toFixed(0) + ' Ko';
}

async function frames(page) {
  return page.evaluate(() => (window.Module && Module.zvFrames) || 0);
}

// Frames per second over some seconds, and the program's own milliseconds of
// work per frame (the rest is the browser's compositing and rasterising).
async function rate(page, seconds) {
  const counters = () => page.evaluate(() => [Module.zvFrames || 0, Module.zvBusy || 0]);
  const [f0, b0] = await counters(), t0 = Date.now();
  await page.waitForTimeout(seconds * 1000);
  const [f1, b1] = await counters();
  return { fps: (f1 - f0) / ((Date.now() - t0) / 1000), busy: f1 > f0 ? (b1 - b0) / (f1 - f0) : 0 };
}

function said(r, size) {
  return `mesure: ${r.fps.toFixed(1)} images par seconde en match à ${size}, ` +
         `dont ${r.busy.toFixed(2)} ms de travail du programme par image`;
}

let server, browser, base;

test.before(async () => {
  assert.ok(fs.existsSync(path.join(PAGE_DIR, 'zelvorant.wasm')), `no built page in ${PAGE_DIR}: run scripts/build web`);
  server = await serve(PAGE_DIR);
  base = `http://127.0.0.1:${server.address().port}/`;
  browser = await chromium.launch({
    executablePath: CHROMIUM,
    headless: true,
    // Software WebGL 2: this machine has no GPU.
    // Sound without a gesture: the probe's audio output plays at once.
    args: ['--use-angle=swiftshader', '--enable-unsafe-swiftshader', '--ignore-gpu-blocklist',
           '--autoplay-policy=no-user-gesture-required'],
  });
});

test.after(async () => {
  if (browser) await browser.close();
  if (server) {
    for (const socket of sockets) socket.destroy();
    server.close();
  }
});

test('the compressed page stays within its budget', () => {
  const wasm = fs.readFileSync(path.join(PAGE_DIR, 'zelvorant.wasm'));
  const data = fs.readFileSync(path.join(PAGE_DIR, 'zelvorant.data'));
  const js = fs.readFileSync(path.join(PAGE_DIR, 'zelvorant.js'));
  const gz = (b) => zlib.gzipSync(b, { level: 9 }).length;
  const br = (b) => zlib.brotliCompressSync(b, { params: { [zlib.constants.BROTLI_PARAM_QUALITY]: 9 } }).length;
  console.log(`mesure: wasm ${kb(wasm.length)}, gzip ${kb(gz(wasm))}, brotli ${kb(br(wasm))}; ` +
              `données ${kb(data.length)}, gzip ${kb(gz(data))}; script ${kb(js.length)}, gzip ${kb(gz(js))}`);
  assert.ok(gz(wasm) < 8 * 1024 * 1024, 'the wasm exceeds 8 MB compressed');
});

test('the splashes wait for a click, then the home page starts a duel on the table', async () => {
  const page = await browser.newPage({ viewport: { width: 1280, height: 720 } });
  const errors = [];
  page.on('pageerror', (e) => errors.push(e.message));
  await page.goto(base + 'index.html?graine=100');
  await page.waitForFunction(() => window.Module && Module.zvFirstFrame > 0, null, { timeout: 20000 });
  const first = await page.evaluate(() => Module.zvFirstFrame);
  // A figure, not a check: a loaded machine is slower.
  console.log(`mesure: première image de l'écran d'accueil ${(first / 1000).toFixed(2)} s après la navigation`);

  // Well past the studio splash's hold (1.3 s): it is still there, waiting.
  await page.waitForTimeout(2500);
  const studio = await classify(page, await page.screenshot(), [0.3, 0.2, 0.7, 0.8]);
  assert.ok(studio.red > 2000, `no studio name on the waiting splash (${studio.red} red pixels)`);

  await page.mouse.click(640, 360);
  await page.waitForTimeout(2500);
  const splash = await classify(page, await page.screenshot(), [0.3, 0.1, 0.7, 0.9]);
  assert.ok(splash.cyan > 300, `no table icon on the game splash (${splash.cyan} cyan pixels)`);

  await page.mouse.click(640, 360);
  await page.waitForTimeout(2000);
  // The home page, its first row "play" chosen: a run starts, and with this
  // seed its map's first node is a duel.
  await page.keyboard.press('Enter');
  await page.waitForTimeout(800);
  await page.keyboard.press('1');
  await page.waitForTimeout(2500);
  const a = await classify(page, await page.screenshot(), [0.25, 0, 0.75, 1]);
  assert.ok(a.cyan > 15000, `no table rails in the match (${a.cyan} cyan pixels)`);
  assert.ok(a.dark > 0.4 * a.total, 'the table surface is missing');
  assert.ok(a.white > 50, 'no puck on the table');
  const measured = await rate(page, 3);
  const b = await classify(page, await page.screenshot(), [0.25, 0, 0.75, 1]);
  const moved = Math.hypot(a.whiteX / a.white - b.whiteX / Math.max(b.white, 1),
                           a.whiteY / a.white - b.whiteY / Math.max(b.white, 1));
  console.log(said(measured, '1280 × 720'));
  // The native client on the same machine, for comparison, when the caller names it.
  const native = process.env.ZV_NATIVE_CLIENT;
  if (native && fs.existsSync(native)) {
    const user = fs.mkdtempSync(path.join(require('node:os').tmpdir(), 'zv-native-'));
    const run = require('node:child_process').spawnSync(native, ['--sans-intro', '--frames', '300', '--size', '1280x720'], {
      env: { ...process.env, SDL_VIDEODRIVER: 'offscreen', ZV_USER_DIR: user, ZV_DATA_DIR: path.join(ROOT, 'src', 'data') },
      encoding: 'utf8', timeout: 60000,
    });
    fs.rmSync(user, { recursive: true, force: true });
    const m = /([0-9.]+) images par seconde/.exec(run.stdout || '');
    if (m) console.log(`mesure: client natif ${m[1]} images par seconde à 1280 × 720 (sans attente de l'écran)`);
  }
  assert.ok(moved > 2 || b.white == 0, 'the puck did not move: no match is running');
  assert.deepStrictEqual(errors, []);
  await page.close();
});

test('the determinism gate in the page plays the reference matches', async () => {
  const reference = JSON.parse(fs.readFileSync(path.join(ROOT, 'src', 'data', 'gate.json'), 'utf8'));
  const page = await browser.newPage({ viewport: { width: 960, height: 540 } });
  const lines = [];
  page.on('console', (m) => lines.push(m.text()));
  await page.goto(base + 'index.html?gate');
  const want = reference.seeds.map((seed, i) =>
    `graine ${String(seed).padEnd(8)} ${reference.fingerprints[i].toString(16).padStart(16, '0')}`);
  for (let t = 0; t < 100 && lines.filter((l) => /graine/.test(l)).length < want.length; ++t)
    await page.waitForTimeout(200);
  const got = lines.filter((l) => /graine/.test(l)).map((l) => l.trim());
  assert.deepStrictEqual(got, want);
  await page.close();
});

// The stored record of a file of the user folder (IndexedDB through IDBFS), or
// with text given, that record's contents replaced.
async function stored(page, file, text) {
  return page.evaluate(({ file, text }) => new Promise((resolve) => {
    const open = indexedDB.open('/zelvorant/user');
    open.onerror = () => resolve(null);
    open.onsuccess = () => {
      const db = open.result;
      if (!db.objectStoreNames.contains('FILE_DATA')) return resolve(null);
      const store = db.transaction('FILE_DATA', 'readwrite').objectStore('FILE_DATA');
      const key = '/zelvorant/user/' + file;
      const get = store.get(key);
      get.onsuccess = () => {
        const record = get.result;
        if (!record) return resolve(null);
        if (text === undefined) return resolve(new TextDecoder().decode(record.contents));
        record.contents = new TextEncoder().encode(text);
        record.timestamp = new Date();
        store.put(record, key).onsuccess = () => resolve(text);
      };
      get.onerror = () => resolve(null);
    };
  }), { file, text });
}

// The verdict line the gate screen prints in the page's language (only French
// and English have one), after navigating to the gate with the query given.
async function verdict(page, query, strings) {
  const lines = [];
  const listen = (m) => lines.push(m.text());
  page.on('console', listen);
  await page.goto(base + 'index.html?gate' + query);
  const known = { fr: strings.fr['ui.gate.same'], en: strings.en['ui.gate.same'] };
  let found = null;
  for (let t = 0; t < 100 && !found; ++t) {
    await page.waitForTimeout(200);
    found = Object.keys(known).find((code) => lines.includes(known[code])) || null;
  }
  page.off('console', listen);
  return found;
}

test('the picked language survives a reload: the stored choice wins over the browser\'s languages, the address over both', async () => {
  const strings = JSON.parse(fs.readFileSync(path.join(ROOT, 'src', 'data', 'strings.json'), 'utf8'));
  const context = await browser.newContext({ locale: 'fr-FR' });
  const page = await context.newPage();
  // Straight into the game, which writes the options it starts with.
  await page.goto(base + 'index.html?sans-intro');
  let saved = null;
  for (let t = 0; t < 50 && !saved; ++t) {
    await page.waitForTimeout(200);
    saved = await stored(page, 'options.json');
  }
  assert.ok(saved, 'the options written at start never reached IndexedDB');
  assert.strictEqual(JSON.parse(saved).locale, 'fr');
  // L: the next language, English, kept in the options and as the page's stored choice.
  await page.keyboard.press('l');
  let picked = null;
  for (let t = 0; t < 50 && picked !== 'en'; ++t) {
    await page.waitForTimeout(200);
    const options = await stored(page, 'options.json');
    picked = options && JSON.parse(options).locale;
  }
  assert.strictEqual(picked, 'en', 'the picked language never reached IndexedDB');
  assert.strictEqual(await page.evaluate(() => localStorage.getItem('zv_lang')), 'en');

  assert.strictEqual(await verdict(page, '', strings), 'en', 'the browser\'s French won over the pick');
  assert.strictEqual(await verdict(page, '&lang=fr', strings), 'fr', 'the address did not win');
  assert.strictEqual(await verdict(page, '&locale=fr-CA', strings), 'fr', '"locale" was not read');
  // A stored value that names no supported language is passed over.
  await page.evaluate(() => localStorage.setItem('zv_lang', 'xx'));
  assert.strictEqual(await verdict(page, '', strings), 'fr');
  await context.close();
});

test("the page's WebSocket client sends and receives binary messages of every frame length", async () => {
  assert.ok(fs.existsSync(path.join(PROBE_DIR, 'zv_page_probe.wasm')), 'no WebSocket probe: run scripts/build web');
  const page = await browser.newPage();
  const lines = [];
  page.on('console', (m) => lines.push(m.text()));
  const ws = `ws://127.0.0.1:${server.address().port}/duel`;
  await page.goto(base + 'probe/index.html?ws=' + encodeURIComponent(ws) + '&http=' +
                  encodeURIComponent(base.replace(/\/$/, '')));
  await page.waitForFunction(() => window.zvExit !== undefined, null, { timeout: 20000 });
  assert.strictEqual(await page.evaluate(() => window.zvExit), 0, lines.join(' | '));
  assert.deepStrictEqual(lines.filter((l) => /reçu/.test(l)),
                         ['sonde : reçu 2 octets', 'sonde : reçu 300 octets', 'sonde : reçu 70000 octets']);
  await page.close();
});

test("the page's HTTP client gets answers of every status, sends bodies and gives up in time", async () => {
  const page = await browser.newPage();
  const lines = [];
  page.on('console', (m) => lines.push(m.text()));
  const ws = `ws://127.0.0.1:${server.address().port}/duel`;
  await page.goto(base + 'probe/index.html?ws=' + encodeURIComponent(ws) + '&http=' +
                  encodeURIComponent(base.replace(/\/$/, '')));
  await page.waitForFunction(() => window.zvExit !== undefined, null, { timeout: 20000 });
  const http = lines.filter((l) => /^http/.test(l)).sort();
  assert.deepStrictEqual(http, [
    'http : 0 sans réponse, 0 en cours',
    'http absent : résultat 0, statut 404, corps « absent », X-Zv «  »',
    'http get : résultat 0, statut 201, corps « bonjour », X-Zv « get »',
    'http lent : résultat 1, statut 0, corps «  », X-Zv «  »',
    'http put : résultat 0, statut 200, corps « corps envoyé », X-Zv « PUT »',
  ]);
  // The voice pack came through the page's requests, its digest and ZIP read without OpenSSL or libzip.
  assert.deepStrictEqual(lines.filter((l) => /^voix/.test(l)),
                         [`voix : paquet de installé, title « OggS ${'Zelvorant! '.repeat(40)} »`]);
  await page.close();
});

test("the page's audio output pulls the render function at the device's pace, and stops", async () => {
  const page = await browser.newPage();
  const lines = [];
  page.on('console', (m) => lines.push(m.text()));
  const ws = `ws://127.0.0.1:${server.address().port}/duel`;
  await page.goto(base + 'probe/index.html?ws=' + encodeURIComponent(ws));
  await page.waitForFunction(() => window.zvExit !== undefined, null, { timeout: 30000 });
  const audio = lines.filter((l) => /^audio/.test(l));
  const first = /^audio : webaudio à (\d+) Hz, (\d+) images tirées$/.exec(audio[0] || '');
  assert.ok(first, audio.join(' | '));
  const rate = Number(first[1]), pulled = Number(first[2]);
  // About a second of frames (the page's timers are loose), then none.
  assert.ok(pulled > 0.5 * rate && pulled < 2 * rate, `${pulled} frames in about a second at ${rate} Hz`);
  assert.strictEqual(audio[1], "audio : 0 images tirées après l'arrêt");
  await page.close();
});

test('the game\'s sound starts with the first click: the page\'s audio context waits for it, then plays the mix', async () => {
  // This browser keeps the usual rule (no sound before a gesture), and the
  // page is only watched through its console: the test's own calls into the
  // page would count as gestures.
  const strict = await chromium.launch({
    executablePath: CHROMIUM, headless: true,
    args: ['--use-angle=swiftshader', '--enable-unsafe-swiftshader', '--ignore-gpu-blocklist'],
  });
  try {
    const page = await strict.newPage({ viewport: { width: 960, height: 540 } });
    await page.addInitScript(() => setInterval(() => {
      const o = window.Module && Module.zvAudioOutputs && Module.zvAudioOutputs[1];
      console.log(o ? `zv-audio ${o.ctx.state} ${o.pulled} ${o.peak}` : 'zv-audio none');
    }, 200));
    let last = null;
    page.on('console', (m) => {
      const w = /^zv-audio (\S+) (\d+) ([0-9.e-]+)$/.exec(m.text());
      if (w) last = { state: w[1], pulled: Number(w[2]), peak: Number(w[3]) };
    });
    await page.goto(base + 'index.html');
    await page.waitForTimeout(3000);
    assert.ok(last, 'the game opened no audio output in the page');
    assert.deepStrictEqual(last, { state: 'suspended', pulled: 0, peak: 0 });
    await page.mouse.click(480, 270);
    // The game splash says its title line after its fade-in.
    await page.waitForTimeout(2500);
    assert.strictEqual(last.state, 'running');
    assert.ok(last.pulled > 48000, `${last.pulled} frames pulled in 2.5 s of sound`);
    assert.ok(last.peak > 0.01, `the mix stayed silent (peak ${last.peak})`);
    await page.close();
  } finally {
    await strict.close();
  }
});

// A port nobody listens on now, of the kind given.
function freePort(udp) {
  return new Promise((resolve) => {
    if (udp) {
      const socket = require('node:dgram').createSocket('udp4');
      socket.bind(0, '127.0.0.1', () => {
        const port = socket.address().port;
        socket.close(() => resolve(port));
      });
    } else {
      const listener = require('node:net').createServer();
      listener.listen(0, '127.0.0.1', () => {
        const port = listener.address().port;
        listener.close(() => resolve(port));
      });
    }
  });
}

test('a page and a native client play one duel through the dedicated host\'s WebSocket gate to the same end', async (t) => {
  const bin = process.env.ZV_NATIVE_CLIENT ? path.dirname(process.env.ZV_NATIVE_CLIENT) : path.join(ROOT, 'build', 'dev', 'bin');
  const server = path.join(bin, 'zelvorant-server'), native = path.join(bin, 'zv_duel_probe');
  if (!fs.existsSync(server) || !fs.existsSync(native) || !fs.existsSync(path.join(PROBE_DIR, 'zv_duel_probe.wasm'))) {
    t.skip(`no native host and duel client in ${bin}, or no page duel client`);
    return;
  }
  const { spawn } = require('node:child_process');
  const scratch = fs.mkdtempSync(path.join(os.tmpdir(), 'zv-page-duel-'));
  // The host's data, its matches played to one goal (the tuning reaches both clients in HELLO), which
  // keeps the duel to about twenty seconds.
  const data = path.join(scratch, 'data');
  fs.cpSync(path.join(ROOT, 'src', 'data'), data, { recursive: true });
  const tuning = JSON.parse(fs.readFileSync(path.join(data, 'tuning_default'), 'utf8'));
  tuning.goals_to_win = 1;
  fs.writeFileSync(path.join(data, 'tuning_default'), JSON.stringify(tuning));
  const udp = await freePort(true), web = await freePort(false);
  const env = (user) => ({ ...process.env, ZV_USER_DIR: path.join(scratch, user) });
  const host = spawn(server, ['--serve', '--port', String(udp), '--web', String(web)],
                     { env: { ...env('hote'), ZV_DATA_DIR: data }, stdio: ['ignore', 'pipe', 'pipe'] });
  let hostOut = '';
  host.stdout.on('data', (d) => { hostOut += d; });
  host.stderr.on('data', (d) => { hostOut += d; });
  const page = await browser.newPage();
  let client = null;
  try {
    // Its start-up line names the port, once the web gate listens.
    for (let i = 0; i < 100 && !hostOut.includes(`serveur dédié sur le port ${udp}`); ++i)
      await new Promise((r) => setTimeout(r, 100));
    assert.ok(hostOut.includes(`Point d'accès web sur le port ${web}`), `the host did not start: ${hostOut}`);
    let nativeOut = '';
    client = spawn(native, ['127.0.0.1', String(udp)],
                         { env: { ...env('natif'), ZV_DATA_DIR: path.join(ROOT, 'src', 'data') }, stdio: ['ignore', 'pipe', 'pipe'] });
    client.stdout.on('data', (d) => { nativeOut += d; });
    const nativeDone = new Promise((resolve) => client.on('exit', (code) => resolve(code)));
    const lines = [];
    page.on('console', (m) => lines.push(m.text()));
    await page.goto(base + 'probe/duel.html?address=' + encodeURIComponent(`ws://127.0.0.1:${web}/duel`));
    await page.waitForFunction(() => window.zvExit !== undefined, null, { timeout: 150000 });
    const code = await Promise.race([nativeDone, new Promise((r) => setTimeout(() => r('temps'), 20000))]);
    const pageEnd = lines.filter((l) => /^duel/.test(l));
    const nativeEnd = nativeOut.split('\n').filter((l) => /^duel/.test(l));
    console.log(`mesure: duel en ligne page « ${pageEnd.join(' ')} », natif « ${nativeEnd.join(' ')} »`);
    assert.strictEqual(await page.evaluate(() => window.zvExit), 0, `page: ${lines.join(' | ')}; hôte: ${hostOut}`);
    assert.strictEqual(code, 0, `native: ${nativeOut}; hôte: ${hostOut}`);
    assert.match(pageEnd[0] || '', /^duel : fin, score [0-9]+ - [0-9]+$/);
    assert.ok(/ 1 - 0$| 0 - 1$/.test(pageEnd[0]), `not a match to one goal: ${pageEnd[0]}`);
    assert.deepStrictEqual(nativeEnd, pageEnd);
  } finally {
    await page.close();
    if (client && client.exitCode === null) client.kill('SIGKILL');
    host.kill('SIGTERM');
    await new Promise((r) => { if (host.exitCode !== null) r(); else host.on('exit', r); setTimeout(r, 5000); });
    fs.rmSync(scratch, { recursive: true, force: true });
  }
});

// Where the player's mallet is: the cyan inside the near half of the table,
// away from the rails and the centre circle.
async function mallet(page) {
  const n = await classify(page, await page.screenshot(), [0.36, 0.55, 0.64, 0.93]);
  return n.cyan > 50 ? [n.cyanX / n.cyan, n.cyanY / n.cyan] : null;
}

test('?autopilot lets the computer play the player\'s seat; without it the mallet waits for input', async () => {
  const still = async (query) => {
    const page = await browser.newPage({ viewport: { width: 1280, height: 720 } });
    await page.goto(base + 'index.html?sans-intro&graine=100' + query);
    await page.waitForFunction(() => window.Module && Module.zvFirstFrame > 0, null, { timeout: 20000 });
    if (!query) {
      const first = await page.evaluate(() => Module.zvFirstFrame);
      console.log(`mesure: première image de la page d'accueil ${(first / 1000).toFixed(2)} s après la navigation (sans écrans d'accueil)`);
    }
    await page.waitForTimeout(500);
    await page.keyboard.press('Enter');
    await page.waitForTimeout(800);
    await page.keyboard.press('1');
    await page.waitForTimeout(1500);
    const a = await mallet(page);
    await page.waitForTimeout(2000);
    const b = await mallet(page);
    await page.close();
    assert.ok(a && b, 'no mallet on the near half of the table');
    return Math.hypot(a[0] - b[0], a[1] - b[1]);
  };
  assert.ok((await still('')) < 1, 'the mallet moved without input');
  assert.ok((await still('&autopilot')) > 3, 'the autopilot did not move the mallet');
});

test('the history back pauses and resumes a duel, and on the home page leaves the page', async () => {
  const page = await browser.newPage({ viewport: { width: 1280, height: 720 } });
  const errors = [];
  page.on('pageerror', (e) => errors.push(e.message));
  await page.goto(base + 'strings.json');
  const game = base + 'index.html?sans-intro&graine=100';
  await page.goto(game);
  await page.waitForFunction(() => window.Module && Module.zvFirstFrame > 0, null, { timeout: 20000 });
  await page.waitForTimeout(500);
  await page.keyboard.press('Enter');
  await page.waitForTimeout(800);
  await page.keyboard.press('1');
  await page.waitForTimeout(1500);
  const rails = async () => (await classify(page, await page.screenshot(), [0.25, 0, 0.75, 1])).cyan;
  const playing = await rails();
  assert.ok(playing > 15000, `no duel after "play" (${playing} cyan pixels)`);
  // Back: the duel pauses under the home page, which dims the table.
  await page.goBack();
  await page.waitForTimeout(800);
  const paused = await rails();
  assert.ok(paused < playing / 2, `the back did not bring the menu over the duel (${paused} / ${playing})`);
  assert.strictEqual(page.url(), game);
  // Back again: the home page closes over a duel under way, which goes on.
  await page.goBack();
  await page.waitForTimeout(800);
  assert.ok((await rails()) > playing * 0.8, 'the second back did not resume the duel');
  assert.strictEqual(page.url(), game);
  // R goes home, dropping the duel; a back there ends the program, and the page goes back to the one before.
  await page.keyboard.press('r');
  await page.waitForTimeout(800);
  await page.goBack();
  await page.waitForURL((url) => !url.href.startsWith(game), { timeout: 5000 });
  assert.strictEqual(page.url(), base + 'strings.json');
  assert.deepStrictEqual(errors, []);
  await page.close();
});

// Pixels that differ from the splash's background (080c10) in the columns at
// the left and right edges, and inside a band of rows (fractions of the image).
async function edges(page, png, band) {
  return page.evaluate(async ({ b64, band }) => {
    const img = new Image();
    img.src = 'data:image/png;base64,' + b64;
    await img.decode();
    const c = document.createElement('canvas');
    c.width = img.width;
    c.height = img.height;
    const ctx = c.getContext('2d');
    ctx.drawImage(img, 0, 0);
    const d = ctx.getImageData(0, 0, img.width, img.height).data;
    const lit = (x, y) => {
      const i = 4 * (y * img.width + x);
      return Math.abs(d[i] - 8) + Math.abs(d[i + 1] - 12) + Math.abs(d[i + 2] - 16) > 24;
    };
    const n = { left: 0, right: 0, band: 0 };
    for (let y = 0; y < img.height; ++y) {
      for (let x = 0; x < 4; ++x) n.left += lit(x, y) ? 1 : 0;
      for (let x = img.width - 4; x < img.width; ++x) n.right += lit(x, y) ? 1 : 0;
    }
    for (let y = Math.floor(band[0] * img.height); y < band[1] * img.height; ++y)
      for (let x = 0; x < img.width; ++x) n.band += lit(x, y) ? 1 : 0;
    return n;
  }, { b64: png.toString('base64'), band });
}

test('on a phone 390 pixels wide the splashes\' prompt wraps inside the screen, and the home page\'s subtitle fits', async () => {
  // French has the longest prompt.
  const context = await browser.newContext({
    viewport: { width: 390, height: 844 }, deviceScaleFactor: 1, isMobile: true, hasTouch: true, locale: 'fr-FR',
  });
  const page = await context.newPage();
  await page.goto(base + 'index.html');
  await page.waitForFunction(() => window.Module && Module.zvFirstFrame > 0, null, { timeout: 20000 });
  for (const splash of ['studio', 'game']) {
    await page.waitForTimeout(1200);
    // The prompt pulses: the brightest of a few shots.
    let best = { left: 0, right: 0, band: 0 };
    for (let i = 0; i < 4; ++i) {
      const shot = await page.screenshot();
      if (i === 0) fs.writeFileSync(path.join(os.tmpdir(), `zv-page-splash-390-${splash}.png`), shot);
      const n = await edges(page, shot, [0.6, 0.75]);
      assert.strictEqual(n.left + n.right, 0, `the ${splash} splash runs off the screen's edges`);
      if (n.band > best.band) best = n;
      await page.waitForTimeout(250);
    }
    assert.ok(best.band > 300, `no prompt below the ${splash} splash's name (${best.band} pixels)`);
    await page.touchscreen.tap(195, 422);
  }
  // The home page's subtitle, French's longest line under its title, stays inside too.
  await page.waitForTimeout(1500);
  const home = await edges(page, await page.screenshot(), [0.12, 0.17]);
  assert.strictEqual(home.left + home.right, 0, 'the home page runs off the screen\'s edges');
  assert.ok(home.band > 300, `no subtitle under the home page's title (${home.band} pixels)`);
  await context.close();
});

test('on a phone the fingers scroll the home page to the settings, and the history back returns', async () => {
  const context = await browser.newContext({
    viewport: { width: 390, height: 844 }, deviceScaleFactor: 1, isMobile: true, hasTouch: true, locale: 'fr-FR',
  });
  const page = await context.newPage();
  await page.goto(base + 'index.html?sans-intro');
  await page.waitForFunction(() => window.Module && Module.zvFirstFrame > 0, null, { timeout: 20000 });
  await page.waitForTimeout(1000);
  // The settings' sound sliders are bars of the accent colour; the home page has none filled.
  const bars = async () => (await classify(page, await page.screenshot(), [0, 0.15, 1, 0.95])).cyan;
  const home = await bars();
  assert.ok(home < 1000, `the home page shows filled bars (${home} pixels)`);
  // A finger drags the list up, well past its end: "settings" is then the last row, above the footer.
  const cdp = await context.newCDPSession(page);
  const finger = (type, y) => cdp.send('Input.dispatchTouchEvent', { type, touchPoints: type === 'touchEnd' ? [] : [{ x: 195, y }] });
  await finger('touchStart', 700);
  for (let i = 1; i <= 12; ++i) {
    await finger('touchMove', 700 - 50 * i);
    await page.waitForTimeout(30);
  }
  await finger('touchEnd');
  await page.waitForTimeout(800);
  await page.touchscreen.tap(195, 774);
  await page.waitForTimeout(1000);
  const settings = await bars();
  assert.ok(settings > 2000, `no settings page after the tap (${settings} pixels of bars)`);
  await page.goBack();
  await page.waitForTimeout(1000);
  assert.ok((await bars()) < 1000, 'the history back did not return to the home page');
  assert.ok(page.url().endsWith('index.html?sans-intro'));
  await context.close();
});

test('a phone in portrait plays through touch', async () => {
  const context = await browser.newContext({
    viewport: { width: 390, height: 844 }, deviceScaleFactor: 1, isMobile: true, hasTouch: true,
  });
  const page = await context.newPage();
  await page.goto(base + 'index.html?graine=100');
  await page.waitForFunction(() => window.Module && Module.zvFirstFrame > 0, null, { timeout: 20000 });
  await page.waitForTimeout(1000);
  await page.touchscreen.tap(195, 422);
  await page.waitForTimeout(1500);
  await page.touchscreen.tap(195, 422);
  await page.waitForTimeout(2000);
  // "play", the home page's first row, then the run map's first node (a duel with this seed).
  await page.touchscreen.tap(195, 181);
  await page.waitForTimeout(800);
  await page.keyboard.press('1');
  await page.waitForTimeout(2500);
  const shot = await classify(page, await page.screenshot(), [0, 0, 1, 1]);
  assert.ok(shot.cyan > 5000, `no table in portrait (${shot.cyan} cyan pixels)`);
  console.log(said(await rate(page, 3), '390 × 844'));
  await context.close();
});

test('a browser without WebGL 2 is told so instead of a blank page', async () => {
  const strings = JSON.parse(fs.readFileSync(path.join(ROOT, 'src', 'data', 'strings.json'), 'utf8'));
  const bare = await chromium.launch({ executablePath: CHROMIUM, headless: true, args: ['--disable-3d-apis'] });
  try {
    const page = await bare.newPage({ locale: 'fr-FR' });
    await page.goto(base + 'index.html');
    const box = page.locator('#message');
    await box.waitFor({ state: 'visible', timeout: 10000 });
    await page.waitForFunction(() => document.getElementById('message').textContent.length > 20);
    assert.strictEqual(await box.textContent(), strings.fr['ui.web.no_webgl2']);
  } finally {
    await bare.close();
  }
});
