#pragma once
// One normalisation scheme: how a gait cycle is cut out of a trial (the event kinds that start
// and end it), the colours of its left, right and default traces, and the scheme that follows.

#include <cstdint>
#include <string>

#include "platform/base/Color.h"

struct SNormInfo {
  // Event kinds; any other value shows as "Foot Contact".
  static constexpr int32_t kGeneral = 0;
  static constexpr int32_t kFootContact = 1;
  static constexpr int32_t kFootOff = 2;

  std::string name;
  int32_t start_event = kFootContact;
  int32_t end_event = kFootContact;
  plat::Color left_colour = 0;
  plat::Color right_colour = 0;
  plat::Color default_colour = 0;
  std::string next_cycle;

  bool operator==(const SNormInfo&) const = default;
};
