#pragma once
// Checks that a level is playable the way the game reads it: everything the vehicle must touch lies on
// the route, the counts are what the rules expect, stops come in driving order, and every hurdle's own
// path crosses the route. Distances to the route are measured on the ground (x and z only).
#include <filesystem>
#include <string>
#include <vector>

#include "game/content/ContentTypes.h"

namespace dt::levelcheck {

struct Problem {
  std::string file;     // as the level names itself (relative to the content folder)
  std::string object;   // field path of the object, with its name: "dotGroups[2] (dots_02).dots[5]"
  std::string message;  // what is wrong, with the numbers that show it
  std::string Text() const { return file + ": " + object + ": " + message; }
};

struct Options {
  float tolerance = 2.0f;  // metres an on-route object may stand from the route's centre line
};

// Every problem of one level, in file order; empty when the level is clean.
std::vector<Problem> CheckLevel(const content::LevelData& level, const Options& options = {});

// Plays the level sequence as a player who buys nothing: owns vehicle 0 and what the level-win gifts
// hand over, and before each of the first `levels` levels must own a vehicle that level lets start.
// The gifts are counted by won levels, so the day table (where the fuel levels fall) does not matter.
std::vector<Problem> CheckVehicleGates(const content::VehicleCatalogue& catalogue, int levels = 40);

struct Report {
  int levelsChecked = 0;
  std::vector<Problem> problems;
  std::vector<std::string> unreadable;  // loader messages of files that could not be read
  // 0 clean, 1 problems found, 2 some input could not be read.
  int ExitCode() const { return !unreadable.empty() ? 2 : (problems.empty() ? 0 : 1); }
};

// Loads the content folder (catalogue, characters, days, settings, the levels list and every level in
// it) and checks each level; a file that does not load is reported, the rest are still checked.
Report CheckContent(const std::filesystem::path& dir, const Options& options = {});
// Checks the given level files one by one.
Report CheckFiles(const std::vector<std::filesystem::path>& files, const Options& options = {});

}  // namespace dt::levelcheck
