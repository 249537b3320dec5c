/*
 * Reads a file type's position and status names from its profile section, and finds a file's
 * status from the number between the last two dots of its name. Status numbers start at 1 and
 * index the names in the order ReadFields stored them.
 */
#include "tessark/VTessarkFile.h"

#include "platform/res/ResourceModule.h"
#include "resources/control/ControlStrings.h"
#include "tessark/TessarkPaths.h"
#include "tessark/VProfileSection.h"

namespace ids = resources::control_ids;

bool VTessarkFile::ReadFields(const VProfileSection& section) {
  bool present = VTessarkBase::ReadFields(section);
  const std::string position_key = plat::res::load_string(ids::kKeyPositionIndex);
  const std::string status_key = plat::res::load_string(ids::kKeyStatusDesc);
  // The image index is the default, so the base fields must be read before this.
  m_positionIndex = section.GetInt(position_key, GetImageIndex());
  m_statusNames.clear();
  const std::string statuses = section.Get(status_key);
  if (!statuses.empty()) {
    size_t start = 0;
    for (;;) {
      const size_t comma = statuses.find(',', start);
      // Empty names are kept, since dropping one would renumber those after it: in "Raw,,Done",
      // "Done" is status 3.
      m_statusNames.push_back(TrimmedText(std::string_view(statuses).substr(
          start, comma == std::string::npos ? std::string::npos : comma - start)));
      if (comma == std::string::npos) break;
      start = comma + 1;
    }
  }
  return section.Has(position_key) || section.Has(status_key) || present;
}

std::string VTessarkFile::GetStatusName(int32_t n) const {
  if (n < 1 || static_cast<size_t>(n) > m_statusNames.size()) return {};
  return m_statusNames[static_cast<size_t>(n) - 1];
}

// For type "c3d", "run.2.c3d" has status 2 if at least two names exist; otherwise the default
// Status is returned.
VTessarkFile::Status VTessarkFile::GetFileStatus(std::string_view path) const {
  Status status;
  if (GetType().empty() || !tessark::paths::EndsWithText(path, "." + GetType())) return status;
  const std::string name = tessark::paths::FileName(path);
  const size_t last = name.rfind('.');
  if (last == std::string::npos || last == 0) return status;
  const size_t before = name.rfind('.', last - 1);
  if (before == std::string::npos) return status;
  int32_t number = 0;
  // The bound stops the loop before the number can overflow.
  for (size_t i = before + 1; i < last && name[i] >= '0' && name[i] <= '9' && number < 100000;
       ++i) {
    number = number * 10 + (name[i] - '0');
  }
  if (number < 1 || static_cast<size_t>(number) > m_statusNames.size()) return status;
  status.number = number;
  status.name = m_statusNames[static_cast<size_t>(number) - 1];
  return status;
}
