/*
 * Reads a force plate's four texts on top of the fields of a discrete data value, and translates
 * between them and the fixed codes through one table that serves both directions.
 */
#include "tessark/VTessarkForcePlate.h"

#include <utility>

#include "platform/res/ResourceModule.h"
#include "resources/control/ControlStrings.h"
#include "tessark/VProfileSection.h"

namespace ids = resources::control_ids;

bool VTessarkForcePlate::ReadFields(const VProfileSection& section) {
  bool present = VTessarkDDV::ReadFields(section);
  const auto read = [&](uint32_t id) {
    const std::string key = plat::res::load_string(id);
    present = present || section.Has(key);
    return section.Get(key);
  };
  m_automatic = read(ids::kKeyAutomaticString);
  m_invalid = read(ids::kKeyInvalidString);
  m_leftValid = read(ids::kKeyLeftValidString);
  m_rightValid = read(ids::kKeyRightValidString);
  return present;
}

std::string VTessarkForcePlate::Translate(const std::string& text, bool to_file) const {
  const std::pair<const char*, const std::string*> codes[] = {
      {"TSK_FPI", &m_invalid},
      {"TSK_FPL", &m_leftValid},
      {"TSK_FPR", &m_rightValid},
      {"TSK_FPA", &m_automatic},
  };
  // The first match wins, so when two states share a text the earlier one in the table is read
  // back; an empty stored text matches nothing on the way from the file.
  for (const auto& [code, stored] : codes) {
    if (to_file && text == code) return *stored;
    if (!to_file && !stored->empty() && text == *stored) return code;
  }
  return text;
}
