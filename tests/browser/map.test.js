#!/usr/bin/env node
// The view's map in headless Debian chromium against a real velto-server on
// loopback, over photos whose EXIF says where they were taken: drawn
// offline on the shipped land outlines with no request leaving the machine,
// its clusters parting as it zooms in, a cluster opening its photos and a
// photo its viewer; then, with MapTiles set, drawn on that server's tiles.
//
//   node map.test.js --server PROGRAM/velto-server [--out DIR]

'use strict';

const { execFileSync } = require('child_process');
const fs = require('fs');
const path = require('path');
const {
  option, tempDir, writeCatalogue, startServer, checkCleanStop, launchBrowser, check, expect, expectEqual,
  waitFor, settles, brokenImages, run,
} = require('./support');

const ALBUM = 'Journeys';
// Three in Paris, two in Rio, one in Sydney, and one that says nothing of where.
const PLACED = [
  ['paris-louvre.jpg', [48.8606, 2.3376]], ['paris-notre-dame.jpg', [48.853, 2.3499]],
  ['paris-bastille.jpg', [48.8532, 2.3691]], ['rio-beach.jpg', [-22.9711, -43.1822]],
  ['rio-hill.jpg', [-22.9519, -43.2105]], ['sydney-harbour.jpg', [-33.8568, 151.2153]],
];

function makeHome(programDir) {
  const home = tempDir('velto-map-');
  const album = path.join(home, 'journeys');
  fs.mkdirSync(album, { recursive: true });
  const photos = PLACED.map(([name, gps], i) => ({
    path: path.join(album, name), size: [320, 240], colour: [40 + 30 * i, 120, 200 - 25 * i], label: name, gps,
  }));
  photos.push({ path: path.join(album, 'kitchen.jpg'), size: [320, 240], colour: [200, 200, 60], label: 'kitchen' });
  execFileSync('/usr/bin/python3', [path.join(__dirname, 'make_photos.py')], { input: JSON.stringify(photos) });
  writeCatalogue(home, programDir, [[ALBUM, album, 'Far away']]);
  return home;
}

// Every request the page makes, and which of them left this machine.
// The tile server's requests are counted apart once it is named.
function watchRequests(context, base) {
  const seen = { base, tiles: null, local: 0, elsewhere: [] };
  context.on('request', (request) => {
    const url = request.url();
    if (url.startsWith(seen.base + '/') || url.startsWith('data:')) seen.local++;
    else if (seen.tiles && url.startsWith(seen.tiles)) return;
    else seen.elsewhere.push(url);
  });
  return seen;
}

// The counts on the clusters drawn, in order.
function clusterCounts(page) {
  return page.$$eval('#map .map-cluster', (icons) => icons.map((icon) => Number(icon.textContent)).sort((a, b) => a - b));
}

async function positionsIndexed(base) {
  await waitFor(async () => {
    const answer = await fetch(base + '/view/map?get=positions');
    return answer.ok && (await answer.json()).positions.length === 2 * PLACED.length;
  }, 'the warmer to index every position');
}

