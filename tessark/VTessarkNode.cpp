/*
 * Fills a node type from its section: the base fields first, then its own keys, then the values
 * that depend on other fields. Each read also adds to one flag whether its key exists, so the
 * section counts as present when at least one key was found. The font queries are answered from
 * the text read here.
 */
#include "tessark/VTessarkNode.h"

#include "platform/res/ResourceModule.h"
#include "resources/control/ControlStrings.h"
#include "tessark/VProfileSection.h"

namespace ids = resources::control_ids;

namespace {

std::string ReadText(const VProfileSection& section, uint32_t key_id, bool& present) {
  const std::string key = plat::res::load_string(key_id);
  present = section.Has(key) || present;
  return section.Get(key);
}

}  // namespace

bool VTessarkNode::ReadFields(const VProfileSection& section) {
  bool present = VTessarkHierarchical::ReadFields(section);
  m_information = ReadText(section, ids::kKeyInformation, present);
  m_informationHeader = ReadText(section, ids::kKeyInfoHeader, present);
  m_hasFolder = ReadFlag(section, ids::kKeyHasFolder, true, present);
  m_createSesFile = ReadFlag(section, ids::kKeyCreateSesFile, false, present);
  m_data = ReadText(section, ids::kKeyData, present);
  m_fontProperty = ReadText(section, ids::kKeyFontProperty, present);
  m_launch = ReadText(section, ids::kKeyLaunch, present);
  m_fileIdentifiers = ReadText(section, ids::kKeyFileIdentifiers, present);

  const std::string width_key = plat::res::load_string(ids::kKeyMinimumSizeRefNumber);
  // GetInt gives 0 for a missing key as well as for a stored 0, and only a stored 0 may override
  // the width of a trial, so presence is kept apart.
  const bool width_present = section.Has(width_key);
  present = present || width_present;
  const int32_t width = section.GetInt(width_key, 0);
  m_nodeLockOn = ReadFlag(section, ids::kKeyNodeLockOn, false, present);
  m_useProtocol = ReadFlag(section, ids::kKeyUseProtocol, false, present);

  // Defaults that depend on other keys.
  if (m_informationHeader.empty()) m_informationHeader = m_information;
  // A trial without a usable width gets 2 digits: a stored 7 is out of range and gives 2, while a
  // stored 0 stays 0.
  const bool trial = GetStereotype() == "TRIAL";
  // A width outside 0 to 5 (a negative one included) cannot pad a number.
  m_numberWidth = width_present && width >= 0 && width <= kMaxNumberWidth ? width : (trial ? 2 : 0);
  if (GetStereotype() != "SESSION") m_createSesFile = false;

  const std::string sort = ReadText(section, ids::kKeySortBy, present);
  // The comparison is exact; a missing or unknown word sorts by name.
  if (sort == "DATE") {
    m_sortDefault = kSortByDate;
  } else if (sort == "DATEASCENDING") {
    m_sortDefault = kSortByDateAscending;
  } else {
    m_sortDefault = kSortByName;
  }
  return present;
}

// The letters may stand anywhere and combine: "BU" is both bold and underlined.
bool VTessarkNode::IsBold() const { return m_fontProperty.find('B') != std::string::npos; }
bool VTessarkNode::IsUnderlined() const { return m_fontProperty.find('U') != std::string::npos; }
bool VTessarkNode::IsItalic() const { return m_fontProperty.find('I') != std::string::npos; }
