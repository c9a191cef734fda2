#include "engine/render/Font.h"

#include <algorithm>
#include <condition_variable>
#include <fstream>
#include <mutex>
#include <string_view>
#include <thread>

// Compiled here with internal linkage so it cannot collide with another copy of stb_truetype.
#define STB_TRUETYPE_IMPLEMENTATION
#define STBTT_STATIC
#include <stb/stb_truetype.h>

#include "engine/core/Log.h"

namespace dt::gfx {
namespace {

// The distance field of one glyph as stb_truetype bakes it; null pixels for a glyph with no box.
struct Sdf {
  unsigned char* pixels = nullptr;
  int w = 0, h = 0, xoff = 0, yoff = 0;
};

Sdf BakeSdf(const stbtt_fontinfo& info, float scale, int index) {
  Sdf s;
  s.pixels = stbtt_GetGlyphSDF(&info, scale, index, FontAtlas::kSdfPadding, 128, 128.0f / FontAtlas::kSdfPadding, &s.w,
                               &s.h, &s.xoff, &s.yoff);
  return s;
}

// The whole file; empty when it cannot be read, and `opened` says whether it could be opened at all.
std::vector<uint8_t> ReadFile(const std::string& path, bool* opened = nullptr) {
  std::ifstream in(path, std::ios::binary);
  if (opened) *opened = bool(in);
  if (!in) return {};
  in.seekg(0, std::ios::end);
  const std::streamoff size = in.tellg();
  in.seekg(0, std::ios::beg);
  std::vector<uint8_t> data(size > 0 ? size_t(size) : 0);
  if (size > 0 && !in.read(reinterpret_cast<char*>(data.data()), size)) data.clear();
  return data;
}

bool LooksLikeFont(const std::vector<uint8_t>& d) {
  // stb_truetype trusts the tables it reads; refuse what is plainly not a TrueType/OpenType file.
  return d.size() >= 12 && ((d[0] == 0 && d[1] == 1 && d[2] == 0 && d[3] == 0) || (d[0] == 't' && d[1] == 'r') ||
                            (d[0] == 'O' && d[1] == 'T' && d[2] == 'T' && d[3] == 'O'));
}

// What the game's own texts are written in: the ASCII that shows ink, and the settings gear.
constexpr std::u32string_view kBakedAhead =
    U"ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789!\"#$%&'()*+,-./:;<=>?@[\\]^_`{|}~\u2699";

// Bakes one face's glyphs of kBakedAhead on worker threads. A glyph asked for before a worker got
// to it is baked by the one who asks (and waited for when a worker is on it), so asking never
// takes longer than baking it oneself.
class Bakery {
 public:
  explicit Bakery(std::vector<uint8_t> ttf) : ttf_(std::move(ttf)), done_(kBakedAhead.size()), state_(kBakedAhead.size()) {}
  ~Bakery() {
    for (std::thread& t : threads_) t.join();
    for (Sdf& s : done_) stbtt_FreeSDF(s.pixels, nullptr);
  }

  bool Start(int threads) {
    const int offset = LooksLikeFont(ttf_) ? stbtt_GetFontOffsetForIndex(ttf_.data(), 0) : -1;
    if (offset < 0 || !stbtt_InitFont(&info_, ttf_.data(), offset)) return false;
    scale_ = stbtt_ScaleForMappingEmToPixels(&info_, FontAtlas::kBakeSize);
    for (int i = 0; i < threads; ++i) threads_.emplace_back([this] { Work(); });
    return true;
  }

  // True for a face loaded from the very same file.
  bool Serves(const std::vector<uint8_t>& ttf) const { return ttf == ttf_; }

  // The glyph's distance field, or null when it is not one baked here (the caller bakes it).
  const Sdf* Take(char32_t codepoint) {
    const size_t i = kBakedAhead.find(codepoint);
    if (i == std::u32string_view::npos) return nullptr;
    std::unique_lock lock(mutex_);
    if (state_[i] == State::Waiting) {
      Bake(i, lock);
    } else {
      finished_.wait(lock, [&] { return state_[i] == State::Done; });
    }
    return &done_[i];
  }

 private:
  enum class State : uint8_t { Waiting, Baking, Done };

  void Work() {
    std::unique_lock lock(mutex_);
    for (size_t i = 0; i < state_.size(); ++i)
      if (state_[i] == State::Waiting) Bake(i, lock);
  }

