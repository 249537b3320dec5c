// The queries on the variable-range and scheme lists, and the "Components" menus built from
// the variable ranges.

#include <cmath>

#include "platform/base/AsciiCase.h"
#include "platform/menu/Menu.h"
#include "platform/res/ResourceModule.h"
#include "prefstore/VPreferences.h"
#include "resources/strings/PrefsStrings.h"
#include "units/VUnit.h"
#include "units/VUnitManager.h"

namespace {

namespace ids = resources::ids;

bool Equal(std::string_view a, std::string_view b, bool ignore_case) {
  return ignore_case ? plat::ascii_equal_ignoring_case(a, b) : a == b;
}

// The name itself, or the name without its first character (a one-letter side prefix).
bool Answers(std::string_view entry, std::string_view name, bool ignore_case) {
  if (Equal(entry, name, ignore_case)) return true;
  // Whatever the first character is, it is dropped without a check that it is a side letter. The
  // empty test must come first, because substr(1) on an empty view throws std::out_of_range.
  return !name.empty() && Equal(entry, name.substr(1), ignore_case);
}

// The data kinds whose components are numbered rather than named X, Y, Z.
bool NumbersComponents(int32_t kind) {
  switch (kind) {
    case 3:
    case 4:
    case 9:
    case 18:
    case 23:
    case 31:
    case 35:
    case 37:
    case 38:
    case 39:
      return true;
    default:
      return false;
  }
}

// A null unit counts as the default unit, so callers may pass the unit of a value that has none.
int32_t DataKind(const VUnit* unit) {
  return unit ? unit->GetQuantityCode() : VUnitManager::GetDefaultUnit()->GetQuantityCode();
}

// The position of the pop-up titled by a string in the menu, or -1.
int FindPopup(const plat::menu::Menu& menu, uint32_t string_id) {
  const std::string title = plat::res::load_string(string_id);
  for (int i = 0; i < menu.count(); ++i) {
    const plat::menu::MenuItem* item = menu.item_at(i);
    if (item && item->is_popup() && item->text == title) return i;
  }
  return -1;
}

// Adds a pop-up titled by a string (in place of an item with the same text) and returns it.
plat::menu::Menu& AddSubMenu(plat::menu::Menu& menu, uint32_t string_id) {
  // An item with the same text is replaced where it stands by a fresh, empty pop-up, so old
  // contents do not pile up. The returned reference points into the menu, which owns the pop-up.
  const std::string title = plat::res::load_string(string_id);
  for (int i = 0; i < menu.count(); ++i) {
    if (menu.item_at(i)->text == title) {
      menu.modify_popup(static_cast<uint32_t>(i), plat::menu::kByPosition,
                        std::make_unique<plat::menu::Menu>(), title);
      return *menu.sub_menu(i);
    }
  }
  menu.append_popup(0, std::make_unique<plat::menu::Menu>(), title);
  return *menu.sub_menu(menu.count() - 1);
}

}  // namespace

// The first answer in list order wins, so an earlier entry "Foo" is found for "LFoo" even when
// "LFoo" has its own entry further down. The pointer belongs to the list; null means no entry.
const SVarRange* VPreferences::FindRangeEntry(const std::string& name, bool ignore_case) const {
  for (const auto& entry : var_ranges_) {
    if (Answers(entry->name, name, ignore_case)) return entry.get();
  }
  return nullptr;
}

// Case is ignored here, while the text lookups below are exact: "kneeangles" finds a range but no
// texts.
SRange VPreferences::GetVariableRange(const std::string& name) const {
  const SVarRange* entry = FindRangeEntry(name, true);
  return entry ? entry->range : SRange::Empty();
}

std::string VPreferences::GetVariablePosNeg(const std::string& name) const {
  const SVarRange* entry = FindRangeEntry(name, false);
  return entry ? entry->pos_neg : std::string();
}

// Both forms of an entry are tried before the next entry. "Moment(1)" described as "Flexor"
// answers "Moment(1)" and also "Moment(Flexor)", each with or without a side prefix.
std::string VPreferences::GetDefaultGraphTitle(const std::string& name) const {
  for (const auto& entry : var_ranges_) {
    if (Answers(entry->name, name, false)) return entry->default_graph_title;
    // "Name(" with the component's label: the title of one component.
    const size_t paren = entry->name.find('(');
    if (paren != std::string::npos && paren > 0) {
      const std::string labelled =
          entry->name.substr(0, paren + 1) + entry->component_description + ")";
      if (Answers(labelled, name, false)) return entry->default_graph_title;
    }
  }
  return std::string();
}

