#!/usr/bin/env node
// The owner's marks in the phone gallery, in headless Debian chromium
// against a real velto-server on loopback: the key F sets the viewer's
// heart, each photo stepped to shows its own, and a reload shows it as
// set; the albums' favourites tile opens their grid, whose tile opens the
// viewer; "Use as album cover" puts the photo on the album's tile; the
// albums show a photo taken on this day four years ago; a guest from
// another address sees the heart set and cannot clear it.
//
//   node view_marks.test.js --server PROGRAM/velto-server [--out DIR]

'use strict';

const { execFileSync } = require('child_process');
const fs = require('fs');
const path = require('path');
const {
  option, tempDir, writeCatalogue, startServer, checkCleanStop, launchBrowser, check, expect, expectEqual, waitFor,
  settles, run, relayFromElsewhere,
} = require('./support');

const ALBUM = 'Coast';

// Three photos, and one in "Then" taken on this day four years ago.
const PHOTOS = `
import datetime, sys
from PIL import Image
for name, colour in (('a.jpg', (210, 90, 60)), ('b.jpg', (60, 150, 210)), ('c.jpg', (90, 190, 90))):
    Image.new('RGB', (900, 600), colour).save(sys.argv[1] + '/' + name)
today = datetime.date.today()
exif = Image.Exif()
exif[0x8769] = {0x9003: '%04d:%02d:%02d 11:00:00' % (today.year - 4, today.month, today.day)}
Image.new('RGB', (600, 800), (230, 200, 60)).save(sys.argv[1] + '/Then/then.jpg', exif=exif)
`;

function makeHome(programDir) {
  const home = tempDir('velto-marks-');
  const album = path.join(home, 'coast');
  fs.mkdirSync(path.join(album, 'Then'), { recursive: true });
  execFileSync('/usr/bin/python3', ['-c', PHOTOS, album]);
  writeCatalogue(home, programDir, [[ALBUM, album, 'By the sea']]);
  fs.writeFileSync(path.join(home, 'velto.conf'), '[Options]\nWebShare=1\n');
  return home;
}

