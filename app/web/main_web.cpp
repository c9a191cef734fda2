// The web page: the same game as the desktop `game` program, its frame handed to the browser's main
// loop. The Program runs the game (engine, scene, the frame itself); this file is the browser's
// side of it: the WebGL2 canvas, touch and mouse events, pacing the
// game's fixed frames on the browser's animation frames, pause while the tab is hidden, the saved
// state in page storage, and window.dt for tests (app/web/dt_api.js).
#include <emscripten.h>
#include <emscripten/html5.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <memory>
#include <nlohmann/json.hpp>
#include <string>

#include "app/CatchUp.h"
#include "app/Program.h"
#include "app/WorldPainter.h"
#include "engine/audio/AudioSystem.h"
#include "engine/core/Input.h"
#include "engine/core/Log.h"
#include "engine/core/Time.h"
#include "engine/core/Utf8.h"
#include "engine/platform/Application.h"
#include "engine/platform/openal/OpenAlAudioBackend.h"
#include "engine/platform/web/WebInput.h"
#include "engine/platform/web/WebPlatform.h"
#include "engine/platform/web/WebPrefsBackend.h"
#include "engine/prefs/PlayerPrefs.h"
#include "engine/render/RenderTypes.h"
#include "engine/runtime/Engine.h"
#include "engine/scene/GameObject.h"
#include "engine/spline/SplineAnimate.h"
#include "engine/ui/Button.h"
#include "engine/ui/InputField.h"
#include "engine/ui/RectTransform.h"
#include "game/flow/GameManger.h"
#include "game/flow/ResumedOrder.h"
#include "game/flow/SavedKeys.h"
#include "game/orders/OrderMassageHandler.h"
#include "game/scene/GameScene.h"
#if __has_include("game/orders/OrderButton.h")
#include "game/orders/OrderButton.h"
#define DT_WEB_HAVE_ORDER_CARDS 1
#endif

// Page hooks in the shell (app/web/index.html): the loading screen goes at the first frame, and a
// notice replaces the game once it has ended.
EM_JS(void, dt_page_first_frame, (double ms), {
  if (Module.dtOnFirstFrame) Module.dtOnFirstFrame(ms);
});
EM_JS(void, dt_page_ended, (), {
  if (Module.dtOnEnded) Module.dtOnEnded();
});
EM_JS(void, dt_page_running, (), { Module.dtRunning = true; });
// Browsers start audio suspended until a user gesture; touchend, mouseup and keydown are gestures
// (touchstart is not), so the handlers of those call this.
EM_JS(void, dt_resume_audio, (), {
  if (typeof AL === 'undefined' || !AL.currentCtx || !AL.currentCtx.audioCtx) return;
  var ctx = AL.currentCtx.audioCtx;
  if (ctx.state === 'suspended') ctx.resume();
});
// A phone shows its keyboard only for a text box of the page, not for a canvas: the page keeps a
// real text box over the game's text field while one is shown (app/web/index.html), and the box's
// focus and text come back through dt_text_focus and dt_text_input.
EM_JS(void, dt_text_box, (int shown, double x, double y, double w, double h, const char* text, int limit), {
  if (Module.dtTextBox) Module.dtTextBox(!!shown, x, y, w, h, UTF8ToString(text), limit);
});
EM_JS(int, dt_text_box_focused, (), {
  var box = document.getElementById('dt-text');
  return box && document.activeElement === box ? 1 : 0;
});
// Whether the page shows its "turn your phone" screen (app/web/boot.js keeps Module.dtSideways).
EM_JS(int, dt_page_is_sideways, (), { return Module.dtSideways ? 1 : 0; });
EM_JS(int, dt_audio_state, (), {
  if (typeof AL === 'undefined' || !AL.currentCtx || !AL.currentCtx.audioCtx) return 0;
  var s = AL.currentCtx.audioCtx.state;
  return s === 'running' ? 2 : s === 'suspended' ? 1 : 3;
});

