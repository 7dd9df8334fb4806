#!/usr/bin/env node
// Videos and photo details in the phone gallery, in headless Debian
// chromium against a real velto-server on loopback: a folder's videos get
// poster tiles with their length, a VP9 .webm made by ffmpeg plays from its
// original in ranges, and an .avi the browser cannot play, and a .mp4 that
// is no video at all, show a line with a download instead of a player;
// the details panel shows a JPEG's EXIF made by the test, with its GPS
// position linked to the map site of the settings here, and to another
// machine without it.
//
//   node view_media.test.js --server PROGRAM/velto-server [--out DIR]

'use strict';

const { execFileSync } = require('child_process');
const fs = require('fs');
const http = require('http');
const path = require('path');
const {
  option, tempDir, writeCatalogue, startServer, checkCleanStop, launchBrowser, check, expect, expectEqual, waitFor, run,
} = require('./support');

const ALBUM = 'Clips';
const MAP = 'https://maps.example/?at={lat},{lon}';

// A JPEG with a camera, a shutter time and a position in its EXIF block.
const EXIF_PHOTO = `
import sys
from PIL import Image
exif = Image.Exif()
exif[0x010f] = 'NIKON CORPORATION'
exif[0x0110] = 'NIKON Z 6'
exif[0x8769] = {0x9003: '2023:05:06 07:08:09', 0x8827: 400}
exif[0x8825] = {1: 'N', 2: (48.0, 51.0, 29.6), 3: 'E', 4: (2.0, 17.0, 40.2)}
Image.new('RGB', (640, 480), (200, 100, 50)).save(sys.argv[1], exif=exif)
`;

function ffmpeg(args) {
  execFileSync('ffmpeg', ['-v', 'error', '-y', '-f', 'lavfi', '-i', 'testsrc=duration=3:size=320x240:rate=10'].concat(args));
}

function makeHome(programDir) {
  const home = tempDir('velto-media-');
  const album = path.join(home, 'clips');
  fs.mkdirSync(album, { recursive: true });
  ffmpeg(['-c:v', 'libvpx-vp9', '-b:v', '200k', path.join(album, 'sea.webm')]);
  ffmpeg(['-c:v', 'mpeg4', path.join(album, 'old camera.avi')]);
  // Bytes that only look like an MP4 by their name.
  fs.writeFileSync(path.join(album, 'broken.mp4'), Buffer.alloc(4096, 0x5a));
  execFileSync('/usr/bin/python3', ['-c', EXIF_PHOTO, path.join(album, 'tower.jpg')]);
  writeCatalogue(home, programDir, [[ALBUM, album, 'Moving pictures']]);
  // Shared, so that 127.0.0.2 is let in as another machine.
  fs.writeFileSync(path.join(home, 'velto.conf'), `[Options]\nWebShare=1\nMapUrl=${MAP}\n`);
  return home;
}

// A page as another machine (127.0.0.2) is sent it.
function fromRemote(base, address) {
  const { port } = new URL(base);
  return new Promise((resolve, reject) => {
    http.get({ host: '127.0.0.1', port, path: address, localAddress: '127.0.0.2' }, (response) => {
      let text = '';
      response.setEncoding('utf8');
      response.on('data', (chunk) => { text += chunk; });
      response.on('end', () => resolve({ status: response.statusCode, body: text }));
    }).on('error', reject);
  });
}

