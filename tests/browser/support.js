// What every browser test file shares: options, a temporary home with its
// own catalogue, a real velto-server on loopback, headless Debian chromium,
// named checks and waits on conditions.

'use strict';

const { chromium } = require('playwright-core');
const { spawn, execFileSync } = require('child_process');
const fs = require('fs');
const net = require('net');
const os = require('os');
const path = require('path');

// Bound of every wait: generous, so a loaded 2-core machine passes.
const SAFETY_MS = 30000;

const results = { passed: 0, failed: 0 };
// Undone last to first when the run ends, however it ends.
const cleanups = [];

function option(name, fallback) {
  const at = process.argv.indexOf(name);
  return at > 0 && at + 1 < process.argv.length ? process.argv[at + 1] : fallback;
}

function findOnPath(name) {
  for (const dir of (process.env.PATH || '').split(':')) {
    const candidate = path.join(dir, name);
    try {
      fs.accessSync(candidate, fs.constants.X_OK);
      return candidate;
    } catch (e) { /* next */ }
  }
  return null;
}

function tempDir(prefix) {
  const dir = fs.mkdtempSync(path.join(os.tmpdir(), prefix));
  cleanups.push(() => fs.rmSync(dir, { recursive: true, force: true }));
  return dir;
}

function sqlText(text) { return "'" + text.replace(/'/g, "''") + "'"; }

// Copies the shipped catalogue into home and adds [alias, folder, description] albums.
function writeCatalogue(home, programDir, albums) {
  const database = path.join(home, 'velto.mdb');
  fs.copyFileSync(path.join(programDir, 'templates', 'velto.mdb'), database);
  const inserts = albums.map(([alias, folder, description], i) =>
    `INSERT INTO t_folder VALUES (${sqlText('b' + i)}, ${sqlText(alias)}, ${sqlText(folder)}, ${sqlText(description)});`);
  execFileSync('sqlite3', [database, inserts.join('\n')]);
}

// The server is stopped among the cleanups, also when it never serves.
function startServer(serverPath, home) {
  return new Promise((resolve, reject) => {
    const child = spawn(serverPath, ['--home', home, '--port', '0'], { stdio: ['ignore', 'pipe', 'pipe'] });
    cleanups.push(() => stopServer(child));
    let output = '';
    const timer = setTimeout(() => reject(new Error('no "Serving" line in time: ' + output)), SAFETY_MS);
    child.stdout.on('data', (chunk) => {
      output += chunk;
      const match = /Serving http:\/\/127\.0\.0\.1:(\d+)\//.exec(output);
      if (match) {
        clearTimeout(timer);
        resolve({ child, base: `http://127.0.0.1:${match[1]}` });
      }
    });
    child.stderr.on('data', (chunk) => process.stderr.write(chunk));
    child.on('exit', (code) => {
      clearTimeout(timer);
      reject(new Error(`velto-server ended with ${code} before serving: ${output}`));
    });
  });
}

function stopServer(child) {
  return new Promise((resolve) => {
    if (child.exitCode !== null || child.signalCode !== null) return resolve(child.exitCode ?? child.signalCode);
    const timer = setTimeout(() => child.kill('SIGKILL'), SAFETY_MS);
    child.once('exit', (code, signal) => { clearTimeout(timer); resolve(code === null ? signal : code); });
    child.kill('SIGTERM');
  });
}

// Headless chromium from PATH in a profile of its own; without the sandbox
// only as root, where chromium refuses to start with it.
// extra: more context options (deviceScaleFactor, hasTouch, isMobile).
async function launchBrowser(viewport, extra = {}) {
  const executablePath = findOnPath('chromium');
  if (!executablePath) throw new Error('chromium is not on PATH');
  const profile = tempDir('velto-chromium-');
  const asRoot = typeof process.getuid === 'function' && process.getuid() === 0;
  const args = ['--headless', '--disable-gpu', '--disable-quic', '--no-first-run', '--disable-background-networking',
    '--disable-component-update', '--disable-sync'];
  if (asRoot) args.push('--no-sandbox');
  return chromium.launchPersistentContext(profile, {
    executablePath, headless: true, chromiumSandbox: !asRoot, args, viewport, ...extra,
  });
}

async function check(name, body) {
  try {
    await body();
    results.passed++;
    console.log(`ok - ${name}`);
  } catch (error) {
    results.failed++;
    console.log(`not ok - ${name}: ${error && error.message ? error.message : error}`);
  }
}

function expect(condition, message) {
  if (!condition) throw new Error(message);
}

function expectEqual(actual, expected, what) {
  const a = JSON.stringify(actual);
  const e = JSON.stringify(expected);
  if (a !== e) throw new Error(`${what}: got ${a}, expected ${e}`);
}

// A predicate that throws (a frame in the middle of loading) counts as not yet.
async function waitFor(predicate, what) {
  const deadline = Date.now() + SAFETY_MS;
  let lastError = null;
  for (;;) {
    try {
      if (await predicate()) return;
      lastError = null;
    } catch (e) {
      lastError = e;
    }
    if (Date.now() > deadline) {
      const why = lastError ? ` (last: ${String(lastError.message || lastError).split('\n')[0]})` : '';
      throw new Error(`timed out waiting for ${what}${why}`);
    }
    await new Promise((r) => setTimeout(r, 50));
  }
}

// Waits until read() gives expected; fails with the last value otherwise.
async function settles(read, expected, what) {
  let last;
  try {
    await waitFor(async () => JSON.stringify(last = await read()) === JSON.stringify(expected), what);
  } catch (e) {
    const why = /\(last: .*\)$/.exec(e.message);
    throw new Error(`${what}: got ${JSON.stringify(last)}, expected ${JSON.stringify(expected)}${why ? ' ' + why[0] : ''}`);
  }
}

// Every picture of the page has loaded with a real size.
async function brokenImages(frame) {
  return frame.evaluate(() => Array.from(document.images)
    .filter((img) => !img.complete || img.naturalWidth === 0).map((img) => img.getAttribute('src')));
}

// Stops the server with SIGTERM, which must end it cleanly.
async function checkCleanStop(child) {
  const status = await stopServer(child);
  await check('velto-server shuts down cleanly on SIGTERM', async () => expectEqual(status, 0, 'exit status'));
}

// Runs main, then the cleanups, and reports "N passed, N failed".
function run(main) {
  main()
    .catch((error) => {
      results.failed++;
      console.log(`not ok - test run: ${error && error.stack ? error.stack : error}`);
    })
    .finally(async () => {
      for (const undo of cleanups.reverse()) await undo();
      console.log(`${results.passed} passed, ${results.failed} failed`);
      process.exitCode = results.failed ? 1 : 0;
    });
}

// A short 8 kHz mono 16-bit sine tone.
function wavBytes(seconds, frequency) {
  const rate = 8000;
  const samples = Math.round(rate * seconds);
  const data = Buffer.alloc(samples * 2);
  for (let i = 0; i < samples; i++) {
    data.writeInt16LE(Math.round(8000 * Math.sin((2 * Math.PI * frequency * i) / rate)), i * 2);
  }
  const header = Buffer.alloc(44);
  header.write('RIFF', 0);
  header.writeUInt32LE(36 + data.length, 4);
  header.write('WAVEfmt ', 8);
  header.writeUInt32LE(16, 16);
  header.writeUInt16LE(1, 20);
  header.writeUInt16LE(1, 22);
  header.writeUInt32LE(rate, 24);
  header.writeUInt32LE(rate * 2, 28);
  header.writeUInt16LE(2, 32);
  header.writeUInt16LE(16, 34);
  header.write('data', 36);
  header.writeUInt32LE(data.length, 40);
  return Buffer.concat([header, data]);
}

// One finger moved dx pixels across the middle of the element, as touch
// events: a swipe, whatever the page's own touch support.
function swipeAcross(page, selector, dx) {
  return page.evaluate(([where, distance]) => {
    const stage = document.querySelector(where);
    const box = stage.getBoundingClientRect();
    const y = box.top + box.height / 2;
    const x0 = box.left + box.width / 2 - distance / 2;
    const touch = (x) => new Touch({ identifier: 1, target: stage, clientX: x, clientY: y });
    stage.dispatchEvent(new TouchEvent('touchstart', { touches: [touch(x0)], changedTouches: [touch(x0)], bubbles: true }));
    stage.dispatchEvent(new TouchEvent('touchmove', { touches: [touch(x0 + distance)], changedTouches: [touch(x0 + distance)], bubbles: true }));
    stage.dispatchEvent(new TouchEvent('touchend', { touches: [], changedTouches: [touch(x0 + distance)], bubbles: true }));
  }, [selector, dx]);
}

// Connections to the relay reach the server from 127.0.0.2, another machine.
function relayFromElsewhere(base) {
  const { port } = new URL(base);
  return new Promise((resolve) => {
    const sockets = new Set();
    const relay = net.createServer((inbound) => {
      const outbound = net.connect({ host: '127.0.0.1', port: Number(port), localAddress: '127.0.0.2' });
      for (const s of [inbound, outbound]) {
        sockets.add(s);
        s.on('close', () => sockets.delete(s));
        s.on('error', () => { inbound.destroy(); outbound.destroy(); });
      }
      inbound.pipe(outbound);
      outbound.pipe(inbound);
    });
    cleanups.push(() => new Promise((done) => {
      for (const s of sockets) s.destroy();
      relay.close(() => done());
    }));
    relay.listen(0, '127.0.0.1', () => resolve(`http://127.0.0.1:${relay.address().port}`));
  });
}

module.exports = {
  SAFETY_MS, cleanups, option, tempDir, writeCatalogue, startServer, stopServer, checkCleanStop, launchBrowser,
  check, expect, expectEqual, waitFor, settles, brokenImages, run, wavBytes, swipeAcross, relayFromElsewhere,
};
