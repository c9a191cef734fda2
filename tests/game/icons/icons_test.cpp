/*
 * Checks the pictures the game looks up by name: that names in use give a real drawing, that
 * unknown ones do not, and that size, colour and edges come out right. Two entry points are
 * exercised. icons::Draw gives null for the unknown names tried here, while scene_assets::Picture
 * takes a fallback shape and still returns a sprite, with that shape and no pixels. The names come
 * both from a list built here and from the loaded content, so a content entry without a drawing
 * fails a test.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "game/content/ContentLoader.h"
#include "game/scene/Icons.h"
#include "game/scene/SceneAssets.h"

using namespace dt;

namespace {
// Every picture name the game asks for: the fixed ones the scenes use and the ones content/ names.
std::vector<std::string> NamesInUse() {
  std::vector<std::string> names = {"icon_food", "icon_ride", "icon_cargo", "icon_furniture", "coin", "cash",
                                    "timer", "hand", "badge", "sound_on", "sound_off", "vibrate_on",
                                    "vibrate_off", "face_smile", "face_grin", "face_star_eyes", "face_heart_eyes",
                                    "emoji_thumbs_up", "emoji_laugh", "emoji_wow", "emoji_heart", "emoji_cool"};
  for (const char* who : {"maya", "theo", "lina", "omar", "greta", "ravi", "noor", "felix", "ines", "kenji"})
    names.push_back(std::string("portrait_") + who);
  // Nine models times four uses give 36 names, such as "car_van_white_logo". With the 22 fixed
  // names and ten portraits the list holds 68.
  for (const char* model : {"scooter_red", "scooter_blue", "car_yellow_cab", "scooter_green", "car_sedan_blue",
                            "car_sport_red", "car_van_white", "truck_box_orange", "truck_furniture_green"})
    for (const char* use : {"_shop", "_logo", "_win", "_outline"}) names.push_back(std::string(model) + use);
  return names;
}

// Counts pixels with alpha above one half. The sprite must have pixels and a size above zero, or
// the division has no meaning, so the caller asserts hasPixels first.
float OpaqueShare(const Sprite& s) {
  int opaque = 0;
  for (int y = 0; y < s.height; ++y)
    for (int x = 0; x < s.width; ++x) opaque += s.PixelAt(x, y).a > 0.5f;
  return float(opaque) / float(s.width * s.height);
}
}  // namespace

TEST(Icons, EveryNameInUseIsDrawnNotAPlainShape) {
  for (const auto& name : NamesInUse()) {
    SCOPED_TRACE(name);
    SpritePtr s = scene_assets::Picture(name, SpriteShape::Circle);
    ASSERT_TRUE(s);
    // Circle was only the fallback, so a shape of None shows that a drawing was found for the
    // name.
    EXPECT_EQ(s->shape, SpriteShape::None);
    ASSERT_TRUE(s->hasPixels());
    EXPECT_EQ(s->width, 128);
    EXPECT_EQ(s->height, 128);
    // Something is drawn, but it is not a filled square either.
    float share = OpaqueShare(*s);
    // Of 16384 pixels, about 492 must be opaque at the least and about 15564 at the most.
    EXPECT_GT(share, 0.03f);
    EXPECT_LT(share, 0.95f);
    // The corners lie outside every figure.
    for (auto [x, y] : {std::pair{0, 0}, {127, 0}, {0, 127}, {127, 127}}) EXPECT_EQ(s->PixelAt(x, y).a, 0.0f);
  }
}

TEST(Icons, ContentNamesAreAllKnown) {
  auto loaded = content::LoadAllContent();
  ASSERT_TRUE(loaded.ok()) << loaded.error;
  const content::GameContent& c = *loaded;
  std::vector<std::string> names;
  for (const auto& ch : c.characters) names.push_back(ch.profilePic);
  for (const auto& car : c.vehicles.cars)
    for (const char* use : {"_shop", "_logo", "_win", "_outline"}) names.push_back(car.vehicle + use);
  for (const auto& kind : c.settings.orderBoard.orderData) names.push_back(kind.pickUpImage);
  for (const auto& face : c.settings.passenger.happyFace) names.push_back(face);
  for (const auto& e : c.settings.comments.emoji) names.push_back(e);
  // An empty list would let the loop below pass without checking a single name.
  ASSERT_FALSE(names.empty());
  for (const auto& name : names) EXPECT_TRUE(icons::Knows(name)) << name;
}

TEST(Icons, UnknownNamesKeepTheirShape) {
  // Near misses matter here: "portrait_" has a known prefix but no person, and "bus_red_shop" a
  // known ending but no such model.
  for (const char* name : {"", "portrait_", "something_new", "bus_red_shop", "car_red", "face_sad"}) {
    SCOPED_TRACE(name);
    EXPECT_FALSE(icons::Knows(name));
    EXPECT_EQ(icons::Draw(name), nullptr);
    SpritePtr s = scene_assets::Picture(name, SpriteShape::Ring);
    EXPECT_EQ(s->shape, SpriteShape::Ring);
    EXPECT_FALSE(s->hasPixels());
  }
}

TEST(Icons, PortraitsDependOnlyOnTheName) {
  SpritePtr maya = icons::Draw("portrait_maya"), again = icons::Draw("portrait_maya");
  ASSERT_TRUE(maya && again);
  // Compares the pixel contents of two separate draws, so a picture that varied from call to call
  // would fail.
  EXPECT_EQ(maya->pixels(), again->pixels());
  int differing = 0;
  for (const char* other : {"portrait_theo", "portrait_lina", "portrait_kenji"}) {
    SpritePtr s = icons::Draw(other);
    ASSERT_TRUE(s);
    differing += s->pixels() != maya->pixels();
  }
  EXPECT_EQ(differing, 3);
}

TEST(Icons, CoinIsMostlyYellow) {
  SpritePtr coin = icons::Draw("coin");
  ASSERT_TRUE(coin);
  int opaque = 0, yellow = 0;
  for (int y = 0; y < coin->height; ++y)
    for (int x = 0; x < coin->width; ++x) {
      Color c = coin->PixelAt(x, y);
      // Faint rim pixels are left out, since their colour says little about the face of the coin.
      if (c.a < 0.5f) continue;
      ++opaque;
      yellow += c.r > 0.75f && c.g > 0.55f && c.b < 0.35f;
    }
  ASSERT_GT(opaque, 0);
  EXPECT_GT(float(yellow) / float(opaque), 0.8f);
}

TEST(Icons, OutsideTheDiscIsTransparentAndEdgesAreSmooth) {
  // Portraits are cut to a disc of radius 0.48 about the centre.
  SpritePtr s = icons::Draw("portrait_omar");
  ASSERT_TRUE(s);
  int partial = 0;
  for (int y = 0; y < s->height; ++y)
    for (int x = 0; x < s->width; ++x) {
      // Measures from the pixel's centre in units of the picture's width: x = 0 gives 0.5 / 128 -
      // 0.5, about -0.496.
      float dx = (x + 0.5f) / 128 - 0.5f, dy = (y + 0.5f) / 128 - 0.5f;
      float r = std::sqrt(dx * dx + dy * dy);
      float a = s->PixelAt(x, y).a;
      // One pixel is 1/128, about 0.0078. Radii between roughly 0.472 and 0.488 are left unchecked
      // because the smooth rim lies there.
      if (r > 0.48f + 1.0f / 128) { EXPECT_EQ(a, 0.0f) << x << "," << y; }
      if (r < 0.48f - 1.0f / 128) { EXPECT_EQ(a, 1.0f) << x << "," << y; }
      partial += a > 0.05f && a < 0.95f;
    }
  EXPECT_GT(partial, 50);  // anti-aliased rim, not a stair-stepped one
}

TEST(Icons, SizeFollowsTheRequest) {
  SpritePtr small = icons::Draw("timer", 32);
  ASSERT_TRUE(small);
  EXPECT_EQ(small->width, 32);
  // Four values for each pixel: 32 * 32 * 4 = 4096.
  EXPECT_EQ(small->pixels().size(), size_t(32 * 32 * 4));
}
