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
  option, tempDir, writeCatalogue, startServer, checkCleanStop, launchBrowser, check, expect, expectEqual,
  waitFor, settles, brokenImages, run,
} = require('./support');
const { FolderPages, TOOL, byName } = require('./folder_pages');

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
  const context = await launchBrowser({ width: 1200, height: 820 });
  const page = context.pages()[0] || (await context.newPage());

  const scriptErrors = [];
  page.on('pageerror', (error) => scriptErrors.push(error.message));
  const statuses = new Map();
  const requests = [];
  page.on('response', (response) => statuses.set(new URL(response.url()).pathname, response.status()));
  page.on('request', (request) => requests.push(request.url()));
  const shot = (name) => page.screenshot({ path: path.join(outDir, name + '.png') });
  const gallery = new FolderPages(page);
  const frame = (name) => gallery.frame(name);
  const text = (frameName, element) => gallery.text(frameName, element);
  const shown = () => gallery.shown();
  const turn = () => gallery.turn();
  const photoOf = (folder, name, width, position, count) => [`${folder}/${name}`, width, `/ ${name}`, `${position} / ${count}`];
  const rootPhoto = (name, position) => photoOf('/' + ALBUM, name,
    ROOT_PHOTOS.find((p) => p.name === name).size[0], position, ROOT_PHOTOS.length);

  // A check that fails during a slide show ends it, so the next check starts without one.
  const endShow = async () => {
    if (await gallery.slideShowRuns().catch(() => 0)) await gallery.clickTool(TOOL.STOP).catch(() => {});
  };

  const rootFolder = '/' + ALBUM;
  const subFolder = `/${ALBUM}/${SUB}`;

  try {
    await check('main page: the album index opens the album and its listing', async () => {
      await page.goto(base + '/', { waitUntil: 'load' });
      await waitFor(() => frame('fra_1').$(`a.head1:text-is("${ALBUM}")`), 'the album link on the index');
      await frame('fra_1').click(`a.head1:text-is("${ALBUM}")`);
      await gallery.listingReady(rootFolder, 'the album listing');
      expectEqual(await gallery.entries(), ORDERS['-1'], 'entries by name');
      expectEqual(await gallery.counter(), '1/1', 'page counter');
      // The page starts with a folder, so no photo is shown yet.
      await settles(() => Promise.all([new URL(frame('fra').url()).pathname, text('fra_1', 'span_1')]),
        ['/empty.htm', '0 / 4'], 'photo area and position before a photo is chosen');
      expect((await text('fra_1', 'span_a')).includes(ALBUM), 'the breadcrumb trail names the album');
      // Every picture of the folder frame page and its listing, icons and thumbnails included.
      await waitFor(async () => (await brokenImages(frame('fra_left'))).length === 0, 'every listing picture');
      expectEqual(await brokenImages(frame('fra_1')), [], 'frame page pictures that did not load');
      expectEqual(await gallery.cellPicture('left_1'), '/Walk/Berry.png', 'a photo within 48 by 48 shows itself');
      expect(/^\/thumbnail\/\d{14}_\d{5}_1\.jpg$/.test(await gallery.cellPicture('left_0')), 'a larger photo shows its thumbnail');
      const icons = await frame('fra_left').$$eval('img', (imgs) => imgs.map((i) => new URL(i.src).pathname));
      expect(icons.includes('/icons/folder.gif') && icons.includes('/icons/txt.gif'), 'folder and text icons: ' + icons);
      await shot('listing');
    });

    await check('listing: every column sorts both ways', async () => {
      const columnLinks = () => gallery.columnLinks();
      expectEqual(await columnLinks(), ['1', '-2', '-4'], 'column links by name ascending');
      for (const key of [2, 4, 1]) {
        for (let round = 0; round < 2; round++) {
          const code = (await columnLinks()).find((c) => Math.abs(Number(c)) === key);
          await gallery.clickListingLink(`a[href*="?sort=${code}')"]`, rootFolder);
          expectEqual(await gallery.entries(), ORDERS[code], `${COLUMN[key]} order, code ${code}`);
          expect(new URL(frame('fra_left').url()).search.includes(`sort=${code}`), 'listing address carries the code');
        }
      }
      // Name descending came last; once more gives name ascending.
      expectEqual(await columnLinks(), ['-1', '-2', '-4'], 'links after name descending');
      await gallery.clickListingLink(`a[href*="?sort=-1')"]`, rootFolder);
      expectEqual([await gallery.entries(), await columnLinks()], [ORDERS['-1'], ['1', '-2', '-4']], 'back at name ascending');
    });

    await check('viewer: a click on a photo shows it, with its size in the tag frame', async () => {
      await gallery.viewPhoto('cherry.jpg', rootPhoto('cherry.jpg', 3));
      await settles(() => text('fra_tag', 'span_size').then((t) => t.replace(/\s+/g, ' ').trim()), '400 × 300',
        'size in the tag frame');
      await shot('viewer');
    });

    await check('viewer: previous and next step through the page and wrap around', async () => {
      const steps = [[TOOL.PREVIOUS, 'Berry.png', 2], [TOOL.PREVIOUS, 'apple.jpg', 1], [TOOL.PREVIOUS, 'damson.jpg', 4],
        [TOOL.NEXT, 'apple.jpg', 1], [TOOL.NEXT, 'Berry.png', 2]];
      for (const [tool, name, position] of steps) {
        await gallery.clickTool(tool);
        await settles(shown, rootPhoto(name, position), `${tool === TOOL.NEXT ? 'next' : 'previous'} to ${name}`);
      }
    });

    await check('viewer: zoom in and out, actual size and best fit, rotate both ways', async () => {
      await gallery.viewPhoto('apple.jpg', rootPhoto('apple.jpg', 1));
      const fitted = await gallery.pictureBox();
      expect(fitted.width > 0 && fitted.width <= 800, 'the photo is fitted: ' + JSON.stringify(fitted));
      await gallery.clickTool(TOOL.ZOOM_IN);
      await waitFor(async () => (await gallery.pictureBox()).width > fitted.width, 'a wider picture after zoom in');
      const zoomed = await gallery.pictureBox();
      expect(Math.abs(zoomed.width / zoomed.height - 4 / 3) < 0.02, 'zoom keeps the proportions: ' + JSON.stringify(zoomed));
      await gallery.clickTool(TOOL.ZOOM_OUT);
      await waitFor(async () => (await gallery.pictureBox()).width < zoomed.width, 'a narrower picture after zoom out');
      const size = async () => { const b = await gallery.pictureBox(); return [b.width, b.height]; };
      await gallery.clickTool(TOOL.ACTUAL_SIZE);
      await settles(size, [800, 600], 'actual size');
      await gallery.clickTool(TOOL.BEST_FIT);
      await settles(size, [fitted.width, fitted.height], 'best fit');
      const turns = [[TOOL.RIGHT, 90], [TOOL.RIGHT, 180], [TOOL.LEFT, 90], [TOOL.LEFT, 0], [TOOL.LEFT, 270], [TOOL.RIGHT, 0]];
      for (const [tool, expected] of turns) {
        await gallery.clickTool(tool);
        await settles(turn, expected, `turn after ${tool === TOOL.RIGHT ? 'rotate right' : 'rotate left'}`);
      }
    });

    await check('viewer: after a zoom, best fit and the next photos are shown fitted in their own proportions', async () => {
      const size = async () => { const b = await gallery.pictureBox(); return [b.width, b.height]; };
      const rendered = () => gallery.frame('fra').$eval(byName('sa'), (img) => {
        const box = img.getBoundingClientRect();
        return [Math.round(box.width), Math.round(box.height)];
      });
      await gallery.viewPhoto('apple.jpg', rootPhoto('apple.jpg', 1));
      const fitted = await size();
      for (const tools of [[TOOL.ZOOM_IN], [TOOL.ZOOM_OUT], [TOOL.ZOOM_IN, TOOL.ZOOM_IN]]) {
        for (const tool of tools) {
          const before = await size();
          await gallery.clickTool(tool);
          await waitFor(async () => JSON.stringify(await size()) !== JSON.stringify(before), 'the zoomed size');
        }
        await gallery.clickTool(TOOL.BEST_FIT);
        await settles(rendered, fitted, 'best fit after a zoom');
      }
      await gallery.clickTool(TOOL.ZOOM_IN);
      await waitFor(async () => JSON.stringify(await size()) !== JSON.stringify(fitted), 'the zoomed size');
      await gallery.clickTool(TOOL.NEXT);
      await settles(shown, rootPhoto('Berry.png', 2), 'next to Berry.png');
      await settles(rendered, [40, 30], 'the next photo at its own size, never stretched');
      await gallery.clickTool(TOOL.NEXT);
      await settles(shown, rootPhoto('cherry.jpg', 3), 'next to cherry.jpg');
      await settles(rendered, [400, 300], 'and the one after it');
      await gallery.viewPhoto('apple.jpg', rootPhoto('apple.jpg', 1));
    });

    await check('toolbar: a picture changes under the mouse; print goes through the hidden frame; save downloads', async () => {
      await gallery.hoverTool(TOOL.BEST_FIT);
      await settles(() => gallery.toolPicture(TOOL.BEST_FIT), '/images/img03.png', 'mouse-over picture');
      await frame('fra_1').hover(byName('span_1'));
      await settles(() => gallery.toolPicture(TOOL.BEST_FIT), '/images/img03_0.png', 'picture after the mouse left');
      await gallery.clickTool(TOOL.PRINT);
      await settles(() => decodeURIComponent(new URL(frame('I1').url()).pathname), '/Walk/apple.jpg',
        'the photo in the hidden frame for printing');
      const download = page.waitForEvent('download', { timeout: 30000 });
      await gallery.clickTool(TOOL.SAVE);
      const saved = await download;
      expectEqual(saved.suggestedFilename(), 'apple.jpg', 'name offered');
      expect(fs.readFileSync(await saved.path()).equals(fs.readFileSync(path.join(album, 'apple.jpg'))),
        'the download is the photo');
    });

    await check('tag: saved, "completed!", and shown again for the photo', async () => {
      await gallery.viewPhoto('damson.jpg', rootPhoto('damson.jpg', 4));
      await waitFor(() => frame('fra_tag').$(byName('tag')), 'the tag field');
      const before = await frame('fra_tag').$eval(byName('tag'), (field) => [field.value, field.disabled,
        new URL(document.querySelector('[id="btnSave"], [name="btnSave"]').src).pathname]);
      expectEqual(before, ['', false, '/images/tag_0.png'], 'empty tag editor, enabled');
      await frame('fra_tag').fill(byName('tag'), TAG);
      await frame('fra_tag').click(byName('btnSave'));
      await waitFor(async () => (await frame('fra_tag').evaluate(() => document.body.textContent)).includes('completed!'),
        '"completed!"');
      expectEqual(await frame('fra_tag').$eval(byName('tag'), (field) => field.value), TAG, 'tag after saving');
      await gallery.viewPhoto('apple.jpg', rootPhoto('apple.jpg', 1));
      await gallery.viewPhoto('damson.jpg', rootPhoto('damson.jpg', 4));
      await settles(() => frame('fra_tag').$eval(byName('tag'), (field) => field.value), TAG, 'tag shown again');
    });

    await check('file viewer: a text file gets its download page, and the link delivers it', async () => {
      await gallery.openCell('checkdv', 'notes.txt');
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
      await gallery.openCell('checkdv', 'notes.txt');
      await waitFor(() => frame('fra_dv').$('a[href]'), 'the download page');
      await gallery.answer(true, 'notes.txt', () => gallery.clickTool(TOOL.DELETE));
      await settles(() => gallery.cellPicture(cell), '/icons/icon_loc.png', `cell ${cell} marked as deleted`);
      await waitFor(async () => (await frame('fra_dv').evaluate(() => document.body.textContent))
        .includes('The operation completed successfully.'), 'the lost file page\'s message');
      expect(!fs.existsSync(path.join(album, 'notes.txt')), 'the file is gone');
    });

    await check('sub-folder: opened, paged, and switched between 12 and 100 a page', async () => {
      await gallery.openFolder(SUB, subFolder);
      expectEqual(await gallery.entries(), SUB_PHOTOS.slice(0, 12), 'first page');
      // A page that starts with a photo shows it at once.
      await settles(shown, photoOf(subFolder, 's01.jpg', 320, 1, 12), 'the first photo');
      expectEqual(await gallery.counter(), '1/2', 'counter on page 1');
      expect((await text('fra_1', 'span_a')).includes(SUB), 'the trail names the sub-folder');
      await gallery.clickListingLink(byName('img22'), subFolder);
      expectEqual([await gallery.entries(), await gallery.counter()], [SUB_PHOTOS.slice(12), '2/2'], 'second page');
      await gallery.clickListingLink(byName('img21'), subFolder);
      expectEqual([await gallery.entries(), await gallery.counter()], [SUB_PHOTOS.slice(0, 12), '1/2'], 'back on page 1');
      await gallery.clickListingLink('a[href^="javascript:checkall("]', subFolder);
      expectEqual([await gallery.entries(), await gallery.counter()], [SUB_PHOTOS, '1/1'], '100 a page');
      const cookie = (await context.cookies(base)).find((c) => c.name === 'pagetype');
      expectEqual(cookie && cookie.value, 'all', 'page type cookie');
      expectEqual(await frame('fra_left').$eval('a[href^="javascript:checkall("] img', (i) => new URL(i.src).pathname),
        '/images/list_1.gif', 'switch back to 12');
      await gallery.clickListingLink('a[href^="javascript:checkall("]', subFolder);
      expectEqual([await gallery.entries(), await gallery.counter()], [SUB_PHOTOS.slice(0, 12), '1/2'], '12 a page again');
    });

    await check('delete: the photo goes after a question and its cell is marked', async () => {
      await gallery.viewPhoto('s02.jpg', photoOf(subFolder, 's02.jpg', 320, 2, 12));
      await gallery.deleteShown('s02.jpg', 'left_1', () => gallery.clickTool(TOOL.DELETE));
      expect(!fs.existsSync(path.join(sub, 's02.jpg')), 'the file is gone');
      expectEqual(statuses.get('/images/lostfile.gif'), 404, 'the lost-file picture is missing on purpose');
    });

    await check('slide show: skips the deleted photo and carries on over the next page', async () => {
      await gallery.viewPhoto('s01.jpg', photoOf(subFolder, 's01.jpg', 320, 1, 12));
      await frame('fra_1').selectOption(byName('select1'), '3');
      await gallery.clickTool(TOOL.START);
      try {
        const first = await gallery.watchSlides('s01.jpg', (seen) => seen.length >= 2, 'two slides');
        expectEqual(first, ['s03.jpg', 's04.jpg'], 'slides on page 1 (s01 was shown before)');
        expectEqual(await gallery.slideShowRuns(), 1, 'the main page knows a show runs');
        expectEqual([await gallery.toolPicture(TOOL.NEXT), await gallery.toolPicture(TOOL.ZOOM_IN)],
          ['/images/img02_1.png', '/images/img07_1.png'], 'inactive toolbar during the show');
        // Each slide loads a new tag frame, which disables its field once loaded.
        await settles(() => frame('fra_tag').$eval(byName('tag'), (field) => field.disabled), true, 'tag field disabled');
        await gallery.clickListingLink(byName('img22'), subFolder);
        expectEqual(await gallery.entries(), SUB_PHOTOS.slice(13), 'page 2 without the deleted photo');
        const second = await gallery.watchSlides('s04.jpg',
          (seen) => seen.includes('s15.jpg') && seen[seen.length - 1] === 's14.jpg', 'the slides of page 2 coming round');
        // One more slide of page 1 may come before the new page has loaded.
        const onPage2 = second.slice(second.indexOf('s14.jpg'));
        expect(second.indexOf('s14.jpg') <= 1 && onPage2.every((name) => name === 's14.jpg' || name === 's15.jpg'),
          'slides after the page change: ' + second);
        await gallery.clickTool(TOOL.STOP);
        await settles(() => gallery.slideShowRuns(), 0, 'the show is over');
        await settles(() => gallery.toolPicture(TOOL.NEXT), '/images/img02_0.png', 'active toolbar again');
        await waitFor(async () => frame('fra_tag').$eval(byName('tag'), (field) => !field.disabled), 'tag field enabled');
      } finally {
        await endShow();
      }
    });

    await check('keyboard: arrows step, + and - zoom, R and L rotate, in the viewer and the listing', async () => {
      await gallery.up(rootFolder);
      await gallery.viewPhoto('cherry.jpg', rootPhoto('cherry.jpg', 3));
      await gallery.focus('fra_left');
      for (const [key, name, position] of [['ArrowRight', 'damson.jpg', 4], ['ArrowRight', 'apple.jpg', 1],
        ['ArrowLeft', 'damson.jpg', 4], ['ArrowLeft', 'cherry.jpg', 3]]) {
        await page.keyboard.press(key);
        await settles(shown, rootPhoto(name, position), `${key} in the listing to ${name}`);
      }
      await gallery.focus('fra');
      for (const [key, name, position] of [['ArrowLeft', 'Berry.png', 2], ['ArrowRight', 'cherry.jpg', 3]]) {
        await page.keyboard.press(key);
        await settles(shown, rootPhoto(name, position), `${key} in the viewer to ${name}`);
      }
      await gallery.viewPhoto('apple.jpg', rootPhoto('apple.jpg', 1));
      await gallery.focus('fra');
      const fitted = await gallery.pictureBox();
      await page.keyboard.press('+');
      await waitFor(async () => (await gallery.pictureBox()).width > fitted.width, 'a wider picture after +');
      const zoomed = await gallery.pictureBox();
      await page.keyboard.press('-');
      await waitFor(async () => (await gallery.pictureBox()).width < zoomed.width, 'a narrower picture after -');
      for (const [key, expected] of [['r', 90], ['R', 180], ['l', 90], ['L', 0], ['l', 270], ['r', 0]]) {
        await page.keyboard.press(key);
        await settles(turn, expected, `turn after ${key}`);
      }
    });

    await check('keyboard: space starts and stops the slide show', async () => {
      await gallery.viewPhoto('apple.jpg', rootPhoto('apple.jpg', 1));
      await gallery.focus('fra');
      await page.keyboard.press(' ');
      try {
        const slides = await gallery.watchSlides('apple.jpg', (seen) => seen.length >= 2, 'two slides after space');
        expectEqual(slides, ['Berry.png', 'cherry.jpg'], 'slides');
        expectEqual(await gallery.slideShowRuns(), 1, 'a show runs');
        await gallery.focus('fra');
        await page.keyboard.press(' ');
        await settles(() => gallery.slideShowRuns(), 0, 'the show stopped by space');
        await settles(() => gallery.toolPicture(TOOL.NEXT), '/images/img02_0.png', 'active toolbar again');
      } finally {
        await endShow();
      }
    });

    await check('keyboard: Delete asks first; no keeps the photo, yes deletes it and marks its cell', async () => {
      await gallery.viewPhoto('Berry.png', rootPhoto('Berry.png', 2));
      await gallery.focus('fra');
      const deletions = () => requests.filter((r) => /action=htdel/.test(r)).length;
      const deletionsBefore = deletions();
      await gallery.answer(false, 'Berry.png', () => page.keyboard.press('Delete'));
      // A deletion after "no" would be asked for before the next photo is shown.
      await gallery.viewPhoto('cherry.jpg', rootPhoto('cherry.jpg', 3));
      expectEqual(deletions(), deletionsBefore, 'deletions asked for after "no"');
      expect(fs.existsSync(path.join(album, 'Berry.png')), 'the photo is still there after "no"');
      expectEqual(await gallery.cellPicture('left_1'), '/Walk/Berry.png', 'its cell unchanged');
      await gallery.viewPhoto('Berry.png', rootPhoto('Berry.png', 2));
      await gallery.focus('fra_left');
      await gallery.deleteShown('Berry.png', 'left_1', () => page.keyboard.press('Delete'));
      expect(!fs.existsSync(path.join(album, 'Berry.png')), 'the photo is gone after "yes"');
      await shot('deleted');
    });

    await check('no script errors and no unexpected questions', async () => {
      expectEqual(scriptErrors, [], 'script errors');
      expectEqual(gallery.dialogs.filter((d) => !d.startsWith('Are you sure you want to delete')), [], 'other dialogs');
    });
  } finally {
    await context.close();
  }
  await checkCleanStop(child);
}

run(main);
