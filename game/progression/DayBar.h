#pragma once
// The day bar of the home screen. Building it tells the game controller how many levels the
// current day has (GameManger::_checkDay), which the win sequence needs to end a day.
// TODO: filled in with the day cycle: indicators, labels, fuel-day widgets, LoadInerLvlPref.
#include "engine/scene/Component.h"

class DayBar : public dt::Component {
 public:
  bool isItselfStart = true;  // build when the scene starts

  void Start() override;
  // Starts day 1 on a fresh install and reads the day's level count from the day table.
  void InstantiateLvl_ICC();

 private:
  int currentDay = 0;
  int fetchedDayDatalvl = 0;
};
