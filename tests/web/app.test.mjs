// The web build as an app on a phone: its offline copy (a reload without a network plays from the
// cache, a new build replaces the cached one whole), its web app manifest and icons, a level in play
// that survives a reload, the "turn your phone" screen, and what the page allows: its content
// security policy, links without a handle on the page, and a cap on set-aside saves.
//   DT_WEB_DIR      the built page (default: web-build at the repository root)
//   DT_APP_WEB_PORT the first of the three ports these tests serve on (default 8766); saved state and
//                   the offline copy are kept per origin, so each test has a fresh browser profile
import assert from 'node:assert/strict';
import { cpSync, existsSync, mkdtempSync, readFileSync, writeFileSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { dirname, join, resolve } from 'node:path';
import { after, before, describe, test } from 'node:test';
import { fileURLToPath } from 'node:url';

import {
  centre, control, findChromium, launch, newProfileDir, openGame, readSave, returningPlayer, SAVE_KEY, saveText,
  seedSave, setTabHidden, state, touchSession, waitForGame, waitForState,
} from './browser.mjs';
import { decodePng } from './png.mjs';
import { startServer } from './server.mjs';

const here = dirname(fileURLToPath(import.meta.url));
const webDir = resolve(process.env.DT_WEB_DIR || join(here, '..', '..', 'web-build'));
const basePort = Number(process.env.DT_APP_WEB_PORT || 8766);
const TIMEOUT = 120000;

// Polls `fn` in the page until it returns a truthy value, across the page's own reloads.
async function waitInPage(page, fn, { timeout = 30000, what = 'the page' } = {}) {
  const end = Date.now() + timeout;
  let last;
  while (Date.now() < end) {
    try {
      last = await page.evaluate(fn);
      if (last) return last;
    } catch (e) {
      last = String(e.message);  // the page is between two documents
    }
    await page.waitForTimeout(100);
  }
  throw new Error(`timed out waiting for ${what}; last: ${JSON.stringify(last)}`);
}

// The offline copy is in place: the worker has cached the build and controls the page.
const offlineCopyReady = () => navigator.serviceWorker.controller && Module.dtOffline.worker === 'activated';

// Every cache of the origin: its files with their sizes.
const readCaches = () => (async () => {
  const out = {};
  for (const name of await caches.keys()) {
    const cache = await caches.open(name);
    const files = {};
    for (const request of await cache.keys()) {
      const body = await (await cache.match(request)).arrayBuffer();
      files[new URL(request.url).pathname.slice(1)] = body.byteLength;
    }
    out[name] = files;
  }
  return out;
})();

// The bytes a cache holds for one file, base64.
const cachedFile = ([cacheName, file]) => (async () => {
  const response = await (await caches.open(cacheName)).match(file);
  if (!response) return null;
  const bytes = new Uint8Array(await response.arrayBuffer());
  let text = '';
  for (let i = 0; i < bytes.length; i += 0x8000) text += String.fromCharCode.apply(null, bytes.subarray(i, i + 0x8000));
  return btoa(text);
})();

async function startLevelFromBoard(page) {
  const accept = await control(page, 'firstCardAccept');
  assert.ok(accept, 'the home screen shows an order card to accept');
  const touch = await touchSession(page);
  const c = centre(accept);
  await touch.tap(c.x, c.y);
  return waitForState(page, (s) => s.status === 'Gameplay' && s.order, { what: 'the level started with its order' });
}

let server;
let url;
before(async () => {
  assert.ok(findChromium(), 'chromium is not installed: run scripts/install-deps');
  assert.ok(existsSync(join(webDir, 'sw.js')), `no web build in ${webDir}: run make web`);
  server = await startServer({ root: webDir, port: basePort });
  url = server.url;
});
after(async () => {
  if (server) await server.close();
});

describe('the page as an app', () => {
  test('a first visit online, then offline: a reload plays from the cache with the saved coins and level', { timeout: TIMEOUT }, async (t) => {
    const own = await startServer({ root: webDir, port: basePort + 1 });
    const context = await launch(newProfileDir());
    try {
      await seedSave(context, own.url, returningPlayer({ coin: 4321, LevelProgress: 6 }));
      // The first visit over a phone's mobile network (10 Mbit/s down, 40 ms round trip), so that the
      // figure beside the cache's is a phone's, not this machine's loopback.
      const cdp = await context.newCDPSession(context.pages()[0] || (await context.newPage()));
      await cdp.send('Network.enable');
      await cdp.send('Network.emulateNetworkConditions',
                     { offline: false, latency: 40, downloadThroughput: 1.25e6, uploadThroughput: 0.6e6 });
      const page = await openGame(context, own.url);
      const online = await state(page);
      await waitInPage(page, offlineCopyReady, { what: 'the offline copy' });
      const build = JSON.parse(readFileSync(join(webDir, 'manifest.json'), 'utf8')).build;
      const cached = await page.evaluate(readCaches);
      assert.deepEqual(Object.keys(cached), [`delivery-town-${build}`], 'one cache, named after the build');
      const files = cached[`delivery-town-${build}`];
      for (const f of ['index.html', 'boot.js', 'page.css', 'game.js', 'game.wasm', 'game.data', 'manifest.json', 'app.webmanifest']) {
        assert.equal(files[f], readFileSync(join(webDir, f)).length, `${f} is cached whole`);
      }
      const persistent = await waitInPage(page, () => Module.dtOffline.persistent, { what: 'the persistent-storage answer' });
      assert.match(persistent, /^(granted|refused)$/);
      assert.ok(page.logLines.some((l) => /^persistent storage: (granted|not granted)/.test(l)), 'the answer is logged');

      await cdp.detach();
      const transferred = [...own.sent.values()].reduce((a, b) => a + b, 0);
      await own.close();  // the server is gone and the browser is offline
      await context.setOffline(true);
      await page.reload();
      await waitForGame(page);
      const offline = await state(page);
      assert.equal(await page.evaluate(() => Module.dtOffline.fromCache), true, 'the page came from the cache');
      assert.equal(offline.online, false);
      assert.deepEqual([offline.coins, offline.level], [4321, 6], 'the saved coins and level are there');
      assert.deepEqual([online.coins, online.level], [4321, 6]);
      await waitForState(page, (s) => s.frames > offline.frames + 3, { what: 'the game playing offline' });
      assert.deepEqual(page.problems, []);

      const bytes = Object.values(files).reduce((a, b) => a + b, 0);
      const report = {
        cacheBytes: bytes, cacheFiles: Object.keys(files).length, firstVisitTransferGzip: transferred,
        firstInteractiveFrameMs: { network10Mbit40ms: online.firstFrameMs, cache: offline.firstFrameMs },
      };
      t.diagnostic(JSON.stringify(report));
      writeFileSync(join(webDir, 'offline-measurements.json'), JSON.stringify(report, null, 2) + '\n');
    } finally {
      await context.close();
      await own.close();
    }
  });

  test('a new build replaces the cached one whole on the next online visit', { timeout: TIMEOUT }, async () => {
    const dir = mkdtempSync(join(tmpdir(), 'dt-web-build-'));
    cpSync(webDir, dir, { recursive: true });
    const own = await startServer({ root: dir, port: basePort + 2 });
    const context = await launch(newProfileDir());
    try {
      const page = await openGame(context, own.url);
      await waitInPage(page, offlineCopyReady, { what: 'the offline copy of the first build' });

      // The next build on the server: its page, its game code, its stamp.
      const edit = (file, change) => writeFileSync(join(dir, file), change(readFileSync(join(dir, file), 'utf8')));
      edit('index.html', (s) => s.replace('<head>', '<head>\n<meta name="dt-test-build" content="next">'));
      edit('game.js', (s) => `${s}\n;window.dtTestBuild = 'next';\n`);
      edit('manifest.json', (s) => s.replace(/"build": "[^"]*"/, '"build": "next"'));
      edit('sw.js', (s) => s.replace(/const BUILD = '[^']*';/, "const BUILD = 'next';"));

      await page.reload();
      await waitInPage(page, () => window.dtTestBuild === 'next' && window.dt && window.dt.state().firstFrameMs > 0,
                       { what: 'the next build playing' });
      assert.equal(await page.evaluate(() => !!document.querySelector('meta[name=dt-test-build]')), true,
                   'the page itself is the next build\'s');
      const cached = await page.evaluate(readCaches);
      assert.deepEqual(Object.keys(cached), ['delivery-town-next'], 'the old build\'s cache is gone');
      // Never a mix: every cached file is the next build's, byte for byte.
      for (const file of Object.keys(cached['delivery-town-next'])) {
        const bytes = await page.evaluate(cachedFile, ['delivery-town-next', file]);
        assert.ok(Buffer.from(bytes, 'base64').equals(readFileSync(join(dir, file))), `${file} is the next build's`);
      }
      assert.deepEqual(page.problems, []);
    } finally {
      await context.close();
      await own.close();
    }
  });

  test('the web app manifest and its icons are valid, and the page links them', { timeout: TIMEOUT }, async () => {
    const context = await launch(newProfileDir());
    try {
      const page = await openGame(context, url);
      const head = await page.evaluate(() => ({
        manifest: document.querySelector('link[rel=manifest]')?.href,
        theme: document.querySelector('meta[name=theme-color]')?.content,
        touchIcon: document.querySelector('link[rel=apple-touch-icon]')?.href,
      }));
      assert.ok(head.manifest && head.touchIcon);
      const response = await context.request.get(head.manifest);
      assert.equal(response.status(), 200);
      const m = await response.json();
      assert.ok(m.name && m.short_name && m.short_name.length <= 15, 'a name that fits under a home-screen icon');
      assert.equal(m.display, 'fullscreen');
      assert.equal(m.orientation, 'portrait');
      assert.equal(m.theme_color, head.theme);
      assert.ok(m.background_color);
      const start = new URL(m.start_url, head.manifest).href;
      assert.ok(start.startsWith(new URL(m.scope, head.manifest).href), 'the start address lies in the scope');
      assert.equal((await context.request.get(start)).status(), 200);

      const icons = [...m.icons.map((i) => ({ ...i, src: new URL(i.src, head.manifest).href })),
                     { src: head.touchIcon, sizes: '180x180', type: 'image/png', purpose: 'touch' }];
      for (const purpose of ['any', 'maskable']) {
        for (const size of ['192x192', '512x512']) {
          assert.ok(icons.some((i) => i.purpose === purpose && i.sizes === size), `a ${purpose} icon of ${size}`);
        }
      }
      for (const icon of icons) {
        const r = await context.request.get(icon.src);
        assert.equal(r.status(), 200, icon.src);
        assert.equal(r.headers()['content-type'], icon.type);
        const png = decodePng(await r.body());
        assert.equal(`${png.width}x${png.height}`, icon.sizes, `${icon.src} is as large as it says`);
      }
      assert.deepEqual(page.problems, []);
    } finally {
      await context.close();
    }
  });

  test('a reload mid-level, or a tab discarded after it was hidden, comes back to the same order', { timeout: TIMEOUT }, async () => {
    const context = await launch(newProfileDir());
    try {
      await seedSave(context, url, returningPlayer());
      const page = await openGame(context, url);
      const started = await startLevelFromBoard(page);

      // Switching apps hides the tab, which writes the save; a discarded tab is what that save holds.
      await setTabHidden(page, true);
      const saved = await readSave(page);
      assert.ok(saved.ResumeOrder, 'the save holds the order once the tab is hidden');
      assert.deepEqual(JSON.parse(saved.ResumeOrder).price, started.order.price);

      await page.reload();
      await waitForGame(page);
      const back = await waitForState(page, (s) => s.status === 'Gameplay', { what: 'the level started again' });
      assert.deepEqual(back.order, started.order, 'the same order');
      assert.equal(back.orderAcceptedPrice, started.orderAcceptedPrice);
      assert.deepEqual([back.coins, back.level], [started.coins, started.level]);
      assert.deepEqual(page.problems, []);
    } finally {
      await context.close();
    }
  });

  test('a phone turned sideways shows "turn your phone" and waits; upright again it plays on, sharp at 3x', { timeout: TIMEOUT }, async () => {
    const context = await launch(newProfileDir(), { scale: 3 });
    try {
      const page = await openGame(context, url);
      const view = () => page.evaluate(() => {
        const c = document.getElementById('canvas');
        const turn = document.getElementById('turn');
        return { buffer: [c.width, c.height], turnShown: getComputedStyle(turn).display !== 'none', turnText: turn.textContent };
      });
      let v = await view();
      assert.deepEqual(v.buffer, [1170, 2532], 'the canvas uses the phone\'s pixel ratio of 3');
      assert.equal(v.turnShown, false);

      await page.setViewportSize({ width: 844, height: 390 });
      const sideways = await waitForState(page, (s) => s.sideways, { what: 'the game told of the turn' });
      v = await view();
      assert.equal(v.turnShown, true, 'the turn screen covers the squeezed game');
      assert.match(v.turnText, /Turn your phone upright/);
      assert.equal(sideways.paused, true, 'the game waits while sideways');
      await page.evaluate(() => new Promise((r) => requestAnimationFrame(() => requestAnimationFrame(() => requestAnimationFrame(r)))));
      assert.equal((await state(page)).frames, sideways.frames, 'no game frames run while sideways');

      await page.setViewportSize({ width: 390, height: 844 });
      const upright = await waitForState(page, (s) => !s.sideways && s.frames > sideways.frames + 2, { what: 'the game going on upright' });
      assert.equal(upright.paused, false);
      v = await view();
      assert.equal(v.turnShown, false);
      assert.deepEqual(v.buffer, [1170, 2532]);
      assert.deepEqual([upright.screen.width, upright.screen.height], [1170, 2532]);
      assert.deepEqual(page.problems, []);
    } finally {
      await context.close();
    }
  });
});

describe('what the page allows', () => {
  test('a content security policy keeps out inline and evaluated code', { timeout: TIMEOUT }, async () => {
    const context = await launch(newProfileDir());
    try {
      const page = await openGame(context, url);
      assert.deepEqual(page.problems, [], 'the page\'s own files run under the policy');
      // Code the page itself would compile from text (the test's own evaluation is exempt).
      const r = await page.evaluate(() => new Promise((resolve) => {
        const refused = [];
        document.addEventListener('securitypolicyviolation', (e) => refused.push(e.violatedDirective));
        const s = document.createElement('script');
        s.textContent = 'window.dtInlineRan = true';
        document.head.appendChild(s);
        setTimeout('window.dtTextTimerRan = true', 0);  // eslint-disable-line no-implied-eval
        const img = document.createElement('img');
        img.setAttribute('onerror', 'window.dtHandlerRan = true');
        img.src = 'missing.png';
        document.body.appendChild(img);
        setTimeout(() => resolve({
          inlineRan: window.dtInlineRan === true, textTimerRan: window.dtTextTimerRan === true,
          handlerRan: window.dtHandlerRan === true, refused: refused.length,
        }), 500);
      }));
      assert.deepEqual(r, { inlineRan: false, textTimerRan: false, handlerRan: false, refused: 3 });
    } finally {
      await context.close();
    }
  });

  test('a link opens in a new tab without a handle on the page or its address', { timeout: TIMEOUT }, async () => {
    const context = await launch(newProfileDir());
    try {
      await context.addInitScript(() => {
        window.opened = [];
        window.open = (...args) => {
          window.opened.push(args);
          return null;  // what a browser answers for a tab opened with noopener
        };
      });
      // A fuel level's home screen: no order board over the settings button.
      await seedSave(context, url, returningPlayer({ FuelLevel: 1 }));
      const page = await openGame(context, url);
      // The home screen's corner button opens the settings, which hold the privacy policy's link.
      const settings = await control(page, 'PrivacyButton');
      assert.ok(settings, 'the home screen has its settings button');
      const touch = await touchSession(page);
      await touch.tap(centre(settings).x, centre(settings).y);
      const link = await page.waitForFunction(() => window.dt.control('PrivacyPolicyButton'), null, { timeout: 10000 })
        .then((h) => h.jsonValue());
      await touch.tap(centre(link).x, centre(link).y);
      const opened = await waitInPage(page, () => window.opened.length && window.opened, { what: 'the link opened' });
      assert.equal(opened.length, 1);
      const [address, target, features] = opened[0];
      assert.match(address, /^https?:\/\//);
      assert.equal(target, '_blank');
      assert.deepEqual(features.split(',').map((f) => f.trim()).sort(), ['noopener', 'noreferrer']);
      assert.ok(!page.logLines.some((l) => /held back/.test(l)), 'a tap opens it at once');
    } finally {
      await context.close();
    }
  });

  test('only the newest few set-aside saves stay in storage', { timeout: TIMEOUT }, async () => {
    const context = await launch(newProfileDir());
    try {
      const old = ['20240101-000000', '20240102-000000', '20240103-000000', '20240104-000000', '20240105-000000']
        .map((stamp) => `${SAVE_KEY}.broken-${stamp}`);
      const setup = await context.newPage();
      await setup.goto(new URL('manifest.json', url).href);
      await setup.evaluate(([keys, main]) => {
        for (const k of keys) localStorage.setItem(k, 'an old broken save');
        localStorage.setItem(main, 'not a save');
      }, [old, SAVE_KEY]);
      await setup.close();

      const page = await openGame(context, url);
      const kept = await page.evaluate((prefix) => Object.keys(localStorage).filter((k) => k.startsWith(prefix)).sort(),
                                       `${SAVE_KEY}.broken-`);
      assert.equal(kept.length, 3);
      assert.deepEqual(kept.slice(0, 2), old.slice(3), 'the two newest old copies stay');
      assert.equal(await page.evaluate((k) => localStorage.getItem(k), kept[2]), 'not a save', 'beside the one set aside now');
      assert.ok(page.logLines.some((l) => l.includes(`removed the old set-aside save "${old[0]}"`)));
      assert.ok((await readSave(page)).FirstTime, 'the game saves again');
    } finally {
      await context.close();
    }
  });
});