std::string VPreferences::GetComponentDescription(const std::string& name,
                                                  const VUnit* unit) const {
  if (name.empty()) return std::string();
  // An entry decides even when its description is empty; the numbered fallback is for names
  // without an entry.
  if (const SVarRange* entry = FindRangeEntry(name, false)) return entry->component_description;
  const size_t paren = name.find('(');
  // Without a component number the name is taken as the whole value.
  int digit = 0;
  if (paren == 0) return std::string();
  // The size test keeps a name ending in "(" from being read past its end. One digit is read, so
  // "GRF(12)" counts as component 1.
  if (paren != std::string::npos && paren + 1 < name.size() && name[paren + 1] >= '0' &&
      name[paren + 1] <= '9') {
    digit = name[paren + 1] - '0';
  }
  // Components 4 to 6 share the labels of 1 to 3: "GRF(5)" becomes 2, which is "Y" for a force in
  // N.
  if (digit >= 4 && digit <= 6) digit -= 3;
  if (digit == 0) return "Magnitude";
  if (digit > 3) return std::string();
  const int32_t kind = DataKind(unit);
  const bool axes = kind == 4 || kind == 18 || kind == 23 || kind == 35;
  static const char* const kAxes[] = {"X", "Y", "Z"};
  static const char* const kNumbers[] = {"1", "2", "3"};
  return (axes ? kAxes : kNumbers)[digit - 1];
}

void VPreferences::AppendComponentsMenu(plat::menu::Menu& menu, const ValueUnits& value,
                                        const std::string& name) const {
  if (FindPopup(menu, ids::kMenuComponents) >= 0) return;
  if (value.type_name == "vector") {
    plat::menu::Menu& components = AddSubMenu(menu, ids::kMenuComponents);
    AppendComponentItems(components, value.unit, name, ids::kMenuComponent1, ids::kMenuComponent2,
                         ids::kMenuComponent3, ids::kMenuComponentsAll);
  } else if (value.type_name == "vectortriple") {
    plat::menu::Menu& components = AddSubMenu(menu, ids::kMenuComponents);
    plat::menu::Menu& forces = AddSubMenu(components, ids::kMenuForces);
    // The empty name skips the search of the range list, so these labels follow the unit of each
    // half.
    AppendComponentItems(forces, value.first_unit, std::string(), ids::kMenuComponent1,
                         ids::kMenuComponent2, ids::kMenuComponent3, ids::kMenuComponentsAll);
    plat::menu::Menu& moments = AddSubMenu(components, ids::kMenuMoments);
    AppendComponentItems(moments, value.second_unit, std::string(), ids::kMenuMomentComponent1,
                         ids::kMenuMomentComponent2, ids::kMenuMomentComponent3,
                         ids::kMenuMomentComponentsAll);
  }
}

void VPreferences::AppendComponentItems(plat::menu::Menu& menu, const VUnit* unit,
                                        const std::string& name, uint32_t id_a, uint32_t id_b,
                                        uint32_t id_c, uint32_t id_all) const {
  std::string all_label = plat::res::load_string(ids::kMenuComponentsAll);
  std::string labels[3];
  // Zero means that no named component was found, which sends the code to the unit's labels
  // further down.
  uint32_t separate = 0;
  if (!name.empty()) {
    bool named = false;
    for (const auto& entry : var_ranges_) {
      const size_t paren = entry->name.find('(');
      if (paren == std::string::npos || paren == 0 || paren + 1 >= entry->name.size()) continue;
      if (!Answers(entry->name.substr(0, paren), name, false)) continue;
      // Only the whole value (0) and three components have a label; other digits name none.
      const char digit = entry->name[paren + 1];
      if (digit == '0') {
        all_label = entry->component_description;
      } else if (digit >= '1' && digit <= '3') {
        // A later entry for the same component overwrites an earlier one, unlike in
        // FindRangeEntry, where the first wins.
        labels[digit - '1'] = entry->component_description;
      } else {
        // Skipping here leaves named unset, so an entry such as "Pelvis(7)" alone does not switch
        // off the unit's labels.
        continue;
      }
      named = true;
    }
    if (named) {
      static const char* const kNumbers[] = {"1", "2", "3"};
      // Gaps are filled with numbers whatever the unit: with just component 2 labelled
      // "Obliquity", the items read 1, Obliquity, 3.
      for (int i = 0; i < 3; ++i) {
        if (labels[i].empty()) labels[i] = kNumbers[i];
      }
      separate = ids::kMenuSeparateNamed;
    }
  }
  if (separate == 0) {
    const bool numbered = NumbersComponents(DataKind(unit));
    static const char* const kNumbers[] = {"1", "2", "3"};
    static const char* const kAxes[] = {"X", "Y", "Z"};
    for (int i = 0; i < 3; ++i) labels[i] = numbered ? kNumbers[i] : kAxes[i];
    separate = numbered ? ids::kMenuSeparate : ids::kMenuSeparateMoments;
  }
  using plat::menu::kSeparator;
  using plat::menu::kString;
  menu.append(kString, id_a, labels[0]);
  menu.append(kString, id_b, labels[1]);
  menu.append(kString, id_c, labels[2]);
  menu.append(kSeparator);
  menu.append(kString, id_all, all_label);
  menu.append(kSeparator);
  menu.append(kString, separate, plat::res::load_string(separate));
  menu.set_default(separate);
}

