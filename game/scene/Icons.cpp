/*
 * Turns a picture name into a square sprite built from mathematical shapes instead of an image
 * file. Draw checks the name with Knows, lets one drawing function add coloured shapes to a
 * Canvas, back layer first, and hands the finished canvas to a sprite that calls Paint when its
 * pixels are wanted. The shape functions return closures that hold their inputs by value, so
 * shapes can be combined and outlive the code that built them. Choices that vary, such as a
 * portrait's hair or a vehicle's paint, are derived from the name, so the same name gives the same
 * picture.
 */
#include "game/scene/Icons.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

using dt::Color;
using dt::Vector2;

namespace icons {
namespace {
// Every shape is a signed distance in picture units (0..1, y up): negative inside. Coverage comes
// from the distance over one pixel's width, which is what keeps the edges smooth at any size.
using Sdf = std::function<float(Vector2)>;

float Clamp(float v, float lo, float hi) { return v < lo ? lo : (v > hi ? hi : v); }
// Zero counts as positive. A result of 0 would wipe out the distance it is multiplied with in
// Star, Heart and Triangle.
float Sign(float v) { return v < 0 ? -1.0f : 1.0f; }
float Dot(Vector2 a, Vector2 b) { return a.x * b.x + a.y * b.y; }
float Len(Vector2 a) { return std::sqrt(Dot(a, a)); }

Sdf Circle(Vector2 c, float r) {
  return [=](Vector2 p) { return Len(p - c) - r; };
}
// A box of half size `half` with corners rounded by `r`.
Sdf Box(Vector2 c, Vector2 half, float r) {
  return [=](Vector2 p) {
    // Folds the point into one quarter of the box and measures it from the centre of the rounded
    // corner, which sits r inside both sides.
    Vector2 q{std::fabs(p.x - c.x) - half.x + r, std::fabs(p.y - c.y) - half.y + r};
    Vector2 outside{std::max(q.x, 0.0f), std::max(q.y, 0.0f)};
    // The first term is the distance when the point lies beyond the inner box, the second is the
    // negative depth when it lies within; one of the two is zero. Subtracting r then pushes the
    // edge back out to `half` with round corners.
    return Len(outside) + std::min(std::max(q.x, q.y), 0.0f) - r;
  };
}
Sdf Capsule(Vector2 a, Vector2 b, float r) {
  return [=](Vector2 p) {
    Vector2 pa = p - a, ba = b - a;
    // h is how far along the segment the nearest point lies, 0 at a and 1 at b; the clamp is what
    // gives the round ends. The tiny floor avoids dividing by zero when a equals b, and the shape
    // is then a plain circle.
    float h = Clamp(Dot(pa, ba) / std::max(Dot(ba, ba), 1e-9f), 0, 1);
    return Len(pa - ba * h) - r;
  };
}
// Takes the distance to the nearest of the three edges and makes it negative when the point is on
// the inner side of all of them. The corners must be distinct, since each edge's squared length is
// a divisor.
Sdf Triangle(Vector2 p0, Vector2 p1, Vector2 p2) {
  return [=](Vector2 p) {
    Vector2 e0 = p1 - p0, e1 = p2 - p1, e2 = p0 - p2;
    Vector2 v0 = p - p0, v1 = p - p1, v2 = p - p2;
    Vector2 pq0 = v0 - e0 * Clamp(Dot(v0, e0) / Dot(e0, e0), 0, 1);
    Vector2 pq1 = v1 - e1 * Clamp(Dot(v1, e1) / Dot(e1, e1), 0, 1);
    Vector2 pq2 = v2 - e2 * Clamp(Dot(v2, e2) / Dot(e2, e2), 0, 1);
    // The sign of the winding, so the corners may be given clockwise or counterclockwise.
    float s = Sign(e0.x * e2.y - e0.y * e2.x);
    float dd = std::min({Dot(pq0, pq0), Dot(pq1, pq1), Dot(pq2, pq2)});
    float side = std::min({s * (v0.x * e0.y - v0.y * e0.x), s * (v1.x * e1.y - v1.y * e1.x),
                           s * (v2.x * e2.y - v2.y * e2.x)});
    return -std::sqrt(dd) * Sign(side);
  };
}
// A five-pointed star of outer radius r.
Sdf Star(Vector2 c, float r) {
  return [=](Vector2 p0) {
    // The cosine and sine of 36 degrees. Mirroring the point across the axes built from them folds
    // the ten edges of the star onto a single one, so one segment distance is enough.
    const Vector2 k1{0.809016994f, -0.587785252f}, k2{-k1.x, k1.y};
    Vector2 p = p0 - c;
    p.x = std::fabs(p.x);
    p -= 2.0f * std::max(Dot(k1, p), 0.0f) * k1;
    p -= 2.0f * std::max(Dot(k2, p), 0.0f) * k2;
    p.x = std::fabs(p.x);
    p.y -= r;
    // Runs from the tip, now at the origin, towards the notch between two points; 0.45 sets how
    // deep the notches are.
    Vector2 ba = 0.45f * Vector2(-k1.y, k1.x) - Vector2(0, 1);
    float h = Clamp(Dot(p, ba) / Dot(ba, ba), 0, r);
    return Len(p - ba * h) * Sign(p.y * ba.x - p.x * ba.y);
  };
}
// A heart of height about `s` centred on c.
Sdf Heart(Vector2 c, float s) {
  return [=](Vector2 p0) {
    // Works on a unit heart whose bottom tip is at the origin. That heart is about 1.10 high (0.75
    // + 0.354), so adding 0.55 puts its middle on c.
    Vector2 p = (p0 - c) / s + Vector2(0, 0.55f);
    p.x = std::fabs(p.x);
    float d;
    // Beyond this diagonal the nearest edge is the round lobe; before it, the nearest is either
    // the notch at (0, 1) or the straight side along x = y.
    if (p.y + p.x > 1.0f) {
      d = Len(p - Vector2(0.25f, 0.75f)) - std::sqrt(2.0f) / 4.0f;
    } else {
      Vector2 a = p - Vector2(0, 1);
      Vector2 b = p - 0.5f * std::max(p.x + p.y, 0.0f) * Vector2(1, 1);
      d = std::sqrt(std::min(Dot(a, a), Dot(b, b))) * Sign(p.x - p.y);
    }
    // Back to picture units. Without this the edge softness would change with s, and Paint would
    // leave out tiles by a wrong distance.
    return d * s;
  };
}
Sdf Union(std::vector<Sdf> parts) {
  return [parts = std::move(parts)](Vector2 p) {
    // Stands for "far outside", so a union of no parts covers nothing.
    float d = 1e9f;
    for (const auto& s : parts) d = std::min(d, s(p));
    return d;
  };
}
// The larger distance wins, so a point is inside where it is inside both. Like the minimum in
// Union, this changes by at most the distance moved, which Paint depends on.
Sdf Intersect(Sdf a, Sdf b) {
  return [=](Vector2 p) { return std::max(a(p), b(p)); };
}
// The line is centred on the outline of `a`: half of it falls inside the shape and half outside,
// for a total width of twice halfWidth.
Sdf Stroke(Sdf a, float halfWidth) {
  return [=](Vector2 p) { return std::fabs(a(p)) - halfWidth; };
}
// Moves the outline outwards by `by`, which Hand uses to lay a rim under a whole figure.
Sdf Grow(Sdf a, float by) {
  return [=](Vector2 p) { return a(p) - by; };
}
// Half planes, for cutting arcs and caps out of circles.
Sdf Above(float y) {
  // Negative, that is inside, where p.y is greater than y. The other two half planes follow the
  // same pattern, so the order of the subtraction decides which side is kept.
  return [=](Vector2 p) { return y - p.y; };
}
Sdf Below(float y) {
  return [=](Vector2 p) { return p.y - y; };
}
Sdf RightOf(float x) {
  return [=](Vector2 p) { return x - p.x; };
}
// The lower (smile) or upper (frown, closed eye) part of a circle's outline.
Sdf Arc(Vector2 c, float r, float width, bool lower) {
  // The cut passes through the circle's centre, so the arc is a half circle with flat, horizontal
  // ends.
  return Intersect(Stroke(Circle(c, r), width), lower ? Below(c.y) : Above(c.y));
}

// As the engine turns a drawn colour into a byte, so that a picture's pixels do not depend on the path.
uint8_t ToByte(float v) { return uint8_t(dt::math::Clamp01(v) * 255.0f + 0.5f); }


Color Hex(const char* hex) { return Color::Hex(hex); }
Color WithAlpha(Color c, float a) { return Color{c.r, c.g, c.b, a}; }
// Alpha is left as it is. A k above 1 lightens and can push a channel past 1; Paint clamps it when
// it writes the pixel.
Color Shade(Color c, float k) { return Color{c.r * k, c.g * k, c.b * k, c.a}; }

// 32-bit FNV-1a, which relies on unsigned wrap-around. The cast to uint8_t gives the same value
// whether char is signed or not. Portrait and ColorOfName derive their choices from it, so any
// change here gives existing names a different look.
uint32_t Hash(std::string_view s) {
  uint32_t h = 2166136261u;
  for (char ch : s) h = (h ^ uint8_t(ch)) * 16777619u;
  return h;
}
bool Has(std::string_view s, std::string_view part) { return s.find(part) != std::string_view::npos; }
// substr stops at the end of s, so a text shorter than the prefix simply compares unequal.
bool StartsWith(std::string_view s, std::string_view p) { return s.substr(0, p.size()) == p; }
bool EndsWith(std::string_view s, std::string_view p) {
  // The length test has to come first: with a suffix longer than s the subtraction would wrap
  // round and substr would throw.
  return s.size() >= p.size() && s.substr(s.size() - p.size()) == p;
}

// Layers painted back to front; an optional clip cuts everything to one shape.
class Canvas {
 public:
  void Add(Sdf shape, Color color) { layers_.push_back({std::move(shape), color}); }
  void Clip(Sdf shape) { clip_ = std::move(shape); }
  // The union of every layer so far, for outlines of a whole figure.
  Sdf Silhouette() const {
    std::vector<Sdf> parts;
    for (const auto& l : layers_) parts.push_back(l.shape);
    return Union(std::move(parts));
  }
  void Clear() { layers_.clear(); }

