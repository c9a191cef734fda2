#include <gtest/gtest.h>

#include "fixtures.h"

using namespace dt;
using namespace dt::test;

namespace {
struct Lookup : ::testing::Test, WorldFixture {};

struct Shape : Component {};
struct Round : Shape {};
struct Square : Shape {};
struct Dot final : Round {};
struct Plain : Component {};
struct Pressable {
  virtual ~Pressable() = default;
};
struct Knob : Component, Pressable {};

// Lookups by a base class, by the class itself and by an unrelated one, asked in an order where each
// concrete class is first met under a query that says no: an answer remembered for one class or one
// query must not leak into another.
TEST_F(Lookup, EachQueryFindsTheFirstComponentOfItsTypeWhateverWasAskedBefore) {
  auto* a = world.CreateGameObject("a");
  Plain* plain = a->AddComponent<Plain>();
  Dot* dot = a->AddComponent<Dot>();
  Square* square = a->AddComponent<Square>();
  auto* b = world.CreateGameObject("b");
  Knob* knob = b->AddComponent<Knob>();
  Round* round = b->AddComponent<Round>();

  struct Case {
    const char* query;
    GameObject* on;
    Component* expected;
    Component* (*find)(GameObject&);
  };
  const Case cases[] = {
      {"Square on a", a, square, [](GameObject& g) -> Component* { return g.GetComponent<Square>(); }},
      {"Round on a", a, dot, [](GameObject& g) -> Component* { return g.GetComponent<Round>(); }},
      {"Shape on a", a, dot, [](GameObject& g) -> Component* { return g.GetComponent<Shape>(); }},
      {"Plain on a", a, plain, [](GameObject& g) -> Component* { return g.GetComponent<Plain>(); }},
      {"Dot on b", b, nullptr, [](GameObject& g) -> Component* { return g.GetComponent<Dot>(); }},
      {"Round on b", b, round, [](GameObject& g) -> Component* { return g.GetComponent<Round>(); }},
      {"Shape on b", b, round, [](GameObject& g) -> Component* { return g.GetComponent<Shape>(); }},
      {"Square on b", b, nullptr, [](GameObject& g) -> Component* { return g.GetComponent<Square>(); }},
      {"Dot on a", a, dot, [](GameObject& g) -> Component* { return g.GetComponent<Dot>(); }},
      {"Plain on b", b, nullptr, [](GameObject& g) -> Component* { return g.GetComponent<Plain>(); }},
  };
  for (int pass = 0; pass < 2; ++pass)  // the second pass reads what the first one learnt
    for (const Case& c : cases) EXPECT_EQ(c.find(*c.on), c.expected) << c.query << ", pass " << pass;

  // A class that is also something other than a component is found through that side too.
  EXPECT_EQ(b->GetComponent<Pressable>(), static_cast<Pressable*>(knob));
  EXPECT_EQ(a->GetComponent<Pressable>(), nullptr);

  const std::vector<Shape*> shapes = a->GetComponents<Shape>();
  ASSERT_EQ(shapes.size(), 2u);
  EXPECT_EQ(shapes[0], dot);
  EXPECT_EQ(shapes[1], square);
}

TEST_F(Lookup, ADestroyedComponentIsNotFoundAndTheNextOneIs) {
  auto* go = world.CreateGameObject("go");
  Round* first = go->AddComponent<Round>();
  Dot* second = go->AddComponent<Dot>();
  auto* child = world.CreateGameObject("child", &go->transform());
  ASSERT_EQ(child->GetComponentInParent<Round>(), first);
  world.Destroy(first);
  EXPECT_EQ(go->GetComponent<Round>(), second);
  EXPECT_EQ(child->GetComponentInParent<Shape>(), second);
  EXPECT_EQ(go->GetComponents<Round>(), std::vector<Round*>{second});
}
}  // namespace