// Returns a copy. An unknown name gives the current scheme, so a caller that must notice a miss
// has to compare names.
SNormInfo VPreferences::FindNormScheme(const std::string& name) const {
  for (const auto& scheme : norm_schemes_) {
    if (scheme->name == name) return *scheme;
  }
  return current_scheme_;
}

SNormInfo* VPreferences::GetNormScheme(int32_t index) const {
  if (index < 0 || static_cast<size_t>(index) >= norm_schemes_.size()) return nullptr;
  return norm_schemes_[static_cast<size_t>(index)].get();
}

// Copies the scheme named by default_norm_scheme into current_scheme_, so it has to run again
// after the name or the list changes. When no scheme matches, the former current scheme stays.
bool VPreferences::SelectCurrentNormScheme() {
  for (const auto& scheme : norm_schemes_) {
    if (scheme->name == default_norm_scheme) {
      current_scheme_ = *scheme;
      return true;
    }
  }
  return false;
}

// Matches the exact name, with neither case folding nor side prefix, so an edit of "LFoo" cannot
// land on "Foo".
SVarRange* VPreferences::FindVariableRange(const std::string& name) const {
  for (const auto& entry : var_ranges_) {
    if (entry->name == name) return entry.get();
  }
  return nullptr;
}

SRange VPreferences::DefaultMeasurementRange(const std::string& name, double value) {
  VUnitManager& units = VUnitManager::Instance();
  const VUnit* unit = units.GuessUnit(name);
  if (!unit) unit = units.FindUnit("mm");
  const double magnitude = std::fabs(value);
  double m = 10.0;
  // Zero, infinity and NaN have no usable logarithm and keep the 10. Otherwise the magnitude goes
  // up to a power of ten: 1700 has a logarithm of about 3.23, which gives 10^4.
  if (magnitude > 0.0 && std::isfinite(magnitude)) {
    m = std::pow(10.0, std::ceil(std::log10(magnitude)));
  }
  const std::string quantity = unit->GetQuantityName();
  const VUnit* millimetres = units.FindUnit("mm");
  const VUnit* degrees = units.FindUnit("deg");
  // The quantity is compared, not the unit: a length is taken to be in millimetres whatever unit
  // was guessed, so 10^4 becomes 10 m. Angles are taken in degrees likewise, and other quantities
  // are not converted.
  if (!quantity.empty() && quantity == millimetres->GetQuantityName()) {
    m = millimetres->ToBase(m);
  } else if (!quantity.empty() && quantity == degrees->GetQuantityName()) {
    m = degrees->ToBase(m);
  }
  const bool mass = !quantity.empty() && quantity == units.FindUnit("kg")->GetQuantityName();
  return SRange::Between(mass ? 0.0 : -m, m, unit);
}

void VPreferences::AcceptMeasurementRange(const std::string& name, const SRange& range) {
  SVarRange* entry = FindVariableRange(name);
  if (!entry) {
    var_ranges_.push_back(std::make_unique<SVarRange>());
    entry = var_ranges_.back().get();
  }
  // An existing entry is marked as a measurement too, which puts the "$" before its name in the
  // file.
  entry->subject_measurement = 1;
  entry->name = name;
  entry->range = range;
  WriteVariableRanges();
}
