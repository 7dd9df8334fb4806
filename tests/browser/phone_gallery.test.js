#!/usr/bin/env node
// The gallery for phones and sharp screens below /view/, in headless Debian
// chromium against a real velto-server on loopback, first as a phone
// (390x844, 3 device pixels a CSS pixel, touch), then as a desktop
// (1440x900, ratio 2): album covers with counts, an album and a sub-folder,
// sharp and lazily loaded tiles in chunks, the layout's widths and text
// sizes, the screen-sized photo, steps by swipe and keys, the slide show
// past a photo deleted meanwhile, tag and delete here, and a remote client
// that can neither see nor forge a delete.
//
//   node phone_gallery.test.js --server PROGRAM/velto-server [--out DIR]
//
// Screenshots of every step go to DIR (default ./output).

'use strict';

const { execFileSync } = require('child_process');
const fs = require('fs');
const http = require('http');
const path = require('path');
const {
  option, tempDir, writeCatalogue, startServer, launchBrowser, check, expect, expectEqual, waitFor, settles, run,
  swipeAcross,
} = require('./support');

const ALBUM = 'Trip';
const DESCRIPTION = 'Summer at the sea';
const SUB = 'day one';
const BIG = ['p00.jpg', 'p01.jpg', 'p02.jpg', 'p03.jpg', 'p04.jpg'];
const SMALL = Array.from({ length: 75 }, (_, i) => `s${String(i + 1).padStart(3, '0')}.jpg`);
const TAG = 'Sunset, été';
const LARGEST_TILE = 720;

const DEVICES = [
  { name: 'phone', viewport: { width: 390, height: 844 }, extra: { deviceScaleFactor: 3, hasTouch: true, isMobile: true } },
  { name: 'desktop', viewport: { width: 1440, height: 900 }, extra: { deviceScaleFactor: 2 } },
];

function makeHome(programDir) {
  const home = tempDir('velto-view-');
  const album = path.join(home, 'trip album');
  fs.mkdirSync(path.join(album, SUB), { recursive: true });
  const photos = BIG.map((name, i) => ({ path: path.join(album, name), size: [3000, 2000],
    colour: [60 + i * 30, 120, 200 - i * 30], label: name }))
    .concat(SMALL.map((name, i) => ({ path: path.join(album, SUB, name), size: i % 5 ? [600, 400] : [400, 600],
      colour: [40 + i * 2, 160, 220 - i * 2], label: name })));
  execFileSync('/usr/bin/python3', [path.join(__dirname, 'make_photos.py')], { input: JSON.stringify(photos) });
  writeCatalogue(home, programDir, [[ALBUM, album, DESCRIPTION]]);
  // Shared, so that 127.0.0.2 is let in as a remote client.
  fs.writeFileSync(path.join(home, 'velto.conf'), '[Options]\nWebShare=1\n');
  return { home, album };
}

// One request from 127.0.0.2, which the server counts as another machine.
function fromRemote(base, method, address, body) {
  const { port } = new URL(base);
  return new Promise((resolve, reject) => {
    const request = http.request({ host: '127.0.0.1', port, method, path: address, localAddress: '127.0.0.2',
      headers: { 'Content-Type': 'application/x-www-form-urlencoded', 'Content-Length': Buffer.byteLength(body),
        Origin: base } }, (response) => {
      let text = '';
      response.setEncoding('utf8');
      response.on('data', (chunk) => { text += chunk; });
      response.on('end', () => resolve({ status: response.statusCode, body: text }));
    });
    request.on('error', reject);
    request.end(body);
  });
}

