#!/usr/bin/env node
// The view's timeline in headless Debian chromium against a real
// velto-server on loopback, its media index filled by the server's own
// warmer: two albums' photos newest first under month headings; the year
// scrubber jumping to the oldest year without loading the years between,
// the grid then loading newer photos above as it is scrolled up; and the
// viewer opened from it stepping across an album boundary and back.
//
//   node timeline.test.js --server PROGRAM/velto-server [--out DIR]

'use strict';

const { execFileSync } = require('child_process');
const fs = require('fs');
const path = require('path');
const {
  option, tempDir, writeCatalogue, startServer, checkCleanStop, launchBrowser, check, expect, expectEqual, waitFor,
  settles, run,
} = require('./support');

const BETWEEN = 150;  // photos of 2022: more than two of the grid's chunks
const OLDEST = 30;    // photos of 2020

function makeHome(programDir) {
  const home = tempDir('velto-timeline-');
  const coast = path.join(home, 'coast');
  const hills = path.join(home, 'hills');
  for (const folder of [path.join(coast, 'summer'), path.join(hills, '2022'), path.join(hills, '2020')])
    fs.mkdirSync(folder, { recursive: true });
  const photo = (file, taken, colour) => ({ path: file, size: [160, 120], colour, label: path.basename(file), taken });
  const two = (n) => String(n).padStart(2, '0');
  const photos = [
    photo(path.join(coast, 'summer', 'harbour.jpg'), '2024:07:20 18:00:00', [40, 90, 200]),
    photo(path.join(hills, 'ridge.jpg'), '2024:07:18 07:00:00', [60, 150, 60]),
    photo(path.join(coast, 'summer', 'boats.jpg'), '2024:07:10 12:00:00', [200, 120, 40]),
    photo(path.join(coast, 'pier.jpg'), '2024:06:02 09:00:00', [150, 40, 120]),
  ];
  for (let i = 0; i < BETWEEN; i++) {
    photos.push(photo(path.join(hills, '2022', `walk-${String(i).padStart(3, '0')}.jpg`),
      `2022:${two(12 - (i % 12))}:${two(1 + (i % 28))} 10:00:00`, [120, 100 + (i % 100), 80]));
  }
  for (let i = 0; i < OLDEST; i++) {
    photos.push(photo(path.join(hills, '2020', `snow-${two(i)}.jpg`), `2020:01:${two(1 + i % 28)} 08:00:00`,
      [220, 220, 240 - i]));
  }
  execFileSync('/usr/bin/python3', [path.join(__dirname, 'make_photos.py')], { input: JSON.stringify(photos) });
  writeCatalogue(home, programDir, [['Coast', coast, 'By the sea'], ['Hills', hills, 'Up high']]);
  // The sample albums' photos, taken today by their write times, would head it.
  execFileSync('sqlite3', [path.join(home, 'velto.mdb'), "DELETE FROM t_folder WHERE f_id LIKE 'sample%';"]);
  return { home, count: photos.length };
}