namespace {
using namespace dt;
using json = nlohmann::json;

constexpr const char* kCanvas = "#canvas";
constexpr const char* kContentDir = "/content";  // where --preload-file puts content/
// Phones report pixel ratios of 3 and more; 3 is as sharp as a phone's screen shows, and beyond it
// the fill cost grows with nothing more to see.
constexpr double kMaxPixelRatio = 3;
constexpr float kMaxAspect = 9.0f / 16.0f;

struct WebGame {
  std::unique_ptr<app::Program> program;
  EMSCRIPTEN_WEBGL_CONTEXT_HANDLE context = 0;
  app::WorldPainter painter;
  WebInput input;
  WebPlatform* platform = nullptr;   // owned by the platform slot
  WebPrefsBackend* prefs = nullptr;  // owned by the preference store
  int bufferWidth = 0, bufferHeight = 0;
  double cssWidth = 0, cssHeight = 0;
  app::CatchUp catchUp{app::CatchUp::Rules{}};  // game frames owed to the animation frames
  bool hidden = false;
  bool sideways = false;    // a phone held in landscape: the page covers the game
  bool pagePaused = false;  // hidden or sideways
  bool ended = false;
  bool viewChanged = true;
  int paints = 0;
  double firstFrameMs = -1;
  bool soundOpened = false;
  Handle<InputField> textField;  // the field the page's text box lies over
  std::string textBoxState;      // what the page was last told about it
};
WebGame* game = nullptr;

// ---- view

void UpdateView() {
  double cssW = 0, cssH = 0;
  emscripten_get_element_css_size(kCanvas, &cssW, &cssH);
  if (cssW < 1 || cssH < 1) return;  // not laid out (yet): keep the last size
  double ratio = std::min(emscripten_get_device_pixel_ratio(), kMaxPixelRatio);
  int bw = std::max(1, int(std::lround(cssW * ratio)));
  int bh = std::max(1, int(std::lround(cssH * ratio)));
  if (bw == game->bufferWidth && bh == game->bufferHeight && cssW == game->cssWidth && cssH == game->cssHeight) return;
  game->bufferWidth = bw;
  game->bufferHeight = bh;
  game->cssWidth = cssW;
  game->cssHeight = cssH;
  // A canvas given a size, even its own, makes its drawing buffer anew; boot.js made it this size.
  int canvasW = 0, canvasH = 0;
  emscripten_get_canvas_element_size(kCanvas, &canvasW, &canvasH);
  if (canvasW != bw || canvasH != bh) emscripten_set_canvas_element_size(kCanvas, bw, bh);
  gfx::Viewport v = gfx::LetterboxViewport(bw, bh, kMaxAspect);
  Screen::SetSize(v.width, v.height);
  game->input.SetView({cssW, cssH, bw, bh, v.x, v.y, v.width, v.height});
  game->viewChanged = true;
}

void Paint() {
  game->painter.Paint(game->program->engine().world(), game->bufferWidth, game->bufferHeight);
  ++game->paints;
  game->viewChanged = false;
  if (game->firstFrameMs < 0 && GameManger::instance && game->program->framesRun() > 0) {
    // The scene has run its first frame and is on the canvas: the player can tap from here on.
    game->firstFrameMs = emscripten_get_now();
    dt_page_first_frame(game->firstFrameMs);
  }
}

// ---- the run

void End() {
  if (game->ended) return;
  game->ended = true;
  emscripten_cancel_main_loop();
  game->program->Finish();
  // The engine goes with the program, closing the store, which flushes it as quitting does on a phone.
  game->program.reset();
  Debug::Log("the game has ended");
  dt_page_ended();
}

// ---- the text box over the game's text field

// The first shown, usable text field of the interface, or null.
InputField* ShownTextField() {
  for (InputField* f : game->program->engine().world().FindObjectsOfType<InputField>())
    if (f->gameObject().activeInHierarchy() && f->interactable) return f;
  return nullptr;
}

// Tells the page where the box goes (CSS pixels from the canvas's top-left) and what it holds;
// only changes are sent, so the player's caret is not disturbed while nothing moves.
void SyncTextBox() {
  InputField* field = ShownTextField();
  if (game->textField.Get() != field) {
    if (game->textField && game->textField->isFocused()) game->textField->DeactivateInputField();
    game->textField = field;
  }
  json state = nullptr;
  if (field) {
    if (auto* rt = field->GetComponent<RectTransform>()) {
      Rect r = rt->ScreenRect();
      Vector2 topLeft = game->input.ToCss({r.x, r.y + r.height});
      Vector2 bottomRight = game->input.ToCss({r.x + r.width, r.y});
      state = {topLeft.x, topLeft.y, bottomRight.x - topLeft.x, bottomRight.y - topLeft.y, field->text,
               field->characterLimit};
    }
  }
  std::string key = state.dump(-1, ' ', false, json::error_handler_t::replace);
  if (key == game->textBoxState) return;
  game->textBoxState = key;
  if (state.is_null()) {
    dt_text_box(0, 0, 0, 0, 0, "", 0);
  } else {
    dt_text_box(1, state[0].get<double>(), state[1].get<double>(), state[2].get<double>(), state[3].get<double>(),
                field->text.c_str(), field->characterLimit);
  }
}

// Making the page's audio context takes the browser a good part of the start-up, and the page may
// not play before the player's first gesture anyway: the sound opens on the frame after the first
// one on the canvas. The game's voices play on in the silent backend until then and move over, at
// their places, when it opens.
void OpenSound() {
  game->soundOpened = true;
  game->program->engine().audio().SetBackend(OpenAlAudioBackend::OpenDefaultOrNull());
}

void Frame(void*) {
  if (game->ended || game->pagePaused) return;
  if (!game->soundOpened && game->firstFrameMs >= 0) OpenSound();
  UpdateView();
  const int due = game->catchUp.StepsDue(emscripten_get_now() / 1000.0, Engine::TargetStep());
  for (int ran = 0; ran < due; ++ran) {
    game->input.PublishFrame();
    if (!game->program->RunFrame()) {
      Paint();
      End();
      return;
    }
  }
  if (due > 0 || game->viewChanged) {
    SyncTextBox();
    Paint();
  }
}

// The game stands still while the page is hidden or the phone is held sideways (the page then shows
// its "turn your phone" screen over the canvas).
void ApplyPagePause() {
  const bool pause = game->hidden || game->sideways;
  if (pause == game->pagePaused || game->ended) return;
  game->pagePaused = pause;
  Engine& engine = game->program->engine();
  if (pause) {
    game->input.ReleaseAll();
    Application::SetPaused(true);
    engine.audio().SetPaused(true);
    emscripten_pause_main_loop();
  } else {
    Application::SetPaused(false);
    engine.audio().SetPaused(false);
    // The time spent paused is not a frame step.
    game->catchUp.Restart(emscripten_get_now() / 1000.0, 0);
    emscripten_resume_main_loop();
  }
}

void SetHidden(bool hidden) {
  if (hidden == game->hidden || game->ended) return;
  game->hidden = hidden;
  ApplyPagePause();
  // A phone browser may discard a hidden tab without another word: this is the last sure moment
  // to keep what the player has done since the game's last flush.
  if (hidden) PlayerPrefs::Save();
}

void OnPage(PageEvent event) {
  switch (event) {
    case PageEvent::Hidden: SetHidden(true); break;
    case PageEvent::Shown: SetHidden(false); break;
    case PageEvent::Closing:
      if (!game->ended) PlayerPrefs::Save();
      break;
    case PageEvent::Restored:
      if (!WebPlatform::PageHidden()) SetHidden(false);
      break;
  }
}

// ---- input

EM_BOOL OnTouch(int type, const EmscriptenTouchEvent* e, void*) {
  double now = emscripten_get_now();
  for (int i = 0; i < e->numTouches; ++i) {
    const EmscriptenTouchPoint& t = e->touches[i];
    if (!t.isChanged) continue;
    double x = double(t.targetX), y = double(t.targetY);
    switch (type) {
      case EMSCRIPTEN_EVENT_TOUCHSTART: game->input.TouchStart(t.identifier, x, y, now); break;
      case EMSCRIPTEN_EVENT_TOUCHMOVE: game->input.TouchMove(t.identifier, x, y, now); break;
      case EMSCRIPTEN_EVENT_TOUCHEND: game->input.TouchEnd(t.identifier, x, y, false, now); break;
      case EMSCRIPTEN_EVENT_TOUCHCANCEL: game->input.TouchEnd(t.identifier, x, y, true, now); break;
      default: break;
    }
  }
  if (type == EMSCRIPTEN_EVENT_TOUCHEND) dt_resume_audio();
  // Handled: no scrolling, no zoom, and no clicks made up from the touch.
  return EM_TRUE;
}

EM_BOOL OnMouse(int type, const EmscriptenMouseEvent* e, void*) {
  if (type != EMSCRIPTEN_EVENT_MOUSEMOVE && e->button != 0) return EM_FALSE;
  double now = emscripten_get_now();
  double x = double(e->targetX), y = double(e->targetY);
  switch (type) {
    case EMSCRIPTEN_EVENT_MOUSEDOWN: game->input.MouseDown(x, y, now); break;
    case EMSCRIPTEN_EVENT_MOUSEMOVE: game->input.MouseMove(x, y, now); break;
    case EMSCRIPTEN_EVENT_MOUSEUP:
      game->input.MouseUp(x, y, now);
      dt_resume_audio();
      break;
    default: break;
  }
  return EM_TRUE;
}

// Keys of a desktop browser while the game's own field has the focus (the page's text box, when the
// player tapped it, types for itself).
EM_BOOL OnKey(int, const EmscriptenKeyboardEvent* e, void*) {
  dt_resume_audio();
  if (dt_text_box_focused()) return EM_FALSE;  // the page's text box takes the keys itself
  if (e->ctrlKey || e->metaKey || e->altKey) return EM_FALSE;  // browser shortcuts stay the browser's
  if (std::strcmp(e->key, "Backspace") == 0) {
    game->input.Backspace();
    return EM_TRUE;
  }
  if (std::strcmp(e->key, "Enter") == 0) {
    game->input.Return();
    return EM_TRUE;
  }
  // One printable character (a key name like "F5" or "Shift" is longer than one code point).
  std::string key = e->key;
  auto lead = static_cast<unsigned char>(key.empty() ? 0 : key[0]);
  size_t length = lead < 0x80 ? 1 : lead >= 0xF0 ? 4 : lead >= 0xE0 ? 3 : 2;
  if (key.empty() || key.size() != length || (length == 1 && lead < 0x20)) return EM_FALSE;
  game->input.Type(key);
  return EM_TRUE;
}

EM_BOOL OnBlur(int, const EmscriptenFocusEvent*, void*) {
  game->input.ReleaseAll();
  return EM_FALSE;
}

// ---- start-up

// Program::Start has no seam for the browser's stores and devices; its scene registrar runs after
// the engine exists and before the scene loads, which is exactly when they must be plugged in.
void InstallBrowserDevicesAndScenes(World& world) {
  game->platform = Platform::Install(std::make_unique<WebPlatform>());
  game->platform->SetPageListener(OnPage);
  auto prefs = std::make_unique<WebPrefsBackend>(OpenLocalStorage());
  game->prefs = prefs.get();
  std::string where = prefs->Describe();
  PlayerPrefs::Open(std::move(prefs));
  Debug::Log("saved state: " + where);
  RegisterGameScenes(world);
}

// The canvas's WebGL2 context. boot.js asks for it with the same attributes while the game's files
// are still loading (its check that the browser can run the game), so this finds it made. The
// extensions are not all switched on: the renderer uses WebGL2's core only, and asking the browser
// for each of them is a good part of a context's start.
bool OpenCanvas() {
  EmscriptenWebGLContextAttributes a;
  emscripten_webgl_init_context_attributes(&a);
  a.majorVersion = 2;
  a.minorVersion = 0;
  a.alpha = EM_TRUE;
  a.depth = EM_TRUE;
  a.stencil = EM_TRUE;
  a.antialias = EM_FALSE;
  a.premultipliedAlpha = EM_TRUE;
  a.preserveDrawingBuffer = EM_FALSE;
  a.enableExtensionsByDefault = EM_FALSE;
  game->context = emscripten_webgl_create_context(kCanvas, &a);
  if (game->context <= 0) return false;
  return emscripten_webgl_make_context_current(game->context) == EMSCRIPTEN_RESULT_SUCCESS;
}

// ---- what the page shows tests

const char* StatusName(GameStaus s) {
  switch (s) {
    case GameStaus::None: return "None";
    case GameStaus::Win: return "Win";
    case GameStaus::Pause: return "Pause";
    case GameStaus::Fail: return "Fail";
    case GameStaus::Gameplay: return "Gameplay";
    case GameStaus::Continue: return "Continue";
  }
  return "?";
}

const char* AudioStateName(int s) { return s == 2 ? "running" : s == 1 ? "suspended" : s == 3 ? "closed" : "none"; }

// The first active object called `name` in `root`'s tree, depth first in child order.
GameObject* FindActive(GameObject& root, const std::string& name) {
  if (!root.activeInHierarchy()) return nullptr;
  if (root.name == name) return &root;
  for (Transform* child : root.transform().children())
    if (GameObject* found = FindActive(child->gameObject(), name)) return found;
  return nullptr;
}

GameObject* Control(const std::string& name) {
  GameManger* gm = GameManger::instance;
  if (!gm) return nullptr;
  GameObject* go = nullptr;
  if (name == "play") go = gm->fullPlayButton.Get();
  else if (name == "pad" && gm->touchpad) go = &gm->touchpad->gameObject();
  else if (name == "board" && OrderMassageHandler::instance) go = OrderMassageHandler::instance->om_Parent.Get();
  else if (name == "firstCardAccept" && OrderMassageHandler::instance && OrderMassageHandler::instance->om_Parent) {
    // The free accept control of the first card shown on the board.
    GameObject& board = *OrderMassageHandler::instance->om_Parent;
#ifdef DT_WEB_HAVE_ORDER_CARDS
    for (OrderButton* card : board.GetComponentsInChildren<OrderButton>()) {
      if (card->normalAcceptBtn && card->normalAcceptBtn->activeInHierarchy()) {
        go = card->normalAcceptBtn.Get();
        break;
      }
    }
#else
    go = FindActive(board, "normalAcceptBtn");
#endif
    if (go) {
      auto* button = go->GetComponentInChildren<Button>();
      if (button && !button->interactable) go = nullptr;
    }
  }
  else if (gm->menuPanel) {
    // Any other name: the first shown object of that name in the game's interface.
    Transform* root = &gm->menuPanel->transform();
    while (root->parent()) root = root->parent();
    go = FindActive(root->gameObject(), name);
  }
  return go && go->activeInHierarchy() ? go : nullptr;
}

std::string g_reply;

}  // namespace

