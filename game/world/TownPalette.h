#pragma once
// The town's colours, chosen to read on a small bright screen: saturated enough to tell apart under
// the flat sun, never so dark that the lit and the shaded faces of a wall look the same.
#include <array>

#include "engine/core/Math.h"

namespace town::palette {
using dt::Color;

inline const Color kSky = Color::Hex("#5FB8F5");  // camera background: the sky's zenith
inline const Color kGrass = Color::Hex("#8CCB5E");
inline const Color kParkGrass = Color::Hex("#7DC257");
inline const Color kAsphalt = Color::Hex("#5A5F6B");
inline const Color kLaneMark = Color::Hex("#F4F1E6");
inline const Color kPavement = Color::Hex("#D9D3C7");
inline const Color kPath = Color::Hex("#E6D9B8");
inline const Color kWater = Color::Hex("#4FB3E8");
inline const Color kWaterLight = Color::Hex("#8FD3F4");
inline const Color kStone = Color::Hex("#A89F93");
inline const Color kBallast = Color::Hex("#9A8F84");
inline const Color kSleeper = Color::Hex("#7A5A3E");
inline const Color kRail = Color::Hex("#C9CED6");
inline const Color kRailing = Color::Hex("#F2F2F2");
inline const Color kWindow = Color::Hex("#56759A");
inline const Color kGlass = Color::Hex("#7FB2D9");
inline const Color kDoor = Color::Hex("#6B4A33");
inline const Color kTrunk = Color::Hex("#8A5E3B");
inline const Color kLeaves = Color::Hex("#4FA64A");
inline const Color kLeavesLight = Color::Hex("#6CC25A");
inline const Color kLeavesDark = Color::Hex("#3D8C45");
inline const Color kMetal = Color::Hex("#5C6470");
inline const Color kLampGlow = Color::Hex("#FFF2B0");
inline const Color kWood = Color::Hex("#B07A4A");
inline const Color kRoofFlat = Color::Hex("#C8C2B8");

// Pastel walls; buildings pick from these by their own seed.
inline const std::array<Color, 10> kWalls = {
    Color::Hex("#F6C6C2"), Color::Hex("#F9DFA6"), Color::Hex("#BFE3C8"), Color::Hex("#BFD8F2"),
    Color::Hex("#E6D2F0"), Color::Hex("#F7E9D2"), Color::Hex("#FAD4B0"), Color::Hex("#CDE8E3"),
    Color::Hex("#F2F0EA"), Color::Hex("#E9C9A8")};
// Pitched roofs: terracotta, slate, moss, plum, sand.
inline const std::array<Color, 5> kRoofs = {Color::Hex("#D0604A"), Color::Hex("#5E6B7D"), Color::Hex("#6F8F5A"),
                                            Color::Hex("#8C5A73"), Color::Hex("#C99A5B")};
// Shop awnings and signs.
inline const std::array<Color, 6> kAccents = {Color::Hex("#E2574C"), Color::Hex("#F2B134"), Color::Hex("#3FA7D6"),
                                              Color::Hex("#59B36B"), Color::Hex("#A66CC9"), Color::Hex("#F27BA6")};
}  // namespace town::palette
