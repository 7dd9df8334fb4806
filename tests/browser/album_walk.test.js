#!/usr/bin/env node
// A walk through an album in headless Debian chromium, against a real
// velto-server on loopback in a temporary home, starting from the main page:
// open the album and a sub-folder, switch page and page size, sort by every
// column, view photos and step through them, run the slide show across two
// pages past a deleted photo, zoom, rotate, tag, delete, view and download a
// text file; then the same with the keyboard.
//
//   node album_walk.test.js --server PROGRAM/velto-server [--out DIR]
//
// Screenshots of the listing, the viewer, the file viewer and a deleted
// photo's cell go to DIR (default ./output). Ends with "N passed, N failed"
// and a non-zero exit status when anything failed.

'use strict';

const { execFileSync } = require('child_process');
const fs = require('fs');
const path = require('path');
const {
  cleanups, option, tempDir, writeCatalogue, startServer, stopServer, launchBrowser, check, expect, expectEqual,
  waitFor, settles, brokenImages, run,
} = require('./support');

const ALBUM = 'Walk';
const SUB = 'day one';
const NOTES = 'Notes for the walk.\n';
const TAG = 'Sunny beach, été à la mer';
// Root photos by name; sizes grow from Berry to apple, dates from cherry to Berry.
const ROOT_PHOTOS = [
  { name: 'apple.jpg', size: [800, 600], colour: [200, 60, 50], year: 2022 },
  { name: 'Berry.png', size: [40, 30], colour: [90, 60, 160], year: 2024 },
  { name: 'cherry.jpg', size: [400, 300], colour: [170, 30, 60], year: 2020 },
  { name: 'damson.jpg', size: [200, 150], colour: [60, 40, 110], year: 2023 },
];
const NOTES_YEAR = 2021;
const SUB_PHOTOS = Array.from({ length: 15 }, (_, i) => `s${String(i + 1).padStart(2, '0')}.jpg`);

// Entry order of the root folder for each sort code; the folder comes first.
const ORDERS = {
  '-1': [SUB, 'apple.jpg', 'Berry.png', 'cherry.jpg', 'damson.jpg', 'notes.txt'],
  '-2': [SUB, 'notes.txt', 'Berry.png', 'damson.jpg', 'cherry.jpg', 'apple.jpg'],
  '-4': [SUB, 'cherry.jpg', 'notes.txt', 'apple.jpg', 'damson.jpg', 'Berry.png'],
};
for (const code of ['1', '2', '4']) ORDERS[code] = [SUB].concat(ORDERS['-' + code].slice(1).reverse());
const COLUMN = { 1: 'name', 2: 'size', 4: 'date' };

function makeAlbum(programDir) {
  const home = tempDir('velto-walk-');
  const album = path.join(home, 'walk album');
  const sub = path.join(album, SUB);
  fs.mkdirSync(sub, { recursive: true });
  const photos = ROOT_PHOTOS.map((p) => ({ path: path.join(album, p.name), size: p.size, colour: p.colour, label: p.name }))
    .concat(SUB_PHOTOS.map((name, i) => ({ path: path.join(sub, name), size: [320, 240],
      colour: [40 + i * 12, 150, 220 - i * 10], label: name })));
  execFileSync('/usr/bin/python3', [path.join(__dirname, 'make_photos.py')], { input: JSON.stringify(photos) });
  fs.writeFileSync(path.join(album, 'notes.txt'), NOTES);
  const stamp = (name, year) => {
    const when = new Date(Date.UTC(year, 5, 1, 12, 0, 0));
    fs.utimesSync(path.join(album, name), when, when);
  };
  ROOT_PHOTOS.forEach((p) => stamp(p.name, p.year));
  stamp('notes.txt', NOTES_YEAR);
  const sizes = ORDERS['-2'].slice(1).map((name) => fs.statSync(path.join(album, name)).size);
  expect(sizes.every((size, i) => i === 0 || size > sizes[i - 1]), 'the photos made have growing sizes: ' + sizes);
  writeCatalogue(home, programDir, [[ALBUM, album, 'A walk with photos']]);
  return { home, album, sub };
}

