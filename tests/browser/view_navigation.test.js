#!/usr/bin/env node
// Moving around the phone gallery in one document, in headless Debian
// chromium against a real velto-server on loopback: the background music,
// started with the view's music button, plays on (its current time keeps
// advancing) across folders, a photo and back and forward; a folder's
// photos and videos step as one sequence by links, the arrow keys and swipes; the grid sorts by
// date taken; and with scripts off every link is a plain page load.
//
//   node view_navigation.test.js --server PROGRAM/velto-server [--out DIR]

'use strict';

const { execFileSync } = require('child_process');
const fs = require('fs');
const path = require('path');
const {
  option, tempDir, writeCatalogue, startServer, checkCleanStop, launchBrowser, check, expect, expectEqual, waitFor,
  settles, run, wavBytes, swipeAcross,
} = require('./support');

const ALBUM = 'Walks';
const SUB = 'Hills';

// Photos whose EXIF dates run against their names: c, a, b.
const DATED_PHOTOS = `
import sys
from PIL import Image
for name, taken, colour in (('a.jpg', '2021:04:02 10:00:00', (200, 80, 60)),
                            ('b.jpg', '2021:04:03 10:00:00', (60, 200, 80)),
                            ('c.jpg', '2021:04:01 10:00:00', (60, 80, 200))):
    exif = Image.Exif()
    exif[0x8769] = {0x9003: taken}
    Image.new('RGB', (900, 600), colour).save(sys.argv[1] + '/' + name, exif=exif)
Image.new('RGB', (600, 900), (120, 120, 40)).save(sys.argv[2] + '/top.jpg')
`;

function video(target, pattern) {
  execFileSync('ffmpeg', ['-v', 'error', '-y', '-f', 'lavfi', '-i', `${pattern}=duration=2:size=320x240:rate=10`,
    '-c:v', 'libvpx-vp9', '-b:v', '100k', target]);
}

function makeHome(programDir) {
  const home = tempDir('velto-walk-');
  const album = path.join(home, 'walks');
  fs.mkdirSync(path.join(album, SUB), { recursive: true });
  execFileSync('/usr/bin/python3', ['-c', DATED_PHOTOS, album, path.join(album, SUB)]);
  video(path.join(album, 'one.webm'), 'testsrc');
  video(path.join(album, 'two.webm'), 'smptebars');
  // One long track, so that it is still playing at the end.
  const tunes = path.join(home, 'tunes');
  fs.mkdirSync(tunes);
  fs.writeFileSync(path.join(tunes, 'long tone.wav'), wavBytes(120, 330));
  fs.writeFileSync(path.join(home, 'music.txt'), path.join(tunes, 'long tone.wav') + '\r\n');
  writeCatalogue(home, programDir, [[ALBUM, album, 'Out and about']]);
  return home;
}