async function main() {
  const serverPath = path.resolve(option('--server', path.join(process.env.VELTO_PROGRAM_DIR || '.', 'velto-server')));
  const outDir = path.resolve(option('--out', path.join(__dirname, 'output')));
  fs.mkdirSync(outDir, { recursive: true });
  const home = makeHome(path.dirname(serverPath));
  let { child, base } = await startServer(serverPath, home);
  const context = await launchBrowser({ width: 1200, height: 820 });
  const page = context.pages()[0] || (await context.newPage());
  const scriptErrors = [];
  page.on('pageerror', (error) => scriptErrors.push(error.message));
  const requests = watchRequests(context, base);
  // Anything for elsewhere is refused here too, should the page ask.
  await context.route((url) => !url.href.startsWith(base + '/') && url.protocol !== 'data:', (route) => route.abort());
  await positionsIndexed(base);

  try {
    await check('albums: the index links to the map', async () => {
      await page.goto(base + '/view/', { waitUntil: 'load' });
      await page.click('a.map-link');
      await waitFor(() => page.evaluate(() => location.pathname === '/view/map'), 'the map page');
    });

    await check('map offline: land outlines and clusters, no request leaves the machine', async () => {
      await waitFor(() => page.$('#map[data-land=drawn] path.map-land'), 'the land outlines');
      await settles(() => page.getAttribute('#map', 'data-positions'), String(PLACED.length), 'positions on the page');
      // The whole world fits: Paris is one cluster, Rio another, Sydney a third.
      await settles(() => clusterCounts(page), [1, 2, 3], 'the clusters of the world');
      expect(await page.$$eval('#map path.map-coast', (paths) => paths.length) >= 1, 'the coasts are drawn');
      expectEqual(await page.$$('#map .leaflet-tile'), [], 'tiles without a tile server');
      await page.screenshot({ path: path.join(outDir, 'map-offline.png') });
      expectEqual(requests.elsewhere, [], 'requests that left the machine');
    });

    await check('map: zoomed in on Paris, its cluster parts into its photos', async () => {
      await page.evaluate(() => sessionStorage.setItem('velto-map-view', JSON.stringify([14, 48.856, 2.352])));
      await page.reload({ waitUntil: 'load' });
      await settles(() => clusterCounts(page), [1, 1, 1], 'the clusters over Paris');
      await page.screenshot({ path: path.join(outDir, 'map-paris.png') });
      await page.evaluate(() => sessionStorage.removeItem('velto-map-view'));
      await page.reload({ waitUntil: 'load' });
      await settles(() => clusterCounts(page), [1, 2, 3], 'the clusters of the world once more');
    });

    await check('map: a cluster opens its photos as a grid, newest first, and a photo its viewer', async () => {
      const paris = page.locator('#map .map-cluster', { hasText: /^3$/ });
      await paris.click();
      await waitFor(() => page.evaluate(() => location.search.startsWith('?box=')), 'the cluster\'s photos');
      const names = await page.$$eval('#results .tile a', (links) => links.map((a) => decodeURIComponent(new URL(a.href).pathname)));
      expectEqual(names.sort(), PLACED.filter(([name]) => name.startsWith('paris')).map(([name]) => `/view/${ALBUM}/${name}`).sort(),
        'the photos of the Paris cluster');
      expect((await page.textContent('main h1')) === '3 photos here', 'the heading counts them');
      await waitFor(async () => (await brokenImages(page)).length === 0
        && (await page.$$eval('#results img', (images) => images.length)) === 3, 'the tiles\' pictures');
      await page.screenshot({ path: path.join(outDir, 'map-cluster.png') });
      await page.click('#results .tile a >> nth=0');
      await waitFor(() => page.evaluate(() => document.body.classList.contains('viewer')), 'the viewer');
      expect((await page.evaluate(() => decodeURIComponent(location.pathname))).startsWith(`/view/${ALBUM}/paris-`),
        'the viewer shows one of the cluster\'s photos');
      // Back to the map where it was left.
      await page.goBack();
      await page.goBack();
      await settles(() => clusterCounts(page), [1, 2, 3], 'the map as it was');
      expectEqual(requests.elsewhere, [], 'requests that left the machine');
    });

    await check('map: the page script raised no error', async () => expectEqual(scriptErrors, [], 'script errors'));
  } finally {
    await checkCleanStop(child);
  }

  // The same home with a tile server named: its tiles are drawn, the land
  // is not fetched, and nothing else leaves the machine.
  const confPath = path.join(home, 'velto.conf');
  const conf = fs.existsSync(confPath) ? fs.readFileSync(confPath, 'utf8') : '';
  const line = 'MapTiles=http://tiles.invalid/{z}/{x}/{y}.png';
  fs.writeFileSync(confPath, /^\[Options\]/m.test(conf) ? conf.replace(/^\[Options\]\r?\n/m, (head) => head + line + '\n')
    : conf + '\n[Options]\n' + line + '\n');
  ({ child, base } = await startServer(serverPath, home));
  requests.base = base;
  requests.tiles = 'http://tiles.invalid/';
  const tile = fs.readFileSync(path.join(path.dirname(serverPath), 'templates', 'map', 'images', 'layers.png'));
  const tileRequests = [];
  await context.unrouteAll();
  await context.route((url) => !url.href.startsWith(base + '/'), (route) => {
    const url = route.request().url();
    if (url.startsWith('http://tiles.invalid/')) {
      tileRequests.push(url);
      return route.fulfill({ status: 200, contentType: 'image/png', body: tile });
    }
    return route.abort();
  });
  const landAsked = [];
  page.on('request', (request) => { if (request.url().endsWith('/map/land.json')) landAsked.push(request.url()); });
  try {
    await check('map with MapTiles: drawn on that server\'s tiles alone', async () => {
      await page.goto(base + '/view/map', { waitUntil: 'load' });
      await settles(() => clusterCounts(page), [1, 2, 3], 'the clusters on tiles');
      await waitFor(() => page.$$eval('#map img.leaflet-tile-loaded', (tiles) => tiles.length > 0), 'tiles drawn');
      expect(tileRequests.every((url) => /^http:\/\/tiles\.invalid\/\d+\/\d+\/\d+\.png$/.test(url)), 'tile addresses');
      expectEqual(landAsked, [], 'the land outlines asked for');
      expectEqual(requests.elsewhere, [], 'requests elsewhere than the tile server');
      await page.screenshot({ path: path.join(outDir, 'map-tiles.png') });
    });
  } finally {
    await context.close();
    await checkCleanStop(child);
  }
}

run(main);
