#!/usr/bin/env node
// The gallery's entry pages in headless Debian chromium, against a real
// velto-server on loopback in a temporary home: the main page with its two
// frames and cookie functions, the album index in every theme, the music
// page's player and the music controls that drive it across frames, and the
// web root's pictures.
//
//   node gallery_pages.test.js --server PROGRAM/velto-server [--out DIR]
//
// Screenshots go to DIR (default ./output). Ends with "N passed, N failed"
// and a non-zero exit status when anything failed.

'use strict';

const fs = require('fs');
const path = require('path');
const {
  option, tempDir, writeCatalogue, startServer, checkCleanStop, launchBrowser, check, expect, expectEqual,
  waitFor, settles, brokenImages, run, wavBytes,
} = require('./support');

const THEMES = ['blue', 'white', 'green', 'orange', 'red'];
const TRACKS = ['tone one.wav', 'tone #2.wav'];
const ODD_ALBUM = '<b>&"\'x';
// The listing's icons for folders, unknown files and the extensions a user meets most.
const ICONS = ['jpg', 'jpeg', 'gif', 'png', 'bmp', 'tif', 'tiff', 'webp', 'avif', 'mp3', 'wav', 'mid', 'avi',
  'mov', 'mpg', 'mpeg', 'wmv', 'txt', 'htm', 'html', 'pdf', 'zip', 'doc', 'xls', 'folder', 'not'];

// A home with its own catalogue (the shipped one plus some albums), music
// folder and music list; start-up fills in the rest from the program folder.
function makeHome(programDir) {
  const home = tempDir('velto-browser-');
  const tunes = path.join(home, 'tunes');
  fs.mkdirSync(tunes);
  TRACKS.forEach((name, i) => fs.writeFileSync(path.join(tunes, name), wavBytes(1.5, 440 + 220 * i)));
  // The last entry names a file that is gone: the player must skip it.
  const list = TRACKS.map((name) => path.join(tunes, name)).concat([path.join(home, 'gone', 'missing.wav')]);
  fs.writeFileSync(path.join(home, 'music.txt'), list.map((line) => line + '\r\n').join(''));

  const albums = [['Holidays 2026', 'Sun and sea'], ['Family', 'At home'], ['Garden', 'Flowers'],
    ['Mountains', 'Walks'], ['City', 'Streets at night'], ['Birthday', 'Cake'], [ODD_ALBUM, '"><i>described</i>']];
  writeCatalogue(home, programDir, albums.map(([alias, description], i) => {
    const folder = path.join(home, 'album' + i);
    fs.mkdirSync(folder);
    return [alias, folder, description];
  }));
  return { home, albumCount: 2 + albums.length };
}

