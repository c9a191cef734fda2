// The page's start-up: the loading screen, fetching the wasm and the packed content with a progress
// bar, the text box over the game's name field, the offline copy (sw.js) with the persistent-storage
// request, and the "turn your phone" screen. The game itself is game.js (emscripten's output).
(function () {
  'use strict';
  var canvas = document.getElementById('canvas');
  var loading = document.getElementById('loading');
  var fill = document.getElementById('fill');
  var bar = document.getElementById('bar');
  var statusLine = document.getElementById('status');
  var notice = document.getElementById('notice');
  var textBox = document.getElementById('dt-text');

  // The game says where its text field is; the box follows it and reports focus and text back.
  function placeTextBox(shown, x, y, w, h, text, limit) {
    if (!shown) {
      if (document.activeElement === textBox) textBox.blur();
      textBox.hidden = true;
      return;
    }
    var c = canvas.getBoundingClientRect();
    textBox.style.left = (c.left + x) + 'px';
    textBox.style.top = (c.top + y) + 'px';
    textBox.style.width = w + 'px';
    textBox.style.height = h + 'px';
    if (limit > 0) textBox.maxLength = limit; else textBox.removeAttribute('maxlength');
    if (textBox.value !== text) textBox.value = text;
    textBox.hidden = false;
  }
  textBox.addEventListener('focus', function () { if (Module.dtRunning) Module.ccall('dt_text_focus', null, ['number'], [1]); });
  textBox.addEventListener('blur', function () { if (Module.dtRunning) Module.ccall('dt_text_focus', null, ['number'], [0]); });
  textBox.addEventListener('input', function () {
    if (Module.dtRunning) Module.ccall('dt_text_input', null, ['string'], [textBox.value]);
  });
  textBox.addEventListener('keydown', function (e) {
    if (e.key === 'Enter') { e.preventDefault(); textBox.blur(); }
  });

  function showNotice(text) {
    loading.hidden = true;
    notice.textContent = text;
    notice.hidden = false;
  }
  function setProgress(fraction, text) {
    var percent = Math.max(0, Math.min(100, Math.round(fraction * 100)));
    fill.style.width = percent + '%';
    bar.setAttribute('aria-valuenow', String(percent));
    if (text) statusLine.textContent = text;
  }

  // No zoom, text selection, menu or pinch on the game.
  ['contextmenu', 'gesturestart', 'dblclick'].forEach(function (type) {
    document.addEventListener(type, function (e) { e.preventDefault(); }, { passive: false });
  });
  canvas.addEventListener('webglcontextlost', function (e) {
    e.preventDefault();
    showNotice('The graphics were reset by the browser. Reload the page to go on playing.');
  });

  // Reads a response's body and reports every chunk, so the bar moves while the wasm and the content
  // arrive.
  function readWithProgress(url, response, onBytes) {
    if (!response.ok) throw new Error(url + ': HTTP ' + response.status);
    if (!response.body || !response.body.getReader) {
      return response.arrayBuffer().then(function (b) { onBytes(b.byteLength); return b; });
    }
    var reader = response.body.getReader();
    var chunks = [];
    var received = 0;
    function pump() {
      return reader.read().then(function (step) {
        if (step.done) {
          var out = new Uint8Array(received);
          var at = 0;
          chunks.forEach(function (c) { out.set(c, at); at += c.length; });
          return out.buffer;
        }
        chunks.push(step.value);
        received += step.value.length;
        onBytes(step.value.length);
        return pump();
      });
    }
    return pump();
  }

  window.Module = {
    canvas: canvas,
    print: function (text) { console.log(text); },
    printErr: function (text) { console.warn(text); },
    onAbort: function (what) { showNotice('The game stopped with an error. Reload the page to play again.'); },
    dtOnFirstFrame: function () {
      setProgress(1, '');
      canvas.classList.add('drawn');
      loading.hidden = true;
      canvas.focus();
      if (Module.dtKeepForOffline) Module.dtKeepForOffline();
    },
    dtOnEnded: function () { placeTextBox(false); showNotice('The game has ended. Reload the page to play again.'); },
    dtTextBox: placeTextBox,
  };

  // ---- the offline copy
  // sw.js keeps every file of one build in the cache "delivery-town-<build>" and answers the page's
  // requests from it. A first visit stores what the page fetched itself, so sw.js fetches only the
  // small rest. A later online visit first asks the server for sw.js: a new build is cached whole by
  // its worker, which then takes over, and the page reloads from the new cache before any game file
  // is read, so a page never runs on files of two builds.
  var CACHE_PREFIX = 'delivery-town-';
  var TYPES = { 'game.wasm': 'application/wasm', 'game.data': 'application/octet-stream' };
  var offline = Module.dtOffline = {
    supported: 'serviceWorker' in navigator && window.isSecureContext,
    fromCache: !!(navigator.serviceWorker && navigator.serviceWorker.controller),
    build: null,
    worker: 'none',
    persistent: null,
  };

  function withTimeout(promise, ms) {
    return new Promise(function (resolve, reject) {
      var timer = setTimeout(function () { reject(new Error('timed out')); }, ms);
      promise.then(function (v) { clearTimeout(timer); resolve(v); }, function (e) { clearTimeout(timer); reject(e); });
    });
  }

  // Resolves true once `worker` has its build cached whole, false when that failed (it went redundant).
  function whenInstalled(worker) {
    return new Promise(function (resolve) {
      function settled() {
        if (worker.state === 'installed' || worker.state === 'activating' || worker.state === 'activated') resolve(true);
        else if (worker.state === 'redundant') resolve(false);
        else return false;
        worker.removeEventListener('statechange', settled);
        return true;
      }
      if (!settled()) worker.addEventListener('statechange', settled);
    });
  }

  // Resolves true when the page is about to reload onto a newer build.
  function takeNewerBuild() {
    if (!offline.supported || !offline.fromCache) return Promise.resolve(false);
    return navigator.serviceWorker.getRegistration().then(function (reg) {
      if (!reg) return false;
      // Offline, or with a server that does not answer, the cached build plays.
      var asked = navigator.onLine ? withTimeout(reg.update(), 5000).catch(function () {}) : Promise.resolve();
      return asked.then(function () {
        var next = reg.installing || reg.waiting;
        if (!next) return false;
        offline.worker = 'updating';
        setProgress(0, 'Updating the game…');
        return whenInstalled(next).then(function (complete) {
          if (!complete || !reg.waiting) {
            console.warn('the new build could not be cached whole; playing the cached one');
            return false;
          }
          return new Promise(function (resolve) {
            navigator.serviceWorker.addEventListener('controllerchange', function () {
              resolve(true);
              location.reload();
            }, { once: true });
            reg.waiting.postMessage('take-over');
          });
        });
      });
    }).catch(function (e) {
      console.warn('the offline copy could not be checked for a newer build: ' + e);
      return false;
    });
  }

  // After the first frame: keep this build for offline play, and ask that its storage is not dropped.
  function keepForOffline(build, files) {
    if (!offline.supported) {
      console.warn(window.isSecureContext ? 'this browser keeps no offline copy of the game'
                                          : 'no offline copy of the game: the page is not on a secure origin (https or localhost)');
    } else {
      var stored = offline.fromCache || !build || !window.caches ? Promise.resolve() : caches.open(CACHE_PREFIX + build).then(function (cache) {
        return Promise.all(Object.keys(files).map(function (name) {
          return cache.put(name, new Response(files[name], { headers: { 'Content-Type': TYPES[name] } }));
        }));
      }).catch(function (e) { console.warn('the loaded files could not be kept for offline play: ' + e); });
      stored.then(function () {
        return navigator.serviceWorker.register('sw.js');
      }).then(function (reg) {
        var w = reg.installing || reg.waiting || reg.active;
        offline.worker = w ? w.state : 'none';
        if (w) w.addEventListener('statechange', function () { offline.worker = w.state; });
      }).catch(function (e) {
        offline.worker = 'failed';
        console.warn('the offline copy could not be set up: ' + e);
      });
    }
    // A phone may clear a site's storage when it runs short of space, unless the site's storage is
    // persistent. The browser decides; the answer is logged.
    if (!navigator.storage || !navigator.storage.persist) {
      offline.persistent = 'unavailable';
      console.log('persistent storage: not offered here (' + (window.isSecureContext ? 'this browser' : 'the page is not on a secure origin') + ')');
      return;
    }
    navigator.storage.persisted().then(function (already) {
      return already || navigator.storage.persist();
    }).then(function (granted) {
      offline.persistent = granted ? 'granted' : 'refused';
      console.log('persistent storage: ' + (granted ? 'granted' : 'not granted (the browser may clear the save when space runs short)'));
    }).catch(function (e) {
      offline.persistent = 'failed';
      console.warn('persistent storage could not be asked for: ' + e);
    });
  }

  // ---- a phone held sideways
  // The portrait game in a landscape phone would be a thin column of tiny buttons: the page shows
  // "turn your phone" instead (page.css decides when) and the game waits, paused, until it is upright.
  var sidewaysQuery = window.matchMedia('(orientation: landscape) and (max-height: 540px) and (pointer: coarse)');
  Module.dtSideways = sidewaysQuery.matches;
  function onTurn() {
    Module.dtSideways = sidewaysQuery.matches;
    if (Module.dtRunning) Module.ccall('dt_page_sideways', null, ['number'], [Module.dtSideways ? 1 : 0]);
  }
  if (sidewaysQuery.addEventListener) sidewaysQuery.addEventListener('change', onTurn);
  else sidewaysQuery.addListener(onTurn);

  // ---- loading
  var UNSUPPORTED = 'This browser cannot run the game: it needs WebAssembly and WebGL 2.';
  var unsupported = false;
  // The manifest, the wasm and the content are asked for at once (index.html names the big files as
  // preloads too, so they are on their way while the page is still read), and the wasm is compiled
  // while it arrives; game.js runs as soon as the content is in, and instantiates the compiled wasm.
  // Every round trip saved here is a phone network's round trip.
  function start() {
    var names = ['game.wasm', 'game.data'];
    var total = 0;
    var received = 0;
    Module.dtLoading = { received: 0, total: 0 };
    function showBytes() {
      Module.dtLoading.received = received;
      Module.dtLoading.total = total;
      if (total > 0) setProgress(0.95 * Math.min(1, received / total), 'Loading… ' + Math.round(received / 1048576 * 10) / 10 + ' MB');
    }
    function onBytes(n) {
      received += n;
      showBytes();
    }
    // The build and the sizes of its files, written at build time: the bar's total even when the
    // server compresses.
    var manifest = fetch('manifest.json').then(function (r) { return r.ok ? r.json() : {}; }).catch(function () { return {}; }).then(function (m) {
      offline.build = typeof m.build === 'string' ? m.build : null;
      total = names.reduce(function (sum, n) { return sum + (m[n] || 0); }, 0);
      showBytes();
    });
    var wasmResponse = fetch('game.wasm');
    // {module: the module compiled from the stream, or null when this browser cannot (or the server's
    // type is not application/wasm)}; without it the bytes are compiled once they are all in.
    var compiled = wasmResponse.then(function (response) {
      if (!response.ok || !WebAssembly.compileStreaming) return null;
      var module = WebAssembly.compileStreaming(response.clone()).catch(function (e) {
        console.warn('the wasm could not be compiled while it loaded (' + e + '); it is compiled once it is in');
        return null;
      });
      return { module: module };
    });
    var wasmBytes = wasmResponse.then(function (response) { return readWithProgress('game.wasm', response, onBytes); });
    var dataBytes = fetch('game.data').then(function (response) { return readWithProgress('game.data', response, onBytes); });
    var wasm = Promise.all([compiled.then(function (c) { return c && c.module; }), wasmBytes]);
    var failedOnce = false;
    function failed(e) {
      if (failedOnce) return;
      failedOnce = true;
      console.error(e);
      showNotice('The game could not be loaded (' + e.message + '). Check the connection and reload the page.');
    }
    Module.instantiateWasm = function (imports, receive) {
      wasm.then(function (w) {
        if (w[0]) return WebAssembly.instantiate(w[0], imports).then(function (instance) { receive(instance, w[0]); });
        return WebAssembly.instantiate(w[1], imports).then(function (r) { receive(r.instance, r.module); });
      }).catch(failed);
      return {};
    };
    Promise.all([dataBytes, manifest]).then(function (files) {
      if (unsupported || failedOnce) return;
      var data = files[0];
      Module.getPreloadedPackage = function () { return data; };
      Module.dtKeepForOffline = function () {
        Module.dtKeepForOffline = null;
        wasmBytes.then(function (bytes) { keepForOffline(offline.build, { 'game.wasm': bytes, 'game.data': data }); });
      };
      setProgress(0.97, 'Starting…');
      var script = document.createElement('script');
      script.src = 'game.js';
      script.onerror = function () { showNotice('The game could not be loaded. Check the connection and reload the page.'); };
      document.body.appendChild(script);
    }).catch(failed);
    // A wasm that does not arrive is reported as well (game.js would wait for it for ever).
    wasm.catch(failed);
    // Settles once the wasm's compile has begun (or its request failed).
    return compiled.catch(function () {});
  }

  if (!window.WebAssembly || !window.WebGL2RenderingContext) {
    showNotice(UNSUPPORTED);
    return;
  }
  // The check that this browser can run the game makes the game's own context, with the attributes
  // app/web/main_web.cpp asks for (the first request decides them): the browser sets it up while the
  // files load, and the game finds it made. It comes once the wasm's compile has begun, which it
  // would otherwise hold up.
  function makeContext() {
    // At the size the game gives its drawing buffer (main_web.cpp's UpdateView), which then finds it
    // right: a canvas that changes size makes its drawing buffer anew.
    var css = canvas.getBoundingClientRect();
    var ratio = Math.min(window.devicePixelRatio || 1, 3);
    if (css.width >= 1 && css.height >= 1) {
      canvas.width = Math.max(1, Math.round(css.width * ratio));
      canvas.height = Math.max(1, Math.round(css.height * ratio));
    }
    // The browser reads the page's stored data on its first use; the saved game is read at the
    // game's start, and this has it ready by then.
    try { void window.localStorage.length; } catch (e) {}
    if (!canvas.getContext('webgl2', { alpha: true, depth: true, stencil: true, antialias: false,
                                       premultipliedAlpha: true, preserveDrawingBuffer: false })) {
      unsupported = true;
      showNotice(UNSUPPORTED);
    }
  }
  takeNewerBuild().then(function (reloading) {
    if (!reloading) start().then(makeContext);
  });
})();
