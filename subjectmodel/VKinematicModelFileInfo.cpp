/*
 * Maps the version and kind held in a model file's header to their texts and back, and tells the
 * kind from a path's ending.
 */
#include "subjectmodel/VKinematicModelFileInfo.h"

#include <cctype>

namespace {

// Indexed by the version number; VersionFromText runs up to kNoVersion, so the table needs exactly
// that many entries.
constexpr const char* kVersionTexts[] = {"1.0", "1.5", "2.0"};

// Whether the text ends in the ending, ignoring case.
bool EndsWith(const std::string& text, const char* end) {
  const std::string tail(end);
  // Refused first, as the subtraction below would wrap for a text shorter than the ending.
  if (text.size() < tail.size()) return false;
  for (size_t i = 0; i < tail.size(); ++i) {
    const unsigned char a = static_cast<unsigned char>(text[text.size() - tail.size() + i]);
    if (std::tolower(a) != std::tolower(static_cast<unsigned char>(tail[i]))) return false;
  }
  return true;
}

}  // namespace

std::string VKinematicModelFileInfo::GetVersionText() const {
  // The check keeps kNoVersion (3) from indexing past the table.
  return IsValid() ? kVersionTexts[version] : std::string();
}

int32_t VKinematicModelFileInfo::VersionFromText(const std::string& text) {
  for (int32_t i = 0; i < kNoVersion; ++i) {
    if (text == kVersionTexts[i]) return i;
  }
  return kNoVersion;
}

const char* VKinematicModelFileInfo::GetRootName() const {
  return is_template ? "KinematicModelTemplate" : "KinematicModel";
}

bool VKinematicModelFileInfo::HasModelFileExtension(const std::string& path) {
  return EndsWith(path, kTemplateExtension) || EndsWith(path, kModelExtension);
}

bool VKinematicModelFileInfo::HasTemplateExtension(const std::string& path) {
  return EndsWith(path, kTemplateExtension);
}

bool VKinematicModelFileInfo::IsTemplateToSave(const std::string& path, uint32_t filter_index) {
  if (HasModelFileExtension(path)) return HasTemplateExtension(path);
  return filter_index != 2;
}
