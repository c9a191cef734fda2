// window.dt: the game as the page shows it to tests (and to anyone at the console). Joined to the
// emscripten output with --post-js, so the module's own functions are in scope here.
//   dt.state()         -> {ready, sceneLoaded, status, coins, level, frames, paused, online, ...}
//   dt.control(name)   -> {x, y, width, height} in client (viewport) CSS pixels, or null when hidden;
//                         names: play, pad, board, firstCardAccept, or any interface object's name
(function () {
  function ready() {
    return !!Module.dtRunning;
  }
  window.dt = {
    state: function () {
      if (!ready()) return { ready: false, loading: Module.dtLoading || null };
      return JSON.parse(UTF8ToString(_dt_state_json()));
    },
    control: function (name) {
      if (!ready()) return null;
      var rect = JSON.parse(ccall('dt_control_json', 'string', ['string'], [String(name)]));
      if (!rect) return null;
      var canvas = Module.canvas.getBoundingClientRect();
      rect.x += canvas.left;
      rect.y += canvas.top;
      return rect;
    },
  };
})();
