// The browser has no EGL surfaceless platform, so the render library leaves EglOffscreenContext out
// of the web build; the Program still names it for headless screenshots, which the page never
// takes. This stands in for it and always says no.
// TODO: drop once app/Program.cpp leaves the headless screenshot out of the web build.
#include "engine/render/EglOffscreenContext.h"

namespace dt::gfx {

std::unique_ptr<EglOffscreenContext> EglOffscreenContext::Create(int, int, std::string* why) {
  if (why) *why = "the browser build has no offscreen context";
  return nullptr;
}
EglOffscreenContext::~EglOffscreenContext() = default;
bool EglOffscreenContext::MakeCurrent() { return false; }
void EglOffscreenContext::Resize(int, int) {}
bool EglOffscreenContext::CreateTargets(std::string*) { return false; }
void EglOffscreenContext::DestroyTargets() {}

}  // namespace dt::gfx
