/*
 * Looks up parameters by a linear search that ignores ASCII case.
 */
#include "fileio/c3d/VC3DGroup.h"

bool C3DNamesEqual(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (size_t i = 0; i < a.size(); ++i) {
    char x = a[i];
    char y = b[i];
    // Only a to z are folded, independent of the locale; other bytes, such as those of accented
    // letters, must match exactly.
    if (x >= 'a' && x <= 'z') x = static_cast<char>(x - 'a' + 'A');
    if (y >= 'a' && y <= 'z') y = static_cast<char>(y - 'a' + 'A');
    if (x != y) return false;
  }
  return true;
}

const VC3DParameter* VC3DGroup::FindParameter(std::string_view wanted) const {
  for (const auto& parameter : parameters) {
    if (C3DNamesEqual(parameter->name, wanted)) return parameter.get();
  }
  return nullptr;
}