async function main() {
  const serverPath = path.resolve(option('--server', path.join(process.env.VELTO_PROGRAM_DIR || '.', 'velto-server')));
  const outDir = path.resolve(option('--out', path.join(__dirname, 'output')));
  fs.mkdirSync(outDir, { recursive: true });
  const { child, base } = await startServer(serverPath, makeHome(path.dirname(serverPath)));
  const context = await launchBrowser({ width: 1000, height: 760 });
  const page = context.pages()[0] || (await context.newPage());
  const scriptErrors = [];
  page.on('pageerror', (error) => scriptErrors.push(error.message));
  const dialogs = [];
  page.on('dialog', (dialog) => { dialogs.push(dialog.message()); dialog.accept(); });
  const shot = (target, name) => target.screenshot({ path: path.join(outDir, 'marks-' + name + '.png') });
  const heart = (target) => target.$eval('#heart', (b) => b.getAttribute('aria-pressed'));
  const shown = (target) => target.$eval('#name', (n) => n.textContent);

  try {
    await check('the key F sets the heart, and each photo shows its own', async () => {
      await page.goto(`${base}/view/${ALBUM}/a.jpg`);
      expectEqual(await heart(page), 'false', 'a.jpg before');
      await page.keyboard.press('f');
      await settles(() => heart(page), 'true', 'a.jpg after F');
      await page.keyboard.press('ArrowRight');
      await settles(() => shown(page), 'b.jpg', 'stepped on');
      await settles(() => heart(page), 'false', 'b.jpg has none');
      await page.keyboard.press('ArrowLeft');
      await settles(() => shown(page), 'a.jpg', 'stepped back');
      await settles(() => heart(page), 'true', 'a.jpg keeps its heart');
    });

    await check('a reload shows the heart set', async () => {
      await page.reload();
      expectEqual(await heart(page), 'true', 'after the reload');
      expectEqual(await page.$eval('#heart', (b) => b.textContent), '\u2665', 'a full heart');
      await shot(page, 'viewer-heart');
    });

    await check('the favourites tile opens their grid, and its tile the viewer', async () => {
      await page.goto(`${base}/view/`);
      const count = await page.$eval('.tile.favourites .count', (c) => c.textContent);
      expectEqual(count, '1 photo', 'the tile counts');
      await page.click('.tile.favourites a');
      await waitFor(async () => new URL(page.url()).pathname === '/view/favourites', 'the favourites page');
      await waitFor(async () => (await page.$$('#grid .tile.photo img:not(.lazy)')).length === 1, 'its one picture');
      await waitFor(() => page.$eval('#grid .tile.photo img', (img) => img.complete && img.naturalWidth > 0),
                    'the picture loaded');
      await shot(page, 'favourites');
      await page.click(`#grid a[href="/view/${ALBUM}/a.jpg"]`);
      await settles(() => shown(page), 'a.jpg', 'the viewer');
      expectEqual(await heart(page), 'true', 'with its heart');
    });

    await check('"Use as album cover" puts the photo on the album\'s tile', async () => {
      await page.goto(`${base}/view/${ALBUM}/c.jpg`);
      await page.$eval('#coverform', (form) => form.scrollIntoView());
      await shot(page, 'viewer-tools');
      await page.click('#coverform button[value=album]');
      await waitFor(async () => dialogs.some((d) => /album's cover/.test(d)), 'the owner is told');
      await page.goto(`${base}/view/`);
      const cover = await page.$eval(`a[href="/view/${ALBUM}/"] img`, (img) => img.getAttribute('src') || img.dataset.src);
      expect(cover.startsWith(`/view/${ALBUM}/c.jpg?`), `the album's tile shows ${cover}`);
    });

    await check('the albums show the photo of this day four years ago', async () => {
      // The index knows the photo once the server's first walk reached it.
      await waitFor(async () => {
        await page.goto(`${base}/view/`);
        return (await page.$$('.onthisday')).length === 1;
      }, 'the strip');
      expectEqual(await page.$eval('.onthisday h3', (h) => h.textContent), '4 years ago', 'its heading');
      const tile = await page.$eval('.onthisday .tile.photo a', (a) => a.getAttribute('href'));
      expectEqual(tile, `/view/${ALBUM}/Then/then.jpg`, 'its photo');
      await waitFor(() => page.$$eval('.tile img', (all) => all.every((img) => img.complete && img.naturalWidth > 0)),
                    'every picture loaded');
      await shot(page, 'albums');
    });

    await check('a guest sees the heart and cannot clear it', async () => {
      const remote = await relayFromElsewhere(base);
      const visitor = await context.newPage();
      try {
        visitor.on('dialog', (dialog) => { dialogs.push('guest: ' + dialog.message()); dialog.accept(); });
        await visitor.goto(`${remote}/view/${ALBUM}/a.jpg`);
        expectEqual(await heart(visitor), 'true', 'the guest sees it');
        expectEqual(await visitor.$$eval('#coverform', (f) => f.length), 0, 'no cover form for a guest');
        await visitor.keyboard.press('F');
        await waitFor(async () => dialogs.some((d) => /^guest: Only the owner/.test(d)), 'the guest is told');
        expectEqual(await heart(visitor), 'true', 'still set');
        await visitor.reload();
        expectEqual(await heart(visitor), 'true', 'still set on the server');
        await shot(visitor, 'guest-heart');
      } finally {
        await visitor.close();
      }
    });

    await check('with the heart cleared, the favourites tile goes', async () => {
      await page.goto(`${base}/view/${ALBUM}/a.jpg`);
      await page.click('#heart');
      await settles(() => heart(page), 'false', 'cleared by its button');
      await page.goto(`${base}/view/`);
      expectEqual(await page.$$eval('.tile.favourites', (t) => t.length), 0, 'no favourites tile');
    });

    await check('no script errors', async () => expectEqual(scriptErrors, [], 'script errors'));
  } finally {
    await context.close();
  }
  await checkCleanStop(child);
}

run(main);