async function main() {
  const serverPath = path.resolve(option('--server', path.join(process.env.VELTO_PROGRAM_DIR || '.', 'velto-server')));
  const outDir = path.resolve(option('--out', path.join(__dirname, 'output')));
  fs.mkdirSync(outDir, { recursive: true });
  const home = makeHome(path.dirname(serverPath));
  const { child, base } = await startServer(serverPath, home);
  const context = await launchBrowser({ width: 1000, height: 800 });
  const page = context.pages()[0] || (await context.newPage());
  const scriptErrors = [];
  page.on('pageerror', (error) => scriptErrors.push(error.message));
  const ranges = [];
  page.on('request', (request) => {
    if (request.url().endsWith('/sea.webm')) ranges.push(request.headers().range || '');
  });
  const videoPage = async (name) => {
    await page.goto(`${base}/view/${ALBUM}/${encodeURIComponent(name)}`, { waitUntil: 'load' });
  };

  try {
    await check('folder: videos are tiles with a poster and their length', async () => {
      await page.goto(`${base}/view/${ALBUM}/`, { waitUntil: 'load' });
      const tiles = await page.$$eval('.tile.video', (items) => items.map((li) => ({
        name: li.querySelector('.name').textContent, length: li.querySelector('.duration').textContent.trim() })));
      expectEqual(tiles.find((t) => t.name === 'sea.webm'), { name: 'sea.webm', length: '\u25b6 0:03' }, 'the webm tile');
      expectEqual(tiles.find((t) => t.name === 'broken.mp4'), undefined, 'no poster tile without a frame');
      expect(await page.$('li.file:has(.name:text-is("broken.mp4"))'), 'the broken one as a plain file');
      const poster = 'li.video:has(.name:text-is("sea.webm")) .pic img';
      await waitFor(() => page.$eval(poster, (img) => img.complete && img.naturalWidth > 0), 'a poster drawn');
      expect((await page.$eval(poster, (img) => img.currentSrc)).includes('?size='), 'a tile-sized poster');
      const answer = await page.request.get(`${base}/view/${ALBUM}/sea.webm?size=240`);
      expectEqual(answer.headers()['content-type'], 'image/jpeg', 'the poster\'s type');
      const jpeg = await answer.body();
      expectEqual([jpeg[0], jpeg[1]], [0xff, 0xd8], 'a JPEG\'s start');
      await page.screenshot({ path: path.join(outDir, 'media-folder.png') });
    });

    await check('player: the webm plays from its original, in ranges', async () => {
      await videoPage('sea.webm');
      expect(await page.$eval('#video', (v) => !v.hidden), 'the player is shown');
      expect(await page.$eval('#unplayable', (p) => p.hidden), 'no line');
      await page.$eval('#video', (v) => { v.muted = true; return v.play(); });
      await waitFor(() => page.$eval('#video', (v) => v.readyState >= 2 && v.currentTime > 0.3), 'the current time advancing');
      expect(ranges.some((r) => r.startsWith('bytes=')), `range requests (${ranges.join(' | ')})`);
      await page.screenshot({ path: path.join(outDir, 'media-playing.png') });
    });

    await check('player: a kind this browser cannot play gets the line and a download', async () => {
      await videoPage('old camera.avi');
      await waitFor(() => page.$eval('#unplayable', (p) => !p.hidden), 'the line');
      expect(await page.$eval('#video', (v) => v.hidden), 'no player');
      expectEqual(await page.$eval('#unplayable a', (a) => decodeURIComponent(new URL(a.href).pathname)),
        `/${ALBUM}/old camera.avi`, 'the download');
      expect(await page.$eval('#unplayable a', (a) => a.hasAttribute('download')), 'a download link');
    });

    await check('player: a file that fails to play gets the line too', async () => {
      await videoPage('broken.mp4');
      await waitFor(() => page.$eval('#unplayable', (p) => !p.hidden), 'the line after the error');
      expect(await page.$eval('#video', (v) => v.hidden), 'no broken player');
      await page.screenshot({ path: path.join(outDir, 'media-broken.png') });
    });

    await check('details: the EXIF of a photo, its position linked to the map site', async () => {
      await page.goto(`${base}/view/${ALBUM}/tower.jpg`, { waitUntil: 'load' });
      await page.click('#details summary');
      const fact = (key) => page.$eval(`#facts dd[data-key=${key}]`, (dd) => dd.textContent);
      expectEqual(await fact('camera'), 'NIKON Z 6', 'the camera');
      expectEqual(await fact('date'), '2023-05-06 07:08:09', 'the date taken');
      expectEqual(await fact('iso'), 'ISO 400', 'the ISO');
      expectEqual(await fact('pixels'), '640 \u00d7 480', 'the pixel size');
      expectEqual(await fact('position'), '48.85822\u00b0 N, 2.29450\u00b0 E', 'the position');
      expectEqual(await page.$eval('#facts dd[data-key=position] a', (a) => a.href),
        'https://maps.example/?at=48.858222,2.294500', 'the map link');
      await page.screenshot({ path: path.join(outDir, 'media-details.png') });
    });

    await check('details: another machine sees no position by default', async () => {
      const answer = await fromRemote(base, `/view/${ALBUM}/tower.jpg`);
      expectEqual(answer.status, 200, 'the remote page');
      expect(answer.body.includes('NIKON Z 6'), 'the camera shown');
      expect(!answer.body.includes('data-key=position') && !answer.body.includes('48.85'), 'no position');
      const facts = await fromRemote(base, `/view/${ALBUM}/tower.jpg?get=details`);
      expect(facts.body.includes('NIKON Z 6') && !facts.body.includes('48.85'), 'nor in the script\'s answer');
    });

    await check('no script errors', async () => expectEqual(scriptErrors, [], 'script errors'));
  } finally {
    await context.close();
  }
  await checkCleanStop(child);
}

run(main);