async function main() {
  const serverPath = path.resolve(option('--server', path.join(process.env.VELTO_PROGRAM_DIR || '.', 'velto-server')));
  const outDir = path.resolve(option('--out', path.join(__dirname, 'output')));
  fs.mkdirSync(outDir, { recursive: true });

  const { home, album, sub } = makeAlbum(path.dirname(serverPath));
  const { child, base } = await startServer(serverPath, home);
  cleanups.push(() => stopServer(child));
  const context = await launchBrowser({ width: 1200, height: 820 });
  const page = context.pages()[0] || (await context.newPage());

  const scriptErrors = [];
  page.on('pageerror', (error) => scriptErrors.push(error.message));
  const statuses = new Map();
  const requests = [];
  page.on('response', (response) => statuses.set(new URL(response.url()).pathname, response.status()));
  page.on('request', (request) => requests.push(request.url()));
  // Each confirm or alert is answered from this queue; one not expected is dismissed and noted.
  const dialogs = [];
  const answers = [];
  page.on('dialog', async (dialog) => {
    dialogs.push(dialog.message());
    const accept = answers.length ? answers.shift() : false;
    if (accept) await dialog.accept(); else await dialog.dismiss();
  });
  const shot = (name) => page.screenshot({ path: path.join(outDir, name + '.png') });

  // The pages by their frame names: fra_1 holds the folder frame page, which
  // holds the listing (fra_left) and the photo area (fra); the photo viewer
  // holds the tag frame (fra_tag), the file viewer the download page (fra_dv).
  const frame = (name) => {
    const found = page.frame({ name });
    if (!found) throw new Error(`no frame "${name}"`);
    return found;
  };
  const byName = (name) => `[id="${name}"], [name="${name}"]`;
  const text = (frameName, element) => frame(frameName).$eval(byName(element), (e) => e.textContent.replace(/\u00a0/g, ' '));

  // A listing is ready when a new document has loaded and the frame page no longer says "Loading...".
  const markListing = () => frame('fra_left').evaluate(() => { window.walkOld = true; });
  async function listingReady(folder, what) {
    await waitFor(async () => {
      const listing = frame('fra_left');
      const url = new URL(listing.url());
      if (decodeURIComponent(url.pathname) !== folder || !/action=lt/.test(url.search)) return false;
      const state = await listing.evaluate(() => [document.readyState, window.walkOld === true]);
      return state[0] === 'complete' && !state[1] && (await text('fra_1', 'span_load')).trim() === '';
    }, what);
  }
  // Names linked from the listing's cells, in page order.
  const entries = () => frame('fra_left').$$eval('a[href^="javascript:check"]', (links) => links
    .map((a) => /^javascript:check(?:ht|dr|dv)\('((?:[^'\\]|\\.)*)'/.exec(a.getAttribute('href')))
    .filter(Boolean).map((m) => m[1]));
  const counter = async () => {
    const match = /Page:\s*(\d+)\s*\/\s*(\d+)/.exec(await frame('fra_left').evaluate(() => document.body.textContent));
    return match ? `${match[1]}/${match[2]}` : null;
  };
  const cellPicture = (id) => frame('fra_left').$eval(`[id="${id}"]`, (img) => new URL(img.src).pathname);

  // What the photo viewer shows: the picture's address, its real width, and the frame page's labels.
  const shown = async () => {
    const viewer = frame('fra');
    const sa = await viewer.$(byName('sa'));
    if (!sa) throw new Error(`no picture "sa" in fra, which shows ${viewer.url()}`);
    const picture = await sa.evaluate((img) => [new URL(img.src, location.href).pathname,
      img.complete ? img.naturalWidth : 0]);
    return [decodeURIComponent(picture[0]), picture[1], (await text('fra_1', 'span_0')).trim(),
      (await text('fra_1', 'span_1')).replace(/\s+/g, ' ').trim()];
  };
  const photoOf = (folder, name, width, position, count) => [`${folder}/${name}`, width, `/ ${name}`, `${position} / ${count}`];
  const rootPhoto = (name, position) => photoOf('/' + ALBUM, name,
    ROOT_PHOTOS.find((p) => p.name === name).size[0], position, ROOT_PHOTOS.length);
  const pictureBox = () => frame('fra').$eval(byName('sa'), (img) => {
    const m = /matrix\(([^)]+)\)/.exec(getComputedStyle(img).transform);
    const [a, b] = m ? m[1].split(',').map(Number) : [1, 0];
    return { width: img.width, height: img.height, turn: (Math.round(Math.atan2(b, a) * 180 / Math.PI) + 360) % 360 };
  });
  const turn = async () => (await pictureBox()).turn;

  const toolbar = (n) => `${byName('img' + String(n).padStart(2, '0'))}`;
  const clickTool = (n) => frame('fra_1').click(toolbar(n));
  const toolPicture = (n) => frame('fra_1').$eval(toolbar(n), (img) => new URL(img.src).pathname);
  const PREVIOUS = 1, NEXT = 2, BEST_FIT = 3, ACTUAL_SIZE = 4, START = 5, STOP = 6, ZOOM_IN = 7, ZOOM_OUT = 8,
    RIGHT = 9, LEFT = 10, SAVE = 12, DELETE = 13;

  async function openCell(call, name) {
    await frame('fra_left').click(`a[href^="javascript:${call}('${name}'"]`);
  }
  async function viewPhoto(name, expected) {
    await openCell('checkht', name);
    await settles(shown, expected, `viewer showing ${name}`);
  }
  async function openFolder(name, folder) {
    await markListing();
    await openCell('checkdr', name);
    await listingReady(folder, 'the listing of ' + folder);
  }
  // Clicks a link of the listing that reloads it, found by its address.
  async function clickListingLink(selector, folder) {
    await markListing();
    await frame('fra_left').click(selector);
    await listingReady(folder, 'the listing after ' + selector);
  }
  // The slide show's photos as they change, after the one shown before it
  // started, until done() says enough.
  async function watchSlides(before, done, what) {
    const seen = [];
    await waitFor(async () => {
      const now = (await text('fra_1', 'span_0')).replace('/', '').trim();
      if (now && !(seen.length === 0 && now === before) && seen[seen.length - 1] !== now) seen.push(now);
      return done(seen);
    }, what);
    return seen;
  }
  const slideShowRuns = () => page.evaluate(() => loc_k);

  // Deletes the shown photo through its own question, and sees its cell marked.
  async function deleteShown(name, cell, trigger) {
    answers.push(true);
    const asked = dialogs.length;
    await trigger();
    await waitFor(() => dialogs.length > asked, 'the question before deleting');
    expectEqual(dialogs[asked], `Are you sure you want to delete '${name}' ?`, 'question');
    await settles(() => cellPicture(cell), '/icons/icon_loc.png', `cell ${cell} marked as deleted`);
    await settles(() => text('fra', 'span_100'), 'The operation completed successfully.', 'message under the photo');
  }

  const rootFolder = '/' + ALBUM;
  const subFolder = `/${ALBUM}/${SUB}`;

  try {
    await check('main page: the album index opens the album and its listing', async () => {
      await page.goto(base + '/', { waitUntil: 'load' });
      await waitFor(() => frame('fra_1').$(`a.head1:text-is("${ALBUM}")`), 'the album link on the index');
      await frame('fra_1').click(`a.head1:text-is("${ALBUM}")`);
      await listingReady(rootFolder, 'the album listing');
      expectEqual(await entries(), ORDERS['-1'], 'entries by name');
      expectEqual(await counter(), '1/1', 'page counter');
      // The page starts with a folder, so no photo is shown yet.
      await settles(() => Promise.all([new URL(frame('fra').url()).pathname, text('fra_1', 'span_1')]),
        ['/empty.htm', '0 / 4'], 'photo area and position before a photo is chosen');
      expect((await text('fra_1', 'span_a')).includes(ALBUM), 'the breadcrumb trail names the album');
      // Every picture of the folder frame page and its listing, icons and thumbnails included.
      await waitFor(async () => (await brokenImages(frame('fra_left'))).length === 0, 'every listing picture');
      expectEqual(await brokenImages(frame('fra_1')), [], 'frame page pictures that did not load');
      expectEqual(await cellPicture('left_1'), '/Walk/Berry.png', 'a photo within 48 by 48 shows itself');
      expect(/^\/thumbnail\/\d{14}_\d{5}_1\.jpg$/.test(await cellPicture('left_0')), 'a larger photo shows its thumbnail');
      const icons = await frame('fra_left').$$eval('img', (imgs) => imgs.map((i) => new URL(i.src).pathname));
      expect(icons.includes('/icons/folder.gif') && icons.includes('/icons/txt.gif'), 'folder and text icons: ' + icons);
      await shot('listing');
    });

    await check('listing: every column sorts both ways', async () => {
      const columnLinks = () => frame('fra_left').$$eval('a[href*="?sort="]', (links) => links
        .map((a) => /checkpg\('[^']*\?sort=(-?\d+)'\)/.exec(a.getAttribute('href'))).filter(Boolean).map((m) => m[1]));
      expectEqual(await columnLinks(), ['1', '-2', '-4'], 'column links by name ascending');
      for (const key of [2, 4, 1]) {
        for (let round = 0; round < 2; round++) {
          const code = (await columnLinks()).find((c) => Math.abs(Number(c)) === key);
          await clickListingLink(`a[href*="?sort=${code}')"]`, rootFolder);
          expectEqual(await entries(), ORDERS[code], `${COLUMN[key]} order, code ${code}`);
          expect(new URL(frame('fra_left').url()).search.includes(`sort=${code}`), 'listing address carries the code');
        }
      }
      // Name descending came last; once more gives name ascending.
      expectEqual(await columnLinks(), ['-1', '-2', '-4'], 'links after name descending');
      await clickListingLink(`a[href*="?sort=-1')"]`, rootFolder);
      expectEqual([await entries(), await columnLinks()], [ORDERS['-1'], ['1', '-2', '-4']], 'back at name ascending');
    });

    await check('viewer: a click on a photo shows it, with its size in the tag frame', async () => {
      await viewPhoto('cherry.jpg', rootPhoto('cherry.jpg', 3));
      await settles(() => text('fra_tag', 'span_size').then((t) => t.replace(/\s+/g, ' ').trim()), '400 × 300',
        'size in the tag frame');
      await shot('viewer');
    });

    await check('viewer: previous and next step through the page and wrap around', async () => {
      const steps = [[PREVIOUS, 'Berry.png', 2], [PREVIOUS, 'apple.jpg', 1], [PREVIOUS, 'damson.jpg', 4],
        [NEXT, 'apple.jpg', 1], [NEXT, 'Berry.png', 2]];
      for (const [tool, name, position] of steps) {
        await clickTool(tool);
        await settles(shown, rootPhoto(name, position), `${tool === NEXT ? 'next' : 'previous'} to ${name}`);
      }
    });

    await check('viewer: zoom in and out, actual size and best fit, rotate both ways', async () => {
      await viewPhoto('apple.jpg', rootPhoto('apple.jpg', 1));
      const fitted = await pictureBox();
      expect(fitted.width > 0 && fitted.width <= 800, 'the photo is fitted: ' + JSON.stringify(fitted));
      await clickTool(ZOOM_IN);
      await waitFor(async () => (await pictureBox()).width > fitted.width, 'a wider picture after zoom in');
      const zoomed = await pictureBox();
      expect(Math.abs(zoomed.width / zoomed.height - 4 / 3) < 0.02, 'zoom keeps the proportions: ' + JSON.stringify(zoomed));
      await clickTool(ZOOM_OUT);
      await waitFor(async () => (await pictureBox()).width < zoomed.width, 'a narrower picture after zoom out');
      const size = async () => { const b = await pictureBox(); return [b.width, b.height]; };
      await clickTool(ACTUAL_SIZE);
      await settles(size, [800, 600], 'actual size');
      await clickTool(BEST_FIT);
      await settles(size, [fitted.width, fitted.height], 'best fit');
      for (const [tool, expected] of [[RIGHT, 90], [RIGHT, 180], [LEFT, 90], [LEFT, 0], [LEFT, 270], [RIGHT, 0]]) {
        await clickTool(tool);
        await settles(turn, expected, `turn after ${tool === RIGHT ? 'rotate right' : 'rotate left'}`);
      }
    });

    await check('toolbar: a picture changes under the mouse; save offers the photo as a download', async () => {
      await frame('fra_1').hover(toolbar(BEST_FIT));
      await settles(() => toolPicture(BEST_FIT), '/images/img03.png', 'mouse-over picture');
      await frame('fra_1').hover(byName('span_1'));
      await settles(() => toolPicture(BEST_FIT), '/images/img03_0.png', 'picture after the mouse left');
      const download = page.waitForEvent('download', { timeout: 30000 });
      await clickTool(SAVE);
      const saved = await download;
      expectEqual(saved.suggestedFilename(), 'apple.jpg', 'name offered');
      expect(fs.readFileSync(await saved.path()).equals(fs.readFileSync(path.join(album, 'apple.jpg'))),
        'the download is the photo');
    });

    await check('tag: saved, "completed!", and shown again for the photo', async () => {
      await viewPhoto('damson.jpg', rootPhoto('damson.jpg', 4));
      await waitFor(() => frame('fra_tag').$(byName('tag')), 'the tag field');
      const before = await frame('fra_tag').$eval(byName('tag'), (field) => [field.value, field.disabled,
        new URL(document.querySelector('[id="btnSave"], [name="btnSave"]').src).pathname]);
      expectEqual(before, ['', false, '/images/tag_0.png'], 'empty tag editor, enabled');
      await frame('fra_tag').fill(byName('tag'), TAG);
      await frame('fra_tag').click(byName('btnSave'));
      await waitFor(async () => (await frame('fra_tag').evaluate(() => document.body.textContent)).includes('completed!'),
        '"completed!"');
      expectEqual(await frame('fra_tag').$eval(byName('tag'), (field) => field.value), TAG, 'tag after saving');
      await viewPhoto('apple.jpg', rootPhoto('apple.jpg', 1));
      await viewPhoto('damson.jpg', rootPhoto('damson.jpg', 4));
      await settles(() => frame('fra_tag').$eval(byName('tag'), (field) => field.value), TAG, 'tag shown again');
    });

    await check('file viewer: a text file gets its download page, and the link delivers it', async () => {
      await openCell('checkdv', 'notes.txt');
      await waitFor(() => frame('fra_dv').$('a[href]'), 'the download page');
      const link = await frame('fra_dv').$eval('a[href]', (a) => [new URL(a.href).pathname, a.textContent]);
      expectEqual(link, ['/Walk/notes.txt', ' notes.txt'], 'download link');
      await waitFor(async () => (await brokenImages(frame('fra_dv'))).length === 0, 'the download page\'s pictures');
      expectEqual(await frame('fra_dv').evaluate(() => Array.from(document.images).map((i) => new URL(i.src).pathname)),
        ['/images/downme.gif'], 'download picture');
      expectEqual((await text('fra_1', 'span_0')).trim(), '/ notes.txt', 'label of the file shown');
      await shot('file_viewer');
      // The link may open the file in place, in a window of its own or as a download; take any.
      let body = null;
      const onDownload = async (d) => { body = fs.readFileSync(await d.path(), 'utf8'); };
      const onWindow = async (p) => { await p.waitForLoadState(); body = await p.evaluate(() => document.body.textContent); };
      page.once('download', onDownload);
      context.once('page', onWindow);
      await frame('fra_dv').click('a[href]');
      await waitFor(async () => {
        if (body !== null) return true;
        const dv = page.frame({ name: 'fra_dv' });
        if (!dv || new URL(dv.url()).search !== '' || decodeURIComponent(new URL(dv.url()).pathname) !== '/Walk/notes.txt') {
          return false;
        }
        body = await dv.evaluate(() => document.body.textContent);
        return true;
      }, 'the file after its link');
      page.off('download', onDownload);
      context.off('page', onWindow);
      expectEqual(body, NOTES, 'the file delivered');
    });

    await check('file viewer: delete asks, the file goes and its cell is marked', async () => {
      const cell = await frame('fra_left').$eval('a[href^="javascript:checkdv(\'notes.txt\'"]',
        (a) => /'(dv_\d+)'\)$/.exec(a.getAttribute('href'))[1]);
      await openCell('checkdv', 'notes.txt');
      await waitFor(() => frame('fra_dv').$('a[href]'), 'the download page');
      answers.push(true);
      const asked = dialogs.length;
      await clickTool(DELETE);
      await waitFor(() => dialogs.length > asked, 'the question before deleting');
      expectEqual(dialogs[asked], "Are you sure you want to delete 'notes.txt' ?", 'question');
      await settles(() => cellPicture(cell), '/icons/icon_loc.png', `cell ${cell} marked as deleted`);
      await waitFor(async () => (await frame('fra_dv').evaluate(() => document.body.textContent))
        .includes('The operation completed successfully.'), 'the lost file page\'s message');
      expect(!fs.existsSync(path.join(album, 'notes.txt')), 'the file is gone');
    });

    await check('sub-folder: opened, paged, and switched between 12 and 100 a page', async () => {
      await openFolder(SUB, subFolder);
      expectEqual(await entries(), SUB_PHOTOS.slice(0, 12), 'first page');
      // A page that starts with a photo shows it at once.
      await settles(shown, photoOf(subFolder, 's01.jpg', 320, 1, 12), 'the first photo');
      expectEqual(await counter(), '1/2', 'counter on page 1');
      expect((await text('fra_1', 'span_a')).includes(SUB), 'the trail names the sub-folder');
      await clickListingLink(byName('img22'), subFolder);
      expectEqual([await entries(), await counter()], [SUB_PHOTOS.slice(12), '2/2'], 'second page');
      await clickListingLink(byName('img21'), subFolder);
      expectEqual([await entries(), await counter()], [SUB_PHOTOS.slice(0, 12), '1/2'], 'back on page 1');
      await clickListingLink('a[href^="javascript:checkall("]', subFolder);
      expectEqual([await entries(), await counter()], [SUB_PHOTOS, '1/1'], '100 a page');
      const cookie = (await context.cookies(base)).find((c) => c.name === 'pagetype');
      expectEqual(cookie && cookie.value, 'all', 'page type cookie');
      expectEqual(await frame('fra_left').$eval('a[href^="javascript:checkall("] img', (i) => new URL(i.src).pathname),
        '/images/list_1.gif', 'switch back to 12');
      await clickListingLink('a[href^="javascript:checkall("]', subFolder);
      expectEqual([await entries(), await counter()], [SUB_PHOTOS.slice(0, 12), '1/2'], '12 a page again');
    });

    await check('delete: the photo goes after a question and its cell is marked', async () => {
      await viewPhoto('s02.jpg', photoOf(subFolder, 's02.jpg', 320, 2, 12));
      await deleteShown('s02.jpg', 'left_1', () => clickTool(DELETE));
      expect(!fs.existsSync(path.join(sub, 's02.jpg')), 'the file is gone');
      expectEqual(statuses.get('/images/lostfile.gif'), 404, 'the lost-file picture is missing on purpose');
    });

    await check('slide show: skips the deleted photo and carries on over the next page', async () => {
      await viewPhoto('s01.jpg', photoOf(subFolder, 's01.jpg', 320, 1, 12));
      await frame('fra_1').selectOption(byName('select1'), '3');
      await clickTool(START);
      const first = await watchSlides('s01.jpg', (seen) => seen.length >= 2, 'two slides');
      expectEqual(first, ['s03.jpg', 's04.jpg'], 'slides on page 1 (s01 was shown before)');
      expectEqual(await slideShowRuns(), 1, 'the main page knows a show runs');
      expectEqual([await toolPicture(NEXT), await toolPicture(ZOOM_IN)], ['/images/img02_1.png', '/images/img07_1.png'],
        'inactive toolbar during the show');
      expectEqual(await frame('fra_tag').$eval(byName('tag'), (field) => field.disabled), true, 'tag field disabled');
      // Previous and next are ignored while the show runs.
      await clickTool(NEXT);
      await clickListingLink(byName('img22'), subFolder);
      expectEqual(await entries(), SUB_PHOTOS.slice(13), 'page 2 without the deleted photo');
      const second = await watchSlides('s04.jpg',
        (seen) => seen.includes('s15.jpg') && seen[seen.length - 1] === 's14.jpg', 'the slides of page 2 coming round');
      // One more slide of page 1 may come before the new page has loaded.
      const onPage2 = second.slice(second.indexOf('s14.jpg'));
      expect(second.indexOf('s14.jpg') <= 1 && onPage2.every((name) => name === 's14.jpg' || name === 's15.jpg'),
        'slides after the page change: ' + second);
      await clickTool(STOP);
      await settles(slideShowRuns, 0, 'the show is over');
      await settles(() => toolPicture(NEXT), '/images/img02_0.png', 'active toolbar again');
      await waitFor(async () => frame('fra_tag').$eval(byName('tag'), (field) => !field.disabled), 'tag field enabled');
    });

    await check('keyboard: arrows step, + and - zoom, R and L rotate, in the viewer and the listing', async () => {
      await openFolderUp();
      await viewPhoto('cherry.jpg', rootPhoto('cherry.jpg', 3));
      await focus('fra_left');
      for (const [key, name, position] of [['ArrowRight', 'damson.jpg', 4], ['ArrowRight', 'apple.jpg', 1],
        ['ArrowLeft', 'damson.jpg', 4], ['ArrowLeft', 'cherry.jpg', 3]]) {
        await page.keyboard.press(key);
        await settles(shown, rootPhoto(name, position), `${key} in the listing to ${name}`);
      }
      await focus('fra');
      for (const [key, name, position] of [['ArrowLeft', 'Berry.png', 2], ['ArrowRight', 'cherry.jpg', 3]]) {
        await page.keyboard.press(key);
        await settles(shown, rootPhoto(name, position), `${key} in the viewer to ${name}`);
      }
      await viewPhoto('apple.jpg', rootPhoto('apple.jpg', 1));
      await focus('fra');
      const fitted = await pictureBox();
      await page.keyboard.press('+');
      await waitFor(async () => (await pictureBox()).width > fitted.width, 'a wider picture after +');
      const zoomed = await pictureBox();
      await page.keyboard.press('-');
      await waitFor(async () => (await pictureBox()).width < zoomed.width, 'a narrower picture after -');
      for (const [key, expected] of [['r', 90], ['R', 180], ['l', 90], ['L', 0], ['l', 270], ['r', 0]]) {
        await page.keyboard.press(key);
        await settles(turn, expected, `turn after ${key}`);
      }
    });

    await check('keyboard: space starts and stops the slide show', async () => {
      await viewPhoto('apple.jpg', rootPhoto('apple.jpg', 1));
      await focus('fra');
      await page.keyboard.press(' ');
      const slides = await watchSlides('apple.jpg', (seen) => seen.length >= 2, 'two slides after space');
      expectEqual(slides, ['Berry.png', 'cherry.jpg'], 'slides');
      expectEqual(await slideShowRuns(), 1, 'a show runs');
      await focus('fra');
      await page.keyboard.press(' ');
      await settles(slideShowRuns, 0, 'the show stopped by space');
      await settles(() => toolPicture(NEXT), '/images/img02_0.png', 'active toolbar again');
    });

    await check('keyboard: Delete asks first; no keeps the photo, yes deletes it and marks its cell', async () => {
      await viewPhoto('Berry.png', rootPhoto('Berry.png', 2));
      await focus('fra');
      const asked = dialogs.length;
      const deletions = () => requests.filter((r) => /action=htdel/.test(r)).length;
      const deletionsBefore = deletions();
      answers.push(false);
      await page.keyboard.press('Delete');
      await waitFor(() => dialogs.length > asked, 'the question');
      expectEqual(dialogs[asked], "Are you sure you want to delete 'Berry.png' ?", 'question');
      // A deletion after "no" would be asked for before the next photo is shown.
      await viewPhoto('cherry.jpg', rootPhoto('cherry.jpg', 3));
      expectEqual(deletions(), deletionsBefore, 'deletions asked for after "no"');
      expect(fs.existsSync(path.join(album, 'Berry.png')), 'the photo is still there after "no"');
      expectEqual(await cellPicture('left_1'), '/Walk/Berry.png', 'its cell unchanged');
      await viewPhoto('Berry.png', rootPhoto('Berry.png', 2));
      await focus('fra_left');
      await deleteShown('Berry.png', 'left_1', () => page.keyboard.press('Delete'));
      expect(!fs.existsSync(path.join(album, 'Berry.png')), 'the photo is gone after "yes"');
      await shot('deleted');
    });

    await check('no script errors and no unexpected questions', async () => {
      expectEqual(scriptErrors, [], 'script errors');
      expectEqual(dialogs.filter((d) => !d.startsWith('Are you sure you want to delete')), [], 'other dialogs');
    });
  } finally {
    await context.close();
  }
  const status = await stopServer(child);
  await check('velto-server shuts down cleanly on SIGTERM', async () => expectEqual(status, 0, 'exit status'));

  // Back from the sub-folder to the album with the bar's "Up directory".
  async function openFolderUp() {
    await markListing();
    await frame('fra_1').click('a:has-text("Up directory"), [title="Up directory"], [alt="Up directory"]');
    await listingReady(rootFolder, 'the album listing after "Up directory"');
  }
  // Keys go to the frame that has the focus, as they would after a click there.
  async function focus(name) {
    await frame(name).evaluate(() => window.focus());
    await waitFor(() => frame(name).evaluate(() => document.hasFocus()), `focus in ${name}`);
  }
}

run(main);
