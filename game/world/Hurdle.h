#pragma once
// Crossing traffic, trains and pedestrians that end a level on contact.
// TODO: filled in with the traffic hurdles.
#include "engine/scene/Component.h"

class Hurdle : public dt::Component {};