  // size x size RGBA pixels, row 0 at the top (size is within the engine's limits: Sprite::Later).
  std::vector<uint8_t> Paint(int size) const {
    const float pixel = 1.0f / float(size);
    // Half covered on the edge itself, full from half a pixel inside, nothing from half a pixel
    // outside. At size 100 a pixel is 0.01, so d = -0.005 gives 1, d = 0 gives 0.5 and d = 0.005
    // gives 0.
    auto cover = [pixel](float d) { return Clamp(0.5f - d / pixel, 0, 1); };
    // The shapes are distances (they change by at most the distance moved), so one look from the
    // middle of a tile of pixels tells which layers cannot reach into it: those are left out for its
    // every pixel, which gives the same picture for a fraction of the work. A layer that covers a
    // whole tile needs no look per pixel either, and an opaque one hides every layer under it
    // there. Large tiles sort the layers first, small tiles inside them look again at only the
    // layers left open, and a small tile that only covering layers reach is one colour.
    constexpr int kCoarse = 16, kFine = 4;
    // What is known of one tile. Bit i of `reach` says layer i may touch it, bit i of `full` that
    // the layer covers all of it; `first` is the lowest layer still visible. The 64 bits are why
    // Paint takes another way for longer lists.
    struct Reach {
      uint64_t reach = 0, full = 0;
      size_t first = 0;
      int clip = 0;  // 1: the clip holds the whole tile, -1: none of it, 0: look per pixel
    };
    // The distance from a tile's middle to its corner, with a quarter added as slack and one more
    // pixel for the soft edge. For a 4 pixel tile at size 100 that is 1.25 * 0.0283 + 0.01, about
    // 0.045.
    auto margin = [pixel](int tile) { return 1.25f * 0.5f * float(tile) * pixel * 1.4142136f + pixel; };
    // Looks from the middle of the tile of `tile` pixels at column tx, row ty (rows counted up), at
    // the layers that `outer` leaves open.
    auto look = [&](int tile, int tx, int ty, const Reach& outer) {
      Reach t = outer;
      const float m = margin(tile);
      Vector2 middle{(float(tx * tile) + 0.5f * tile) * pixel, (float(ty * tile) + 0.5f * tile) * pixel};
      for (size_t i = outer.first; i < layers_.size(); ++i) {
        // The larger tile has already settled this layer for everything inside it, so its shape is
        // not evaluated again.
        if (!(outer.reach >> i & 1) || (outer.full >> i & 1)) continue;
        float d = layers_[i].shape(middle);
        if (d > m) t.reach &= ~(uint64_t(1) << i);
        if (d < -m) t.full |= uint64_t(1) << i;
      }
      // Ends on the topmost opaque layer that fills the tile. A translucent one must not count,
      // because what lies under it shows through.
      for (size_t i = outer.first; i < layers_.size(); ++i)
        if ((t.full >> i & 1) && layers_[i].color.a >= 1) t.first = i;
      // Once the larger tile is wholly inside or outside the clip, that answer is kept.
      if (clip_ && outer.clip == 0) {
        float d = clip_(middle);
        t.clip = d < -m ? 1 : d > m ? -1 : 0;
      }
      return t;
    };
    // One pixel's colour from the layers the tile leaves; `at` may be null when all of them cover
    // the tile and the clip is decided there, which needs no distance at all.
    auto shade = [&](const Reach& t, const Vector2* at, uint8_t* out) {
      // Premultiplied "over", so that half-covered edges blend without dark fringes.
      float r = 0, g = 0, b = 0, a = 0;
      // Lays one layer over the result so far. k is coverage times alpha, and r, g and b already
      // carry their weight, which is why the layers have to come in back to front.
      auto over = [&](const Layer& l, float k) {
        if (k <= 0) return;
        r = l.color.r * k + r * (1 - k);
        g = l.color.g * k + g * (1 - k);
        b = l.color.b * k + b * (1 - k);
        a = k + a * (1 - k);
      };
      if (layers_.size() > 64) {  // more layers than a tile keeps track of: all of them, per pixel
        for (const Layer& l : layers_) over(l, cover(l.shape(*at)) * l.color.a);
      } else {
        // The two shifts clear the bits below `first`, then each round takes the lowest set bit
        // and removes it, which keeps the painting order. With reach 10110 and first 2 the mask
        // becomes 10100, so layers 2 and 4 are painted.
        for (uint64_t left = t.reach >> t.first << t.first; left; left &= left - 1) {
          const int i = __builtin_ctzll(left);
          const Layer& l = layers_[size_t(i)];
          over(l, (t.full >> i & 1) ? l.color.a : cover(l.shape(*at)) * l.color.a);
        }
      }
      // Nothing was painted here; leaving now also avoids the division by zero below.
      if (a <= 0) {
        std::fill(out, out + 4, uint8_t(0));
        return;
      }
      // Taken before the clip scales a. The clip may lower only the opacity, and dividing by the
      // clipped alpha would brighten the colours along its edge.
      float inv = 1.0f / a;
      if (clip_) a *= t.clip > 0 ? 1.0f : t.clip < 0 ? 0.0f : cover(clip_(*at));
      out[0] = ToByte(Clamp(r * inv, 0, 1));
      out[1] = ToByte(Clamp(g * inv, 0, 1));
      out[2] = ToByte(Clamp(b * inv, 0, 1));
      out[3] = ToByte(a);
    };

    std::vector<uint8_t> rgba(size_t(size) * size_t(size) * 4);
    // Pixel (x, row) of the picture, rows counted up from the bottom as v grows.
    auto paint = [&](const Reach& t, int x, int row) {
      const int y = size - 1 - row;  // row 0 of the pixels is the top
      // Samples the middle of the pixel. At size 4, row 0 is y = 3 and gives 1 - 3.5 / 4 = 0.125,
      // the same height as the lowest row counted upwards.
      Vector2 p{(float(x) + 0.5f) / float(size), 1.0f - (float(y) + 0.5f) / float(size)};
      shade(t, &p, &rgba[(size_t(y) * size_t(size) + size_t(x)) * 4]);
    };
    Reach every;
    // One bit for each layer, so three layers give 111. Shifting a 64-bit value by 64 is
    // undefined, hence the separate case.
    every.reach = layers_.size() >= 64 ? ~uint64_t(0) : (uint64_t(1) << layers_.size()) - 1;
    if (layers_.size() > 64) {
      for (int row = 0; row < size; ++row)
        for (int x = 0; x < size; ++x) paint(every, x, row);
      return rgba;
    }
    // Rounded up so that a partial tile at the right and top is included: size 100 gives 7 tiles,
    // the last starting at pixel 96. The loops and the min below cut it off at the picture's edge.
    const int coarseTiles = (size + kCoarse - 1) / kCoarse;
    for (int cy = 0; cy < coarseTiles; ++cy)
      for (int cx = 0; cx < coarseTiles; ++cx) {
        const Reach outer = look(kCoarse, cx, cy, every);
        for (int fy = cy * (kCoarse / kFine); fy < (cy + 1) * (kCoarse / kFine) && fy * kFine < size; ++fy)
          for (int fx = cx * (kCoarse / kFine); fx < (cx + 1) * (kCoarse / kFine) && fx * kFine < size; ++fx) {
            const Reach t = look(kFine, fx, fy, outer);
            const int x0 = fx * kFine, x1 = std::min(size, x0 + kFine);
            const int r0 = fy * kFine, r1 = std::min(size, r0 + kFine);
            // A tile is open when the clip or a visible layer has an edge that may cross it; then
            // each pixel needs its own distances. Without a clip, t.clip stays 0, so clip_ has to
            // be tested too.
            bool open = clip_ && t.clip == 0;
            for (size_t i = t.first; i < layers_.size() && !open; ++i) open = (t.reach >> i & 1) && !(t.full >> i & 1);
            if (open) {
              for (int row = r0; row < r1; ++row)
                for (int x = x0; x < x1; ++x) paint(t, x, row);
              continue;
            }
            uint8_t colour[4];
            // Passing null is allowed here because every layer left covers the tile and the clip,
            // if there is one, is decided, so shade never reads the position.
            shade(t, nullptr, colour);
            for (int row = r0; row < r1; ++row)
              for (int x = x0; x < x1; ++x)
                std::copy(colour, colour + 4, &rgba[(size_t(size - 1 - row) * size_t(size) + size_t(x)) * 4]);
          }
      }
    return rgba;
  }

