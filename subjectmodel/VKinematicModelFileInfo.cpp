#include "subjectmodel/VKinematicModelFileInfo.h"

namespace {

constexpr const char* kVersionTexts[] = {"1.0", "1.5", "2.0"};

bool EndsWith(const std::string& text, const char* end) {
  const std::string tail(end);
  return text.size() >= tail.size() &&
         text.compare(text.size() - tail.size(), tail.size(), tail) == 0;
}

}  // namespace

std::string VKinematicModelFileInfo::GetVersionText() const {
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