async function walk(device, serverPath, outDir) {
  const { home, album } = makeHome(path.dirname(serverPath));
  const { base } = await startServer(serverPath, home);
  const context = await launchBrowser(device.viewport, device.extra);
  const page = context.pages()[0] || await context.newPage();
  const ratio = device.extra.deviceScaleFactor;
  const errors = [];
  page.on('pageerror', (error) => errors.push(String(error)));
  const requested = [];
  page.on('request', (request) => requested.push(request.url()));
  const shot = (name) => page.screenshot({ path: path.join(outDir, `${device.name}-${name}.png`) });
  const label = (text) => `${device.name}: ${text}`;

  // Nothing wider than the screen, and no text under 16 px on a phone.
  const layout = () => page.evaluate(() => {
    const small = [];
    const walker = document.createTreeWalker(document.body, NodeFilter.SHOW_TEXT);
    for (let node = walker.nextNode(); node; node = walker.nextNode()) {
      if (!node.textContent.trim()) continue;
      const element = node.parentElement;
      const box = element.getBoundingClientRect();
      if (!box.width || !box.height || element.closest('noscript, script, style')) continue;
      const size = parseFloat(getComputedStyle(element).fontSize);
      if (size < 16) small.push(`${node.textContent.trim().slice(0, 20)} (${size}px)`);
    }
    return { overflow: document.documentElement.scrollWidth - window.innerWidth, small };
  });
  const checkLayout = async (where) => {
    const found = await layout();
    expect(found.overflow <= 0, `${where}: ${found.overflow} px of horizontal scroll`);
    if (device.name === 'phone') expectEqual(found.small, [], `${where}: text under 16 px`);
  };
  // Every picture shown is sharp: the file's own width is at least the width
  // the picture takes on screen times the ratio, or all the largest size
  // class has (the photo itself when it is smaller). naturalWidth is divided
  // by the chosen source's density, so the files are measured on their own.
  const blurred = () => page.evaluate(async ([dpr, largest]) => {
    const pixels = (src) => new Promise((resolve) => {
      const probe = new Image();
      probe.onload = () => resolve(probe.naturalWidth);
      probe.onerror = () => resolve(0);
      probe.src = src;
    });
    const shown = Array.from(document.querySelectorAll('.tile img'))
      .filter((img) => img.complete && img.naturalWidth > 0 && img.getBoundingClientRect().bottom > 0 &&
        img.getBoundingClientRect().top < window.innerHeight);
    const faults = [];
    for (const img of shown) {
      const box = img.getBoundingClientRect();
      const width = img.naturalWidth * Math.min(box.width / img.naturalWidth, box.height / img.naturalHeight);
      const own = await pixels(img.currentSrc);
      const most = await pixels(img.currentSrc.replace(/\?size=\d+/, '?size=' + largest));
      const wanted = Math.min(width * dpr, most);
      if (own + 1 < wanted) faults.push({ src: img.currentSrc, own, wanted });
    }
    return faults;
  }, [ratio, LARGEST_TILE]);
  const visiblePictures = () => page.evaluate(() => Array.from(document.querySelectorAll('.tile img'))
    .filter((img) => img.getBoundingClientRect().top < window.innerHeight).length);
  const allLoaded = () => page.evaluate(() => Array.from(document.querySelectorAll('.tile img'))
    .filter((img) => img.getBoundingClientRect().top < window.innerHeight && img.getBoundingClientRect().bottom > 0)
    .every((img) => img.complete && img.naturalWidth > 0));

  await check(label('the albums show their covers with the counts of photos below them and their folders'), async () => {
    // The counts come from the media index once the warmer's first walk has filled it.
    const tile = page.locator('.tile', { hasText: ALBUM });
    const counts = `${BIG.length + SMALL.length} photos · 1 folder`;
    await waitFor(async () => {
      await page.goto(`${base}/view/`);
      return await tile.locator('.count').textContent() === counts;
    }, 'the counts of everything below the album');
    await waitFor(allLoaded, 'the covers');
    expectEqual(await tile.locator('.desc').textContent(), DESCRIPTION, 'the description');
    expect(/p00\.jpg\?size=/.test(await tile.locator('img').evaluate((img) => img.currentSrc)), 'the first photo is the cover');
    expectEqual(await blurred(), [], 'covers sharper');
    await checkLayout('albums');
    await shot('albums');
  });

  await check(label('an album: its folder and photos as tiles with whole names'), async () => {
    await page.locator('.tile', { hasText: ALBUM }).locator('a').click();
    await page.waitForURL(`${base}/view/${ALBUM}/`);
    await waitFor(allLoaded, 'the tiles');
    expectEqual(await page.locator('.tile .name').allTextContents(), [SUB].concat(BIG), 'folders first, names in order');
    expectEqual(await page.locator('.tile.folder .count').textContent(), `${SMALL.length} photos · 0 folders`, 'sub-folder counts');
    expectEqual(await blurred(), [], 'tiles sharper');
    await checkLayout('album');
    await shot('album');
  });

  await check(label('a sub-folder: pictures below the fold wait for the scroll, chunks come as it scrolls'), async () => {
    requested.length = 0;
    await page.locator('.tile.folder a').click();
    await page.waitForURL(`${base}/view/${ALBUM}/${encodeURIComponent(SUB)}/`);
    await waitFor(allLoaded, 'the first pictures');
    // The observer that revealed them has looked at every tile by now; two
    // frames more let it report any tiles a chunk added since.
    await page.evaluate(() => new Promise((done) => requestAnimationFrame(() => requestAnimationFrame(done))));
    const asked = requested.filter((url) => /\?size=/.test(url)).map((url) => new URL(url).pathname);
    // Where each tile's picture is, by the photo's address.
    const tops = await page.evaluate(() => Array.from(document.querySelectorAll('.tile.photo a'))
      .map((a) => [new URL(a.href).pathname, a.getBoundingClientRect().top]));
    const height = device.viewport.height;
    const tiles = await page.locator('.tile').count();
    expect(tiles < SMALL.length, `the first chunk holds ${tiles} of ${SMALL.length} tiles`);
    // A look-ahead of a few hundred pixels is allowed, no more.
    const early = tops.filter(([where, top]) => top > height + 300 && asked.includes(where));
    expectEqual(early.map(([where]) => where), [], 'pictures far below the fold asked for');
    expect(tops.some(([, top]) => top > height + 300), 'tiles far below the fold');
    expect(await visiblePictures() > 0, 'pictures on screen');
    expectEqual(await blurred(), [], 'tiles sharper');
    await checkLayout('sub-folder');
    await shot('subfolder');
    await waitFor(async () => {
      await page.mouse.wheel(0, 1200);
      return await page.locator('.tile').count() >= SMALL.length;
    }, 'the tiles as it scrolls');
    expectEqual(await page.locator('.tile').count(), SMALL.length, 'every tile after scrolling');
    await page.evaluate(() => window.scrollTo(0, document.documentElement.scrollHeight));
    await waitFor(allLoaded, 'the last pictures');
    expect(requested.some((url) => url.includes(SMALL[SMALL.length - 1] + '?size=')), 'the last picture asked for');
    expectEqual(await blurred(), [], 'the last tiles sharper');
    await shot('subfolder-end');
  });

  await check(label('the size control makes tiles larger and they stay sharp'), async () => {
    await page.evaluate(() => window.scrollTo(0, 0));
    const width = () => page.locator('.tile.photo .pic').first().evaluate((p) => p.getBoundingClientRect().width);
    const before = await width();
    await page.locator('.sizes button[data-size=l]').click();
    await waitFor(async () => (await width()) > before + 10, 'larger tiles');
    await waitFor(allLoaded, 'the larger pictures');
    await settles(blurred, [], 'tiles sharper at the larger size');
    await checkLayout('large tiles');
    await shot('large-tiles');
    await page.locator('.sizes button[data-size=m]').click();
  });

  const name = () => page.locator('#name').textContent();
  const photoShown = () => page.evaluate(() => {
    const img = document.getElementById('photo');
    return img.complete && img.naturalWidth > 0;
  });

  await check(label('a photo is sent at most at the screen size times the ratio, smaller than the original'), async () => {
    await page.goto(`${base}/view/${ALBUM}/`);
    const sent = page.waitForResponse((r) => r.url().includes('p04.jpg?fit='));
    await page.locator('.tile', { hasText: 'p04.jpg' }).locator('a').click();
    const response = await sent;
    await waitFor(photoShown, 'the photo');
    const bytes = (await response.body()).length;
    const original = fs.statSync(path.join(album, 'p04.jpg')).size;
    const natural = await page.evaluate(() => {
      const img = document.getElementById('photo');
      return Math.max(img.naturalWidth, img.naturalHeight);
    });
    const screen = Math.max(device.viewport.width, device.viewport.height) * ratio;
    expect(natural <= screen, `long side ${natural} above ${screen}`);
    expect(natural >= screen - 256, `long side ${natural} well below the screen's ${screen}`);
    expect(bytes < original, `${bytes} bytes sent for an original of ${original}`);
    await checkLayout('viewer');
    await shot('viewer');
  });

  const swipe = (dx) => swipeAcross(page, '#stage', dx);

  await check(label('swipe and the arrow keys step next and previous, wrapping at the ends'), async () => {
    await page.keyboard.press('ArrowRight');
    await settles(name, 'p00.jpg', 'right from the last photo');
    await page.keyboard.press('ArrowLeft');
    await settles(name, 'p04.jpg', 'left from the first photo');
    await swipe(-200);
    await settles(name, 'p00.jpg', 'a swipe to the left');
    await swipe(200);
    await settles(name, 'p04.jpg', 'a swipe to the right');
    await swipe(200);
    await settles(name, 'p03.jpg', 'another swipe to the right');
    const zoomed = () => page.locator('#stage').evaluate((s) => s.classList.contains('zoomed'));
    await swipe(0);
    await swipe(0);
    await settles(zoomed, true, 'a double tap zooms');
    await swipe(0);
    await swipe(0);
    await settles(zoomed, false, 'another double tap fits again');
    await waitFor(photoShown, 'the photo');
    expect(page.url().endsWith('/p03.jpg'), `the address follows: ${page.url()}`);
    await shot('swiped');
  });

  await check(label('tag and delete work here'), async () => {
    await page.locator('#tagfield').fill(TAG);
    await page.locator('#tagform button').click();
    await settles(() => page.locator('#tag').textContent(), TAG, 'the tag shown');
    await page.reload();
    await settles(() => page.locator('#tag').textContent(), TAG, 'the tag kept');
    expectEqual(await page.locator('#photo').getAttribute('alt'), `p03.jpg: ${TAG}`, 'the alternative text');
    await shot('tagged');
    page.once('dialog', (dialog) => dialog.accept());
    await page.locator('#delform button').click();
    await settles(name, 'p04.jpg', 'the next photo after the deletion');
    await waitFor(() => !fs.existsSync(path.join(album, 'p03.jpg')), 'the file gone');
    expectEqual(await page.locator('#counter').textContent(), `4 / ${BIG.length - 1}`, 'the counter');
    await shot('deleted');
  });

  await check(label('a refused deletion says why and keeps the photo shown'), async () => {
    // Gone from the disk behind the page's back: the server refuses, in words.
    const shown = path.join(album, 'p04.jpg');
    const bytes = fs.readFileSync(shown);
    fs.unlinkSync(shown);
    const messages = [];
    const answer = (dialog) => {
      messages.push(dialog.message());
      dialog.accept();
    };
    page.on('dialog', answer);
    try {
      await page.locator('#delform button').click();
      await waitFor(() => messages.length === 2, 'the question and the refusal');
    } finally {
      page.off('dialog', answer);
      fs.writeFileSync(shown, bytes);
    }
    expectEqual(messages[1], "'p04.jpg' could not be deleted: No such photo.", 'the refusal');
    expectEqual(await name(), 'p04.jpg', 'the photo still shown');
    expectEqual(await page.locator('#counter').textContent(), `4 / ${BIG.length - 1}`, 'the counter');
  });

  await check(label('the slide show advances and skips a photo deleted meanwhile'), async () => {
    await page.evaluate(() => localStorage.setItem('viewInterval', '0.6'));
    await page.goto(`${base}/view/${ALBUM}/p00.jpg`);
    await waitFor(photoShown, 'the first photo');
    const seen = [];
    const timer = setInterval(async () => {
      try {
        const n = await name();
        if (seen[seen.length - 1] !== n) seen.push(n);
      } catch (e) { /* between pages */ }
    }, 40);
    try {
      await page.locator('#play').click();
      fs.unlinkSync(path.join(album, 'p02.jpg'));
      await waitFor(() => seen.includes('p04.jpg'), 'the show reaching p04.jpg');
      await waitFor(() => seen.lastIndexOf('p01.jpg') > seen.indexOf('p04.jpg'), 'the show wrapping round');
      await shot('slideshow');
    } finally {
      clearInterval(timer);
    }
    const settled = seen.filter((n, i) => n !== 'p02.jpg' || i === seen.length - 1);
    expect(settled[0] === 'p00.jpg' && settled.includes('p01.jpg'), `the show advanced: ${seen}`);
    expectEqual(await page.locator('#counter').evaluate((c) => c.textContent.split(' / ')[1]), '3', 'photos left');
    // The show's controls come back with a tap on the photo.
    await page.locator('#photo').click();
    await page.locator('#play').click();
  });

  await check(label('a remote client sees no delete control and its forged delete is refused'), async () => {
    // The browser's loopback connections all come from 127.0.0.1, so the
    // remote client is a plain HTTP client bound to 127.0.0.2.
    const address = `/view/${ALBUM}/p01.jpg`;
    const viewer = await fromRemote(base, 'GET', address, '');
    expectEqual(viewer.status, 200, 'the viewer for the remote client');
    expect(viewer.body.includes('id=photo'), 'the remote client gets the viewer');
    expect(!/id=delform|id=tagform/.test(viewer.body), 'delete and tag controls');
    const forged = await fromRemote(base, 'POST', address + '?action=delete&reply=text', 'confirm=yes');
    expectEqual(forged.status, 403, 'the forged delete');
    expect(fs.existsSync(path.join(album, 'p01.jpg')), 'the file kept');
    await shot('remote');
  });

  await check(label('with the page script missing, the chunk and photo links still lead on'), async () => {
    const still = await context.newPage();
    await still.route('**/view/?asset=js', (route) => route.abort());
    await still.goto(`${base}/view/${ALBUM}/${encodeURIComponent(SUB)}/`);
    expect(await still.locator('a.more').count() === 1, 'a link to the next chunk');
    await still.locator('a.more').click();
    await still.waitForURL(/from=/);
    expect(await still.locator('.tile').count() > 0, 'the next chunk as a page');
    await still.goto(`${base}/view/${ALBUM}/p01.jpg`);
    expect(await still.locator('#next').getAttribute('href') !== null, 'a link to the next photo');
    await still.close();
  });

  await check(label('no script error on any page'), async () => expectEqual(errors, [], 'page errors'));
  await context.close();
}

run(async () => {
  const serverPath = option('--server', null);
  if (!serverPath) throw new Error('--server PROGRAM/velto-server is required');
  const outDir = path.resolve(option('--out', path.join(__dirname, 'output')));
  fs.mkdirSync(outDir, { recursive: true });
  for (const device of DEVICES) await walk(device, path.resolve(serverPath), outDir);
});