async function main() {
  const serverPath = path.resolve(option('--server', path.join(process.env.VELTO_PROGRAM_DIR || '.', 'velto-server')));
  const outDir = path.resolve(option('--out', path.join(__dirname, 'output')));
  fs.mkdirSync(outDir, { recursive: true });
  const { child, base } = await startServer(serverPath, makeHome(path.dirname(serverPath)));
  const context = await launchBrowser({ width: 1000, height: 800 }, { hasTouch: true });
  const page = context.pages()[0] || (await context.newPage());
  const scriptErrors = [];
  page.on('pageerror', (error) => scriptErrors.push(error.message));
  const documentLoads = [];
  page.on('load', () => documentLoads.push(new URL(page.url()).pathname));
  const shot = (name) => page.screenshot({ path: path.join(outDir, 'walk-' + name + '.png') });

  const musicTime = () => page.evaluate(() => {
    const audio = document.querySelector('audio.music');
    return audio.paused ? -1 : audio.currentTime;
  });
  // The music plays on: not paused, and later than when last read.
  let lastTime = 0;
  const playsOn = async (what) => {
    const before = lastTime;
    await waitFor(async () => (lastTime = await musicTime()) > before + 0.1, `${what}: the music time past ${before}`);
  };
  const heading = () => page.textContent('main h1, section.tools h1');

  try {
    await check('the music button starts the music', async () => {
      await page.goto(`${base}/view/${ALBUM}/`, { waitUntil: 'load' });
      await page.waitForSelector('button.musicbtn', { timeout: 30000 });
      await page.click('button.musicbtn');
      await settles(() => page.getAttribute('button.musicbtn', 'aria-pressed'), 'true', 'the button shows it plays');
      await playsOn('started');
      await page.evaluate(() => { window.sameDocument = true; });
      await shot('folder');
    });

    await check('a sub-folder, a photo and the trail back: one document, the music plays on', async () => {
      await page.click(`.tile.folder a`);
      await settles(heading, SUB, 'the sub-folder');
      expectEqual(new URL(page.url()).pathname, `/view/${ALBUM}/${SUB}/`, 'address');
      await playsOn('in the sub-folder');
      // Its picture came as the script gives them, not from the noscript copy.
      await waitFor(() => page.evaluate(() => {
        const img = document.querySelector('.tile img');
        return img && img.complete && img.naturalWidth > 0 && document.querySelectorAll('.tile img').length === 1;
      }), 'one loaded picture in the tile');
      await page.click('.tile.photo a');
      await settles(heading, 'top.jpg', 'the viewer');
      await waitFor(() => page.evaluate(() => document.getElementById('photo').naturalWidth > 0), 'the photo');
      await playsOn('in the viewer');
      await shot('viewer');
      await page.click('#back');
      await settles(heading, SUB, 'back in the sub-folder');
      await playsOn('back in the sub-folder');
      await page.click(`.trail a[href="/view/${ALBUM}/"]`);
      await settles(heading, ALBUM, 'the album again');
      await playsOn('back in the album');
      expectEqual(await page.evaluate(() => window.sameDocument === true), true, 'the same document throughout');
      expectEqual(documentLoads, [`/view/${ALBUM}/`], 'pages loaded as documents');
    });

    await check('back and forward show the pages again, and the music plays on', async () => {
      // The viewer's own back control came between the viewer and the album.
      await page.goBack();
      await settles(heading, SUB, 'back: the sub-folder');
      expectEqual(new URL(page.url()).pathname, `/view/${ALBUM}/${SUB}/`, 'address after back');
      await page.goBack();
      await settles(heading, 'top.jpg', 'back: the viewer');
      await playsOn('after back');
      await page.goForward();
      await settles(heading, SUB, 'forward: the sub-folder');
      await playsOn('after forward');
      expectEqual(await page.evaluate(() => window.sameDocument === true), true, 'the same document throughout');
      await shot('back-forward');
    });

    await check('the grid sorts by date taken, and the viewer steps in that order', async () => {
      await page.goto(`${base}/view/${ALBUM}/`, { waitUntil: 'load' });
      await page.click('.sorts a:text("Taken")');
      await waitFor(async () => new URL(page.url()).search === '?sort=-5', 'the sorted address');
      const names = () => page.$$eval('.tile.photo .name', (all) => all.map((n) => n.textContent));
      await settles(names, ['c.jpg', 'a.jpg', 'b.jpg'], 'oldest first by EXIF date');
      await page.click('.sorts a[aria-current]');
      await settles(names, ['b.jpg', 'a.jpg', 'c.jpg'], 'the chosen order turned round');
      await page.click('.tile.photo a');
      await settles(heading, 'b.jpg', 'the first in the viewer');
      await page.keyboard.press('ArrowRight');
      await settles(heading, 'a.jpg', 'the next one taken before');
      await shot('sorted');
    });

    // The folder's photos and videos are one sequence: a, b, c, one, two.
    await check('videos and photos step as one sequence by link, key and swipe, wrapping', async () => {
      await page.goto(`${base}/view/${ALBUM}/one.webm`, { waitUntil: 'load' });
      await page.evaluate(() => { window.sameDocument = true; });
      expectEqual(await page.textContent('#counter'), '4 / 5', 'the video counted among the photos');
      await page.click('#next');
      await settles(heading, 'two.webm', 'next by its link');
      await page.keyboard.press('ArrowRight');
      await settles(heading, 'a.jpg', 'the arrow key, wrapping to the first photo');
      await page.keyboard.press('ArrowLeft');
      await settles(heading, 'two.webm', 'back from the photo into the video');
      await swipeAcross(page, '#stage', -200);
      await settles(heading, 'a.jpg', 'a swipe to the left');
      await swipeAcross(page, '#stage', 200);
      await settles(heading, 'two.webm', 'a swipe to the right');
      expectEqual(await page.evaluate(() => document.getElementById('source').getAttribute('src')), `/${ALBUM}/two.webm`,
        'the player has its own original');
      expectEqual(await page.textContent('#counter'), '5 / 5', 'its place in the sequence');
      expectEqual(await page.evaluate(() => window.sameDocument === true), true, 'one document');
      await shot('video');
    });

    await check('without scripts the links are plain page loads', async () => {
      const plain = await launchBrowser({ width: 1000, height: 800 }, { javaScriptEnabled: false });
      try {
        const still = plain.pages()[0] || (await plain.newPage());
        await still.goto(`${base}/view/${ALBUM}/`, { waitUntil: 'load' });
        await Promise.all([still.waitForNavigation({ waitUntil: 'load' }), still.click('.tile.folder a')]);
        expectEqual(await still.textContent('main h1'), SUB, 'the sub-folder as a page of its own');
        await Promise.all([still.waitForNavigation({ waitUntil: 'load' }), still.click('.tile.photo a')]);
        expectEqual(await still.textContent('main h1'), 'top.jpg', 'the viewer as a page of its own');
        expectEqual(await still.$$eval('button.musicbtn', (all) => all.length), 0, 'no music button without script');
      } finally {
        await plain.close();
      }
    });

    await check('no script errors', async () => expectEqual(scriptErrors, [], 'script errors'));
  } finally {
    await context.close();
  }
  await checkCleanStop(child);
}

run(main);
