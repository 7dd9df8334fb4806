#!/usr/bin/env node
// How the view uses the screen, in headless Debian chromium against a real
// velto-server on loopback, as a phone (390x844 at 3, touch) and as a
// laptop (1440x900 at 2), with a family album of 60 photos of mixed shapes
// and some music: rows of tiles at the photos' own aspect with enough of
// them on the first screen and within a megabyte; day headings when sorted
// by date taken; no music fetched before it is asked for; the viewer's
// controls over the photo, fading on a tap; the slide show alone on the
// screen; the contrast of every text in both colour schemes; and the web
// app's manifest and icons.
//
//   node view_screen.test.js --server PROGRAM/velto-server [--out DIR]
//
// Screenshots go to DIR (default ./output).

'use strict';

const { execFileSync } = require('child_process');
const fs = require('fs');
const path = require('path');
const {
  option, tempDir, writeCatalogue, startServer, launchBrowser, check, expect, expectEqual, waitFor, settles, run,
  wavBytes, swipeAcross,
} = require('./support');

const ALBUM = 'Family';
const DAY = 24 * 3600;
const FIRST_DAY = Date.UTC(2024, 6, 12, 9) / 1000;
// Mixed shapes in no regular pattern: landscape, portrait, square, wide.
const SHAPES = [[1200, 800], [800, 1200], [1200, 800], [1200, 900], [900, 1200], [1200, 800], [1000, 1000],
  [1200, 800], [800, 1200], [1400, 600]];
const PHOTOS = Array.from({ length: 60 }, (_, i) => ({
  name: `img_${String(i + 1).padStart(2, '0')}.jpg`,
  size: SHAPES[(i * 7) % SHAPES.length],
  // Three days of photos, twenty a day.
  taken: FIRST_DAY + Math.floor(i / 20) * DAY + (i % 20) * 60,
}));

const DEVICES = [
  { name: 'phone', viewport: { width: 390, height: 844 }, extra: { deviceScaleFactor: 3, hasTouch: true, isMobile: true } },
  { name: 'laptop', viewport: { width: 1440, height: 900 }, extra: { deviceScaleFactor: 2 } },
];

function makeHome(programDir) {
  const home = tempDir('velto-screen-');
  const album = path.join(home, 'family');
  fs.mkdirSync(album);
  execFileSync('/usr/bin/python3', [path.join(__dirname, 'make_photos.py')], {
    input: JSON.stringify(PHOTOS.map((p, i) => ({ path: path.join(album, p.name), size: p.size,
      colour: [40 + i * 3, 120, 220 - i * 3], label: p.name }))),
  });
  // No EXIF here: the date taken is the write time.
  for (const p of PHOTOS) fs.utimesSync(path.join(album, p.name), p.taken, p.taken);
  writeCatalogue(home, programDir, [[ALBUM, album, 'Summer 2024']]);
  const tunes = path.join(home, 'tunes');
  fs.mkdirSync(tunes);
  fs.writeFileSync(path.join(tunes, 'tune.wav'), wavBytes(60, 440));
  fs.writeFileSync(path.join(home, 'music.txt'), path.join(tunes, 'tune.wav') + '\r\n');
  return home;
}

