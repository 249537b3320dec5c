#pragma once
// One group of a C3D parameter section (POINT, ANALOG, FORCE_PLATFORM ...) with its parameters in
// file order.

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "fileio/c3d/VC3DParameter.h"

class VC3DGroup {
 public:
  std::string name;
  std::string description;
  int32_t id = 0;  // the group number, 1 to 128
  bool locked = false;
  std::vector<std::unique_ptr<VC3DParameter>> parameters;

  // The first parameter whose name equals name ignoring case, or none.
  const VC3DParameter* FindParameter(std::string_view name) const;
};

// Equality of two names ignoring the case of ASCII letters, as C3D names are compared.
bool C3DNamesEqual(std::string_view a, std::string_view b);
