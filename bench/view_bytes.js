#!/usr/bin/env node
// The bytes a phone (390x844, 3 device pixels a CSS pixel, touch) downloads
// to show the first screen of a folder of photos below /view/, in headless
// chromium against a real velto-server in a new home: every response body
// until the network is quiet, tiles made on demand included.
//
//   node bench/view_bytes.js --server PROGRAM/velto-server --photos FOLDER

'use strict';

const fs = require('fs');
const path = require('path');
const support = require('../tests/browser/support');

async function main() {
  const server = support.option('--server', null);
  const photos = support.option('--photos', null);
  if (!server || !photos) throw new Error('--server and --photos are required');
  const home = support.tempDir('velto-bytes-');
  support.writeCatalogue(home, path.dirname(server), [['Bench', path.resolve(photos), '']]);
  const { base } = await support.startServer(path.resolve(server), home);
  const context = await support.launchBrowser({ width: 390, height: 844 },
    { deviceScaleFactor: 3, hasTouch: true, isMobile: true });
  const page = context.pages()[0] || await context.newPage();
  let bytes = 0;
  let responses = 0;
  page.on('requestfinished', async (request) => {
    const sizes = await request.sizes();
    bytes += sizes.responseBodySize + sizes.responseHeadersSize;
    responses++;
  });
  await page.goto(`${base}/view/Bench/`, { waitUntil: 'networkidle', timeout: 120000 });
  await page.waitForTimeout(500);
  const count = fs.readdirSync(photos).length;
  console.log(`phone's first screen of ${count} photos: ${(bytes / 1e6).toFixed(3)} MB in ${responses} responses (goal under 1 MB)`);
  await context.close();
}

support.run(main);