// Every visible text whose colour on its background is below WCAG AA:
// 4.5:1, or 3:1 for large text (24 px, or 18.66 px bold). The background
// is the element's and its ancestors' colours laid over one another, the
// page's canvas below them all.
function contrastFaults() {
  const parse = (text) => {
    const m = /rgba?\(([\d.]+),\s*([\d.]+),\s*([\d.]+)(?:,\s*([\d.]+))?\)/.exec(text);
    return m ? [Number(m[1]), Number(m[2]), Number(m[3]), m[4] === undefined ? 1 : Number(m[4])] : [0, 0, 0, 0];
  };
  const over = (top, below) => {
    const a = top[3];
    return [0, 1, 2].map((i) => top[i] * a + below[i] * (1 - a)).concat(1);
  };
  const luminance = (c) => {
    const [r, g, b] = c.slice(0, 3).map((v) => {
      const s = v / 255;
      return s <= 0.03928 ? s / 12.92 : Math.pow((s + 0.055) / 1.055, 2.4);
    });
    return 0.2126 * r + 0.7152 * g + 0.0722 * b;
  };
  const canvas = matchMedia('(prefers-color-scheme: dark)').matches ? [18, 18, 18, 1] : [255, 255, 255, 1];
  const background = (element) => {
    const layers = [];
    for (let e = element; e; e = e.parentElement) {
      const c = parse(getComputedStyle(e).backgroundColor);
      if (c[3] > 0) layers.push(c);
      if (c[3] >= 1) break;
    }
    let colour = canvas;
    for (let i = layers.length - 1; i >= 0; i--) colour = over(layers[i], colour);
    return colour;
  };
  const opacityOf = (element) => {
    let o = 1;
    for (let e = element; e; e = e.parentElement) o *= Number(getComputedStyle(e).opacity);
    return o;
  };
  const faults = [];
  let checked = 0;
  const walker = document.createTreeWalker(document.body, NodeFilter.SHOW_TEXT);
  for (let node = walker.nextNode(); node; node = walker.nextNode()) {
    if (!node.textContent.trim()) continue;
    const element = node.parentElement;
    if (element.closest('noscript, script, style, option')) continue;
    const box = element.getBoundingClientRect();
    const style = getComputedStyle(element);
    if (!box.width || !box.height || style.visibility === 'hidden' || opacityOf(element) < 0.5) continue;
    if (box.bottom < 0 || box.top > innerHeight || style.clipPath.includes('inset(50%)')) continue;
    const bg = background(element);
    const fg = over(parse(style.color), bg);
    const [l1, l2] = [luminance(fg), luminance(bg)].sort((a, b) => b - a);
    const ratio = (l1 + 0.05) / (l2 + 0.05);
    const size = parseFloat(style.fontSize);
    const large = size >= 24 || (size >= 18.66 && Number(style.fontWeight) >= 700);
    checked++;
    if (ratio < (large ? 3 : 4.5)) faults.push(`"${node.textContent.trim().slice(0, 24)}" ${ratio.toFixed(2)}:1`);
  }
  return { checked, faults };
}