extern "C" {
// The page covered the game with its "turn your phone" screen (1) or took it away (0).
EMSCRIPTEN_KEEPALIVE void dt_page_sideways(int sideways) {
  if (!game || game->ended) return;
  game->sideways = sideways != 0;
  ApplyPagePause();
}

// The page's text box took (1) or gave up (0) the focus: the game's field follows.
EMSCRIPTEN_KEEPALIVE void dt_text_focus(int focused) {
  if (game->ended || !game->textField) return;
  if (focused) game->textField->ActivateInputField();
  else game->textField->DeactivateInputField();
}

// The text box's whole text after the player's edit. Control characters and broken UTF-8 are
// dropped and the field's limit holds; when that changes the text, the box is given the kept text.
EMSCRIPTEN_KEEPALIVE void dt_text_input(const char* value) {
  if (game->ended || !game->textField || !value) return;
  InputField& field = *game->textField;
  if (!field.isFocused()) field.ActivateInputField();
  field.SetText(utf8::Sanitize(value));
  game->textBoxState.clear();  // resend, so a cut or cleaned text shows in the box as well
  SyncTextBox();
}

// The game as the page's tests read it, as JSON.
EMSCRIPTEN_KEEPALIVE const char* dt_state_json() {
  json s;
  s["ready"] = true;
  s["ended"] = game->ended;
  s["firstFrameMs"] = game->firstFrameMs;
  s["paints"] = game->paints;
  s["hidden"] = game->hidden;
  s["sideways"] = game->sideways;
  s["audio"] = AudioStateName(dt_audio_state());
  if (!game->ended) {
    GameManger* gm = GameManger::instance;
    s["sceneLoaded"] = gm != nullptr;
    s["frames"] = game->program->framesRun();
    s["time"] = Time::time();
    s["step"] = Engine::TargetStep();
    s["paused"] = Application::isPaused();
    s["status"] = gm ? StatusName(gm->gameStatus) : "none";
    s["levelState"] = gm ? (gm->levelState == LevelState::Fuelling ? "Fuelling" : "Normal") : "none";
    s["coins"] = PlayerPrefs::GetInt(SavedKeys::Coin);
    s["level"] = PlayerPrefs::GetInt(SavedKeys::LevelProgress);
    s["vehicle"] = PlayerPrefs::GetInt(SavedKeys::PlayerCar);
    s["playerName"] = PlayerPrefs::GetString(SavedKeys::UserName);
    if (InputField* field = ShownTextField()) s["nameField"] = field->text;
    NetworkReachability r = Application::internetReachability();
    s["online"] = r != NetworkReachability::NotReachable;
    s["reachability"] = int(r);
    s["touches"] = Input::touchCount();
    Input::Pointer p = Input::PrimaryPointer();
    s["pointer"] = {{"held", p.held}, {"x", p.position.x}, {"y", p.position.y}};
    s["screen"] = {{"width", Screen::width()}, {"height", Screen::height()}};
    if (gm && gm->splineAnimate) {
      s["route"] = {{"distance", gm->splineAnimate->distance}, {"moving", gm->splineAnimate->IsPlaying()}};
    }
    // The order the level in play was started with, as kept for a reload.
    if (auto order = resumed_order::Kept()) {
      s["order"] = {{"job", int(order->job)}, {"price", order->price}, {"type", int(order->type)},
                    {"customer", order->customer}, {"vehicle", order->vehicle}, {"level", order->level}};
    } else {
      s["order"] = nullptr;
    }
    if (gm) s["orderAcceptedPrice"] = gm->orderAcceptedPrice;
    s["storage"] = {{"saves", PlayerPrefs::SaveCount()},
                    {"failures", game->prefs ? game->prefs->failedSaves() : 0},
                    {"lastError", game->prefs ? game->prefs->lastError() : ""}};
    if (game->platform)
      s["vibrations"] = {{"asked", game->platform->vibrationsAsked()}, {"made", game->platform->vibrationsMade()}};
  }
  g_reply = s.dump(-1, ' ', false, json::error_handler_t::replace);
  return g_reply.c_str();
}

// Where a control is on the page: {x, y, width, height} in CSS pixels from the canvas's top-left,
// or null when it is not shown. Names: play, pad, board, firstCardAccept, or the name of any
// object of the game's interface ("ExitButton").
EMSCRIPTEN_KEEPALIVE const char* dt_control_json(const char* name) {
  json out = nullptr;
  if (!game->ended && name) {
    if (GameObject* go = Control(name)) {
      if (auto* rt = go->GetComponent<RectTransform>()) {
        Rect r = rt->ScreenRect();
        Vector2 topLeft = game->input.ToCss({r.x, r.y + r.height});
        Vector2 bottomRight = game->input.ToCss({r.x + r.width, r.y});
        out = {{"x", topLeft.x}, {"y", topLeft.y}, {"width", bottomRight.x - topLeft.x},
               {"height", bottomRight.y - topLeft.y}};
      }
    }
  }
  g_reply = out.dump();
  return g_reply.c_str();
}
}