  // Called with the lock held; bakes without it.
  void Bake(size_t i, std::unique_lock<std::mutex>& lock) {
    state_[i] = State::Baking;
    lock.unlock();
    const Sdf sdf = BakeSdf(info_, scale_, stbtt_FindGlyphIndex(&info_, int(kBakedAhead[i])));
    lock.lock();
    done_[i] = sdf;
    state_[i] = State::Done;
    finished_.notify_all();
  }

  const std::vector<uint8_t> ttf_;
  stbtt_fontinfo info_{};
  float scale_ = 0;
  std::vector<Sdf> done_;
  std::vector<State> state_;
  std::mutex mutex_;
  std::condition_variable finished_;
  std::vector<std::thread> threads_;  // last: they stop before the rest goes
};

std::unique_ptr<Bakery>& TheBakery() {
  static std::unique_ptr<Bakery> bakery;
  return bakery;
}
std::mutex bakeryMutex;

constexpr const char* kRegularFace = "/fonts/DejaVuSans.ttf";
constexpr const char* kBoldFace = "/fonts/DejaVuSans-Bold.ttf";
}  // namespace

struct FontAtlas::Face {
  std::vector<uint8_t> data;
  stbtt_fontinfo info{};
  float scale = 0;  // font units to bake pixels
  std::string label;
  Bakery* bakery = nullptr;  // set when the face's common glyphs are being baked ahead
};

void FontAtlas::BakeAhead(const std::string& contentDir) {
#ifndef __EMSCRIPTEN__
  std::lock_guard lock(bakeryMutex);
  if (TheBakery()) return;
  // Two workers have the game's texts baked well before a window is up; on a machine with fewer
  // cores they would only take turns with the start-up they are meant to overlap.
  const int threads = std::min(2, int(std::thread::hardware_concurrency()) - 1);
  if (threads < 1) return;
  auto bakery = std::make_unique<Bakery>(ReadFile(contentDir + kRegularFace));
  if (bakery->Start(threads)) TheBakery() = std::move(bakery);
#else
  (void)contentDir;
#endif
}

FontAtlas::FontAtlas() : pixels_(size_t(kAtlasSize) * kAtlasSize, 0) {}
FontAtlas::~FontAtlas() = default;

bool FontAtlas::LoadFace(FontStyle style, const std::string& ttfPath) {
  bool opened = false;
  std::vector<uint8_t> data = ReadFile(ttfPath, &opened);
  if (!opened) {
    Debug::LogError("Font: cannot open " + ttfPath);
    return false;
  }
  return LoadFaceFromMemory(style, std::move(data), ttfPath);
}

bool FontAtlas::LoadFaceFromMemory(FontStyle style, std::vector<uint8_t> ttf, const std::string& label) {
  auto face = std::make_unique<Face>();
  face->data = std::move(ttf);
  face->label = label;
  const auto& d = face->data;
  const int offset = LooksLikeFont(d) ? stbtt_GetFontOffsetForIndex(d.data(), 0) : -1;
  if (offset < 0 || !stbtt_InitFont(&face->info, face->data.data(), offset)) {
    Debug::LogError("Font: " + label + " is not a usable TrueType font");
    return false;
  }
  face->scale = stbtt_ScaleForMappingEmToPixels(&face->info, kBakeSize);
  {
    std::lock_guard lock(bakeryMutex);
    if (TheBakery() && TheBakery()->Serves(d)) face->bakery = TheBakery().get();
  }
  faces_[int(style)] = std::move(face);
  // Glyphs baked from a replaced face are stale.
  for (auto it = glyphs_.begin(); it != glyphs_.end();)
    it = (it->first >> 32) == uint64_t(style) ? glyphs_.erase(it) : std::next(it);
  return true;
}

bool FontAtlas::LoadDefaultFaces(const std::string& contentDir) {
  const bool regular = LoadFace(FontStyle::Regular, contentDir + kRegularFace);
  LoadFace(FontStyle::Bold, contentDir + kBoldFace);
  return regular;
}

bool FontAtlas::HasFace(FontStyle style) const { return faces_[int(style)] != nullptr; }

bool FontAtlas::TakesBakedAhead(FontStyle style) const { return faces_[int(style)] && faces_[int(style)]->bakery; }

FontAtlas::Face* FontAtlas::FaceFor(FontStyle style) {
  if (faces_[int(style)]) return faces_[int(style)].get();
  return faces_[1 - int(style)].get();
}
const FontAtlas::Face* FontAtlas::FaceFor(FontStyle style) const {
  return const_cast<FontAtlas*>(this)->FaceFor(style);
}

FontMetrics FontAtlas::Metrics(FontStyle style) const {
  const Face* face = FaceFor(style);
  if (!face) return {kBakeSize * 0.8f, -kBakeSize * 0.2f, 0};
  int ascent = 0, descent = 0, gap = 0;
  stbtt_GetFontVMetrics(&face->info, &ascent, &descent, &gap);
  return {ascent * face->scale, descent * face->scale, gap * face->scale};
}

float FontAtlas::Kerning(FontStyle style, char32_t left, char32_t right) {
  const Face* face = FaceFor(style);
  if (!face || (!face->info.kern && !face->info.gpos)) return 0;
  return stbtt_GetCodepointKernAdvance(&face->info, int(left), int(right)) * face->scale;
}

bool FontAtlas::Place(int w, int h, int& x, int& y) {
  if (w + 2 > kAtlasSize || h + 2 > kAtlasSize) return false;
  if (shelfX_ + w + 1 > kAtlasSize) {  // next shelf
    shelfY_ += shelfHeight_ + 1;
    shelfX_ = 1;
    shelfHeight_ = 0;
  }
  if (shelfY_ + h + 1 > kAtlasSize) return false;
  x = shelfX_;
  y = shelfY_;
  shelfX_ += w + 1;
  if (h > shelfHeight_) shelfHeight_ = h;
  return true;
}

const GlyphInfo& FontAtlas::Glyph(FontStyle style, char32_t codepoint) {
  // Styles without their own face share the other face's glyphs.
  const FontStyle faceStyle = faces_[int(style)] ? style : FontStyle(1 - int(style));
  const uint64_t key = (uint64_t(faceStyle) << 32) | uint64_t(codepoint);
  if (auto it = glyphs_.find(key); it != glyphs_.end()) return it->second;

  GlyphInfo& g = glyphs_[key];
  Face* face = FaceFor(style);
  if (!face) return g;
  int index = stbtt_FindGlyphIndex(&face->info, int(codepoint));
  if (index == 0 && codepoint != 0xFFFD && codepoint != '?') {
    const GlyphInfo& fallback = Glyph(style, stbtt_FindGlyphIndex(&face->info, 0xFFFD) ? 0xFFFD : '?');
    return glyphs_[key] = fallback;  // re-find: the recursive bake may have rehashed the map
  }
  int advance = 0, bearing = 0;
  stbtt_GetGlyphHMetrics(&face->info, index, &advance, &bearing);
  g.advance = advance * face->scale;
  if (stbtt_IsGlyphEmpty(&face->info, index)) return g;

  const Sdf* ahead = face->bakery ? face->bakery->Take(codepoint) : nullptr;
  const Sdf own = ahead ? Sdf{} : BakeSdf(face->info, face->scale, index);
  const Sdf& sdf = ahead ? *ahead : own;
  struct Free {
    unsigned char* p;
    ~Free() { stbtt_FreeSDF(p, nullptr); }
  } freeOwn{own.pixels};
  if (!sdf.pixels) return g;
  const int w = sdf.w, h = sdf.h, xoff = sdf.xoff, yoff = sdf.yoff;
  int ax = 0, ay = 0;
  if (!Place(w, h, ax, ay)) {
    if (!fullWarned_) Debug::LogWarning("Font: the glyph atlas is full; further new glyphs are not drawn");
    fullWarned_ = true;
    return g;
  }
  for (int row = 0; row < h; ++row)
    std::copy(sdf.pixels + row * w, sdf.pixels + row * w + w, pixels_.begin() + (size_t(ay + row) * kAtlasSize + ax));
  g.hasBitmap = true;
  g.x0 = float(xoff);
  g.x1 = float(xoff + w);
  g.y1 = float(-yoff);      // top, y up
  g.y0 = float(-yoff - h);  // bottom
  g.u0 = float(ax) / kAtlasSize;
  g.u1 = float(ax + w) / kAtlasSize;
  g.v0 = float(ay) / kAtlasSize;
  g.v1 = float(ay + h) / kAtlasSize;
  ++version_;
  return g;
}

}  // namespace dt::gfx
