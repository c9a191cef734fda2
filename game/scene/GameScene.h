#pragma once
// The scene "Game": every object, panel and widget the controllers expect, with the scene values
// filled from content/. The whole game lives in this one scene, rebuilt on every load.
namespace dt {
class World;
}

// Builds the scene into `world` (called by the scene loader; objects wake when it returns).
void BuildGameScene(dt::World& world);
// Registers "Game" with the world's scene loader.
void RegisterGameScenes(dt::World& world);