int main() {
  // The content is packed into the page's file system at /content.
  setenv("DT_CONTENT_DIR", kContentDir, 1);
  game = new WebGame;
  if (!OpenCanvas()) {
    Debug::LogError("cannot make a WebGL2 context on the page; the game cannot start");
    dt_page_ended();
    return 1;
  }
  if (!game->painter.Initialize(kContentDir)) Debug::LogError("the renderer could not start; the page stays empty");

  app::Options options;
  // No window of the Program's own and no frame limit: the page draws, and runs until it is closed
  // or the game quits.
  options.headless = true;
  options.frames = std::numeric_limits<int>::max();
  app::Program::SetSceneRegistrar(&InstallBrowserDevicesAndScenes);
  game->program = std::make_unique<app::Program>(options);
  game->program->Start(nullptr);

  emscripten_set_touchstart_callback(kCanvas, nullptr, EM_FALSE, OnTouch);
  emscripten_set_touchmove_callback(kCanvas, nullptr, EM_FALSE, OnTouch);
  emscripten_set_touchend_callback(kCanvas, nullptr, EM_FALSE, OnTouch);
  emscripten_set_touchcancel_callback(kCanvas, nullptr, EM_FALSE, OnTouch);
  emscripten_set_mousedown_callback(kCanvas, nullptr, EM_FALSE, OnMouse);
  emscripten_set_mousemove_callback(kCanvas, nullptr, EM_FALSE, OnMouse);
  emscripten_set_mouseup_callback(kCanvas, nullptr, EM_FALSE, OnMouse);
  emscripten_set_keydown_callback(EMSCRIPTEN_EVENT_TARGET_WINDOW, nullptr, EM_FALSE, OnKey);
  emscripten_set_blur_callback(EMSCRIPTEN_EVENT_TARGET_WINDOW, nullptr, EM_FALSE, OnBlur);

  UpdateView();
  // The first animation frame runs a game frame.
  game->catchUp.Restart(emscripten_get_now() / 1000.0, Engine::TargetStep());
  dt_page_running();
  dt_page_sideways(dt_page_is_sideways());
  emscripten_set_main_loop_arg(Frame, nullptr, 0, EM_TRUE);
  return 0;
}
