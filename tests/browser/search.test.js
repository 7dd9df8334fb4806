#!/usr/bin/env node
// The phone gallery's search in headless Debian chromium against a real
// velto-server on loopback: a tag saved through the classic tag frame is
// found from the view's search box without regard to case or accents, a
// part of a file name across two albums finds both photos, and a result
// leads into its photo.
//
//   node search.test.js --server PROGRAM/velto-server [--out DIR]

'use strict';

const { execFileSync } = require('child_process');
const fs = require('fs');
const path = require('path');
const {
  option, tempDir, writeCatalogue, startServer, checkCleanStop, launchBrowser, check, expect, expectEqual, waitFor, run,
} = require('./support');
const { FolderPages, byName } = require('./folder_pages');

const ALBUM = 'Coast';
const OTHER = 'Hills';
const TAG = 'Crème brûlée at the Harbour';

function makeHome(programDir) {
  const home = tempDir('velto-search-');
  const coast = path.join(home, 'coast');
  const hills = path.join(home, 'hills');
  fs.mkdirSync(coast, { recursive: true });
  fs.mkdirSync(hills, { recursive: true });
  const photo = (folder, name, colour) => ({ path: path.join(folder, name), size: [320, 240], colour, label: name });
  execFileSync('/usr/bin/python3', [path.join(__dirname, 'make_photos.py')], { input: JSON.stringify([
    photo(coast, 'boats.jpg', [40, 90, 200]), photo(coast, 'Pier Évening.jpg', [200, 120, 40]),
    photo(hills, 'evening sky.jpg', [120, 60, 160]),
  ]) });
  writeCatalogue(home, programDir, [[ALBUM, coast, 'By the sea'], [OTHER, hills, 'Up high']]);
  return home;
}

async function main() {
  const serverPath = path.resolve(option('--server', path.join(process.env.VELTO_PROGRAM_DIR || '.', 'velto-server')));
  const outDir = path.resolve(option('--out', path.join(__dirname, 'output')));
  fs.mkdirSync(outDir, { recursive: true });
  const home = makeHome(path.dirname(serverPath));
  const { child, base } = await startServer(serverPath, home);
  const context = await launchBrowser({ width: 1200, height: 820 });
  const page = context.pages()[0] || (await context.newPage());
  const scriptErrors = [];
  page.on('pageerror', (error) => scriptErrors.push(error.message));
  const gallery = new FolderPages(page);
  const frame = (name) => gallery.frame(name);
  const results = () => page.$$eval('#results .tile a', (links) => links.map((a) => decodeURIComponent(new URL(a.href).pathname)));
  // Inside the view the script shows the next page in the same document:
  // a search is done when its address and its page are there.
  const search = async (text) => {
    await page.fill('form.search input[name=q]', text);
    await page.press('form.search input[name=q]', 'Enter');
    await waitFor(() => page.evaluate((q) => new URL(location.href).searchParams.get('q') === q
      && document.querySelector('body.search main') !== null, text), `the results for "${text}"`);
  };

  try {
    await check('tag frame: a tag saved for boats.jpg', async () => {
      await page.goto(base + '/', { waitUntil: 'load' });
      await waitFor(() => frame('fra_1').$(`a.head1:text-is("${ALBUM}")`), 'the album link on the index');
      await frame('fra_1').click(`a.head1:text-is("${ALBUM}")`);
      await gallery.listingReady('/' + ALBUM, 'the album listing');
      await gallery.viewPhoto('boats.jpg', [`/${ALBUM}/boats.jpg`, 320, '/ boats.jpg', '1 / 2']);
      await waitFor(() => frame('fra_tag').$(byName('tag')), 'the tag field');
      await frame('fra_tag').fill(byName('tag'), TAG);
      await frame('fra_tag').click(byName('btnSave'));
      await waitFor(async () => (await frame('fra_tag').evaluate(() => document.body.textContent)).includes('completed!'),
        '"completed!"');
    });

    await check('search: the tag is found whatever the case and accents', async () => {
      await page.goto(base + '/view/', { waitUntil: 'load' });
      for (const text of ['creme brulee', 'CRÈME', 'harb', 'Brûlée harbour']) {
        await search(text);
        expectEqual(await results(), [`/view/${ALBUM}/boats.jpg`], `results for "${text}"`);
        expectEqual(await page.$eval('form.search input[name=q]', (field) => field.value), text, 'the box keeps the text');
        expect((await page.textContent('#results')).includes(TAG), 'the tile shows the tag');
      }
      await page.screenshot({ path: path.join(outDir, 'tag.png') });
    });

    await check('search: a part of a file name across both albums, and none', async () => {
      await search('EVENING');
      expectEqual((await results()).sort(), [`/view/${ALBUM}/Pier Évening.jpg`, `/view/${OTHER}/evening sky.jpg`],
        'both evenings');
      await search('no such thing');
      expectEqual(await page.$('#results'), null, 'no grid');
      expect((await page.textContent('main')).includes('No photo'), 'a line saying so');
    });

    await check('search: a result leads into its photo', async () => {
      await search('crème');
      await page.click('#results .tile a');
      await waitFor(() => page.$('#photos'), 'the viewer');
      expectEqual(decodeURIComponent(new URL(page.url()).pathname), `/view/${ALBUM}/boats.jpg`, 'the photo page');
      await page.screenshot({ path: path.join(outDir, 'photo.png') });
    });

    await check('no script errors', async () => expectEqual(scriptErrors, [], 'script errors'));
  } finally {
    await context.close();
  }
  await checkCleanStop(child);
}

run(main);
