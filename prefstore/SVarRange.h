#pragma once
// One entry of the variable-range list: how a named variable is shown (axis range, component
// label, positive/negative wording, default graph title), or the range of a subject measurement.

#include <cstdint>
#include <string>

#include "prefstore/SRange.h"

struct SVarRange {
  std::string name;  // without the leading "$" of the file
  std::string component_description;
  std::string pos_neg;  // positive wording, "/", negative wording
  SRange range;
  std::string default_graph_title;
  int32_t subject_measurement = 0;  // 1 for the range of a subject measurement
};
