// The web build in headless Chromium: the page loads and draws, a player starts a level and drives
// by touch, the saved state outlives a reload and a browser restart, a full storage quota is survived,
// and the tab's visibility, the network state and vibration reach the game.
//   DT_WEB_DIR  the built page (default: web-build at the repository root)
//   DT_WEB_PORT the server's port (default 8765; fixed, since saved state is kept per origin)
import assert from 'node:assert/strict';
import { existsSync, mkdirSync, writeFileSync } from 'node:fs';
import { dirname, join, resolve } from 'node:path';
import { after, before, describe, test } from 'node:test';
import { fileURLToPath } from 'node:url';

import {
  centre, control, findChromium, launch, newProfileDir, openGame, readSave, seedSave, state, suspendAudioUntilGesture,
  setTabHidden, touchSession, waitForGame, waitForState,
} from './browser.mjs';
import { decodePng, distinctColours } from './png.mjs';
import { DEFAULT_PORT, startServer } from './server.mjs';

const here = dirname(fileURLToPath(import.meta.url));
const webDir = resolve(process.env.DT_WEB_DIR || join(here, '..', '..', 'web-build'));
const port = Number(process.env.DT_WEB_PORT || DEFAULT_PORT);
const TIMEOUT = 90000;

// Today's date as the game reads it (the browser's local calendar day, yyyy-MM-dd).
function localToday() {
  const d = new Date();
  const two = (n) => String(n).padStart(2, '0');
  return `${d.getFullYear()}-${two(d.getMonth() + 1)}-${two(d.getDate())}`;
}

// A returning player well past the first levels: no first-run initialisation, no tutorial, no
// popups (privacy, name, welcome, today's reward already taken), a level that the first vehicle may
// drive.
const RETURNING = {
  FirstTime: 1, CarToDisplay: 2, coin: 1234, LevelProgress: 4, CompleteLevel: 3, PlayerCar: 0,
  GuidStatusLevel: 1, GuidStatusShop: 1, WelcomeScreen: 1, PolicyPopupApear: 'true', UserName: 'Sam',
  LastClaimedDate: localToday(), CurrentDayIndex: 1, HasClaimedToday_Button1: 1,
};

// The control that starts a level from the home screen: the first card's free accept control when
// the board shows cards, else the plain play button.
async function startControl(page) {
  const card = await control(page, 'firstCardAccept');
  if (card) return { rect: card, path: 'the first card\'s accept control' };
  const play = await control(page, 'play');
  return play ? { rect: play, path: 'the play button' } : null;
}

// The home screen of a returning player, with a control that starts a level. A normal level shows
// the order board and hides the play button; while the board has no cards to accept, the day's fuel
// level is taken instead, whose home screen offers the plain play button.
async function openReturningPlayer(context, url, extra = {}) {
  await seedSave(context, url, { ...RETURNING, ...extra });
  let page = await openGame(context, url);
  let start = await startControl(page);
  if (!start) {
    await page.close();
    await seedSave(context, url, { ...RETURNING, ...extra, FuelLevel: 1 });
    page = await openGame(context, url);
    start = await startControl(page);
    if (start) start.path += ' of the fuel level (the board has no cards to accept)';
  }
  return { page, start };
}

let server;
let url;
before(async () => {
  assert.ok(findChromium(), 'chromium is not installed: run scripts/install-deps');
  assert.ok(existsSync(join(webDir, 'index.html')), `no web build in ${webDir}: run make web`);
  server = await startServer({ root: webDir, port });
  url = server.url;
});
after(async () => {
  if (server) await server.close();
});

