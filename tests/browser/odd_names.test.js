#!/usr/bin/env node
// Files whose names hold quotes, markup, "&", "%", "#", ";" and letters
// outside ASCII, in headless Debian chromium against a real velto-server:
// each is listed under its own name, shown in the viewer, tagged, offered
// for download and deleted, which only works when every page puts the name
// into HTML, attributes, script strings and addresses each in its own form.
//
//   node odd_names.test.js --server PROGRAM/velto-server [--out DIR]

'use strict';

const { execFileSync } = require('child_process');
const fs = require('fs');
const path = require('path');
const {
  option, tempDir, writeCatalogue, startServer, checkCleanStop, launchBrowser, check, expect, expectEqual,
  waitFor, settles, run,
} = require('./support');
const { FolderPages, TOOL, byName } = require('./folder_pages');

const ALBUM = 'Odd';
// In name order: unsigned bytes, letters without case, so "É" comes last.
const PHOTOS = ['100%.jpg', '<b>.jpg', 'a"b.jpg', 'a#b.jpg', "it's.jpg", 'semi;colon.jpg', 'x&y.jpg', 'Été.jpg'];
const TEXT = "it's & <notes> #1.txt";
const ENTRIES = PHOTOS.slice(0, 4).concat([TEXT], PHOTOS.slice(4));
const NOTES = 'Odd notes\n';
const TAG = 'Tag of "Été" & <b>x</b>';

async function main() {
  const serverPath = path.resolve(option('--server', path.join(process.env.VELTO_PROGRAM_DIR || '.', 'velto-server')));
  const outDir = path.resolve(option('--out', path.join(__dirname, 'output')));
  fs.mkdirSync(outDir, { recursive: true });

  const home = tempDir('velto-odd-');
  const album = path.join(home, 'odd album');
  fs.mkdirSync(album);
  const photos = PHOTOS.map((name, i) => ({ path: path.join(album, name), size: [160 + i * 8, 120], colour: [30 * i, 120, 200],
    label: name }));
  execFileSync('/usr/bin/python3', [path.join(__dirname, 'make_photos.py')], { input: JSON.stringify(photos) });
  fs.writeFileSync(path.join(album, TEXT), NOTES);
  writeCatalogue(home, path.dirname(serverPath), [[ALBUM, album, 'Names of every kind']]);

  const { child, base } = await startServer(serverPath, home);
  const context = await launchBrowser({ width: 1200, height: 820 });
  const page = context.pages()[0] || (await context.newPage());
  const scriptErrors = [];
  page.on('pageerror', (error) => scriptErrors.push(error.message));
  const gallery = new FolderPages(page);
  const frame = (name) => gallery.frame(name);
  const folder = '/' + ALBUM;
  // A cell's picture, by its position among the photos or the other cells.
  const photoCell = (name) => `[id="left_${PHOTOS.indexOf(name)}"]`;
  const textCell = `[id="dv_${ENTRIES.indexOf(TEXT) + 1}"]`;
  const shows = (name) => settles(async () => (await gallery.shown()).slice(0, 3).map((v, i) => (i === 1 ? v > 0 : v)),
    [`${folder}/${name}`, true, `/ ${name}`], `viewer showing ${name}`);

  try {
    await check('listing: every name is listed as itself, in name order', async () => {
      await page.goto(base + '/', { waitUntil: 'load' });
      await waitFor(() => frame('fra_1').$(`a.head1:text-is("${ALBUM}")`), 'the album link on the index');
      await frame('fra_1').click(`a.head1:text-is("${ALBUM}")`);
      await gallery.listingReady(folder, 'the album listing');
      const titles = await frame('fra_left').$$eval('a[title]', (links) => links
        .filter((a) => /^javascript:check(ht|dr|dv)\(/.test(a.getAttribute('href'))).map((a) => a.title.split(/\r?\n/)[0]));
      expectEqual(titles, ENTRIES, 'cell titles');
      await page.screenshot({ path: path.join(outDir, 'listing.png') });
    });

    await check('viewer: each photo is shown from its cell, and previous and next reach it', async () => {
      for (const name of PHOTOS) {
        await frame('fra_left').click(photoCell(name));
        await shows(name);
      }
      await gallery.clickTool(TOOL.NEXT);
      await shows(PHOTOS[0]);
      await gallery.clickTool(TOOL.PREVIOUS);
      await shows(PHOTOS[PHOTOS.length - 1]);
    });

    await check('tag: saved and shown again for a name with quotes and markup', async () => {
      for (const name of ['a"b.jpg', 'Été.jpg']) {
        await frame('fra_left').click(photoCell(name));
        await shows(name);
        await waitFor(() => frame('fra_tag').$(byName('tag')), 'the tag field');
        await frame('fra_tag').fill(byName('tag'), TAG + ' ' + name);
        await frame('fra_tag').click(byName('btnSave'));
        await waitFor(async () => (await frame('fra_tag').evaluate(() => document.body.textContent)).includes('completed!'),
          `"completed!" for ${name}`);
      }
      for (const name of ['a"b.jpg', 'Été.jpg']) {
        await frame('fra_left').click(photoCell(name));
        await shows(name);
        await settles(() => frame('fra_tag').$eval(byName('tag'), (field) => field.value), TAG + ' ' + name, `tag of ${name}`);
      }
    });

    await check('file viewer: the text file with markup and "#" in its name is offered and delivered', async () => {
      await frame('fra_left').click(textCell);
      await waitFor(() => frame('fra_dv').$('a[href]'), 'the download page');
      const [address, label] = await frame('fra_dv').$eval('a[href]', (a) => [a.href, a.textContent]);
      expectEqual([decodeURIComponent(new URL(address).pathname), label], [`${folder}/${TEXT}`, ' ' + TEXT], 'download link');
      expectEqual(await (await context.request.get(address)).text(), NOTES, 'the file at the link');
    });

    await check('delete: a photo named with markup is deleted after its question and its cell marked', async () => {
      await frame('fra_left').click(photoCell('<b>.jpg'));
      await shows('<b>.jpg');
      await gallery.deleteShown('<b>.jpg', 'left_1', () => gallery.clickTool(TOOL.DELETE));
      expect(!fs.existsSync(path.join(album, '<b>.jpg')), 'the file is gone');
      expect(PHOTOS.filter((name) => name !== '<b>.jpg').every((name) => fs.existsSync(path.join(album, name))),
        'every other photo is still there');
    });

    await check('no script errors and no markup from a name', async () => {
      expectEqual(scriptErrors, [], 'script errors');
      expectEqual(await frame('fra_left').$$eval('b', (found) => found.length), 0, 'elements made from a name');
    });
  } finally {
    await context.close();
  }
  await checkCleanStop(child);
}

run(main);
