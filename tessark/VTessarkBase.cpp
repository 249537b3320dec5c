/*
 * Holds the texts and image index shared by the hierarchy's type definitions, with two helpers for
 * splitting text. Read opens one section and passes it to the virtual ReadFields, so a derived
 * class can read further keys from the same section.
 */
#include "tessark/VTessarkBase.h"

#include "platform/base/AsciiCase.h"
#include "platform/res/ResourceModule.h"
#include "resources/control/ControlStrings.h"
#include "tessark/VProfileSection.h"

namespace ids = resources::control_ids;

VTessarkBase::~VTessarkBase() = default;

bool VTessarkBase::Read(std::string_view section, const std::string& file) {
  const VProfileSection keys(file, section, kValueLimit);
  return ReadFields(keys);
}

void VTessarkBase::SetType(std::string_view type) {
  // Only the first semicolon splits: "A;B;C" gives type "A" and short name "B;C".
  const size_t semicolon = type.find(';');
  m_type = std::string(type.substr(0, semicolon));
  m_shortName = semicolon == std::string_view::npos ? std::string(type)
                                                    : std::string(type.substr(semicolon + 1));
}

bool VTessarkBase::ReadFields(const VProfileSection& section) {
  const std::string type_key = plat::res::load_string(ids::kKeyType);
  const std::string stereotype_key = plat::res::load_string(ids::kKeyStereotype);
  const std::string description_key = plat::res::load_string(ids::kKeyDescription);
  const std::string image_key = plat::res::load_string(ids::kKeyImageIndex);
  SetType(section.Get(type_key));
  m_stereotype = section.Get(stereotype_key);
  m_description = section.Get(description_key);
  m_imageIndex = section.GetInt(image_key, kMissingImageIndex);
  // Presence is asked apart from the values, since an empty text or the default index does not
  // show whether its key was there.
  return section.Has(type_key) || section.Has(stereotype_key) || section.Has(description_key) ||
         section.Has(image_key);
}

bool VTessarkBase::ReadFlag(const VProfileSection& section, uint32_t key_id, bool default_value,
                            bool& present) {
  const std::string key = plat::res::load_string(key_id);
  if (!section.Has(key)) return default_value;
  // Only ever raised, never cleared, so one variable can gather the answer over several flags; the
  // caller sets it to false first. A value that is neither word still counts as present.
  present = true;
  const std::string value = section.Get(key);
  if (plat::ascii_equal_ignoring_case(value, plat::res::load_string(ids::kTrue))) return true;
  if (plat::ascii_equal_ignoring_case(value, plat::res::load_string(ids::kFalse))) return false;
  return default_value;
}

std::string TrimmedText(std::string_view text) {
  const size_t first = text.find_first_not_of(" \t");
  if (first == std::string_view::npos) return {};
  const size_t last = text.find_last_not_of(" \t");
  return std::string(text.substr(first, last - first + 1));
}

std::string TakeToken(std::string& text, std::string_view separators) {
  // The search starts at the second character, so a leading separator stays in the token: ";a; b"
  // split at ";" gives ";a" and leaves "b".
  const size_t at = text.size() > 1 ? text.find_first_of(separators, 1) : std::string::npos;
  std::string token;
  if (at == std::string::npos) {
    token = text;
    text.clear();
  } else {
    token = text.substr(0, at);
    const size_t rest = text.find_first_not_of(" \t", at + 1);
    text = rest == std::string::npos ? std::string() : text.substr(rest);
  }
  const size_t last = token.find_last_not_of(" \t");
  token.resize(last == std::string::npos ? 0 : last + 1);
  return token;
}
