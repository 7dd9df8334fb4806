#!/usr/bin/env node
// A folder of 1,200 photos in headless Debian chromium against a real
// velto-server on loopback: the viewer's page carries only the names near
// its photo, and its script asks for the rest as the steps reach them, so
// stepping back from the first photo wraps round to the last, forward from
// the last to the first, and the counter always names the whole folder.
//
//   node big_folder.test.js --server PROGRAM/velto-server [--out DIR]

'use strict';

const { execFileSync } = require('child_process');
const fs = require('fs');
const path = require('path');
const {
  option, tempDir, writeCatalogue, startServer, checkCleanStop, launchBrowser, check, expect, expectEqual, waitFor, run,
} = require('./support');

const ALBUM = 'Heap';
const COUNT = 1200;
const nameOf = (i) => `p${String(i).padStart(4, '0')}.jpg`;

function makeHome(programDir) {
  const home = tempDir('velto-heap-');
  const album = path.join(home, 'heap');
  fs.mkdirSync(album, { recursive: true });
  const first = path.join(album, nameOf(0));
  execFileSync('/usr/bin/python3', [path.join(__dirname, 'make_photos.py')], { input: JSON.stringify([
    { path: first, size: [64, 48], colour: [40, 90, 200], label: 'p' },
  ]) });
  // One photo under many names: the folder's size is what is tested.
  for (let i = 1; i < COUNT; ++i) fs.linkSync(first, path.join(album, nameOf(i)));
  writeCatalogue(home, programDir, [[ALBUM, album, 'Many']]);
  return home;
}

async function main() {
  const serverPath = path.resolve(option('--server', path.join(process.env.VELTO_PROGRAM_DIR || '.', 'velto-server')));
  fs.mkdirSync(path.resolve(option('--out', path.join(__dirname, 'output'))), { recursive: true });
  const { child, base } = await startServer(serverPath, makeHome(path.dirname(serverPath)));
  const context = await launchBrowser({ width: 1000, height: 800 });
  const page = context.pages()[0] || (await context.newPage());
  const scriptErrors = [];
  page.on('pageerror', (error) => scriptErrors.push(error.message));
  const shown = () => page.evaluate(() => ({
    path: decodeURIComponent(location.pathname),
    name: document.getElementById('name').textContent,
    counter: document.getElementById('counter').textContent,
  }));
  const reaches = async (name, counter, what) => {
    await waitFor(async () => {
      const now = await shown();
      return now.name === name && now.counter === counter && now.path === `/view/${ALBUM}/${name}`;
    }, what);
  };

  try {
    await check('big folder: the viewer page holds the names near its photo, not the folder\'s', async () => {
      const answer = await page.goto(`${base}/view/${ALBUM}/${nameOf(600)}`);
      const data = await page.evaluate(() => JSON.parse(document.getElementById('photos').textContent));
      expectEqual(data.total, COUNT, 'the whole folder is counted');
      expect(data.names.length < COUNT / 2, `names carried: ${data.names.length}`);
      expectEqual(data.names[data.index - data.start], nameOf(600), 'its own name among them');
      expect((await answer.body()).length < 40000, `page bytes: ${(await answer.body()).length}`);
      expectEqual((await shown()).counter, `601 / ${COUNT}`, 'the counter');
    });

    await check('big folder: a step past the first photo wraps to the last, and on to the first', async () => {
      await page.goto(`${base}/view/${ALBUM}/${nameOf(0)}`);
      await reaches(nameOf(0), `1 / ${COUNT}`, 'the first photo');
      await page.keyboard.press('ArrowLeft');
      await reaches(nameOf(COUNT - 1), `${COUNT} / ${COUNT}`, 'the last photo, its name asked for');
      await page.keyboard.press('ArrowLeft');
      await reaches(nameOf(COUNT - 2), `${COUNT - 1} / ${COUNT}`, 'the one before it');
      await page.keyboard.press('ArrowRight');
      await page.keyboard.press('ArrowRight');
      await reaches(nameOf(0), `1 / ${COUNT}`, 'round to the first again');
    });

    await check('big folder: the names the script asks for come in the viewer\'s order', async () => {
      const part = await page.evaluate(async (album) => {
        const answer = await fetch(`/view/${album}/p0000.jpg?get=names&from=1190`);
        return { type: answer.headers.get('content-type'), json: await answer.json() };
      }, ALBUM);
      expectEqual(part.type, 'application/json', 'the type');
      expectEqual(part.json.start, 1190, 'where they start');
      expectEqual(part.json.total, COUNT, 'the total');
      expectEqual(part.json.names, Array.from({ length: 10 }, (_, k) => nameOf(1190 + k)), 'the last ten');
    });

    await check('big folder: no script error', async () => expectEqual(scriptErrors, [], 'script errors'));
  } finally {
    await context.close();
  }
  await checkCleanStop(child);
}

run(main);
