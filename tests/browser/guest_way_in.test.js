#!/usr/bin/env node
// A guest on another machine, on a phone and on a laptop, in headless
// Debian chromium against a real velto-server on loopback (reached through
// a relay from 127.0.0.2, so the server sees another machine): the guest
// opens a folder of the phone gallery, signs in on a page that fits the
// screen, and lands on that folder; on a phone the main page's address
// leads to the phone gallery; an H.264 .MOV as phones write it, made by
// ffmpeg here, plays in the view, steps among the photos and is counted on
// the album's tile.
//
//   node guest_way_in.test.js --server PROGRAM/velto-server [--out DIR]

'use strict';

const { execFileSync } = require('child_process');
const fs = require('fs');
const path = require('path');
const {
  option, cleanups, tempDir, writeCatalogue, startServer, checkCleanStop, launchBrowser, check, expect, expectEqual,
  waitFor, settles, run, relayFromElsewhere,
} = require('./support');

const ALBUM = 'Phone';
const PASSWORD = 'open sesame';
const IPHONE = 'Mozilla/5.0 (iPhone; CPU iPhone OS 17_4 like Mac OS X) AppleWebKit/605.1.15 (KHTML, like Gecko) ' +
  'Version/17.4 Mobile/15E148 Safari/604.1';

// A phone as a guest holds it, and a sharp laptop.
const DEVICES = [
  { name: 'phone', phone: true, viewport: { width: 390, height: 844 },
    options: { deviceScaleFactor: 3, hasTouch: true, isMobile: true, userAgent: IPHONE } },
  { name: 'laptop', phone: false, viewport: { width: 1440, height: 900 }, options: { deviceScaleFactor: 2 } },
];

const PHOTOS = `
import sys
from PIL import Image
Image.new('RGB', (640, 480), (200, 100, 50)).save(sys.argv[1] + '/a.jpg')
Image.new('RGB', (480, 640), (50, 100, 200)).save(sys.argv[1] + '/b.jpg')
`;

function makeHome(serverPath) {
  const home = tempDir('velto-guest-');
  const album = path.join(home, 'phone');
  fs.mkdirSync(album, { recursive: true });
  execFileSync('/usr/bin/python3', ['-c', PHOTOS, album]);
  // What a phone's camera writes: H.264 and AAC in a QuickTime file.
  execFileSync('ffmpeg', ['-v', 'error', '-y', '-f', 'lavfi', '-i', 'testsrc=duration=4:size=320x240:rate=25',
    '-f', 'lavfi', '-i', 'sine=duration=4', '-c:v', 'libx264', '-pix_fmt', 'yuv420p', '-c:a', 'aac',
    '-f', 'mov', path.join(album, 'IMG_0001.MOV')]);
  writeCatalogue(home, path.dirname(serverPath), [[ALBUM, album, 'From the phone']]);
  fs.writeFileSync(path.join(home, 'velto.conf'), '[Options]\nWebShare=1\n');
  execFileSync(serverPath, ['--home', home, 'share', 'password', 'set'], { input: PASSWORD + '\n' });
  return home;
}

async function main() {
  const serverPath = path.resolve(option('--server', path.join(process.env.VELTO_PROGRAM_DIR || '.', 'velto-server')));
  const outDir = path.resolve(option('--out', path.join(__dirname, 'output')));
  fs.mkdirSync(outDir, { recursive: true });
  const { child, base } = await startServer(serverPath, makeHome(serverPath));
  const remote = await relayFromElsewhere(base);
  for (const device of DEVICES) await asGuestOn(device, remote, outDir);
  await checkCleanStop(child);
}