async function walk(device, serverPath, outDir) {
  const { base } = await startServer(serverPath, makeHome(path.dirname(serverPath)));
  const context = await launchBrowser(device.viewport, device.extra);
  const page = context.pages()[0] || await context.newPage();
  const ratio = device.extra.deviceScaleFactor;
  const phone = device.name === 'phone';
  const errors = [];
  page.on('pageerror', (error) => errors.push(String(error)));
  const requested = [];
  page.on('request', (request) => requested.push(request.url()));
  const label = (text) => `${device.name}: ${text}`;
  const shot = (name) => page.screenshot({ path: path.join(outDir, `${device.name}-${name}.png`) });
  const folder = `${base}/view/${ALBUM}/`;
  const shapeOf = Object.fromEntries(PHOTOS.map((p) => [p.name, p.size[0] / p.size[1]]));
  const musicAsked = () => requested.filter((u) => /\/bgmusic\/|\/mp3\.m3u/.test(u));
  const allShown = () => page.evaluate(() => Array.from(document.querySelectorAll('.tile img'))
    .filter((img) => { const b = img.getBoundingClientRect(); return b.top < innerHeight && b.bottom > 0; })
    .every((img) => img.complete && img.naturalWidth > 0));
  const checkContrast = async (where) => {
    for (const colorScheme of ['light', 'dark']) {
      await page.emulateMedia({ colorScheme });
      const { checked, faults } = await page.evaluate(contrastFaults);
      expect(checked > 0, `${where}, ${colorScheme}: no text checked`);
      expectEqual(faults, [], `${where}, ${colorScheme}: texts below AA`);
    }
    await page.emulateMedia({ colorScheme: 'light' });
  };
  const shots = async (name) => {
    for (const colorScheme of ['light', 'dark']) {
      await page.emulateMedia({ colorScheme });
      await shot(`${name}-${colorScheme}`);
    }
    await page.emulateMedia({ colorScheme: 'light' });
  };

  await check(label('the album list: the head names the manifest, icons and theme colours'), async () => {
    await page.goto(`${base}/view/`);
    await waitFor(allShown, 'the cover');
    const head = await page.evaluate(() => ({
      manifest: document.querySelector('link[rel=manifest]') && document.querySelector('link[rel=manifest]').href,
      touch: document.querySelector('link[rel=apple-touch-icon]') && document.querySelector('link[rel=apple-touch-icon]').href,
      themes: Array.from(document.querySelectorAll('meta[name=theme-color]')).map((m) => m.media),
    }));
    expect(head.manifest && head.touch, `manifest and touch icon links: ${JSON.stringify(head)}`);
    expectEqual(head.themes, ['(prefers-color-scheme: light)', '(prefers-color-scheme: dark)'], 'theme colours');
    expect(!requested.some((u) => u.endsWith('/favicon.ico')) ||
      (await page.request.get(`${base}/favicon.ico`)).ok(), 'the favicon answers');
    await checkContrast('the album list');
    await shots('albums');
  });

  await check(label('the manifest is JSON of its type, and its icons have their sizes'), async () => {
    const response = await page.request.get(`${base}/view/?asset=manifest`);
    expectEqual(response.headers()['content-type'], 'application/manifest+json', 'its type');
    const manifest = JSON.parse(await response.text());
    expectEqual([manifest.start_url, manifest.display], ['/view/', 'standalone'], 'start and display');
    expect(/^#[0-9a-f]{6}$/.test(manifest.theme_color) &&
      /^#[0-9a-f]{6}$/.test(manifest.user_preferences.color_scheme_dark.theme_color), 'theme colours for both schemes');
    const sizes = [];
    for (const icon of manifest.icons) {
      const img = await page.evaluate((src) => new Promise((resolve) => {
        const probe = new Image();
        probe.onload = () => resolve([probe.naturalWidth, probe.naturalHeight]);
        probe.onerror = () => resolve(null);
        probe.src = src;
      }), new URL(icon.src, base).href);
      expectEqual(img && `${img[0]}x${img[1]}`, icon.sizes, `the icon ${icon.src}`);
      sizes.push(icon.sizes);
    }
    expect(sizes.includes('192x192') && sizes.includes('512x512'), `icons ${sizes}`);
    const favicon = await page.request.get(`${base}/favicon.ico`);
    expect(favicon.ok() && (await favicon.body()).readUInt16LE(2) === 1, 'the favicon is an icon file');
  });

  await check(label('the folder: its first screen in rows at the photos\' aspect, within a megabyte, no music'), async () => {
    const bytes = [];
    const counted = (request) => request.sizes().then((s) => bytes.push(s.responseBodySize + s.responseHeadersSize))
      .catch(() => {});
    page.on('requestfinished', counted);
    const before = requested.length;
    await page.goto(folder, { waitUntil: 'load' });
    await waitFor(allShown, 'the first screen\'s tiles');
    await page.waitForLoadState('networkidle');
    page.off('requestfinished', counted);
    const total = bytes.reduce((a, b) => a + b, 0);
    console.log(`# ${device.name}: first screen of the folder ${requested.length - before} requests, ${total} bytes`);
    if (phone) expect(total < 1000000, `${total} bytes on the first screen`);
    expectEqual(musicAsked(), [], 'music asked for before the button');
    const tiles = await page.evaluate(() => Array.from(document.querySelectorAll('.tile.photo')).map((li) => {
      const box = li.querySelector('.pic').getBoundingClientRect();
      const img = li.querySelector('img');
      return { name: li.querySelector('.name').textContent, w: box.width, h: box.height, top: box.top,
        bottom: box.bottom, natural: img.naturalWidth ? img.naturalWidth / img.naturalHeight : 0,
        nameShown: li.querySelector('.name').getBoundingClientRect().height > 0 };
    }));
    expectEqual(tiles.length, PHOTOS.length, 'tiles');
    const bars = tiles.filter((t) => Math.abs(t.w / t.h / shapeOf[t.name] - 1) > 0.03 ||
      (t.natural && Math.abs(t.natural / shapeOf[t.name] - 1) > 0.03));
    expectEqual(bars.map((t) => t.name), [], 'tiles whose box is not the photo\'s shape');
    const whole = tiles.filter((t) => t.top >= 0 && t.bottom <= device.viewport.height).length;
    expect(whole >= 12, `${whole} tiles wholly on the first screen`);
    expectEqual(tiles.filter((t) => t.nameShown).length, 0, 'names shown before they are asked for');
    await checkContrast('the folder');
    await shots('folder');
  });

  await check(label('tiles are never drawn larger than their pixels, at every size'), async () => {
    for (const size of ['s', 'l', 'm']) {
      await page.click(`.sizes button[data-size=${size}]`);
      await page.evaluate(() => new Promise((r) => requestAnimationFrame(() => requestAnimationFrame(r))));
      await waitFor(allShown, `the ${size} tiles`);
      // A photo smaller than its tile is drawn from all the pixels it has.
      const longest = Object.fromEntries(PHOTOS.map((p) => [p.name, Math.max(...p.size)]));
      const faults = await page.evaluate(([dpr, most]) => Array.from(document.querySelectorAll('.tile.photo'))
        .map((li) => [li.querySelector('img'), li.querySelector('.name').textContent])
        .filter(([img]) => { const b = img.getBoundingClientRect(); return b.top < innerHeight && b.bottom > 0; })
        .map(([img, name]) => {
          const b = img.getBoundingClientRect();
          return { src: img.currentSrc, drawn: Math.min(most[name], Math.round(Math.max(b.width, b.height) * dpr)),
            own: Math.max(img.naturalWidth, img.naturalHeight) };
        }).filter((t) => t.own + 1 < t.drawn), [ratio, longest]);
      expectEqual(faults, [], `tiles stretched at size ${size}`);
    }
  });

  await check(label('names on request, and headings by day when sorted by date taken'), async () => {
    await page.click('.namesbtn');
    await settles(() => page.$$eval('.tile.photo .name', (all) => all.filter((n) => n.getBoundingClientRect().height > 0).length),
      PHOTOS.length, 'names shown');
    await page.click('.namesbtn');
    await page.click('.sorts a:text("Taken")');
    await page.waitForSelector('.day h2');
    const order = await page.evaluate(() => Array.from(document.querySelectorAll('#grid > li'))
      .map((li) => (li.classList.contains('day') ? '#' + li.textContent : li.querySelector('.name').textContent)));
    const expected = [];
    PHOTOS.forEach((p, i) => {
      if (i % 20 === 0) {
        expected.push('#' + new Date(p.taken * 1000).toLocaleDateString('en-GB',
          { weekday: 'long', day: 'numeric', month: 'long', year: 'numeric', timeZone: 'UTC' }).replace(',', ''));
      }
      expected.push(p.name);
    });
    expectEqual(order, expected, 'headings before each day\'s photos');
    await checkContrast('the folder by date');
    await page.goto(folder);
  });

  const tap = async (x, y) => {
    if (phone) await page.touchscreen.tap(x, y); else await page.mouse.click(x, y);
  };
  const doubleTap = async (x, y) => {
    if (phone) {
      await page.touchscreen.tap(x, y);
      await page.touchscreen.tap(x, y);
    } else {
      await page.mouse.dblclick(x, y);
    }
  };
  const controls = '#back, #prev, #next, #info, #original, #play';
  const controlFacts = () => page.evaluate((selector) => {
    const photo = document.getElementById('photo').getBoundingClientRect();
    return Array.from(document.querySelectorAll(selector)).map((c) => {
      const b = c.getBoundingClientRect();
      let o = 1;
      for (let e = c; e; e = e.parentElement) o *= Number(getComputedStyle(e).opacity);
      return { id: c.id, inside: b.left >= photo.left && b.right <= photo.right && b.top >= photo.top &&
        b.bottom <= photo.bottom && b.width > 0, opacity: o };
    });
  }, controls);
  const opacities = async () => (await controlFacts()).map((c) => c.opacity);
  const six = (value) => Array(6).fill(value);
  const centre = { x: device.viewport.width / 2, y: device.viewport.height / 3 };

  await check(label('the viewer\'s controls lie over the photo and fade on a tap'), async () => {
    await page.click('.tile.photo a');
    await page.waitForFunction(() => { const i = document.getElementById('photo'); return i && i.complete && i.naturalWidth > 0; });
    const photo = await page.locator('#photo').boundingBox();
    expect(photo.width >= device.viewport.width - 1 && photo.height >= device.viewport.height - 1,
      `the photo's box ${photo.width}x${photo.height}`);
    const facts = await controlFacts();
    expectEqual(facts.filter((c) => !c.inside).map((c) => c.id), [], 'controls outside the photo');
    expectEqual(facts.map((c) => c.opacity), six(1), 'controls shown at first');
    await checkContrast('the viewer');
    await shots('viewer');
    await tap(centre.x, centre.y);
    await settles(opacities, six(0), 'controls faded after a tap');
    await shots('viewer-bare');
    await tap(centre.x, centre.y);
    await settles(opacities, six(1), 'controls back after another tap');
    // The arrow keys and swipes still step.
    await page.keyboard.press('ArrowRight');
    await settles(() => page.locator('#name').textContent(), PHOTOS[1].name, 'the arrow key');
    await swipeAcross(page, '#stage', 200);
    await settles(() => page.locator('#name').textContent(), PHOTOS[0].name, 'a swipe back');
  });

  await check(label('the details open from the info control and pass the contrast'), async () => {
    await page.click('#info');
    await settles(() => page.evaluate(() => document.getElementById('details').open), true, 'details open');
    await page.waitForFunction(() => document.querySelector('#facts dl, #facts dt'));
    await page.evaluate(() => document.getElementById('tools').scrollIntoView());
    await checkContrast('the details');
    await page.evaluate(() => window.scrollTo(0, 0));
  });

  await check(label('a pinch zooms, and a swipe down closes the viewer'), async () => {
    await page.evaluate(() => {
      const stage = document.getElementById('stage');
      const b = stage.getBoundingClientRect();
      const cx = b.left + b.width / 2;
      const cy = b.top + b.height / 2;
      const at = (id, x) => new Touch({ identifier: id, target: stage, clientX: x, clientY: cy });
      const fire = (type, a, c) => stage.dispatchEvent(new TouchEvent(type,
        { touches: type === 'touchend' ? [] : [at(1, cx - a), at(2, cx + c)], changedTouches: [at(1, cx - a), at(2, cx + c)], bubbles: true }));
      fire('touchstart', 40, 40);
      fire('touchmove', 80, 80);
      fire('touchmove', 120, 120);
      fire('touchend', 120, 120);
    });
    const scale = () => page.evaluate(() => new DOMMatrix(getComputedStyle(document.getElementById('photo')).transform).a);
    await settles(async () => (await scale()) > 2.5, true, 'the photo three times larger');
    expect(await page.evaluate(() => document.getElementById('stage').classList.contains('zoomed')), 'zoomed');
    await doubleTap(centre.x, centre.y);
    await settles(scale, 1, 'a double tap fits it again');
    await page.evaluate(() => {
      const stage = document.getElementById('stage');
      const b = stage.getBoundingClientRect();
      const t = (y) => new Touch({ identifier: 1, target: stage, clientX: b.left + b.width / 2, clientY: y });
      stage.dispatchEvent(new TouchEvent('touchstart', { touches: [t(200)], changedTouches: [t(200)], bubbles: true }));
      stage.dispatchEvent(new TouchEvent('touchmove', { touches: [t(400)], changedTouches: [t(400)], bubbles: true }));
      stage.dispatchEvent(new TouchEvent('touchend', { touches: [], changedTouches: [t(400)], bubbles: true }));
    });
    await page.waitForURL(folder);
    await page.waitForSelector('#grid');
  });

  await check(label('the slide show gives the photo the whole screen, controls only after a tap, with music'), async () => {
    await page.evaluate(() => localStorage.setItem('viewInterval', '30'));
    await page.goto(`${folder}${PHOTOS[3].name}`);
    await page.waitForFunction(() => { const i = document.getElementById('photo'); return i.complete && i.naturalWidth > 0; });
    // Scrolled down to the details first, as a user may be.
    await page.evaluate(() => window.scrollTo(0, 300));
    await page.click('#play');
    const screen = await page.evaluate(() => [innerWidth, innerHeight]);
    const cover = () => page.evaluate(() => {
      const photo = document.getElementById('photo');
      const b = photo.getBoundingClientRect();
      const w = Math.min(b.right, innerWidth) - Math.max(b.left, 0);
      const h = Math.min(b.bottom, innerHeight) - Math.max(b.top, 0);
      // The picture drawn inside its box, kept whole: it meets two sides.
      const scale = Math.min(b.width / photo.naturalWidth, b.height / photo.naturalHeight);
      const drawn = [photo.naturalWidth * scale, photo.naturalHeight * scale];
      const hits = [];
      for (let i = 1; i < 6; i++) {
        for (let j = 1; j < 6; j++) {
          const e = document.elementFromPoint(innerWidth * i / 6, innerHeight * j / 6);
          if (e !== photo) hits.push(e ? e.tagName + '#' + e.id + '.' + e.className : 'nothing');
        }
      }
      const visible = Array.from(document.querySelectorAll('.ctl, .musicbtn, #counter, #name, .bar'))
        .filter((c) => {
          let o = 1;
          for (let e = c; e; e = e.parentElement) o *= Number(getComputedStyle(e).opacity);
          const r = c.getBoundingClientRect();
          return o > 0.05 && r.width > 0 && r.bottom > 0 && r.top < innerHeight;
        }).map((c) => c.id || c.className);
      return { share: w * h / (innerWidth * innerHeight), meets: drawn[0] >= innerWidth - 2 || drawn[1] >= innerHeight - 2,
        hits, visible, black: getComputedStyle(document.getElementById('stage')).backgroundColor };
    });
    await settles(async () => (await cover()).visible, [], 'controls shown during the show before a tap');
    const facts = await cover();
    expect(facts.share >= 0.95, `the photo covers ${(facts.share * 100).toFixed(1)} % of ${screen}`);
    expect(facts.meets, 'the photo is fitted to the screen');
    expectEqual(facts.hits, [], 'anything over the photo');
    expectEqual(facts.black, 'rgb(0, 0, 0)', 'the background');
    await settles(() => page.evaluate(() => !document.querySelector('audio.music').paused), true, 'the music playing');
    expect(musicAsked().some((u) => u.includes('/bgmusic/')), 'the music asked for when the show started');
    await shots('slideshow');
    await tap(centre.x, centre.y);
    await settles(async () => (await controlFacts()).filter((c) => c.opacity === 1 && c.inside).map((c) => c.id), ['back', 'play'],
      'back and stop after a tap');
    await shots('slideshow-controls');
    await page.click('#play');
    await settles(() => page.evaluate(() => [document.body.classList.contains('showing'),
      document.querySelector('audio.music').paused]), [false, true], 'the show and its music stopped');
  });

  await check(label('the music button fetches the music only when tapped'), async () => {
    requested.length = 0;
    await page.goto(folder);
    await page.waitForSelector('button.musicbtn');
    expectEqual(musicAsked(), [], 'music asked for before the button');
    expectEqual(await page.$eval('audio.music', (a) => [a.preload, a.getAttribute('src')]), ['none', null], 'the player at first');
    await page.click('button.musicbtn');
    await settles(() => page.getAttribute('button.musicbtn', 'aria-pressed'), 'true', 'the button shows it plays');
    // The slide show before may have left the track in the browser's cache,
    // which answers ranges of a file that says it takes them.
    const playing = await page.evaluate(() => [document.querySelector('audio.music').currentSrc, document.querySelector('audio.music').paused]);
    expect(playing[0].includes('/bgmusic/') && !playing[1], `the music playing after the tap: ${playing}`);
    await checkContrast('the folder with the music on');
    await page.click('button.musicbtn');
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
