/*
 * Reads the list of child types as text and walks it one number at a time; the caller holds the
 * cursor, so a walk leaves no state in the object.
 */
#include "tessark/VTessarkHierarchical.h"

#include <limits>

#include "platform/res/ResourceModule.h"
#include "resources/control/ControlStrings.h"
#include "tessark/VProfileSection.h"

namespace {
bool IsDigit(char c) { return c >= '0' && c <= '9'; }
}  // namespace

bool VTessarkHierarchical::ReadFields(const VProfileSection& section) {
  bool present = VTessarkBase::ReadFields(section);
  const std::string key = plat::res::load_string(resources::control_ids::kKeyChildNodes);
  m_childNodes = section.Get(key);
  return section.Has(key) || present;
}

int32_t VTessarkHierarchical::NextChildType(size_t& cursor) const {
  while (cursor < m_childNodes.size() && !IsDigit(m_childNodes[cursor])) ++cursor;
  if (cursor >= m_childNodes.size()) return -1;
  int64_t value = 0;
  // For "2,3" successive calls give 2, 3 and then -1; a minus sign is just another separator.
  for (; cursor < m_childNodes.size() && IsDigit(m_childNodes[cursor]); ++cursor) {
    value = value * 10 + (m_childNodes[cursor] - '0');
    // Clamping after each digit keeps the next multiplication by ten within 64 bits, however long
    // the run is.
    if (value > std::numeric_limits<int32_t>::max()) value = std::numeric_limits<int32_t>::max();
  }
  return static_cast<int32_t>(value);
}

std::vector<int32_t> VTessarkHierarchical::ChildTypes() const {
  std::vector<int32_t> types;
  size_t cursor = 0;
  for (int32_t n = NextChildType(cursor); n >= 0; n = NextChildType(cursor)) types.push_back(n);
  return types;
}
