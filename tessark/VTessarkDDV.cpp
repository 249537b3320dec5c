/*
 * Fills a definition from one profile section, then answers from those stored fields which
 * attributes it has and which sections of a node file belong to it. ReadFields runs the base
 * reader first and replaces its own lists, so a second read keeps nothing of the first. Attributes
 * are stored as joined text, which GetAttribute cuts apart again at the same separator.
 */
#include "tessark/VTessarkDDV.h"

#include "platform/base/AsciiCase.h"
#include "platform/res/ResourceModule.h"
#include "platform/store/IniFile.h"
#include "resources/control/ControlStrings.h"
#include "tessark/VProfileSection.h"

namespace ids = resources::control_ids;

namespace {

constexpr std::string_view kAttributeSeparator = " = ";

// Inner empty values keep their place, while an empty one at the end is dropped: "a; b;;c;" gives
// "a", "b", "" and "c". Text that starts with ";" is not split at all and stays one value,
// semicolons included.
std::vector<std::string> SplitValues(const std::string& text) {
  std::vector<std::string> values;
  if (text.empty()) return values;
  if (text.front() == ';') return {text};
  size_t start = 0;
  for (;;) {
    const size_t semicolon = text.find(';', start);
    const std::string value = TrimmedText(std::string_view(text).substr(
        start, semicolon == std::string::npos ? std::string::npos : semicolon - start));
    if (semicolon == std::string::npos) {
      if (!value.empty()) values.push_back(value);
      break;
    }
    values.push_back(value);
    start = semicolon + 1;
  }
  return values;
}

bool StartsWithIgnoringCase(std::string_view text, std::string_view prefix) {
  return text.size() >= prefix.size() &&
         plat::ascii_equal_ignoring_case(text.substr(0, prefix.size()), prefix);
}

}  // namespace

bool VTessarkDDV::ReadFields(const VProfileSection& section) {
  bool present = VTessarkBase::ReadFields(section);
  const std::string parent_key = plat::res::load_string(ids::kKeyParent);
  const std::string reference_key = plat::res::load_string(ids::kKeyDbReference);
  const std::string values_key = plat::res::load_string(ids::kKeyValues);
  const std::string stereotype_key = plat::res::load_string(ids::kKeyStereotype);
  const std::string description_key = plat::res::load_string(ids::kKeyDescription);
  m_parent = section.Get(parent_key);
  m_dbReference = section.Get(reference_key);
  m_values = SplitValues(section.Get(values_key));
  // A key counts as present even when its value is empty.
  present =
      present || section.Has(parent_key) || section.Has(reference_key) || section.Has(values_key);

  m_attributes.clear();
  for (const std::string& key : section.Keys()) {
    if (plat::ascii_equal_ignoring_case(key, stereotype_key) ||
        plat::ascii_equal_ignoring_case(key, description_key) ||
        plat::ascii_equal_ignoring_case(key, parent_key)) {
      continue;
    }
    const std::string value = section.Get(key);
    if (value.empty()) continue;
    m_attributes.push_back(key + std::string(kAttributeSeparator) + value);
  }
  const std::string& stereotype = GetStereotype();
  // The comparison is exact, so a stereotype in other letter case stays single-line.
  m_multiLine = stereotype == "DESCRIPTION" || stereotype == "NOTES" || stereotype == "STAGES";
  return present;
}

std::string VTessarkDDV::GetAttribute(std::string_view name) const {
  if (name.empty()) {
    std::string names;
    for (const std::string& attribute : m_attributes) {
      names += attribute.substr(0, attribute.find(kAttributeSeparator));
      names += ';';
    }
    return names;
  }
  // With the separator in the prefix, a name matches only as a whole: "VAL" does not find "VALUES
  // = a". Letter case counts here.
  const std::string prefix = std::string(name) + std::string(kAttributeSeparator);
  for (const std::string& attribute : m_attributes) {
    if (attribute.compare(0, prefix.size(), prefix) == 0) return attribute.substr(prefix.size());
  }
  return {};
}

std::string VTessarkDDV::GetSectionList(const std::string& node_file) const {
  std::string list;
  const std::string& description = GetDescription();
  const std::string& stereotype = GetStereotype();
  for (const std::string& section : plat::store::IniFile(node_file).section_names()) {
    if (!description.empty() && StartsWithIgnoringCase(section, description)) {
      list += section + ';';
    } else if (!stereotype.empty() && StartsWithIgnoringCase(section, stereotype)) {
      // A section found by its stereotype is listed under the description, keeping its suffix:
      // with stereotype "NOTES" and description "Remarks", "NOTES 2" becomes "Remarks 2;".
      list +=
          (description.empty() ? section : description + section.substr(stereotype.size())) + ';';
    }
  }
  // Without a match the description itself stands in, so the list is empty only if the description
  // is too.
  if (list.empty() && !description.empty()) list = description + ';';
  return list;
}

std::string VTessarkDDV::Translate(const std::string& text, bool /*to_file*/) const { return text; }