async function main() {
  const serverPath = path.resolve(option('--server', path.join(process.env.VELTO_PROGRAM_DIR || '.', 'velto-server')));
  const outDir = path.resolve(option('--out', path.join(__dirname, 'output')));
  fs.mkdirSync(outDir, { recursive: true });

  const { home, albumCount } = makeHome(path.dirname(serverPath));
  const { child, base } = await startServer(serverPath, home);
  const context = await launchBrowser({ width: 1100, height: 760 });

  const requests = [];
  const scriptErrors = [];
  context.on('request', (request) => requests.push(new URL(request.url()).pathname + new URL(request.url()).search));
  const watch = (page) => page.on('pageerror', (error) => scriptErrors.push(`${page.url()}: ${error.message}`));
  const shot = (page, name) => page.screenshot({ path: path.join(outDir, name + '.png') });

  try {
    const page = context.pages()[0] || (await context.newPage());
    watch(page);

    await check('main page: two frames, hidden music and a full-height gallery', async () => {
      await page.goto(base + '/', { waitUntil: 'load' });
      expectEqual(await page.title(), 'My Digital Photo Album', 'title');
      const music = page.frame({ name: 'fra_0' });
      const gallery = page.frame({ name: 'fra_1' });
      expect(music && gallery, 'frames fra_0 and fra_1 exist');
      expectEqual(new URL(music.url()).pathname, '/music.htm', 'fra_0 address');
      expectEqual(new URL(gallery.url()).pathname, '/folder.htm', 'fra_1 address');
      const sizes = await page.evaluate(() => {
        const box = (id) => document.getElementById(id).getBoundingClientRect();
        return { music: [box('fra_0').width, box('fra_0').height], gallery: [box('fra_1').width, box('fra_1').height],
          width: document.documentElement.clientWidth, hh: hh() };
      });
      expectEqual(sizes.music, [0, 0], 'fra_0 size');
      expectEqual(sizes.gallery, [sizes.width, 759], 'fra_1 size');
      expectEqual(sizes.hh, 759, 'hh()');
      await page.setViewportSize({ width: 900, height: 400 });
      await settles(() => page.evaluate(() => document.getElementById('fra_1').getBoundingClientRect().height), 570,
        'fra_1 height in a small window');
      await page.setViewportSize({ width: 1100, height: 760 });
      await settles(() => page.evaluate(() => document.getElementById('fra_1').getBoundingClientRect().height), 759,
        'fra_1 height after the window grows again');
      await gallery.waitForSelector('a.head1');
      await shot(page, 'main');
    });

    await check('main page: cookie functions, slide-show variables, no context menu', async () => {
      const state = await page.evaluate(() => {
        const out = { interval_k, loc_k };
        SetCookie('pagetype', 'all');
        out.set = GetCookie('pagetype');
        SetCookie('probe', 'a b;c', 3600, '/');
        out.encoded = GetCookie('probe');
        out.fromOffset = GetCookieVal(document.cookie.indexOf('pagetype=') + 'pagetype='.length);
        DelCookie('probe');
        out.deleted = GetCookie('probe');
        const menu = new MouseEvent('contextmenu', { bubbles: true, cancelable: true });
        document.body.dispatchEvent(menu);
        out.menuBlocked = menu.defaultPrevented;
        return out;
      });
      expectEqual(state, { interval_k: 0, loc_k: 0, set: 'all', encoded: 'a b;c', fromOffset: 'all', deleted: null,
        menuBlocked: true }, 'script state');
      const sent = (await context.cookies(base)).find((c) => c.name === 'pagetype');
      expect(sent && sent.value === 'all' && sent.path === '/', 'the server sees pagetype=all on every path');
    });

    await check('music page: playlist and first track are fetched, nothing plays by itself', async () => {
      const music = page.frame({ name: 'fra_0' });
      await waitFor(() => requests.some((r) => r.startsWith('/bgmusic/tone%20one.wav')), 'the first track');
      expect(requests.some((r) => /^\/mp3\.m3u\?id=-?\d+$/.test(r)), 'playlist requested: ' + requests.join(' '));
      expect(!requests.some((r) => r.startsWith('/bgmusic/tone%20%232.wav')), 'only the first track is preloaded');
      const state = await music.evaluate(() => ({
        title: document.title, state: player.playState, paused: player.audio.paused, tracks: player.tracks,
        play: player.isAvailable('play'), pause: player.isAvailable('pause'), stop: player.isAvailable('stop'),
        next: player.isAvailable('next'), previous: player.isAvailable('previous'),
        shuffle: player.shuffle, loop: player.loop, autoStart: player.autoStart,
      }));
      expectEqual(state, { title: 'Background music', state: 'stopped', paused: true,
        tracks: ['/bgmusic/tone%20one.wav', '/bgmusic/tone%20%232.wav', '/bgmusic/missing.wav'], play: true, pause: false, stop: false,
        next: true, previous: true, shuffle: false, loop: true, autoStart: false }, 'player');
    });

    await check('music controls in the gallery frame drive the player in fra_0', async () => {
      const music = page.frame({ name: 'fra_0' });
      const gallery = page.frame({ name: 'fra_1' });
      // The controls are javascript: links, which run a moment after the click.
      const playing = () => music.evaluate(() => [player.playState, player.audio.paused, player.audio.currentTime > 0,
        player.audio.src.substring(player.audio.src.lastIndexOf('/') + 1)]);
      await gallery.click('img[name=mstart]');
      await settles(playing, ['playing', false, true, 'tone%20one.wav'], 'after play');
      await gallery.click('img[name=mpause]');
      await settles(playing, ['paused', true, true, 'tone%20one.wav'], 'after pause');
      await gallery.click('img[name=mnext]');
      await settles(playing, ['paused', true, false, 'tone%20%232.wav'], 'after next');
      await waitFor(() => requests.some((r) => r.startsWith('/bgmusic/tone%20%232.wav')), 'the second track');
      await gallery.click('img[name=mnext]');
      await settles(playing, ['paused', true, false, 'tone%20one.wav'], 'past the missing file back to the first');
      expect(requests.includes('/bgmusic/missing.wav'), 'the missing file was asked for');
      await gallery.click('img[name=mstart]');
      await settles(playing, ['playing', false, true, 'tone%20one.wav'], 'playing again');
      await gallery.click('img[name=mstop]');
      await settles(playing, ['stopped', true, false, 'tone%20one.wav'], 'after stop');
      await gallery.hover('img[name=mnext]');
      expectEqual(new URL(await gallery.getAttribute('img[name=mnext]', 'src'), base).pathname, '/images/mnext.gif',
        'mouse-over picture');
    });

    for (const theme of THEMES) {
      await check(`album index in the ${theme} theme`, async () => {
        const index = await context.newPage();
        watch(index);
        await index.goto(`${base}/folder.htm?css=${theme}`, { waitUntil: 'load' });
        const sheet = await index.evaluate(() => {
          const link = document.querySelector('link[rel=stylesheet]');
          return { href: link.getAttribute('href'), rules: link.sheet ? link.sheet.cssRules.length : 0 };
        });
        expectEqual(sheet.href, `/ts_${theme}.css`, 'style sheet');
        expect(sheet.rules > 5, 'the style sheet was delivered and parsed');
        expectEqual(await brokenImages(index), [], 'pictures that did not load');
        const cookie = (await context.cookies(base)).find((c) => c.name === 'fwcssid');
        expect(cookie && cookie.value === theme, 'theme cookie: ' + JSON.stringify(cookie));
        expect(cookie.expires * 1000 - Date.now() > 6.9 * 86400e3, 'cookie lives about seven days');
        const albums = await index.$$eval('a.head1', (links) => links.map((a) => [a.textContent, a.getAttribute('href'),
          a.title]));
        expectEqual(albums.length, albumCount, 'album links');
        expect(albums.some(([name, href, title]) => name === ODD_ALBUM && href === '/%3Cb%3E%26%22%27x'
          && title === '"><i>described</i>'), 'a name with <>&"\' is shown as text: ' + JSON.stringify(albums));
        expectEqual(await index.$$eval('i', (found) => found.length), 0, 'markup from a description');
        const themeLinks = await index.$$eval('a.theme', (links) => links.map((a) => a.getAttribute('href')));
        expectEqual(themeLinks, THEMES.map((name) => `/folder.htm?css=${name}`), 'theme links');
        // Alone, without the main page, the music controls do nothing.
        await index.click('img[name=mstart]');
        await shot(index, `index_${theme}`);
        await index.close();
      });
    }

    await check('album index: the cookie keeps the theme, and a theme link switches it', async () => {
      const index = await context.newPage();
      watch(index);
      await index.goto(`${base}/folder.htm`, { waitUntil: 'load' });
      expectEqual(await index.getAttribute('link[rel=stylesheet]', 'href'), '/ts_red.css', 'theme from the cookie');
      await Promise.all([index.waitForNavigation(), index.click('a.theme[title=Green]')]);
      expectEqual(new URL(index.url()).search, '?css=green', 'address of the theme link');
      expectEqual(await index.getAttribute('link[rel=stylesheet]', 'href'), '/ts_green.css', 'chosen theme');
      const bars = [];
      for (const theme of ['blue', 'green']) {
        await index.goto(`${base}/folder.htm?css=${theme}`);
        bars.push(await index.$eval('table.titlebar', (bar) => getComputedStyle(bar).backgroundImage));
      }
      expect(bars[0] !== bars[1], 'themes look different: ' + bars.join(' / '));
      await index.close();
    });

    await check('web root: every picture is served in the format its name says; never a lostfile.gif', async () => {
      const root = path.join(path.dirname(serverPath), 'templates');
      const below = (dir) => fs.readdirSync(path.join(root, dir), { withFileTypes: true }).flatMap((entry) =>
        (entry.isDirectory() ? below(path.join(dir, entry.name)) : [path.join(dir, entry.name)]));
      const pictures = below('').filter((name) => /\.(gif|png)$/.test(name));
      for (const icon of ICONS) expect(pictures.includes(`icons/${icon}.gif`), `icons/${icon}.gif`);
      const wrong = [];
      for (const name of pictures) {
        const answer = await context.request.get(`${base}/${name}`);
        const head = (await answer.body()).subarray(0, 4).toString('latin1');
        const format = head.startsWith('GIF8') ? 'gif' : head === '\x89PNG' ? 'png' : head;
        if (answer.status() !== 200 || format !== path.extname(name).slice(1)) wrong.push(`${name}: ${answer.status()} ${format}`);
      }
      expectEqual(wrong, [], 'pictures served wrongly');
      // The tag frame relies on this picture failing to load.
      expectEqual((await context.request.get(`${base}/images/lostfile.gif`)).status(), 404, '/images/lostfile.gif');
    });

    await check('empty page', async () => {
      const empty = await context.newPage();
      watch(empty);
      await empty.goto(`${base}/empty.htm`);
      expectEqual(await empty.title(), 'Empty', 'title');
      await empty.close();
    });

    await check('music page on its own', async () => {
      const music = await context.newPage();
      watch(music);
      await music.goto(`${base}/music.htm`);
      await waitFor(() => music.evaluate(() => player.tracks.length === 3), 'playlist');
      // Without repeat the ends of the list are ends.
      const ends = await music.evaluate(() => {
        player.loop = false;
        const out = { previousAtFirst: player.isAvailable('previous') };
        player.next();
        player.next();
        out.nextAtLast = player.isAvailable('next');
        out.position = player.position;
        return out;
      });
      expectEqual(ends, { previousAtFirst: false, nextAtLast: false, position: 2 }, 'list ends without repeat');
      await shot(music, 'music');
      await music.close();
    });

    await check('no script errors on any page', async () => {
      expectEqual(scriptErrors, [], 'script errors');
    });
  } finally {
    await context.close();
  }
  await checkCleanStop(child);
}

run(main);
