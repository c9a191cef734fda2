// The town builder: budgets on the shipped levels, room left for other builders' buildings, props
// the vehicle can hit, faces the renderer will not cull, odd layouts, and a town that is built only
// for the level that is shown.
#include <gtest/gtest.h>

#include <algorithm>
#include <set>

#include "engine/core/Log.h"
#include "engine/core/Random.h"
#include "engine/core/Time.h"
#include "engine/fx/MeshRenderer.h"
#include "engine/harness/Harness.h"
#include "engine/physics/Collider.h"
#include "engine/scene/GameObject.h"
#include "engine/scene/World.h"
#include "game/content/ContentLoader.h"
#include "game/flow/GameManger.h"
#include "game/scene/GameScene.h"
#include "game/world/TownBuilder.h"
#include "game/world/TownModels.h"

using namespace dt;

namespace {

const content::GameContent& Shipped() {
  static const content::GameContent c = [] {
    auto loaded = content::LoadAllContent(content::ContentDir());
    EXPECT_TRUE(loaded) << loaded.error;
    return loaded ? *loaded : content::GameContent{};
  }();
  return c;
}

std::vector<const content::LevelData*> ShippedLevels() {
  std::vector<const content::LevelData*> out;
  for (const auto& l : Shipped().levels) out.push_back(&l);
  for (const auto& l : Shipped().fuelLevels) out.push_back(&l);
  return out;
}

// One 3 x 3 grid town with a block of each kind, the way the level generator lays them out.
content::LevelData SmallLevel() {
  content::LevelData level;
  level.name = "small";
  level.seed = 7;
  content::Town& t = level.town;
  t.origin = Vector3(0);
  t.blockSize = 36;
  t.columns = t.rows = 3;
  const char* kinds[] = {"residential", "commercial", "park"};
  for (int i = 0; i < 3; ++i)
    for (int j = 0; j < 3; ++j)
      t.blocks.push_back({Vector3(18 + 36 * i, 0, 18 + 36 * j), Vector3(28, 0.2f, 28), kinds[(i + j) % 3]});
  return level;
}

struct Counts {
  int renderers = 0;
  int batches = 0;       // distinct meshes drawn: shared meshes are instanced into one call
  size_t vertices = 0;   // every drawn instance counts
  int props = 0;
};

Counts Count(GameObject& town) {
  Counts c;
  std::set<const Mesh*> meshes;
  for (MeshRenderer* r : town.GetComponentsInChildren<MeshRenderer>()) {
    const MeshFilter* f = r->GetComponent<MeshFilter>();
    if (!f || !f->mesh) continue;
    ++c.renderers;
    c.vertices += f->mesh->VertexCount();
    if (meshes.insert(f->mesh.get()).second) c.batches += int(std::max<size_t>(1, f->mesh->submeshes.size()));
  }
  for (BoxCollider* b : town.GetComponentsInChildren<BoxCollider>()) c.props += b->gameObject().CompareTag("props");
  return c;
}

class TownTest : public ::testing::Test {
 protected:
  void SetUp() override { Time::Reset(); }
  // The level object as the scene makes it: built hidden, its town added, then shown.
  GameObject* Show(const content::LevelData& data) {
    GameObject* level = world_.CreateGameObject(data.name);
    level->SetActive(false);
    town_ = town::BuildTown(world_, level->transform(), data);
    level->SetActive(true);
    return level;
  }
  World world_;
  GameObject* town_ = nullptr;
};

TEST_F(TownTest, EveryShippedLevelsTownStaysWithinItsBudget) {
  ASSERT_FALSE(ShippedLevels().empty());
  for (const content::LevelData* level : ShippedLevels()) {
    SCOPED_TRACE(level->file);
    GameObject* go = Show(*level);
    const Counts c = Count(*town_);
    // The town may take most, not all, of a level's 300 draw calls: vehicle, dots, traffic and
    // customers come on top. Vertices stay at a size a phone draws every frame with ease.
    EXPECT_LE(c.batches, 160);
    EXPECT_LE(c.vertices, size_t(250000));
    EXPECT_EQ(c.props, int(level->town.props.size()));
    EXPECT_GE(c.renderers, int(level->town.blocks.size()));
    world_.Destroy(go);
    world_.RunFrame(1.0 / 30);
  }
}

TEST_F(TownTest, NoFillerBuildingStandsWhereAnotherBuilderPutsOne) {
  // Pick-up and drop-off buildings, a building spot and a station, in residential, commercial and
  // park blocks.
  content::LevelData level = SmallLevel();
  content::PassengerData p;
  p.pickBuilding.position = Vector3(18, 0, 13);   // south face of the first residential block
  p.dropBuilding.position = Vector3(36 + 13, 0, 18);  // west face of a commercial block
  level.passengers.push_back(p);
  p.pickBuilding.position = Vector3(18, 0, 72 + 10);  // both in parks, close to the hedges
  p.dropBuilding.position = Vector3(90, 0, 10);
  level.passengers.push_back(p);
  level.buildingSpots.push_back({Vector3(90, 0, 59), 0, {"house_blue"}});
  content::FuelStationData station;
  station.position = Vector3(54, 0, 72 + 13);  // south face of a residential block
  level.fuelStation = station;

  const town::TownPlan plan = town::PlanOf(level);
  const auto meshes = town::TownMeshesOf(plan);
  ASSERT_EQ(plan.keepClear.size(), 6u);
  auto tallest = [&](const Vector3& at, float radius) {
    float top = 0;
    for (const MeshRef& m : meshes->blocks)
      for (const Vector3& v : m->positions)
        if (glm::length(Vector2(v.x - at.x, v.z - at.z)) < radius) top = std::max(top, v.y);
    return top;
  };
  for (const town::KeepClear& k : plan.keepClear) {
    SCOPED_TRACE(testing::Message() << "kept clear at " << k.position.x << "," << k.position.z);
    // Only pavement and lawn (below half a metre) where the other building goes.
    EXPECT_LT(tallest(k.position, k.radius - 1.5f), 0.5f);
  }
  // The same places hold filler buildings when nobody claims them.
  const auto open = town::TownMeshesOf(town::PlanOf(SmallLevel()));
  float tallestOpen = 0;
  for (const MeshRef& m : open->blocks)
    for (const Vector3& v : m->positions)
      if (glm::length(Vector2(v.x - 18, v.z - 13)) < 5) tallestOpen = std::max(tallestOpen, v.y);
  EXPECT_GT(tallestOpen, 3.0f);
}

TEST_F(TownTest, TheTownAppearsWhenItsLevelIsFirstShownAndOnlyOnce) {
  const content::LevelData level = SmallLevel();
  GameObject* root = world_.CreateGameObject("small");
  root->SetActive(false);
  GameObject* go = town::BuildTown(world_, root->transform(), level);
  EXPECT_EQ(go->transform().childCount(), 0);
  root->SetActive(true);
  const int children = go->transform().childCount();
  EXPECT_GE(children, 3);  // roads, blocks, props at least
  EXPECT_EQ(Count(*go).renderers, 1 + 9 + 4);  // roads, nine blocks, the outskirts' four sides
  root->SetActive(false);
  root->SetActive(true);
  EXPECT_EQ(go->transform().childCount(), children);

  // A second town of the same level reuses the meshes the first one made.
  GameObject* again = town::BuildTown(world_, root->transform(), level);
  EXPECT_EQ(again->transform().Find("Roads")->gameObject().GetComponent<MeshFilter>()->mesh,
            go->transform().Find("Roads")->gameObject().GetComponent<MeshFilter>()->mesh);
}

TEST(TownSceneTest, TheShownLevelOfTheGameSceneHasItsTown) {
  GameManger::isDayComplete = false;
  GameManger::isNewPurchase = false;
  Harness h;
  h.RegisterScene("Game", BuildGameScene);
  h.LoadScene("Game");
  h.Step(3);
  ASSERT_TRUE(GameManger::instance);
  int built = 0;
  for (auto* levels : {&GameManger::instance->levels, &GameManger::instance->fuelLevels})
    for (const Handle<GameObject>& level : *levels) {
      if (!level) continue;  // not the level being played: still content
      ++built;
      EXPECT_TRUE(level->activeInHierarchy()) << level->name;
      Transform* t = level->transform().Find("Town");
      ASSERT_TRUE(t) << level->name;
      EXPECT_GT(t->childCount(), 0) << level->name;
    }
  EXPECT_EQ(built, 1);
  GameManger::isDayComplete = false;
  GameManger::isNewPurchase = false;
}

TEST_F(TownTest, PropsAreSolidTaggedAndPlacedAsTheContentSays) {
  content::LevelData level = SmallLevel();
  level.town.props = {{"tree_round", Vector3(5, 0, 40), 90, 2},
                      {"bench", Vector3(40, 0, 5), 0, 1},
                      {"unicorn_statue", Vector3(41, 0, 77), 0, 1}};
  LogCapture log;
  Show(level);
  std::vector<GameObject*> props;
  for (BoxCollider* b : town_->GetComponentsInChildren<BoxCollider>()) props.push_back(&b->gameObject());
  ASSERT_EQ(props.size(), 3u);
  for (size_t i = 0; i < props.size(); ++i) {
    SCOPED_TRACE(level.town.props[i].model);
    GameObject& go = *props[i];
    EXPECT_EQ(go.tag, "props");
    EXPECT_FALSE(go.GetComponent<BoxCollider>()->isTrigger);
    EXPECT_NEAR(glm::distance(go.transform().position(), level.town.props[i].position), 0, 1e-4f);
    EXPECT_NEAR(go.transform().lossyScale().x, level.town.props[i].scale, 1e-4f);
    ASSERT_TRUE(go.GetComponent<MeshFilter>()->mesh);
    EXPECT_GT(go.GetComponent<MeshFilter>()->mesh->VertexCount(), 0u);
  }
  // Turned as asked: the tree's +z now points along +x.
  EXPECT_NEAR(props[0]->transform().forward().x, 1, 1e-4f);
  // The collider stands on the ground and covers the trunk.
  const Bounds trunk = props[0]->GetComponent<BoxCollider>()->bounds();
  EXPECT_NEAR(trunk.min().y, 0, 1e-3f);
  EXPECT_TRUE(trunk.Contains(Vector3(5, 1, 40)));
  // An unknown model is told once and stands in as a plain post.
  int told = 0;
  for (const LogLine& l : log.lines()) told += l.text.find("unicorn_statue") != std::string::npos;
  EXPECT_EQ(told, 1);
  EXPECT_TRUE(log.ContainsSubstring("no prop model named \"unicorn_statue\""));
}

TEST_F(TownTest, BuildingSpotsShowOneOfTheirAlternatives) {
  content::LevelData level = SmallLevel();
  level.buildingSpots = {{Vector3(18, 0, 13), 180, {"house_pink", "apartments_tan", "shop_corner"}},
                         {Vector3(90, 0, 59), 0, {}},
                         {Vector3(54, 0, 95), 90, {"cottage_white"}}};
  Show(level);

  auto shown = [](GameObject& town) {
    std::vector<std::string> names;
    Transform* spots = town.transform().Find("BuildingSpots");
    for (Transform* spot : spots->children()) {
      int active = 0;
      std::string name;
      for (Transform* b : spot->children())
        if (b->gameObject().activeSelf()) ++active, name = b->gameObject().name;
      EXPECT_LE(active, 1);
      names.push_back(name);
    }
    return names;
  };
  const std::vector<std::string> first = shown(*town_);
  ASSERT_EQ(first.size(), 3u);
  EXPECT_FALSE(first[0].empty());
  EXPECT_EQ(first[1], "");  // a spot without alternatives stays empty
  EXPECT_EQ(first[2], "cottage_white");
  // The alternatives are the spot's children, every one there to choose from.
  EXPECT_EQ(town_->transform().Find("BuildingSpots")->GetChild(0)->childCount(), 3);
}

// Front faces are the ones the renderer draws: a face wound against its normal would vanish.
void ExpectFacesMatchNormals(const Mesh& m) {
  std::string why;
  ASSERT_TRUE(m.Validate(&why)) << why;
  int wrong = 0;
  for (size_t i = 0; i + 2 < m.indices.size(); i += 3) {
    const Vector3 &a = m.positions[m.indices[i]], &b = m.positions[m.indices[i + 1]], &c = m.positions[m.indices[i + 2]];
    const Vector3 n = glm::cross(b - a, c - a);
    if (glm::length(n) < 1e-8f) continue;  // degenerate slivers show nothing either way
    wrong += glm::dot(n, m.normals[m.indices[i]]) <= 0;
  }
  EXPECT_EQ(wrong, 0) << m.name;
}

TEST_F(TownTest, EveryFaceIsWoundTheWayItsNormalPoints) {
  // A level with a canal, bridges and a railway, and every model the content names.
  const content::LevelData* withStrips = nullptr;
  for (const content::LevelData* l : ShippedLevels())
    if (!l->town.water.empty() && !l->town.railways.empty()) withStrips = l;
  ASSERT_TRUE(withStrips) << "no shipped level has both a canal and a railway";
  const auto meshes = town::TownMeshesOf(town::PlanOf(*withStrips));
  ASSERT_TRUE(meshes->water && meshes->railway);
  for (const MeshRef& m : {meshes->roads, meshes->water, meshes->railway}) ExpectFacesMatchNormals(*m);
  for (const MeshRef& m : meshes->blocks) ExpectFacesMatchNormals(*m);
  for (const char* prop : {"tree_round", "tree_cone", "street_lamp", "bench", "hydrant", "bin", "mailbox", "bush", "fountain"})
    ExpectFacesMatchNormals(*town::PropMesh(prop));
  std::set<std::string> buildings;
  for (const content::LevelData* l : ShippedLevels()) {
    for (const auto& s : l->buildingSpots) buildings.insert(s.buildings.begin(), s.buildings.end());
    for (const auto& p : l->passengers) {
      buildings.insert(p.dropBuilding.model);
      for (const auto& m : p.pickBuilding.models) buildings.insert(m.buildingModel);
    }
  }
  LogCapture log;
  for (const std::string& b : buildings) ExpectFacesMatchNormals(*town::BuildingMesh(b));
  ExpectFacesMatchNormals(*town::FuelStationMesh());
  // The town knows every building the content names.
  EXPECT_FALSE(log.ContainsSubstring("no building model named")) << log.lines().front().text;
}

TEST_F(TownTest, OddLayoutsBuildValidMeshesWithoutErrors) {
  struct Case {
    const char* name;
    void (*edit)(content::Town&);
  } cases[] = {
      {"no blocks at all", [](content::Town& t) { t.blocks.clear(); }},
      {"one block the size of a road", [](content::Town& t) { t.blocks = {{Vector3(18, 0, 18), Vector3(8, 0.2f, 8), "residential"}}; }},
      {"pavements wider than the block", [](content::Town& t) { t.sidewalkWidth = 20; }},
      {"a canal of no length", [](content::Town& t) { t.water = {{Vector3(50, 0, 0), Vector3(50, 0, 0), 10}}; }},
      {"a railway of no width across the town",
       [](content::Town& t) { t.railways = {{Vector3(-40, 0, 50), Vector3(150, 0, 50), 0}}; }},
      {"bridge decks without a canal", [](content::Town& t) { t.bridgeDecks = {{Vector3(36, 0, 50), Vector3(12, 0.6f, 18)}}; }},
      {"an unknown block kind", [](content::Town& t) { t.blocks[0].kind = "moon_base"; }},
      // The format allows a 1000 x 1000 grid and strips of ten thousand kilometres: drawn plainer,
      // never hanging on millions of markings and sleepers.
      {"the largest grid and endless strips",
       [](content::Town& t) {
         t.columns = t.rows = 1000;
         t.railways = {{Vector3(50, 0, -5e6f), Vector3(50, 0, 5e6f), 4}};
         t.water = {{Vector3(-5e6f, 0, 60), Vector3(5e6f, 0, 60), 10}};
       }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    content::LevelData level = SmallLevel();
    level.name = c.name;
    c.edit(level.town);
    LogCapture log;
    const auto meshes = town::TownMeshesOf(town::PlanOf(level));
    EXPECT_LT(meshes->VertexCount(), size_t(400000));
    for (const MeshRef& m : meshes->blocks) ExpectFacesMatchNormals(*m);
    for (const MeshRef& m : {meshes->roads, meshes->water, meshes->railway})
      if (m) ExpectFacesMatchNormals(*m);
    for (const LogLine& l : log.lines()) EXPECT_NE(l.level, LogLevel::Error) << l.text;
  }
}

}  // namespace