async function main() {
  const serverPath = path.resolve(option('--server', path.join(process.env.VELTO_PROGRAM_DIR || '.', 'velto-server')));
  const outDir = path.resolve(option('--out', path.join(__dirname, 'output')));
  fs.mkdirSync(outDir, { recursive: true });
  const { home, count } = makeHome(path.dirname(serverPath));
  const { child, base } = await startServer(serverPath, home);
  const context = await launchBrowser({ width: 1000, height: 760 });
  const page = context.pages()[0] || (await context.newPage());
  const scriptErrors = [];
  page.on('pageerror', (error) => scriptErrors.push(error.message));
  const asked = [];
  page.on('request', (request) => asked.push(decodeURIComponent(request.url())));
  const tiles = () => page.$$eval('#grid .tile a', (links) =>
    links.map((a) => decodeURIComponent(new URL(a.href).pathname).replace('/view/', '')));
  const headings = () => page.$$eval('#grid li.day h2', (all) => all.map((h) => h.textContent));
  const shownPhoto = () => page.evaluate(() => decodeURIComponent(location.pathname + location.search));

  try {
    await check('timeline: both albums newest first under month headings', async () => {
      // The warmer indexes the albums once the server listens.
      await waitFor(async () => {
        const answer = await fetch(base + '/view/timeline?year=2020');
        return (await answer.text()).includes('snow-00.jpg');
      }, 'the media index to hold every album');
      await page.goto(base + '/view/', { waitUntil: 'load' });
      await page.click('nav.library a:text-is("Timeline")');
      await waitFor(() => page.$('#years'), 'the timeline');
      expectEqual((await tiles()).slice(0, 4), ['Coast/summer/harbour.jpg', 'Hills/ridge.jpg', 'Coast/summer/boats.jpg',
        'Coast/pier.jpg'], 'the first tiles');
      expectEqual((await headings()).slice(0, 3), ['July 2024', 'June 2024', 'December 2022'], 'the first headings');
      expectEqual(await page.$$eval('#years a', (all) => all.map((a) => a.textContent)), ['2024', '2022', '2020'],
        'the scrubber');
      await page.screenshot({ path: path.join(outDir, 'timeline.png') });
      // On a phone the years keep to the edge beside two columns of tiles.
      await page.setViewportSize({ width: 390, height: 800 });
      const clear = await page.evaluate(() => {
        const years = document.getElementById('years').getBoundingClientRect();
        const tiles = [...document.querySelectorAll('#grid .tile')].map((t) => t.getBoundingClientRect().right);
        return { left: years.left, right: Math.max(...tiles) };
      });
      expect(clear.right <= clear.left, `the tiles end (${clear.right}) before the years (${clear.left})`);
      await page.screenshot({ path: path.join(outDir, 'timeline-phone.png') });
      await page.setViewportSize({ width: 1000, height: 760 });
    });

    await check('timeline: the scrubber jumps to 2020 without loading 2022, and scrolling up loads it', async () => {
      asked.length = 0;
      await page.click('#years a:text-is("2020")');
      await waitFor(async () => (await headings()).includes('January 2020'), 'the year\'s heading');
      const jumped = await page.evaluate(() => {
        const heading = [...document.querySelectorAll('#grid li.day')].find((li) => li.dataset.year === '2020');
        return { top: Math.round(heading.getBoundingClientRect().top), url: location.search };
      });
      expect(jumped.top >= 40 && jumped.top < 120, `the year's heading below the bar (${jumped.top})`);
      expectEqual(jumped.url, '?year=2020', 'the address keeps the year');
      expectEqual(await page.$$eval('#years a[aria-current]', (marked) => marked.map((a) => a.textContent)), ['2020'],
        'the scrubber marks the year');
      const walked = asked.filter((url) => url.includes('older='));
      expectEqual(walked, [], 'no chunk between was fetched');
      // Directly above the year the newest chunk below 2022's oldest loads,
      // and the year's heading stays where it was.
      await waitFor(async () => (await tiles()).includes('Hills/2022/walk-011.jpg'), 'the chunk above');
      const held = await page.evaluate(() => Math.round([...document.querySelectorAll('#grid li.day')]
        .find((li) => li.dataset.year === '2020').getBoundingClientRect().top));
      expect(Math.abs(held - jumped.top) <= 2, `the heading stayed (${jumped.top} then ${held})`);
      const shown = await tiles();
      expect(!shown.includes('Coast/summer/harbour.jpg'), 'the top of the timeline is not loaded');
      expect(shown.length < count, `not everything is loaded (${shown.length} of ${count})`);
      const months = await headings();
      expectEqual(months.length, new Set(months).size, 'each month headed once');
      await page.screenshot({ path: path.join(outDir, 'year-2020.png') });
      // Scrolled to the top, the grid reaches the newest photo again.
      for (let i = 0; i < 20 && !(await tiles()).includes('Coast/summer/harbour.jpg'); i++) {
        await page.evaluate(() => window.scrollTo(0, 0));
        await new Promise((r) => setTimeout(r, 200));
      }
      const all = await tiles();
      expectEqual(all.length, count, 'every photo once');
      expectEqual(all[0], 'Coast/summer/harbour.jpg', 'the newest on top');
      // Near the top again, the scrubber marks the newest year.
      await page.evaluate(() => window.scrollTo(0, 400));
      await settles(() => page.$$eval('#years a[aria-current]', (marked) => marked.map((a) => a.textContent)), ['2024'],
        'the scrubber marks the year at the top');
    });

    await check('viewer: steps through the timeline across albums', async () => {
      await page.goto(base + '/view/timeline', { waitUntil: 'load' });
      await page.click('#grid .tile a[href*="harbour.jpg"]');
      await waitFor(() => page.$('#photos'), 'the viewer');
      expectEqual(await shownPhoto(), '/view/Coast/summer/harbour.jpg?in=timeline', 'the first photo');
      await page.keyboard.press('ArrowRight');
      await settles(shownPhoto, '/view/Hills/ridge.jpg?in=timeline', 'into the other album');
      expectEqual(await page.textContent('#counter'), 'July 2024', 'the month it was taken in');
      await waitFor(() => page.evaluate(() => document.getElementById('photo').naturalWidth > 0), 'the photo drawn');
      await page.screenshot({ path: path.join(outDir, 'viewer-across.png') });
      await page.keyboard.press('ArrowRight');
      await settles(shownPhoto, '/view/Coast/summer/boats.jpg?in=timeline', 'and back');
      await page.keyboard.press('ArrowRight');
      await settles(shownPhoto, '/view/Coast/pier.jpg?in=timeline', 'out of the folder');
      expectEqual(await page.textContent('#counter'), 'June 2024', 'its month');
      await page.keyboard.press('ArrowLeft');
      await page.keyboard.press('ArrowLeft');
      await settles(shownPhoto, '/view/Hills/ridge.jpg?in=timeline', 'backwards too');
      await page.click('#back');
      await waitFor(() => page.$('#years'), 'the timeline again');
      expectEqual(await page.evaluate(() => decodeURIComponent(location.search)), '?start=/Hills/ridge.jpg',
        'the way back is the timeline at the photo');
      await waitFor(async () => (await tiles())[0] === 'Coast/summer/harbour.jpg', 'the newer photo loaded above');
      expectEqual((await tiles()).slice(0, 3), ['Coast/summer/harbour.jpg', 'Hills/ridge.jpg', 'Coast/summer/boats.jpg'],
        'in the order they were taken');
    });

    await check('no script errors', async () => expectEqual(scriptErrors, [], 'script errors'));
  } finally {
    await context.close();
  }
  await checkCleanStop(child);
}

run(main);