describe('web page', () => {
  test('loads, fills the phone screen in portrait and draws the game', { timeout: TIMEOUT }, async (t) => {
    const context = await launch(newProfileDir());
    try {
      const page = await openGame(context, url);
      const s = await state(page);
      const layout = await page.evaluate(() => {
        const c = document.getElementById('canvas');
        return {
          loadingShown: !document.getElementById('loading').hidden,
          noticeShown: !document.getElementById('notice').hidden,
          buffer: [c.width, c.height],
          css: [c.getBoundingClientRect().width, c.getBoundingClientRect().height],
          scrolls: document.scrollingElement.scrollHeight > innerHeight || document.scrollingElement.scrollWidth > innerWidth,
          viewport: document.querySelector('meta[name=viewport]').content,
        };
      });
      assert.equal(layout.loadingShown, false, 'the loading screen goes at the first frame');
      assert.equal(layout.noticeShown, false);
      assert.deepEqual(layout.css, [390, 844], 'the canvas fills the screen');
      assert.deepEqual(layout.buffer, [780, 1688], 'drawn at the device pixel ratio');
      assert.equal(layout.scrolls, false);
      assert.match(layout.viewport, /user-scalable=no/);
      assert.deepEqual([s.screen.width, s.screen.height], [780, 1688], 'a portrait phone uses the whole picture');
      assert.equal(s.status, 'None');
      assert.ok(s.frames > 0 && s.paints > 0);

      // The page runs whole game frames of the fixed step (how many a second depends on the machine:
      // the catch-up rule has its own test with a fake clock); game time is the steps it ran.
      const later = await waitForState(page, (x) => x.frames >= s.frames + 10, { what: 'ten more game frames' });
      const ran = later.frames - s.frames;
      assert.ok(Math.abs((later.time - s.time) - ran * s.step) < 1e-3,
        `game time advanced by the ${ran} steps the page ran (${(later.time - s.time).toFixed(4)} s, step ${s.step})`);

      const shot = await page.screenshot();
      const colours = distinctColours(decodePng(shot));
      assert.ok(colours > 40, `the canvas shows a scene and its interface (${colours} colours)`);
      assert.deepEqual(page.problems, []);

      // What the page costs and how soon it answers: reported, and kept beside the build.
      const files = ['/index.html', '/manifest.json', '/game.js', '/game.wasm', '/game.data'];
      const sent = Object.fromEntries(files.map((f) => [f, server.sent.get(f) ?? null]));
      const total = Object.values(sent).reduce((a, b) => a + (b || 0), 0);
      const report = { transferBytesGzip: sent, transferTotalGzip: total, firstInteractiveFrameMs: s.firstFrameMs };
      t.diagnostic(JSON.stringify(report));
      writeFileSync(join(webDir, 'measurements.json'), JSON.stringify(report, null, 2) + '\n');
      assert.ok(files.every((f) => sent[f] > 0), 'every file of the page was served');
    } finally {
      await context.close();
    }
  });

  test('a first visit is saved once and found again after a reload and a browser restart', { timeout: TIMEOUT }, async () => {
    const profile = newProfileDir();
    let context = await launch(profile);
    let first;
    let firstSaves;
    try {
      const page = await openGame(context, url);
      const s = await state(page);
      assert.ok(s.storage.saves >= 1, 'the first run flushes');
      firstSaves = s.storage.saves;
      first = await readSave(page);
      assert.ok(first, 'the save is in the page\'s storage');
      assert.equal(first.FirstTime, 1);
      assert.ok(first.CarToDisplay >= 1, 'the gift vehicle was drawn');

      await page.reload();
      await waitForGame(page);
      const again = await state(page);
      assert.equal(again.storage.saves, s.storage.saves - 1, 'a returning player is not initialised again');
      assert.equal((await readSave(page)).CarToDisplay, first.CarToDisplay);
      assert.deepEqual([again.coins, again.level], [s.coins, s.level]);
      assert.deepEqual(page.problems, []);
    } finally {
      await context.close();
    }

    context = await launch(profile);
    try {
      const page = await openGame(context, url);
      const s = await state(page);
      assert.equal(s.storage.saves, firstSaves - 1, 'still a returning player after the browser restarted');
      assert.equal((await readSave(page)).CarToDisplay, first.CarToDisplay);
    } finally {
      await context.close();
    }
  });

  test('a tap starts the level, holding the pad drives, and a reload brings back coins and level', { timeout: TIMEOUT }, async (t) => {
    const context = await launch(newProfileDir());
    try {
      await suspendAudioUntilGesture(context);
      const { page, start } = await openReturningPlayer(context, url);
      assert.ok(start, 'the home screen offers a control that starts a level');
      t.diagnostic(`started with ${start.path}`);
      let s = await state(page);
      assert.equal(s.status, 'None');
      assert.deepEqual([s.coins, s.level], [RETURNING.coin, RETURNING.LevelProgress]);
      assert.equal(s.audio, 'suspended', 'no sound before the first gesture');

      const touch = await touchSession(page);
      const target = centre(start.rect);
      await touch.tap(target.x, target.y);
      s = await waitForState(page, (x) => x.status === 'Gameplay', { what: 'gameplay after the tap' });
      assert.equal(s.audio, 'running', 'the first touch starts the sound');

      const pad = await control(page, 'pad');
      assert.ok(pad, 'the touch pad is shown while driving');
      const startDistance = s.route.distance;
      const hold = centre(pad);
      await touch.down(hold.x, hold.y);
      s = await waitForState(page, (x) => x.touches === 1, { what: 'the finger on the pad' });
      assert.equal(s.pointer.held, true);
      // However fast this machine paints, the held pad carries the vehicle along the route.
      s = await waitForState(page, (x) => x.route.distance > startDistance + 1,
        { what: `the vehicle moving along the route from ${startDistance}` });
      assert.equal(s.touches, 1, 'still one finger');
      const shot = await page.screenshot();
      mkdirSync(webDir, { recursive: true });
      writeFileSync(join(webDir, 'web-driving.png'), shot);
      await touch.up();
      // Released, the vehicle coasts a little further (and may eat a coin on the way) before it stops.
      let last = null;
      s = await waitForState(page, (x) => {
        const still = x.touches === 0 && last && x.frames >= last.frames + 5 && x.route.distance === last.route.distance;
        if (!last || x.frames >= last.frames + 5) last = x;
        return still;
      }, { what: 'the vehicle at rest' });

      const kept = { coins: s.coins, level: s.level };
      await page.reload();
      await waitForGame(page);
      const back = await state(page);
      assert.deepEqual({ coins: back.coins, level: back.level }, kept);
      assert.ok(back.coins >= RETURNING.coin);
      await waitForState(page, (x) => x.status === 'Gameplay', { what: 'the level in play coming back after the reload' });
      assert.deepEqual(page.problems, []);
    } finally {
      await context.close();
    }
  });

  test('a phone player taps the name field, types on the phone keyboard and the game keeps the name', { timeout: TIMEOUT }, async () => {
    const context = await launch(newProfileDir());
    try {
      const { UserName, ...noName } = RETURNING;
      await seedSave(context, url, noName);
      const page = await openGame(context, url);
      let field = null;
      const end = Date.now() + 10000;
      while (!field && Date.now() < end) {
        field = await control(page, 'NameField');
        if (!field) await page.waitForTimeout(50);
      }
      assert.ok(field, 'a player without a name is asked for one');

      // The page's text box lies over the field, so the tap lands on it and the keyboard opens.
      const box = () => page.evaluate(() => {
        const b = document.getElementById('dt-text');
        const r = b.getBoundingClientRect();
        return { shown: !b.hidden, focused: document.activeElement === b, value: b.value, x: r.x, y: r.y, width: r.width };
      });
      let b = await box();
      assert.ok(b.shown, 'the text box is there while the field is shown');
      assert.ok(Math.abs(b.x - field.x) < 2 && Math.abs(b.y - field.y) < 2 && Math.abs(b.width - field.width) < 2,
        `the box covers the field (${JSON.stringify(b)} over ${JSON.stringify(field)})`);
      const touch = await touchSession(page);
      const c = centre(field);
      await touch.tap(c.x, c.y);
      b = await box();
      assert.ok(b.focused, 'a tap on the field focuses the box, which opens a phone keyboard');

      // Typed as on a phone keyboard; the field's limit of 16 characters holds in the game and the box.
      await page.keyboard.insertText('Ana <b>Bold</b> and more');
      let s = await waitForState(page, (x) => x.nameField && x.nameField.length > 0, { what: 'the typed name in the game' });
      assert.equal(s.nameField, 'Ana <b>Bold</b> '.slice(0, 16));
      assert.equal((await box()).value, s.nameField, 'the box shows what the game kept');

      await page.keyboard.press('Enter');
      const ok = await control(page, 'ConfirmButton');
      assert.ok(ok, 'the confirm control is shown');
      const o = centre(ok);
      await touch.tap(o.x, o.y);
      s = await waitForState(page, (x) => x.playerName === 'Ana <b>Bold</b> '.slice(0, 16), { what: 'the stored name' });
      b = await box();
      assert.equal(b.shown, false, 'the box goes with the name panel');
      assert.deepEqual(page.problems, []);
    } finally {
      await context.close();
    }
  });

  test('a desktop browser plays with the mouse in a portrait column', { timeout: TIMEOUT }, async () => {
    const context = await launch(newProfileDir(), { desktop: true });
    try {
      const { page, start } = await openReturningPlayer(context, url);
      assert.ok(start);
      const s = await state(page);
      assert.ok(Math.abs(s.screen.width / s.screen.height - 9 / 16) < 0.01, 'a wide window gets a portrait picture');
      const c = centre(start.rect);
      assert.ok(c.x > 1280 * 0.3 && c.x < 1280 * 0.7, 'the control lies in the centred column');
      await page.mouse.click(c.x, c.y);
      await waitForState(page, (x) => x.status === 'Gameplay', { what: 'gameplay after the click' });
      assert.deepEqual(page.problems, []);
    } finally {
      await context.close();
    }
  });

  test('a full storage quota is logged and the game plays on', { timeout: TIMEOUT }, async () => {
    const context = await launch(newProfileDir());
    try {
      await context.addInitScript(() => {
        const setItem = Storage.prototype.setItem;
        Storage.prototype.setItem = function (key, value) {
          if (String(key).startsWith('delivery-town')) throw new DOMException('The quota has been exceeded.', 'QuotaExceededError');
          return setItem.call(this, key, value);
        };
      });
      const page = await openGame(context, url);
      let s = await waitForState(page, (x) => x.storage.failures >= 1, { what: 'the failed first-run save' });
      assert.match(s.storage.lastError, /QuotaExceededError/);
      assert.ok(page.logLines.some((l) => /could not save the preferences.*QuotaExceededError/.test(l)), 'the failure is logged');
      const frames = s.frames;
      s = await waitForState(page, (x) => x.frames > frames + 5, { what: 'frames after the failure' });
      assert.equal(s.ended, false);
      assert.equal(await page.evaluate(() => localStorage.getItem('delivery-town.prefs')), null);
      assert.deepEqual(page.problems, []);
    } finally {
      await context.close();
    }
  });

  test('a game file that does not arrive, or is no game, gets the page\'s notice and the game does not start', { timeout: TIMEOUT }, async () => {
    const faults = [
      { what: 'the wasm missing', file: 'game.wasm', reply: { status: 404, body: 'not found' } },
      { what: 'the content missing', file: 'game.data', reply: { status: 404, body: 'not found' } },
      { what: 'the wasm not a module', file: 'game.wasm', reply: { status: 200, contentType: 'application/wasm', body: 'no module' } },
    ];
    for (const fault of faults) {
      const context = await launch(newProfileDir());
      try {
        await context.route(`**/${fault.file}`, (route) => route.fulfill(fault.reply));
        const page = context.pages()[0] || (await context.newPage());
        await page.goto(url);
        await page.waitForFunction(() => !document.getElementById('notice').hidden, null, { timeout: 20000 });
        const shown = await page.evaluate(() => ({
          notice: document.getElementById('notice').textContent,
          loading: !document.getElementById('loading').hidden,
          running: !!Module.dtRunning,
        }));
        assert.match(shown.notice, /^The game could not be loaded .*Check the connection and reload the page\.$/, fault.what);
        assert.deepEqual([shown.loading, shown.running], [false, false], `${fault.what}: the notice instead of the loading screen, and no game`);
      } finally {
        await context.close();
      }
    }
  });

  test('a hidden tab pauses the game and flushes the save; showing it resumes without a jump', { timeout: TIMEOUT }, async () => {
    const context = await launch(newProfileDir());
    try {
      const page = await openGame(context, url);
      const setHidden = (hidden) => setTabHidden(page, hidden);
      const before = await state(page);
      await setHidden(true);
      const paused = await state(page);
      assert.equal(paused.paused, true, 'the game gets its pause');
      assert.equal(paused.hidden, true);
      assert.equal(paused.storage.saves, before.storage.saves + 1, 'the save is flushed on the way out');
      await page.waitForTimeout(600);
      const still = await state(page);
      assert.equal(still.frames, paused.frames, 'no frames run while hidden');

      await setHidden(false);
      const resumed = await waitForState(page, (x) => x.frames > still.frames + 2, { what: 'frames after showing the tab' });
      assert.equal(resumed.paused, false);
      // From where it stopped, by the steps run since (the time hidden owes none: see the catch-up test).
      const ran = resumed.frames - still.frames;
      assert.ok(Math.abs((resumed.time - still.time) - ran * resumed.step) < 1e-3,
        `game time goes on from where it stopped (${still.time} -> ${resumed.time} in ${ran} steps)`);
      assert.deepEqual(page.problems, []);
    } finally {
      await context.close();
    }
  });

  test('reachability follows the browser\'s online state', { timeout: TIMEOUT }, async () => {
    const context = await launch(newProfileDir());
    try {
      const page = await openGame(context, url);
      assert.equal((await state(page)).online, true);
      await context.setOffline(true);
      let s = await waitForState(page, (x) => !x.online, { what: 'offline' });
      assert.equal(s.reachability, 0);
      await context.setOffline(false);
      s = await waitForState(page, (x) => x.online, { what: 'online again' });
      assert.equal(s.reachability, 2);
    } finally {
      await context.close();
    }
  });

  test('buttons vibrate through the browser, and quitting ends the game with its save kept', { timeout: TIMEOUT }, async () => {
    const context = await launch(newProfileDir());
    try {
      await context.addInitScript(() => {
        window.vibrations = [];
        navigator.vibrate = (pattern) => {
          window.vibrations.push(pattern);
          return true;
        };
      });
      // A fuel level's home screen: no order board over the exit button.
      await seedSave(context, url, { ...RETURNING, FuelLevel: 1 });
      const page = await openGame(context, url);
      const touch = await touchSession(page);
      const exit = await control(page, 'ExitButton');
      assert.ok(exit, 'the home screen has its exit button');
      await touch.tap(centre(exit).x, centre(exit).y);
      const yes = await page.waitForFunction(() => window.dt.control('YesButton'), null, { timeout: 15000 }).then((h) => h.jsonValue());
      assert.deepEqual(await page.evaluate(() => window.vibrations), [400], 'the button buzzed once');
      assert.deepEqual((await state(page)).vibrations, { asked: 1, made: 1 });

      await touch.tap(centre(yes).x, centre(yes).y);
      await waitForState(page, (x) => x.ended, { what: 'the game to end' });
      const notice = await page.evaluate(() => {
        const n = document.getElementById('notice');
        return n.hidden ? null : n.textContent;
      });
      assert.match(notice ?? '', /ended/);
      assert.equal((await readSave(page)).FirstTime, 1);
      assert.deepEqual(page.problems, []);
    } finally {
      await context.close();
    }
  });
});