 private:
  struct Layer {
    Sdf shape;
    Color color;
  };
  std::vector<Layer> layers_;
  Sdf clip_;
};

const Color kInk = Hex("#2B2B3A");
const Color kWhite = Hex("#FFFFFF");
const Color kRed = Hex("#E74C3C");
const Color kFaceYellow = Hex("#FFCC33");
const Color kFaceRim = Hex("#E59F12");

// ---- customers ----
void Portrait(Canvas& c, std::string_view who) {
  static const char* skins[] = {"#F6D2B4", "#EDB98A", "#D08B5B", "#AE5D29", "#7A4A2A", "#F2C9A0"};
  static const char* hairs[] = {"#2A1B12", "#5A3A22", "#A0642C", "#E3B04B", "#1C1C1C", "#B5462F", "#8C8C8C"};
  static const char* backs[] = {"#6FC3DF", "#F5A65B", "#8FD07A", "#C59BE0", "#F28C9B", "#F3D36B"};
  static const char* shirts[] = {"#3B6FB6", "#D9534F", "#3FA34D", "#8E5BC2", "#F08A24", "#2F8F8F"};
  // Different shifts of one hash make the choices, so they vary mostly independently. For "a" the
  // hash is 0xE40C292C, which gives skin 4, hair 0, back 5, shirt 2 and style 0. Adding or
  // reordering entries in a table changes the faces of existing customers.
  uint32_t h = Hash(who);
  Color skin = Hex(skins[h % 6]);
  Color hair = Hex(hairs[(h >> 4) % 7]);
  Color back = Hex(backs[(h >> 8) % 6]);
  Color shirt = Hex(shirts[(h >> 12) % 6]);
  int style = int((h >> 16) % 4);

  c.Add(Circle({0.5f, 0.5f}, 0.48f), back);
  if (style == 1) c.Add(Box({0.5f, 0.45f}, {0.25f, 0.22f}, 0.12f), hair);  // long hair behind the face
  c.Add(Circle({0.5f, -0.06f}, 0.38f), shirt);
  c.Add(Box({0.5f, 0.29f}, {0.07f, 0.09f}, 0.03f), Shade(skin, 0.88f));
  // The ears are centred on the edge of the face, which is added after them and hides their inner
  // halves.
  c.Add(Circle({0.29f, 0.52f}, 0.05f), Shade(skin, 0.95f));
  c.Add(Circle({0.71f, 0.52f}, 0.05f), Shade(skin, 0.95f));
  c.Add(Circle({0.5f, 0.53f}, 0.21f), skin);
  // The hair is a circle slightly larger and higher than the face, cut off at a hairline of 0.61,
  // 0.63 or 0.65 depending on the hash.
  Sdf cap = Intersect(Circle({0.5f, 0.55f}, 0.225f), Above(0.61f + 0.02f * float((h >> 20) % 3)));
  switch (style) {
    case 0: c.Add(cap, hair); break;
    case 1: c.Add(Union({cap, Box({0.3f, 0.55f}, {0.035f, 0.1f}, 0.03f), Box({0.7f, 0.55f}, {0.035f, 0.1f}, 0.03f)}), hair); break;
    case 2: c.Add(Union({cap, Circle({0.5f, 0.82f}, 0.085f)}), hair); break;
    default:
      c.Add(Union({cap, Circle({0.36f, 0.7f}, 0.07f), Circle({0.5f, 0.76f}, 0.08f), Circle({0.64f, 0.7f}, 0.07f)}), hair);
  }
  c.Add(Circle({0.42f, 0.53f}, 0.024f), kInk);
  c.Add(Circle({0.58f, 0.53f}, 0.024f), kInk);
  c.Add(Circle({0.37f, 0.46f}, 0.035f), WithAlpha(Hex("#F08080"), 0.45f));
  c.Add(Circle({0.63f, 0.46f}, 0.035f), WithAlpha(Hex("#F08080"), 0.45f));
  c.Add(Arc({0.5f, 0.47f}, 0.07f, 0.013f, true), Shade(skin, 0.5f));
  // Same circle as the backdrop. It trims the shoulders, whose circle is centred below the picture
  // and would otherwise run out past the disc.
  c.Clip(Circle({0.5f, 0.5f}, 0.48f));
}

// ---- job pictures ----
void Food(Canvas& c) {
  // A dome cut flat at 0.52. The green layer added later reaches up to 0.535 and is a little
  // wider, so the cut does not show.
  c.Add(Intersect(Circle({0.5f, 0.44f}, 0.38f), Above(0.52f)), Hex("#E9A23B"));
  for (Vector2 s : {Vector2{0.38f, 0.66f}, Vector2{0.52f, 0.72f}, Vector2{0.63f, 0.63f}, Vector2{0.46f, 0.6f}})
    c.Add(Capsule(s, s + Vector2{0.03f, 0.0f}, 0.014f), Hex("#FFF1C9"));
  c.Add(Triangle({0.2f, 0.52f}, {0.8f, 0.52f}, {0.55f, 0.4f}), Hex("#F7D63C"));
  c.Add(Box({0.5f, 0.5f}, {0.38f, 0.035f}, 0.035f), Hex("#5DBB46"));
  c.Add(Box({0.5f, 0.42f}, {0.36f, 0.055f}, 0.05f), Hex("#7A3E1D"));
  c.Add(Box({0.5f, 0.3f}, {0.35f, 0.065f}, 0.06f), Hex("#E9A23B"));
}
void Ride(Canvas& c) {
  Color blue = Hex("#2F6BD6");
  // A map pin: the triangle's wide side lies inside the circle, so the union reads as one drop
  // shape with its tip at 0.08.
  c.Add(Union({Circle({0.5f, 0.62f}, 0.27f), Triangle({0.28f, 0.5f}, {0.72f, 0.5f}, {0.5f, 0.08f})}), blue);
  c.Add(Circle({0.5f, 0.62f}, 0.19f), kWhite);
  c.Add(Circle({0.5f, 0.68f}, 0.06f), blue);
  c.Add(Intersect(Circle({0.5f, 0.5f}, 0.11f), Above(0.5f)), blue);
}
void Cargo(Canvas& c) {
  c.Add(Box({0.5f, 0.44f}, {0.36f, 0.3f}, 0.04f), Hex("#C8894B"));
  c.Add(Box({0.5f, 0.67f}, {0.36f, 0.07f}, 0.03f), Hex("#DDA467"));
  c.Add(Box({0.5f, 0.47f}, {0.06f, 0.33f}, 0.0f), Hex("#F2D49B"));
  c.Add(Box({0.3f, 0.3f}, {0.09f, 0.06f}, 0.015f), kWhite);
  c.Add(Capsule({0.25f, 0.31f}, {0.34f, 0.31f}, 0.008f), Hex("#9A9A9A"));
}
void Furniture(Canvas& c) {
  Color cloth = Hex("#8E5BC2");
  c.Add(Box({0.3f, 0.17f}, {0.03f, 0.05f}, 0.01f), Hex("#5A3A22"));
  c.Add(Box({0.7f, 0.17f}, {0.03f, 0.05f}, 0.01f), Hex("#5A3A22"));
  // One cloth colour in several shades separates back, seat, arms and seam without outlines.
  c.Add(Box({0.5f, 0.56f}, {0.3f, 0.17f}, 0.07f), Shade(cloth, 0.85f));
  c.Add(Box({0.5f, 0.33f}, {0.34f, 0.09f}, 0.05f), cloth);
  c.Add(Box({0.16f, 0.4f}, {0.075f, 0.16f}, 0.06f), Shade(cloth, 1.1f));
  c.Add(Box({0.84f, 0.4f}, {0.075f, 0.16f}, 0.06f), Shade(cloth, 1.1f));
  c.Add(Capsule({0.5f, 0.3f}, {0.5f, 0.4f}, 0.008f), Shade(cloth, 0.7f));
}

// ---- menu and money ----
void Coin(Canvas& c) {
  Color dark = Hex("#E8A317");
  c.Add(Circle({0.5f, 0.5f}, 0.46f), dark);
  c.Add(Circle({0.5f, 0.52f}, 0.4f), Hex("#FFD23F"));
  c.Add(Stroke(Circle({0.5f, 0.52f}, 0.31f), 0.018f), dark);
  c.Add(Star({0.5f, 0.51f}, 0.2f), dark);
  c.Add(Capsule({0.3f, 0.7f}, {0.36f, 0.77f}, 0.025f), WithAlpha(kWhite, 0.7f));
}
void Cash(Canvas& c) {
  Color green = Hex("#3FA34D"), dark = Hex("#2E7D3A");
  c.Add(Box({0.54f, 0.46f}, {0.42f, 0.25f}, 0.05f), dark);  // a second note peeking out
  c.Add(Box({0.46f, 0.54f}, {0.42f, 0.25f}, 0.05f), green);
  c.Add(Stroke(Box({0.46f, 0.54f}, {0.35f, 0.18f}, 0.04f), 0.012f), Hex("#8FD07A"));
  c.Add(Circle({0.46f, 0.54f}, 0.11f), dark);
  c.Add(Circle({0.46f, 0.54f}, 0.06f), Hex("#8FD07A"));
}
void Timer(Canvas& c) {
  Color body = Hex("#34495E");
  c.Add(Box({0.5f, 0.89f}, {0.08f, 0.045f}, 0.02f), body);
  c.Add(Box({0.5f, 0.83f}, {0.03f, 0.05f}, 0.01f), body);
  c.Add(Capsule({0.79f, 0.76f}, {0.84f, 0.81f}, 0.035f), body);
  c.Add(Circle({0.5f, 0.45f}, 0.38f), body);
  c.Add(Circle({0.5f, 0.45f}, 0.3f), kWhite);
  for (int i = 0; i < 12; ++i) {
    float a = float(i) * dt::math::kPi / 6.0f;
    // Sine for x and cosine for y start the marks at the top and go clockwise: i = 3 gives (1, 0),
    // the right-hand side. With their round ends the marks run from 0.24 to 0.28, inside the white
    // face of radius 0.3.
    Vector2 d{std::sin(a), std::cos(a)};
    c.Add(Capsule(Vector2{0.5f, 0.45f} + d * 0.25f, Vector2{0.5f, 0.45f} + d * 0.27f, 0.01f), Hex("#95A5A6"));
  }
  c.Add(Capsule({0.5f, 0.45f}, {0.5f, 0.67f}, 0.022f), body);
  c.Add(Capsule({0.5f, 0.45f}, {0.64f, 0.37f}, 0.018f), kRed);
  // Comes after both hands so that it covers the point where they meet.
  c.Add(Circle({0.5f, 0.45f}, 0.035f), body);
}
void Hand(Canvas& c, bool thumbsUp) {
  Color skin = Hex("#FFCC66"), edge = Hex("#D9932B");
  std::vector<Sdf> parts;
  if (thumbsUp) {
    parts = {Box({0.56f, 0.38f}, {0.2f, 0.18f}, 0.08f), Capsule({0.44f, 0.5f}, {0.47f, 0.8f}, 0.075f)};
  } else {
    parts = {Box({0.55f, 0.31f}, {0.18f, 0.16f}, 0.08f), Capsule({0.47f, 0.42f}, {0.47f, 0.88f}, 0.068f),
             Capsule({0.4f, 0.33f}, {0.31f, 0.46f}, 0.06f)};
  }
  // The parts are joined before the rim is made. Growing each part on its own and painting them in
  // turn would leave rim lines where thumb or finger meets the palm.
  Sdf hand = Union(parts);
  c.Add(Grow(hand, 0.025f), edge);
  c.Add(hand, skin);
  if (thumbsUp) {
    c.Add(Box({0.27f, 0.38f}, {0.08f, 0.22f}, 0.03f), Hex("#2F6BD6"));
    for (float y : {0.28f, 0.38f, 0.48f}) c.Add(Capsule({0.6f, y}, {0.74f, y}, 0.011f), edge);
  } else {
    for (float x : {0.6f, 0.68f}) c.Add(Capsule({x, 0.2f}, {x, 0.3f}, 0.011f), edge);
  }
}
void Badge(Canvas& c) {
  c.Add(Circle({0.5f, 0.5f}, 0.47f), kWhite);
  c.Add(Circle({0.5f, 0.5f}, 0.4f), kRed);
  c.Add(Capsule({0.5f, 0.47f}, {0.5f, 0.72f}, 0.055f), kWhite);
  c.Add(Circle({0.5f, 0.29f}, 0.058f), kWhite);
}
void Speaker(Canvas& c, bool on) {
  c.Add(Union({Box({0.25f, 0.5f}, {0.08f, 0.11f}, 0.02f), Triangle({0.27f, 0.5f}, {0.52f, 0.8f}, {0.52f, 0.2f}),
               Box({0.48f, 0.5f}, {0.04f, 0.3f}, 0.02f)}),
        kWhite);
  if (on) {
    // The two waves are rings around the same centre, cut at a vertical line so that just their
    // right-hand arcs remain.
    c.Add(Intersect(Stroke(Circle({0.5f, 0.5f}, 0.14f), 0.028f), RightOf(0.58f)), kWhite);
    c.Add(Intersect(Stroke(Circle({0.5f, 0.5f}, 0.27f), 0.028f), RightOf(0.62f)), kWhite);
  } else {
    c.Add(Capsule({0.62f, 0.37f}, {0.84f, 0.63f}, 0.035f), kRed);
    c.Add(Capsule({0.62f, 0.63f}, {0.84f, 0.37f}, 0.035f), kRed);
  }
}
void Vibrate(Canvas& c, bool on) {
  c.Add(Box({0.5f, 0.5f}, {0.16f, 0.29f}, 0.05f), kWhite);
  c.Add(Box({0.5f, 0.52f}, {0.115f, 0.21f}, 0.02f), Hex("#2C3E50"));
  c.Add(Circle({0.5f, 0.255f}, 0.022f), Hex("#2C3E50"));
  if (on) {
    for (float s : {-1.0f, 1.0f}) {
      c.Add(Capsule({0.5f + s * 0.24f, 0.4f}, {0.5f + s * 0.24f, 0.6f}, 0.022f), kWhite);
      c.Add(Capsule({0.5f + s * 0.33f, 0.44f}, {0.5f + s * 0.33f, 0.56f}, 0.022f), kWhite);
    }
  } else {
    // The wider white bar lies under the red one and leaves a 0.02 rim, which sets the stroke
    // apart from the dark screen it crosses.
    c.Add(Capsule({0.22f, 0.2f}, {0.78f, 0.8f}, 0.05f), kWhite);
    c.Add(Capsule({0.22f, 0.2f}, {0.78f, 0.8f}, 0.03f), kRed);
  }
}

// ---- faces ----
void FaceBase(Canvas& c) {
  c.Add(Circle({0.5f, 0.5f}, 0.46f), kFaceRim);
  c.Add(Circle({0.5f, 0.5f}, 0.42f), kFaceYellow);
}
// A half disc hanging from `top`. The teeth are its upper 0.06, and the tongue is a circle around
// its lowest point, both cut to the mouth's outline. With top 0.46 and r 0.24 the teeth end at
// 0.40 and the tongue rises to about 0.35, so they do not meet.
void OpenMouth(Canvas& c, float top, float r) {
  Sdf mouth = Intersect(Circle({0.5f, top}, r), Below(top));
  c.Add(mouth, Hex("#8A2A1E"));
  c.Add(Intersect(mouth, Above(top - 0.06f)), kWhite);
  c.Add(Intersect(mouth, Circle({0.5f, top - r}, r * 0.55f)), Hex("#E8646A"));
}
// A kind without a branch here leaves a bare yellow disc, so an addition to kFaces needs a branch
// as well.
void Face(Canvas& c, std::string_view kind) {
  FaceBase(c);
  Color red = Hex("#E8384F");
  if (kind == "smile") {
    c.Add(Capsule({0.36f, 0.58f}, {0.36f, 0.64f}, 0.04f), kInk);
    c.Add(Capsule({0.64f, 0.58f}, {0.64f, 0.64f}, 0.04f), kInk);
    c.Add(Arc({0.5f, 0.45f}, 0.2f, 0.03f, true), kInk);
  } else if (kind == "grin") {
    c.Add(Arc({0.36f, 0.58f}, 0.07f, 0.025f, false), kInk);
    c.Add(Arc({0.64f, 0.58f}, 0.07f, 0.025f, false), kInk);
    OpenMouth(c, 0.46f, 0.24f);
  } else if (kind == "star_eyes") {
    c.Add(Star({0.35f, 0.6f}, 0.12f), red);
    c.Add(Star({0.65f, 0.6f}, 0.12f), red);
    OpenMouth(c, 0.42f, 0.2f);
  } else if (kind == "heart_eyes") {
    c.Add(Heart({0.35f, 0.6f}, 0.2f), red);
    c.Add(Heart({0.65f, 0.6f}, 0.2f), red);
    c.Add(Arc({0.5f, 0.42f}, 0.17f, 0.03f, true), kInk);
  } else if (kind == "laugh") {
    c.Add(Arc({0.35f, 0.6f}, 0.08f, 0.028f, false), kInk);
    c.Add(Arc({0.65f, 0.6f}, 0.08f, 0.028f, false), kInk);
    OpenMouth(c, 0.44f, 0.25f);
    c.Add(Circle({0.15f, 0.5f}, 0.07f), Hex("#5DADE2"));
    c.Add(Circle({0.85f, 0.5f}, 0.07f), Hex("#5DADE2"));
  } else if (kind == "wow") {
    c.Add(Capsule({0.37f, 0.6f}, {0.37f, 0.68f}, 0.05f), kInk);
    c.Add(Capsule({0.63f, 0.6f}, {0.63f, 0.68f}, 0.05f), kInk);
    c.Add(Box({0.5f, 0.3f}, {0.09f, 0.11f}, 0.09f), Hex("#8A2A1E"));
  } else if (kind == "cool") {
    Sdf glasses = Union({Box({0.34f, 0.58f}, {0.13f, 0.08f}, 0.06f), Box({0.66f, 0.58f}, {0.13f, 0.08f}, 0.06f),
                         Capsule({0.2f, 0.63f}, {0.8f, 0.63f}, 0.02f)});
    c.Add(glasses, kInk);
    c.Add(Capsule({0.27f, 0.6f}, {0.33f, 0.63f}, 0.012f), WithAlpha(kWhite, 0.6f));
    c.Add(Capsule({0.59f, 0.6f}, {0.65f, 0.63f}, 0.012f), WithAlpha(kWhite, 0.6f));
    // The second cut removes the left end of the smile, which makes it lopsided.
    c.Add(Intersect(Arc({0.5f, 0.42f}, 0.16f, 0.028f, true), RightOf(0.42f)), kInk);
  }
}
void BigHeart(Canvas& c) {
  c.Add(Heart({0.5f, 0.5f}, 0.8f), Hex("#E8384F"));
  c.Add(Capsule({0.27f, 0.64f}, {0.33f, 0.72f}, 0.03f), WithAlpha(kWhite, 0.6f));
}

// ---- vehicles, side view facing right ----
Color ColorOfName(std::string_view name) {
  static const std::pair<const char*, const char*> named[] = {
      {"red", "#D63A2F"}, {"blue", "#2F6BD6"}, {"green", "#3FA34D"}, {"yellow", "#F2C230"},
      {"white", "#EDEDED"}, {"orange", "#F08A24"}, {"black", "#2A2A2A"}};
  // Table order decides when a name holds several of these words, and they match anywhere in it:
  // "blue_red" comes out red.
  for (auto& [word, hex] : named)
    if (Has(name, word)) return Hex(hex);
  uint32_t h = Hash(name);
  // Each channel takes one byte of the hash and lies between 0.3 and 0.3 + 255 / 400, about 0.94,
  // so a colour made this way is neither near black nor pure white.
  return Color{0.3f + float(h & 0xff) / 400.0f, 0.3f + float((h >> 8) & 0xff) / 400.0f,
               0.3f + float((h >> 16) & 0xff) / 400.0f, 1};
}
void Wheel(Canvas& c, Vector2 at, float r) {
  c.Add(Circle(at, r), Hex("#22232B"));
  c.Add(Circle(at, r * 0.45f), Hex("#B8BCC4"));
}
void Vehicle(Canvas& c, std::string_view model) {
  Color paint = ColorOfName(model);
  Color glass = Hex("#BFE3F2");
  if (StartsWith(model, "scooter_")) {
    c.Add(Capsule({0.3f, 0.33f}, {0.68f, 0.33f}, 0.045f), paint);
    c.Add(Box({0.32f, 0.42f}, {0.15f, 0.08f}, 0.07f), paint);
    c.Add(Capsule({0.7f, 0.32f}, {0.64f, 0.72f}, 0.035f), Shade(paint, 0.85f));
    c.Add(Capsule({0.58f, 0.73f}, {0.72f, 0.74f}, 0.025f), kInk);
    c.Add(Box({0.33f, 0.53f}, {0.13f, 0.03f}, 0.03f), kInk);
    c.Add(Circle({0.71f, 0.62f}, 0.03f), Hex("#FFE9A0"));
    Wheel(c, {0.25f, 0.25f}, 0.11f);
    Wheel(c, {0.75f, 0.25f}, 0.11f);
  } else if (StartsWith(model, "truck_")) {
    c.Add(Box({0.5f, 0.27f}, {0.42f, 0.04f}, 0.01f), kInk);
    c.Add(Box({0.36f, 0.52f}, {0.29f, 0.22f}, 0.025f), paint);
    c.Add(Box({0.36f, 0.52f}, {0.25f, 0.18f}, 0.02f), Shade(paint, 1.1f));
    c.Add(Box({0.8f, 0.42f}, {0.13f, 0.15f}, 0.05f), Shade(paint, 0.82f));
    c.Add(Box({0.83f, 0.48f}, {0.07f, 0.06f}, 0.02f), glass);
    Wheel(c, {0.22f, 0.24f}, 0.09f);
    Wheel(c, {0.42f, 0.24f}, 0.09f);
    Wheel(c, {0.8f, 0.24f}, 0.09f);
  } else {
    // These words are looked for anywhere in the model name, and a van keeps its own upper body
    // even if "sport" is also present.
    bool van = Has(model, "van"), sport = Has(model, "sport"), cab = Has(model, "cab");
    if (van) {
      c.Add(Box({0.48f, 0.5f}, {0.4f, 0.19f}, 0.06f), paint);
      c.Add(Box({0.76f, 0.57f}, {0.08f, 0.07f}, 0.03f), glass);
      c.Add(Box({0.5f, 0.57f}, {0.14f, 0.07f}, 0.02f), glass);
    } else {
      Vector2 cabin = sport ? Vector2{0.47f, 0.52f} : Vector2{0.46f, 0.56f};
      Vector2 half = sport ? Vector2{0.2f, 0.07f} : Vector2{0.21f, 0.1f};
      c.Add(Box(cabin, half, 0.07f), paint);
      // The windows sit 0.1 either side of the cabin's middle. For the normal cabin they are 0.09
      // in half width, which leaves a pillar of 0.02 between them and 0.02 of paint at each end.
      c.Add(Box(cabin + Vector2{-0.1f, -0.005f}, half - Vector2{0.12f, 0.035f}, 0.03f), glass);
      c.Add(Box(cabin + Vector2{0.1f, -0.005f}, half - Vector2{0.12f, 0.035f}, 0.03f), glass);
      if (cab) {
        c.Add(Box({0.46f, 0.7f}, {0.07f, 0.04f}, 0.015f), Hex("#FFF3B0"));
        c.Add(Box({0.5f, 0.4f}, {0.4f, 0.02f}, 0.0f), kInk);  // the checker band, drawn under the body edge
      }
    }
    // Added after the cabin so that it covers the cabin's rounded lower corners; lights and wheels
    // then go on top of it.
    c.Add(Box({0.5f, sport ? 0.38f : 0.4f}, {0.42f, sport ? 0.08f : 0.1f}, 0.05f), paint);
    if (cab) c.Add(Box({0.5f, 0.41f}, {0.38f, 0.018f}, 0.0f), kInk);
    c.Add(Box({0.9f, 0.42f}, {0.02f, 0.025f}, 0.01f), Hex("#FFE9A0"));
    c.Add(Box({0.1f, 0.42f}, {0.02f, 0.025f}, 0.01f), kRed);
    Wheel(c, {0.27f, 0.3f}, 0.095f);
    Wheel(c, {0.73f, 0.3f}, 0.095f);
  }
}
void VehiclePicture(Canvas& c, std::string_view model, std::string_view use) {
  if (use == "outline") {
    // Only the edge of the figure, for the locked "who is this?" look.
    Canvas figure;
    Vehicle(figure, model);
    // The stroke follows the union's edge, so windows and the seams between overlapping parts
    // leave no lines inside the figure.
    c.Add(Stroke(figure.Silhouette(), 0.018f), kWhite);
    return;
  }
  if (use == "logo") {
    // The rim keeps a white vehicle apart from its white disc.
    c.Add(Circle({0.5f, 0.5f}, 0.48f), Hex("#C9D3DD"));
    c.Add(Circle({0.5f, 0.5f}, 0.445f), kWhite);
  }
  if (use == "win") c.Add(Box({0.5f, 0.18f}, {0.46f, 0.035f}, 0.035f), WithAlpha(kInk, 0.25f));  // its shadow
  Vehicle(c, model);
}

// A name added here also needs its own branch in Draw, where anything unmatched ends up being
// drawn as a vehicle.
const char* const kNamed[] = {"icon_food", "icon_ride", "icon_cargo", "icon_furniture", "coin", "cash", "timer",
                              "hand", "badge", "sound_on", "sound_off", "vibrate_on", "vibrate_off",
                              "emoji_thumbs_up", "emoji_heart"};
// Draw splits a name at its last underscore, so a use must not contain a second one.
const char* const kVehicleUses[] = {"_shop", "_logo", "_win", "_outline"};
const char* const kFaces[] = {"smile", "grin", "star_eyes", "heart_eyes", "laugh", "wow", "cool"};

bool IsVehicle(std::string_view name) {
  if (!StartsWith(name, "scooter_") && !StartsWith(name, "car_") && !StartsWith(name, "truck_")) return false;
  for (const char* use : kVehicleUses)
    if (EndsWith(name, use) && name.size() > std::string_view(use).size()) return true;
  return false;
}
// Both prefixes lead to the same set of faces. The result points into kFaces and not into `name`,
// so it stays valid after the name is gone; it is empty when nothing matches.
std::string_view FaceKind(std::string_view name) {
  for (std::string_view prefix : {"face_", "emoji_"})
    if (StartsWith(name, prefix))
      for (std::string_view kind : kFaces)
        if (name.substr(prefix.size()) == kind) return kind;
  return {};
}
}  // namespace

bool Knows(std::string_view name) {
  // 9 is the length of the prefix, so "portrait_" alone is refused while any customer name after
  // it is accepted.
  if (StartsWith(name, "portrait_") && name.size() > 9) return true;
  for (const char* n : kNamed)
    if (name == n) return true;
  return !FaceKind(name).empty() || IsVehicle(name);
}

// Returns null for a name that Knows refuses. That test is also what lets the last branch assume a
// vehicle name.
dt::SpritePtr Draw(std::string_view name, int size) {
  if (!Knows(name)) return nullptr;
  Canvas c;
  if (StartsWith(name, "portrait_")) Portrait(c, name.substr(9));
  else if (name == "icon_food") Food(c);
  else if (name == "icon_ride") Ride(c);
  else if (name == "icon_cargo") Cargo(c);
  else if (name == "icon_furniture") Furniture(c);
  else if (name == "coin") Coin(c);
  else if (name == "cash") Cash(c);
  else if (name == "timer") Timer(c);
  else if (name == "hand") Hand(c, false);
  else if (name == "emoji_thumbs_up") Hand(c, true);
  else if (name == "emoji_heart") BigHeart(c);
  else if (name == "badge") Badge(c);
  else if (name == "sound_on" || name == "sound_off") Speaker(c, name == "sound_on");
  else if (name == "vibrate_on" || name == "vibrate_off") Vibrate(c, name == "vibrate_on");
  else if (auto kind = FaceKind(name); !kind.empty()) Face(c, kind);
  else {
    // "car_red_sport_logo" becomes model "car_red_sport" and use "logo". IsVehicle has made sure
    // that there is an underscore to find.
    size_t cut = name.rfind('_');
    VehiclePicture(c, name.substr(0, cut), name.substr(cut + 1));
  }
  // Painted when first shown: the game makes every picture at start-up and shows a few at a time.
  return dt::Sprite::Later(std::string(name), size, size, [c = std::move(c), size] { return c.Paint(size); });
}
}  // namespace icons
