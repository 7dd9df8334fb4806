// The folder frame page and its frames as a browser test sees and drives
// them. The main page's frame fra_1 holds the folder frame page, which holds
// the listing (fra_left) and the photo area (fra); the photo viewer holds
// the tag frame (fra_tag), the file viewer the download page (fra_dv).
// Every wait is a condition.

'use strict';

const { expectEqual, waitFor, settles } = require('./support');

// The toolbar pictures img01 ... img13, in their order on the page.
const TOOL = {
  PREVIOUS: 1, NEXT: 2, BEST_FIT: 3, ACTUAL_SIZE: 4, START: 5, STOP: 6, ZOOM_IN: 7, ZOOM_OUT: 8,
  RIGHT: 9, LEFT: 10, PRINT: 11, SAVE: 12, DELETE: 13,
};

const byName = (name) => `[id="${name}"], [name="${name}"]`;
const toolbar = (n) => byName('img' + String(n).padStart(2, '0'));

class FolderPages {
  constructor(page) {
    this.page = page;
    // Each confirm or alert is answered from this queue; one not expected is dismissed.
    this.dialogs = [];
    this.answers = [];
    page.on('dialog', async (dialog) => {
      this.dialogs.push(dialog.message());
      if (this.answers.length && this.answers.shift()) await dialog.accept(); else await dialog.dismiss();
    });
  }

  frame(name) {
    const found = this.page.frame({ name });
    if (!found) throw new Error(`no frame "${name}"`);
    return found;
  }

  text(frameName, element) {
    return this.frame(frameName).$eval(byName(element), (e) => e.textContent.replace(/\u00a0/g, ' '));
  }

  // The listing is ready when a new document has loaded and the frame page no longer says "Loading...".
  async markListing() {
    await this.frame('fra_left').evaluate(() => { window.walkOld = true; });
  }

  async listingReady(folder, what) {
    await waitFor(async () => {
      const listing = this.frame('fra_left');
      const url = new URL(listing.url());
      if (decodeURIComponent(url.pathname) !== folder || !/action=lt/.test(url.search)) return false;
      const [state, old] = await listing.evaluate(() => [document.readyState, window.walkOld === true]);
      return state === 'complete' && !old && (await this.text('fra_1', 'span_load')).trim() === '';
    }, what);
  }

  // Names linked from the listing's cells, in page order.
  entries() {
    return this.frame('fra_left').$$eval('a[href^="javascript:check"]', (links) => links
      .map((a) => /^javascript:check(?:ht|dr|dv)\('((?:[^'\\]|\\.)*)'/.exec(a.getAttribute('href')))
      .filter(Boolean).map((m) => m[1]));
  }

  // The sort codes of the column links, in page order.
  columnLinks() {
    return this.frame('fra_left').$$eval('a[href*="?sort="]', (links) => links
      .map((a) => /checkpg\('[^']*\?sort=(-?\d+)'\)/.exec(a.getAttribute('href'))).filter(Boolean).map((m) => m[1]));
  }

  async counter() {
    const body = await this.frame('fra_left').evaluate(() => document.body.textContent);
    const match = /Page:\s*(\d+)\s*\/\s*(\d+)/.exec(body);
    return match ? `${match[1]}/${match[2]}` : null;
  }

  cellPicture(id) {
    return this.frame('fra_left').$eval(`[id="${id}"]`, (img) => new URL(img.src).pathname);
  }

  // What the photo viewer shows: the picture's address, its real width, and the frame page's labels.
  async shown() {
    const viewer = this.frame('fra');
    const sa = await viewer.$(byName('sa'));
    if (!sa) throw new Error(`no picture "sa" in fra, which shows ${viewer.url()}`);
    const [address, width] = await sa.evaluate((img) => [new URL(img.src, location.href).pathname,
      img.complete ? img.naturalWidth : 0]);
    return [decodeURIComponent(address), width, (await this.text('fra_1', 'span_0')).trim(),
      (await this.text('fra_1', 'span_1')).replace(/\s+/g, ' ').trim()];
  }

  // The shown picture's size and its turn in degrees, from its computed transform.
  pictureBox() {
    return this.frame('fra').$eval(byName('sa'), (img) => {
      const m = /matrix\(([^)]+)\)/.exec(getComputedStyle(img).transform);
      const [a, b] = m ? m[1].split(',').map(Number) : [1, 0];
      return { width: img.width, height: img.height, turn: (Math.round(Math.atan2(b, a) * 180 / Math.PI) + 360) % 360 };
    });
  }

  async turn() {
    return (await this.pictureBox()).turn;
  }

  clickTool(n) {
    return this.frame('fra_1').click(toolbar(n));
  }

  hoverTool(n) {
    return this.frame('fra_1').hover(toolbar(n));
  }

  toolPicture(n) {
    return this.frame('fra_1').$eval(toolbar(n), (img) => new URL(img.src).pathname);
  }

  openCell(call, name) {
    return this.frame('fra_left').click(`a[href^="javascript:${call}('${name}'"]`);
  }

  async viewPhoto(name, expected) {
    await this.openCell('checkht', name);
    await settles(() => this.shown(), expected, `viewer showing ${name}`);
  }

  async openFolder(name, folder) {
    await this.markListing();
    await this.openCell('checkdr', name);
    await this.listingReady(folder, 'the listing of ' + folder);
  }

  // Clicks something in the listing that reloads it.
  async clickListingLink(selector, folder) {
    await this.markListing();
    await this.frame('fra_left').click(selector);
    await this.listingReady(folder, 'the listing after ' + selector);
  }

  // The bar's "Up directory".
  async up(folder) {
    await this.markListing();
    await this.frame('fra_1').click('a:has-text("Up directory"), [title="Up directory"], [alt="Up directory"]');
    await this.listingReady(folder, 'the listing after "Up directory"');
  }

  // Keys go to the frame that has the focus, as they would after a click there.
  async focus(name) {
    await this.frame(name).evaluate(() => window.focus());
    await waitFor(() => this.frame(name).evaluate(() => document.hasFocus()), `focus in ${name}`);
  }

  // The slide show's photos as they change, after the one shown before it
  // started, until done() says enough.
  async watchSlides(before, done, what) {
    const seen = [];
    await waitFor(async () => {
      const now = (await this.text('fra_1', 'span_0')).replace('/', '').trim();
      if (now && !(seen.length === 0 && now === before) && seen[seen.length - 1] !== now) seen.push(now);
      return done(seen);
    }, what);
    return seen;
  }

  // Whether the main page knows of a running slide show.
  slideShowRuns() {
    return this.page.evaluate(() => loc_k);
  }

  // Answers the question that trigger() brings with yes (true) or no.
  async answer(yes, name, trigger) {
    this.answers.push(yes);
    const asked = this.dialogs.length;
    await trigger();
    await waitFor(() => this.dialogs.length > asked, 'the question before deleting');
    expectEqual(this.dialogs[asked], `Are you sure you want to delete '${name}' ?`, 'question');
  }

  // Deletes the shown photo after its question, and sees its cell marked.
  async deleteShown(name, cell, trigger) {
    await this.answer(true, name, trigger);
    await settles(() => this.cellPicture(cell), '/icons/icon_loc.png', `cell ${cell} marked as deleted`);
    await settles(() => this.text('fra', 'span_100'), 'The operation completed successfully.', 'message under the photo');
  }
}

module.exports = { FolderPages, TOOL, byName };
