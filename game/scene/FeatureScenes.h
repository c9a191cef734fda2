#pragma once
// The scene "Game" is assembled from one builder per feature, each in its own file, so that a
// feature's panels, widgets and world objects live beside each other and away from the rest.
// The per-level builders run whenever a level is built (hidden; only the level being played is),
// the screen builders once per scene, when the shared controllers, the HUD and the main panels exist.
namespace dt {
class World;
class GameObject;
class Canvas;
class UiBuilder;
}  // namespace dt
namespace dt::content {
struct GameContent;
struct LevelData;
}  // namespace dt::content
class GameManger;

// What the screen builders get: the shared controllers and panels are reachable through `gm`
// (menuPanel, gameplayPanel, levelWinPanel, ...) and the controllers' static instances.
struct SceneContext {
  dt::World& world;
  GameManger& gm;
  const dt::content::GameContent& content;
  dt::Canvas& canvas;  // the screen canvas every panel hangs under
};

// What the per-level builders get; `level` is the level's root object (hidden while building).
struct LevelContext {
  dt::World& world;
  GameManger& gm;
  const dt::content::LevelData& data;
  dt::GameObject& level;
};

namespace shop_scene {
void BuildShop(const SceneContext& ctx);  // garage, shop buttons, upgrades, gift vehicle, gift panel
}
namespace health_scene {
void BuildHealth(const SceneContext& ctx);  // health icons, maintenance, the revive glow
// The home screen's repair button and the broken-vehicle notice, made where the home screen lays out
// its controls and panels.
dt::GameObject* BuildRepairButton(dt::UiBuilder& ui, GameManger& gm, dt::GameObject* menu);
dt::GameObject* BuildMaintenanceNotice(dt::UiBuilder& ui, dt::Canvas* canvas);
}  // namespace health_scene
namespace hazard_scene {
void BuildLevelHazards(const LevelContext& ctx);  // crossing traffic, trains, civilians, buildings
void BuildHazards(const SceneContext& ctx);
}  // namespace hazard_scene
namespace day_scene {
void BuildLevelFuel(const LevelContext& ctx);  // the fuel station of a fuel level
void BuildDay(const SceneContext& ctx);        // day bar, day summary, fuel widgets, level progress
}  // namespace day_scene
namespace onboarding_scene {
void BuildOnboarding(const SceneContext& ctx);  // tutorial, name, welcome, win celebration, daily reward
void BuildLevelWinEffect(const LevelContext& ctx);  // the fireworks at a normal level's last drop-off
}
namespace ads_scene {
void BuildAds(const SceneContext& ctx);  // the ad service and its stand-in ad screens
}
namespace feel_scene {
void BuildLevelFeel(const LevelContext& ctx);  // drift zones and other per-level effects
void BuildFeel(const SceneContext& ctx);       // cameras, vehicle effects, rating and comments
}  // namespace feel_scene
