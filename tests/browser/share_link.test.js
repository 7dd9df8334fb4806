#!/usr/bin/env node
// A share link on a phone, in headless Debian chromium against a real
// velto-server on loopback reached from 127.0.0.2 (another machine) with
// Web Share off: the phone opens the link, gives its password, browses the
// shared folder (and nothing beside it), adds two photos from its camera
// roll with a line of progress each, and sees them in the grid.
//
//   node share_link.test.js --server PROGRAM/velto-server [--out DIR]

'use strict';

const { execFileSync } = require('child_process');
const fs = require('fs');
const path = require('path');
const {
  option, tempDir, writeCatalogue, startServer, checkCleanStop, launchBrowser, check, expect, expectEqual,
  waitFor, settles, run, relayFromElsewhere,
} = require('./support');

const PASSWORD = 'for grandma';
const ANDROID = 'Mozilla/5.0 (Linux; Android 14; Pixel 8) AppleWebKit/537.36 (KHTML, like Gecko) ' +
  'Chrome/124.0 Mobile Safari/537.36';

const PHOTOS = `
import sys
from PIL import Image
for name, colour in (('a.jpg', (200, 100, 50)), ('b.jpg', (50, 100, 200))):
    Image.new('RGB', (640, 480), colour).save(sys.argv[1] + '/party/' + name)
Image.new('RGB', (480, 640), (90, 90, 90)).save(sys.argv[1] + '/private/secret.jpg')
Image.new('RGB', (800, 600), (10, 160, 90)).save(sys.argv[2] + '/roll-1.jpg')
Image.new('RGB', (600, 800), (160, 10, 90)).save(sys.argv[2] + '/roll-2.jpg')
`;

function makeHome(serverPath, roll) {
  const home = tempDir('velto-link-');
  const album = path.join(home, 'family');
  for (const folder of ['party', 'private']) fs.mkdirSync(path.join(album, folder), { recursive: true });
  execFileSync('/usr/bin/python3', ['-c', PHOTOS, album, roll]);
  writeCatalogue(home, path.dirname(serverPath), [['Family', album, 'The family']]);
  fs.writeFileSync(path.join(home, 'velto.conf'), '[Options]\nWebShare=0\n');
  const out = execFileSync(serverPath, ['--home', home, 'share', 'link', 'add', 'Family/party', '--label', 'Grandma',
    '--password', '--may-add'], { input: PASSWORD + '\n' }).toString();
  const token = /\/s\/([0-9a-f]{32})/.exec(out)[1];
  return { home, album, token };
}

async function main() {
  const serverPath = path.resolve(option('--server', path.join(process.env.VELTO_PROGRAM_DIR || '.', 'velto-server')));
  const outDir = path.resolve(option('--out', path.join(__dirname, 'output')));
  fs.mkdirSync(outDir, { recursive: true });
  const roll = tempDir('velto-roll-');
  const { home, album, token } = makeHome(serverPath, roll);
  const { child, base } = await startServer(serverPath, home);
  const remote = await relayFromElsewhere(base);
  const context = await launchBrowser({ width: 412, height: 915 },
    { deviceScaleFactor: 2.6, hasTouch: true, isMobile: true, userAgent: ANDROID });
  const page = context.pages()[0] || (await context.newPage());
  const scriptErrors = [];
  page.on('pageerror', (error) => scriptErrors.push(error.message));
  const shot = (name) => page.screenshot({ path: path.join(outDir, 'link-' + name + '.png') });

  try {
    await check('the link asks for its password, then opens the shared folder', async () => {
      await page.goto(`${remote}/s/${token}`, { waitUntil: 'load' });
      expect(await page.$('input[type=password]'), 'a password field');
      await shot('password');
      await page.fill('input[type=password]', 'not it');
      await Promise.all([page.waitForNavigation({ waitUntil: 'load' }), page.click('button')]);
      expect((await page.textContent('body')).includes('That is not the password'), 'a wrong password is told');
      await page.fill('input[type=password]', PASSWORD);
      await Promise.all([page.waitForNavigation({ waitUntil: 'load' }), page.click('button')]);
      expectEqual(new URL(page.url()).pathname, '/view/Family/party/', 'where the link leads');
      expectEqual(await page.$$eval('.tile.photo .name', (n) => n.map((e) => e.textContent)), ['a.jpg', 'b.jpg'],
        'the folder\'s photos');
      expectEqual(await page.textContent('nav.trail'), 'party', 'no step above the shared folder');
    });

    await check('the phone browses the folder and nothing beside it', async () => {
      await page.click('.tile.photo a');
      await settles(() => page.textContent('h1#name'), 'a.jpg', 'the viewer');
      await page.click('#next');
      await settles(() => page.textContent('h1#name'), 'b.jpg', 'the next photo');
      const beside = await page.goto(`${remote}/view/Family/private/`, { waitUntil: 'load' });
      expectEqual(beside.status(), 403, 'the folder beside it');
      const guessed = await page.goto(`${remote}/Family/private/secret.jpg`, { waitUntil: 'load' });
      expectEqual(guessed.status(), 403, 'a file beside it by its name');
      await page.goto(`${remote}/view/`, { waitUntil: 'load' });
      expectEqual(new URL(page.url()).pathname, '/view/Family/party/', 'the view\'s root leads back to the folder');
    });

    await check('two photos from the camera roll are added, each with its progress, and shown', async () => {
      const button = await page.$('form.addfiles label');
      expect(button, 'an "Add photos" button');
      expectEqual((await button.textContent()).trim(), 'Add photos', 'its text');
      const box = await button.boundingBox();
      expect(box.height >= 44, `a 44 px target (${box.height})`);
      // Each file's line, as it ends: the grid is shown anew once both are in.
      await page.evaluate(() => {
        window.uploadLines = {};
        new MutationObserver((changes) => changes.forEach((c) => {
          const bar = c.target.querySelector('progress');
          window.uploadLines[c.target.firstChild.textContent] = [c.target.dataset.state, bar.value === bar.max];
        })).observe(document.body, { subtree: true, attributes: true, attributeFilter: ['data-state'] });
      });
      await page.setInputFiles('form.addfiles input[type=file]',
        [path.join(roll, 'roll-1.jpg'), path.join(roll, 'roll-2.jpg')]);
      await waitFor(() => page.$$eval('.tile .name', (n) => n.some((e) => e.textContent === 'From Grandma')),
        'the folder of what Grandma added, in the grid');
      expectEqual(await page.evaluate(() => window.uploadLines),
        { 'roll-1.jpg': ['stored', true], 'roll-2.jpg': ['stored', true] }, 'each file\'s line at its end');
      await shot('added');
      await page.click('.tile:has(.name:text-is("From Grandma")) a');
      await waitFor(async () => JSON.stringify(await page.$$eval('.tile.photo .name', (n) => n.map((e) => e.textContent))) ===
        JSON.stringify(['roll-1.jpg', 'roll-2.jpg']), 'the two photos in its grid');
      expectEqual(await page.$('form.addfiles'), null, 'no button in the sub-folder');
      for (const name of ['roll-1.jpg', 'roll-2.jpg'])
        expect(fs.readFileSync(path.join(album, 'party', 'From Grandma', name)).equals(fs.readFileSync(path.join(roll, name))),
          `${name} stored whole`);
      await shot('their-folder');
    });

    await check('no script errors', async () => expectEqual(scriptErrors, [], 'script errors'));
  } finally {
    await context.close();
  }
  await checkCleanStop(child);
}

run(main);
