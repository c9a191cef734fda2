// What the browser tests share: the system's Chromium under Playwright, a phone-like page, touches
// through the DevTools protocol, and the page's window.dt.
import { accessSync, constants, mkdtempSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { delimiter, join } from 'node:path';
import { chromium } from 'playwright-core';

// The flags that keep headless Chromium quiet and off the network; the autoplay policy is a phone's,
// so audio must wait for a gesture as it does there.
export const CHROMIUM_FLAGS = [
  '--headless', '--disable-gpu', '--disable-quic', '--no-first-run', '--disable-background-networking',
  '--disable-component-update', '--disable-sync', '--autoplay-policy=user-gesture-required',
];

export const SAVE_KEY = 'delivery-town.prefs';

export function findChromium() {
  const candidates = [];
  if (process.env.CHROMIUM) candidates.push(process.env.CHROMIUM);
  for (const dir of (process.env.PATH || '').split(delimiter)) {
    if (dir) candidates.push(join(dir, 'chromium'), join(dir, 'chromium-browser'));
  }
  for (const c of candidates) {
    try {
      accessSync(c, constants.X_OK);
      return c;
    } catch {}
  }
  return null;
}

export function newProfileDir() {
  return mkdtempSync(join(tmpdir(), 'dt-web-profile-'));
}

const PHONE = { viewport: { width: 390, height: 844 }, deviceScaleFactor: 2, hasTouch: true, isMobile: true };
const DESKTOP = { viewport: { width: 1280, height: 800 }, deviceScaleFactor: 1, hasTouch: false, isMobile: false };

// A browser with its own profile folder: the same folder again is the same browser restarted.
// `scale` sets the device pixel ratio (a phone's 3, say).
export async function launch(profileDir, { desktop = false, scale } = {}) {
  const executablePath = findChromium();
  if (!executablePath) throw new Error('chromium is not installed (scripts/install-deps installs it)');
  return chromium.launchPersistentContext(profileDir, {
    executablePath,
    headless: true,
    args: CHROMIUM_FLAGS,
    ...(desktop ? DESKTOP : PHONE),
    ...(scale ? { deviceScaleFactor: scale } : {}),
  });
}

// Opens the game and waits for its first interactive frame. Page errors and the game's error
// lines are collected in page.problems.
export async function openGame(context, url) {
  const page = context.pages()[0] || (await context.newPage());
  page.problems = [];
  page.logLines = [];
  page.on('pageerror', (e) => page.problems.push(`page error: ${e.message}`));
  page.on('console', (m) => {
    page.logLines.push(m.text());
    // A failed request is reported below with its address.
    if (m.type() === 'error' && !m.text().startsWith('Failed to load resource')) page.problems.push(`console error: ${m.text()}`);
  });
  page.on('response', (r) => {
    if (r.status() >= 400) page.problems.push(`HTTP ${r.status()} for ${r.url()}`);
  });
  await page.goto(url);
  await waitForGame(page);
  return page;
}

export async function waitForGame(page, timeout = 30000) {
  await page.waitForFunction(() => {
    const s = window.dt && window.dt.state();
    return s && s.ready && s.sceneLoaded && s.firstFrameMs > 0;
  }, null, { timeout });
}

export const state = (page) => page.evaluate(() => window.dt.state());
export const control = (page, name) => page.evaluate((n) => window.dt.control(n), name);

// Waits until `predicate(state)` holds, polling the page; returns the state that passed.
export async function waitForState(page, predicate, { timeout = 20000, what = 'the game state' } = {}) {
  const end = Date.now() + timeout;
  let last;
  while (Date.now() < end) {
    last = await state(page);
    if (predicate(last)) return last;
    await page.waitForTimeout(50);
  }
  throw new Error(`timed out waiting for ${what}; last state: ${JSON.stringify(last)}`);
}

// A phone's browser keeps audio suspended until a gesture; headless Chromium starts it at once
// whatever the autoplay flag says. This makes every AudioContext of the page start suspended, as
// on a phone, so a test can see the game start its sound on the first touch.
export async function suspendAudioUntilGesture(context) {
  await context.addInitScript(() => {
    for (const name of ['AudioContext', 'webkitAudioContext']) {
      const Real = window[name];
      if (!Real) continue;
      window[name] = class extends Real {
        constructor(...args) {
          super(...args);
          this.suspend();
        }
      };
    }
  });
}

// Real touch events, as a phone's screen sends them (trusted, so they count as user gestures).
export async function touchSession(page) {
  const cdp = await page.context().newCDPSession(page);
  const send = (type, points) => cdp.send('Input.dispatchTouchEvent', { type, touchPoints: points });
  return {
    down: (x, y, id = 1) => send('touchStart', [{ x, y, id }]),
    move: (x, y, id = 1) => send('touchMove', [{ x, y, id }]),
    up: () => send('touchEnd', []),
    async tap(x, y) {
      await send('touchStart', [{ x, y, id: 1 }]);
      await send('touchEnd', []);
    },
  };
}

export const centre = (r) => ({ x: r.x + r.width / 2, y: r.y + r.height / 2 });

// The stored form of a save, as the page writes it.
export function saveText(entries) {
  const out = {};
  for (const [k, v] of Object.entries(entries)) out[k] = typeof v === 'string' ? { s: v } : Number.isInteger(v) ? { i: v } : { f: v };
  return JSON.stringify({ format: 'delivery-town-prefs', version: 1, entries: out });
}

export async function readSave(page) {
  const text = await page.evaluate((k) => localStorage.getItem(k), SAVE_KEY);
  if (text === null) return null;
  const doc = JSON.parse(text);
  const out = {};
  for (const [k, v] of Object.entries(doc.entries)) out[k] = 'i' in v ? v.i : 'f' in v ? v.f : v.s;
  return out;
}

// Writes a save for the origin before the game runs there: from a page of the same origin that is
// not the game, so no game flushes over it.
export async function seedSave(context, url, entries) {
  const page = await context.newPage();
  await page.goto(new URL('manifest.json', url).href);
  await page.evaluate(([k, v]) => localStorage.setItem(k, v), [SAVE_KEY, saveText(entries)]);
  await page.close();
}

// Today's date as the game reads it (the browser's local calendar day, yyyy-MM-dd).
export function localToday() {
  const d = new Date();
  const two = (n) => String(n).padStart(2, '0');
  return `${d.getFullYear()}-${two(d.getMonth() + 1)}-${two(d.getDate())}`;
}

// The save of a player past the first-run screens and today's reward, at a level the first vehicle
// may drive, whose home screen shows the order board.
export function returningPlayer(extra = {}) {
  return {
    FirstTime: 1, CarToDisplay: 2, coin: 1234, LevelProgress: 4, CompleteLevel: 3, PlayerCar: 0,
    GuidStatusLevel: 1, GuidStatusShop: 1, WelcomeScreen: 1, PolicyPopupApear: 'true', UserName: 'Sam',
    LastClaimedDate: localToday(), CurrentDayIndex: 1, HasClaimedToday_Button1: 1, ...extra,
  };
}

// Makes the page's tab hidden (true) or shown again (false), as switching apps does on a phone.
export async function setTabHidden(page, hidden) {
  await page.evaluate((h) => {
    if (h) {
      Object.defineProperty(document, 'visibilityState', { configurable: true, get: () => 'hidden' });
      Object.defineProperty(document, 'hidden', { configurable: true, get: () => true });
    } else {
      delete document.visibilityState;
      delete document.hidden;
    }
    document.dispatchEvent(new Event('visibilitychange'));
  }, hidden);
}