// Each device signs in afresh: its own browser, cookies and screenshots.
async function asGuestOn(device, remote, outDir) {
  const context = await launchBrowser(device.viewport, device.options);
  const page = context.pages()[0] || (await context.newPage());
  const scriptErrors = [];
  page.on('pageerror', (error) => scriptErrors.push(error.message));
  const label = (text) => `${device.name}: ${text}`;
  const shot = (name) => page.screenshot({ path: path.join(outDir, `guest-${device.name}-${name}.png`) });

  try {
    await check(label('sign-in: a page that fits the screen, with a label, 16 px text and 44 px targets'), async () => {
      await page.goto(`${remote}/view/${ALBUM}/?sort=1`, { waitUntil: 'load' });
      expectEqual(await page.textContent('h1'), 'This photo album asks for a password', 'the sign-in page');
      expectEqual(await page.$eval('label[for=password]', (l) => l.textContent), 'Password', 'the label');
      const facts = await page.$$eval('input[type=password], input[type=submit]', (inputs) => inputs.map((i) => {
        const box = i.getBoundingClientRect();
        return { size: parseFloat(getComputedStyle(i).fontSize), height: box.height };
      }));
      expectEqual(facts.length, 2, 'a field and a button');
      for (const f of facts) expect(f.size >= 16 && f.height >= 44, `text ${f.size} px, height ${f.height} px`);
      expect(await page.evaluate(() => document.documentElement.scrollWidth <= window.innerWidth), 'no sideways scroll');
      await shot('sign-in');
    });

    await check(label('sign-in: the guest lands on the folder asked for'), async () => {
      await page.fill('input[type=password]', PASSWORD);
      await Promise.all([page.waitForNavigation({ waitUntil: 'load' }), page.click('input[type=submit]')]);
      const url = new URL(page.url());
      expectEqual(url.pathname + url.search, `/view/${ALBUM}/?sort=1`, 'the address after signing in');
      expectEqual(await page.textContent('main h1'), ALBUM, 'the folder');
    });

    await check(label('sign-in: the page follows a dark scheme'), async () => {
      const dark = await context.newPage();
      try {
        await dark.emulateMedia({ colorScheme: 'dark' });
        await dark.goto(`${remote}/signin.htm`, { waitUntil: 'load' });
        const rgb = await dark.evaluate(() => getComputedStyle(document.body).backgroundColor.match(/\d+/g).map(Number));
        expect(rgb.slice(0, 3).every((c) => c < 64), `a dark background (${rgb})`);
        await dark.screenshot({ path: path.join(outDir, `guest-${device.name}-sign-in-dark.png`) });
      } finally {
        await dark.close();
      }
    });

    await check(label(device.phone ? 'a phone that opens the main page starts in the phone gallery'
      : 'a laptop that opens the main page gets the classic pages'), async () => {
      await page.goto(`${remote}/`, { waitUntil: 'load' });
      if (!device.phone) {
        expectEqual(new URL(page.url()).pathname, '/', 'where the laptop stays');
        return;
      }
      expectEqual(new URL(page.url()).pathname, '/view/', 'where the phone lands');
      expectEqual(await page.textContent(`.tile:has(.name:text-is("${ALBUM}")) .count`), '2 photos \u00b7 1 video \u00b7 0 folders', 'the album\'s counts');
      const classic = await page.$eval('p.classic a', (a) => a.href);
      await page.goto(classic, { waitUntil: 'load' });
      expectEqual(new URL(page.url()).pathname, '/default.htm', 'the classic pages, one link away');
    });

    await check(label('an H.264 .MOV from a phone plays in the view, among the photos'), async () => {
      await page.goto(`${remote}/view/${ALBUM}/IMG_0001.MOV`, { waitUntil: 'load' });
      expectEqual(await page.$eval('#source', (s) => s.type), 'video/mp4', 'the type offered');
      await page.$eval('#video', (v) => { v.muted = true; return v.play(); });
      await waitFor(() => page.$eval('#video', (v) => v.readyState >= 2 && v.currentTime > 0.3),
        'the current time advancing');
      expect(await page.$eval('#unplayable', (p) => p.hidden), 'no "cannot play" line');
      expect(await page.$eval('#video', (v) => !v.hidden), 'the player shown');
      expectEqual(await page.textContent('#counter'), '3 / 3', 'its place after the two photos');
      await shot('playing');
      await page.click('#next');
      await settles(() => page.textContent('h1#name'), 'a.jpg', 'the next step, a photo');
    });

    await check(label('no script errors'), async () => expectEqual(scriptErrors, [], 'script errors'));
  } finally {
    await context.close();
  }
}

run(main);
