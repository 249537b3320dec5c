/*
 * Finds the nodes that match a set of criteria and lets the user choose one. RunSheet drives it:
 * stored settings fill the search page, the answers are saved and reduced by CriteriaOf, and
 * NewSearch or SearchWalk puts candidate nodes through Test. Results are kept as node ids and not
 * as pointers, because records may be replaced while the walk lets the interface run; ResultNodes
 * turns the ids back into records and passes over those that are gone. m_ownFrom marks where the
 * running search's own results begin in the list.
 */
#include "tessark/VTessarkSearch.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <optional>
#include <unordered_set>

#include "platform/base/AsciiCase.h"
#include "platform/ctl/TreeView.h"
#include "platform/gfx/Font.h"
#include "platform/gfx/ImageList.h"
#include "platform/prompt/Prompt.h"
#include "platform/res/ResourceModule.h"
#include "platform/store/AppProfile.h"
#include "platform/store/IntlSettings.h"
#include "platform/ui/MessageQueue.h"
#include "resources/control/ControlStrings.h"
#include "tessark/SItemInfo.h"
#include "tessark/VControlDialog.h"
#include "tessark/VHierarchyDatabase.h"
#include "tessark/VNodeRegistry.h"
#include "tessark/VTessarkBase.h"
#include "tessark/VTessarkCtrl.h"
#include "tessark/VTessarkPreferences.h"
#include "tessark/VTessarkVariant.h"

namespace {

namespace ctl = plat::ctl;
namespace ids = resources::control_ids;
using Item = VTessarkCtrl::Item;

std::string Lowered(std::string_view text) {
  std::string out(text);
  for (char& c : out) c = plat::ascii_lower(c);
  return out;
}

// A number as the value's own kind: whole numbers exactly, others as doubles.
struct Number {
  bool whole = true;
  int64_t integer = 0;
  // Filled for whole numbers too, so that a whole value can be compared with a fractional bound.
  long double real = 0;
};

// Gives a number only when the entire trimmed text is one: "12" is whole, "12.5" is not whole but
// valid, and "12 kg" gives nothing.
std::optional<Number> WholeText(std::string_view text) {
  const std::string trimmed = TrimmedText(text);
  if (trimmed.empty()) return std::nullopt;
  Number n;
  const char* begin = trimmed.data();
  const char* end = begin + trimmed.size();
  // from_chars accepts a minus sign but no plus sign.
  if (*begin == '+') ++begin;
  const auto [at, ec] = std::from_chars(begin, end, n.integer);
  if (ec == std::errc() && at == end) {
    n.real = static_cast<long double>(n.integer);
    return n;
  }
  char* stop = nullptr;
  // Reached by fractions, exponents and integers too large for 64 bits. The check after narrowing
  // to double turns away infinities, NaN and values beyond the range of a double.
  n.real = std::strtold(trimmed.c_str(), &stop);
  if (stop == trimmed.c_str() || *stop != '\0' || !std::isfinite(static_cast<double>(n.real)))
    return std::nullopt;
  n.whole = false;
  return n;
}

// A bound read from its leading number; an empty text reads as 0.
std::optional<Number> Bound(std::string_view text) {
  const std::string trimmed = TrimmedText(text);
  if (trimmed.empty()) return Number{};
  // Only a sign, digits and full stops are taken, so "10 deg" reads as 10. A text that does not
  // start with a number leaves nothing to read and gives no bound, which Test reports to the user.
  size_t end = 0;
  if (end < trimmed.size() && (trimmed[end] == '-' || trimmed[end] == '+')) ++end;
  while (end < trimmed.size() &&
         (std::isdigit(static_cast<unsigned char>(trimmed[end])) || trimmed[end] == '.'))
    ++end;
  return WholeText(std::string_view(trimmed).substr(0, end));
}

// Three whole numbers are compared as integers, so large values lose no digits; one fractional
// number among them moves the whole comparison to floating point. Both ends belong to the range.
bool InRange(const Number& value, const Number& low, const Number& high) {
  if (value.whole && low.whole && high.whole)
    return low.integer <= value.integer && value.integer <= high.integer;
  return low.real <= value.real && value.real <= high.real;
}

// A date bound as the first second of its day (the last for an upper bound), local time:
// "yyyy-mm-dd", or three numbers in the order of the user's short date format.
std::optional<int64_t> DateBound(std::string_view text, bool upper) {
  int numbers[3] = {0, 0, 0};
  int count = 0;
  std::string digits;
  const auto flush = [&] {
    // Digit runs after the third are ignored, so a time of day behind the date does no harm:
    // "2024-03-05 10:30" gives 2024, 3 and 5.
    if (!digits.empty() && count < 3) numbers[count++] = std::atoi(digits.c_str());
    digits.clear();
  };
  for (char c : text) {
    if (std::isdigit(static_cast<unsigned char>(c))) {
      digits += c;
    } else {
      flush();
    }
  }
  flush();
  if (count != 3) return std::nullopt;
  int year = 0;
  int month = 0;
  int day = 0;
  // A first number above 31 can be neither a day nor a month, so it must be the year.
  if (numbers[0] > 31) {
    year = numbers[0];
    month = numbers[1];
    day = numbers[2];
  } else {
    const std::string pattern = plat::store::IntlSettings::read().short_date;
    const size_t d = pattern.find('d');
    const size_t m = pattern.find('M');
    // With a pattern such as "dd/MM/yyyy", "05/03/24" is 5 March 2024; when the month stands
    // first, or either letter is missing, it is 3 May 2024.
    const bool day_first = d != std::string::npos && m != std::string::npos && d < m;
    day = day_first ? numbers[0] : numbers[1];
    month = day_first ? numbers[1] : numbers[0];
    year = numbers[2] < 100 ? 2000 + numbers[2] : numbers[2];
  }
  if (month < 1 || month > 12 || day < 1 || day > 31) return std::nullopt;
  struct tm local {};
  local.tm_year = year - 1900;
  local.tm_mon = month - 1;
  local.tm_mday = day;
  local.tm_hour = upper ? 23 : 0;
  local.tm_min = upper ? 59 : 0;
  local.tm_sec = upper ? 59 : 0;
  // A negative value makes mktime work out for itself whether daylight saving time applies on that
  // day.
  local.tm_isdst = -1;
  const time_t time = mktime(&local);
  if (time == static_cast<time_t>(-1)) return std::nullopt;
  return static_cast<int64_t>(time);
}

}  // namespace

bool WildcardMatch(std::string_view text_in, std::string_view pattern_in, bool match_case) {
  if (pattern_in.empty() || pattern_in == "*") return true;
  // Comparing the unchanged texts first also lets a name that contains an asterisk match itself.
  if (match_case ? text_in == pattern_in : plat::ascii_equal_ignoring_case(text_in, pattern_in))
    return true;
  std::string text(text_in);
  std::string pattern(pattern_in);
  if (!match_case) {
    text = Lowered(text);
    pattern = Lowered(pattern);
  }
  if (pattern.find('*') == std::string::npos) return false;
  // Each pass uses up one literal piece of the pattern and the text it matched. For "Walk*2" on
  // "Walk 12", the first pass removes "Walk" from both and leaves "*2" and " 12"; the second finds
  // the last asterisk and checks that the rest ends with "2". A pattern that needs more than 100
  // passes does not match.
  for (int step = 0; step < 100; ++step) {
    if (pattern.front() != '*') {
      const std::string piece = pattern.substr(0, pattern.find('*'));
      if (!text.starts_with(piece)) return false;
      text.erase(0, piece.size());
      pattern.erase(0, piece.size());
      if (pattern.empty()) return text.empty();
      if (pattern == "*") return true;
      continue;
    }
    const size_t second = pattern.find('*', 1);
    if (second == std::string::npos) return text.ends_with(std::string_view(pattern).substr(1));
    const std::string piece = pattern.substr(1, second - 1);
    // The first occurrence is enough: it leaves the most text for the pieces that follow.
    const size_t at = text.find(piece);
    if (at == std::string::npos) return false;
    text.erase(0, at + piece.size());
    // The second asterisk stays at the front, so the next pass again starts with a wildcard.
    pattern.erase(0, second);
  }
  return false;
}

// ---------------------------------------------------------------------------------------------
// The walk

bool VTessarkSearch::Test(SItemInfo* node, const SSearchCriteria& criteria, bool& failed) {
  VHierarchyDatabase& db = m_control.Database();
  if (node == nullptr || node == db.GetRoot() || node == m_control.GetTopNode()) return false;
  // The tests run from cheap to costly: type and name are settled from the record before the
  // node's data is read. An empty stereotype accepts all types.
  if (!criteria.stereotype.empty() &&
      (node->type == nullptr || node->type->GetStereotype() != criteria.stereotype))
    return false;
  const std::string name =
      node->HasFile() ? VHierarchyDatabase::GetNodeNamePart(node->FilePath()) : node->name;
  if (!WildcardMatch(name, criteria.name, criteria.matchCase)) return false;
  if (criteria.section.empty() || criteria.field.empty()) return true;

  // A field the node does not hold is not read as the first of its allowed values: it matches
  // only a search that asks for no value at all.
  VTessarkVariant value;
  if (db.AccessDiscreteData(db.GetDatalinkDriver(), node, value, criteria.section, {},
                            criteria.field, false, true,
                            VHierarchyDatabase::Unstored::kNothing) == 0) {
    return criteria.text.empty() && TrimmedText(criteria.low).empty() &&
           TrimmedText(criteria.high).empty();
  }
  if (value.type == VTessarkVariant::VT_BSTR && !criteria.text.empty())
    return WildcardMatch(Lowered(value.text), Lowered(criteria.text), criteria.matchCase);
  if (value.type == VTessarkVariant::VT_DATE) {
    // An empty date bound leaves its side open, unlike a numeric bound, where an empty text reads
    // as 0.
    for (const auto& [text, upper] :
         {std::pair{criteria.low, false}, std::pair{criteria.high, true}}) {
      if (TrimmedText(text).empty()) continue;
      const std::optional<int64_t> bound = DateBound(text, upper);
      if (!bound) {
        plat::prompt::message_box(ids::kSearchValueUnreadable, {criteria.field, text},
                                  plat::prompt::kOk, plat::prompt::kIconWarning);
        // Tells SearchWalk to stop, so the user sees one message and not one for each remaining
        // node.
        failed = true;
        return false;
      }
      if (upper ? value.number > *bound : value.number < *bound) return false;
    }
    return true;
  }
  // A text value gets here only when no text is searched for, and it takes part in the range only
  // if all of it is a number.
  std::optional<Number> number;
  if (value.type == VTessarkVariant::VT_BSTR) {
    number = WholeText(value.text);
  } else {
    number = Number{true, value.number, static_cast<long double>(value.number)};
  }
  if (!number) return false;
  const std::optional<Number> low = Bound(criteria.low);
  const std::optional<Number> high = Bound(criteria.high);
  if (!low || !high) {
    plat::prompt::message_box(ids::kSearchValueUnreadable,
                              {criteria.field, !low ? criteria.low : criteria.high},
                              plat::prompt::kOk, plat::prompt::kIconWarning);
    failed = true;
    return false;
  }
  return InRange(*number, *low, *high);
}

// Appends the ids of matching nodes to m_results. The result is false only after an unreadable
// bound; a walk that was cancelled, or had nothing to visit, returns true and keeps what it found.
bool VTessarkSearch::SearchWalk(const SSearchCriteria& criteria, const Progress& progress) {
  int32_t visited = 0;
  bool failed = false;
  // Each step of the progress lets the interface go on, and with it the changes another program
  // made: a level read again replaces its items and their records. A node is therefore looked
  // up after the step, never held across it.
  const auto step = [&] { return !progress || progress(++visited); };
  // Only results from m_ownFrom on are checked for duplicates. During NewSearch the earlier
  // results are still in front, and a node listed there must be able to enter the new list.
  const auto test = [&](SItemInfo* node) {
    if (Test(node, criteria, failed) &&
        std::find(m_results.begin() + static_cast<std::ptrdiff_t>(m_ownFrom), m_results.end(),
                  node->id) == m_results.end())
      m_results.push_back(node->id);
    return !failed;
  };
  if (criteria.scope == 2) {
    // A copy, because test may append to m_results while the loop runs.
    const std::vector<uint32_t> stored = m_results;
    for (uint32_t id : stored) {
      // An id that is already gone is passed over before the step, so it is not counted as
      // visited.
      if (m_control.ResolveNodeId(id) == nullptr) continue;
      if (!step()) break;
      SItemInfo* node = m_control.ResolveNodeId(id);
      if (node == nullptr) continue;
      if (!test(node)) break;
    }
    return !failed;
  }
  ctl::TreeView* tree = m_control.Tree();
  if (tree == nullptr) return true;
  if (criteria.scope != 0 && criteria.scope != 1) return true;
  const auto top_item = [&]() -> Item {
    return criteria.scope == 1 ? m_control.GetActiveItem() : ctl::tvi::kRoot;
  };
  Item top = top_item();
  if (top == 0) return true;
  // The item's children must exist before the first one is asked for. The active item itself is
  // not tested, only what lies below it.
  if (criteria.scope == 1) m_control.BuildChildren(top);
  // What was tested already: by item, and by record for a record that another item shows now (a
  // node moved). A walk whose item went away starts again from the top and tests only the rest.
  std::unordered_set<Item> stepped;
  std::unordered_set<uint32_t> tested;
  Item item = tree->next(top, ctl::tvgn::kChild);
  while (item != 0) {
    m_control.BuildChildren(item);
    const SItemInfo* shown = m_control.NodeOfItem(item);
    if (!stepped.contains(item) && (shown == nullptr || !tested.contains(shown->id))) {
      // Marked before the step, so that an item without a record is passed over after the restart
      // below; otherwise the walk would start again at it without end.
      stepped.insert(item);
      if (!step()) break;
      SItemInfo* node = m_control.NodeOfItem(item);
      if (node == nullptr) {
        // The item went with its level, or never had a record: the walk finds its way again.
        top = top_item();
        if (top == 0) break;
        // Asked for afresh, since the former top may have gone too. Items already stepped and
        // records already tested are walked through again but neither counted nor tested.
        item = tree->next(top, ctl::tvgn::kChild);
        continue;
      }
      tested.insert(node->id);
      if (!test(node)) break;
    }
    // Depth first: the first child, else the next sibling, else the next sibling of the nearest
    // ancestor that has one. With A holding A1 and A2, followed by B, the order is A, A1, A2, B.
    // Climbing stops below top, so the walk never leaves the chosen branch.
    Item next = tree->next(item, ctl::tvgn::kChild);
    for (Item at = item; next == 0 && at != 0 && at != top;
         at = tree->next(at, ctl::tvgn::kParent)) {
      next = tree->next(at, ctl::tvgn::kNext);
      if (next != 0) break;
      if (tree->next(at, ctl::tvgn::kParent) == top) break;
    }
    item = next;
  }
  return !failed;
}

bool VTessarkSearch::NewSearch(const SSearchCriteria& criteria, const Progress& progress) {
  const size_t before = m_results.size();
  // The old results stay in the list during the walk because scope 2 searches among them; they are
  // cut off from the front once it is done. With 5 old and 2 new results, the first 5 are erased.
  m_ownFrom = before;
  const bool ok = SearchWalk(criteria, progress);
  m_ownFrom = 0;
  m_results.erase(m_results.begin(), m_results.begin() + static_cast<std::ptrdiff_t>(before));
  return ok;
}

// ---------------------------------------------------------------------------------------------
// Results

std::vector<SItemInfo*> VTessarkSearch::ResultNodes() const {
  std::vector<SItemInfo*> nodes;
  for (uint32_t id : m_results) {
    if (SItemInfo* node = m_control.ResolveNodeId(id)) nodes.push_back(node);
  }
  return nodes;
}

void VTessarkSearch::ClearResults(bool forget) {
  m_chosen = 0;
  // Without forget only the choice is dropped, and the ids remain for a later search within the
  // results.
  if (forget) m_results.clear();
}

std::vector<std::string> VTessarkSearch::RowOf(SItemInfo* node) const {
  VHierarchyDatabase& db = m_control.Database();
  std::vector<std::string> row(db.GetNodeTypeCount());
  // Climbs from the node to just below the root and puts each name in the column of its type. A
  // filled cell is kept, so where a type nests within itself the node nearest to the result is
  // shown.
  for (SItemInfo* n = node; n != nullptr && n != db.GetRoot(); n = n->parent) {
    const int32_t index = db.GetNodeTypeIndex(n->type);
    // Type positions count from 1, hence the shift by one below; a type without a position has no
    // column.
    if (index <= 0 || static_cast<size_t>(index) > row.size()) continue;
    if (row[static_cast<size_t>(index - 1)].empty())
      row[static_cast<size_t>(index - 1)] =
          n->HasFile() ? VHierarchyDatabase::GetNodeNamePart(n->FilePath()) : n->name;
  }
  return row;
}

std::string VTessarkSearch::Title() const {
  // Counts the nodes that can still be found, so the number agrees with the rows shown and not
  // with the stored ids.
  return plat::res::format_message(plat::res::load_string(ids::kTotalMatches),
                                   {static_cast<int32_t>(ResultNodes().size())});
}

// ---------------------------------------------------------------------------------------------
// The search page and its settings

namespace {
constexpr const char* kSection = "Search Settings";
}  // namespace

// The stereotype is not stored: only the position in the type list is, and RunSheet derives the
// stereotype from the type chosen on the page.
VTessarkSearch::Settings VTessarkSearch::LoadSettings() {
  const plat::store::AppProfile& profile = VTessarkPreferences::Profile();
  Settings s;
  s.criteria.high = profile.get_string(kSection, "High Value", "");
  s.criteria.low = profile.get_string(kSection, "Low Value", "");
  s.criteria.name = profile.get_string(kSection, "Search Name", "");
  s.criteria.text = profile.get_string(kSection, "Containing Text", "");
  s.fieldMode = profile.get_int(kSection, "Value Search", 0);
  s.criteria.scope = profile.get_int(kSection, "Whole Hierarchy", 1);
  s.criteria.matchCase = profile.get_int(kSection, "Match Case", 0) != 0;
  s.typePosition = profile.get_int(kSection, "Node type", 0);
  const std::string field = profile.get_string(kSection, "", "");
  // Section and field share one value, separated by a tab; without a tab both stay empty and the
  // search has no field.
  const size_t tab = field.find('\t');
  if (tab != std::string::npos) {
    s.criteria.section = field.substr(0, tab);
    s.criteria.field = field.substr(tab + 1);
  }
  return s;
}

void VTessarkSearch::SaveSettings(const Settings& s) {
  plat::store::AppProfile& profile = VTessarkPreferences::Profile();
  profile.write_string(kSection, "High Value", s.criteria.high);
  profile.write_string(kSection, "Low Value", s.criteria.low);
  profile.write_string(kSection, "Search Name", s.criteria.name);
  profile.write_string(kSection, "Containing Text", s.criteria.text);
  profile.write_int(kSection, "Value Search", s.fieldMode);
  profile.write_int(kSection, "Whole Hierarchy", s.criteria.scope);
  profile.write_int(kSection, "Match Case", s.criteria.matchCase ? 1 : 0);
  profile.write_int(kSection, "Node type", s.typePosition);
  profile.write_string(kSection, "", s.criteria.section + '\t' + s.criteria.field);
}

// Clears what the chosen mode does not use: mode 0 searches by name alone, mode 1 keeps the range
// and mode 2 keeps the text. It works on a copy, so the saved settings still hold the unused
// entries for the next time the page opens.
SSearchCriteria VTessarkSearch::CriteriaOf(const Settings& settings) {
  SSearchCriteria criteria = settings.criteria;
  if (settings.fieldMode == 0) {
    criteria.section.clear();
    criteria.field.clear();
  }
  if (settings.fieldMode != 2) criteria.text.clear();
  if (settings.fieldMode == 2) {
    criteria.low.clear();
    criteria.high.clear();
  }
  return criteria;
}

std::string VTessarkSearch::FieldChoices() {
  // The active node's sections, each followed by its fields.
  const auto split = [](const std::string& list) {
    std::vector<std::string> parts;
    size_t start = 0;
    while (start < list.size()) {
      size_t end = list.find(';', start);
      if (end == std::string::npos) end = list.size();
      // Empty parts are left out, so doubled or trailing semicolons give no blank choices.
      if (end > start) parts.push_back(list.substr(start, end - start));
      start = end + 1;
    }
    return parts;
  };
  std::string choices;
  // Each section is a line of its own and its fields follow on lines that begin with a tab, such
  // as "Section", then a tab and "Field".
  for (const std::string& section : split(m_control.EnumerateDiscreteData(0, {}, {}).ToText())) {
    choices += section + '\n';
    for (const std::string& field : split(m_control.EnumerateDiscreteData(0, section, {}).ToText()))
      choices += '\t' + field + '\n';
  }
  return choices;
}

void VTessarkSearch::RunSheet() {
  VHierarchyDatabase& db = m_control.Database();
  Settings settings = LoadSettings();
  // Position 0 stands for all types, and the page then shows that entry.
  const VTessarkNode* type =
      settings.typePosition > 0 ? db.GetNodeType(settings.typePosition) : nullptr;
  std::string types;
  for (int32_t i = 1; i <= static_cast<int32_t>(db.GetNodeTypeCount()); ++i)
    types += db.GetNodeType(i)->GetType() + '\n';
  types += plat::res::load_string(ids::kAllTypes);
  const auto box = [](bool ticked) { return std::string(ticked ? "1" : "0"); };
  const int32_t scope = settings.criteria.scope;
  const int32_t mode = settings.fieldMode;
  const std::string saved_field = settings.criteria.section.empty()
                                      ? std::string()
                                      : settings.criteria.section + '\t' + settings.criteria.field;
  plat::prompt::FieldMap fields{
      {"515", settings.criteria.name},
      {"531.items", types},
      {"531", type != nullptr ? type->GetType() : plat::res::load_string(ids::kAllTypes)},
      {"555", box(settings.criteria.matchCase)},
      {"536", box(scope == 0)},
      {"537", box(scope == 1)},
      {"542", box(scope == 2)},
      {"547", box(mode == 0)},
      {"538", box(mode == 1)},
      {"539", box(mode == 2)},
      {"533", settings.criteria.low},
      {"534", settings.criteria.high},
      {"535", settings.criteria.text},
      {"532.items", FieldChoices()},
      {"532", saved_field}};
  const int result = tessark::RunControlDialog(kSearchPage, fields);
  // Any other way out of the page leaves the stored settings and the results as they were.
  if (result != kNewSearch && result != kContinueSearch) return;
  const auto ticked = [&fields](const char* id) { return fields.get(id).value_or("0") == "1"; };
  settings.criteria.name = fields.get("515").value_or("");
  settings.criteria.matchCase = ticked("555");
  // Falls back to the branch below the active item when neither of the other two scopes is ticked.
  settings.criteria.scope = ticked("536") ? 0 : ticked("542") ? 2 : 1;
  settings.fieldMode = ticked("538") ? 1 : ticked("539") ? 2 : 0;
  settings.criteria.low = fields.get("533").value_or("");
  settings.criteria.high = fields.get("534").value_or("");
  settings.criteria.text = fields.get("535").value_or("");
  const std::string field = fields.get("532").value_or("");
  const size_t tab = field.find('\t');
  // An answer without both a section and a field leaves the previously saved field in place.
  if (tab != std::string::npos && tab + 1 < field.size()) {
    settings.criteria.section = field.substr(0, tab);
    settings.criteria.field = field.substr(tab + 1);
  }
  const std::string type_text = fields.get("531").value_or("");
  // Reset first, so that the entry for all types, which matches no type name, ends with position 0
  // and no stereotype.
  settings.typePosition = 0;
  settings.criteria.stereotype.clear();
  for (int32_t i = 1; i <= static_cast<int32_t>(db.GetNodeTypeCount()); ++i) {
    if (db.GetNodeType(i)->GetType() == type_text) {
      settings.typePosition = i;
      settings.criteria.stereotype = db.GetNodeType(i)->GetStereotype();
      break;
    }
  }
  SaveSettings(settings);
  const SSearchCriteria criteria = CriteriaOf(settings);
  // The progress window counts the nodes visited and keeps the interface alive; its Cancel ends
  // the walk at the next node.
  tessark::VProgress progress(m_control.GetWindow());
  progress.Open();
  const Progress step = [&progress](int32_t) { return progress.Step(); };
  // A new search replaces the results, while a continued one adds to them; there m_ownFrom is 0,
  // so a node already listed is not added twice.
  if (result == kNewSearch) {
    NewSearch(criteria, step);
  } else {
    SearchWalk(criteria, step);
  }
  // The search is over: its window goes before the results are shown.
  progress.Close();

  // One row a result: the names of the node and its ancestors, one column a node type.
  const std::vector<SItemInfo*> nodes = ResultNodes();
  std::string columns;
  for (int32_t i = 1; i <= static_cast<int32_t>(db.GetNodeTypeCount()); ++i)
    columns += db.GetNodeType(i)->GetType() + '\n';
  std::string rows;
  for (SItemInfo* node : nodes) {
    std::string line;
    for (const std::string& cell : RowOf(node)) line += cell + '\t';
    // Drops the tab after the last cell, which would otherwise read as one more column.
    if (!line.empty()) line.pop_back();
    rows += line + '\n';
  }
  plat::prompt::FieldMap results{{"541.columns", columns}, {"541.items", rows}, {"541", ""}};
  if (tessark::RunControlDialog(kResultsPage, results, Title()) != plat::prompt::kDialogOk) return;
  const std::string row = results.get("541").value_or("");
  // Stays -1 when the answer does not begin with a number, which the range check below treats as
  // no choice.
  int32_t index = -1;
  std::from_chars(row.data(), row.data() + row.size(), index);
  if (index < 0 || static_cast<size_t>(index) >= nodes.size()) return;
  m_chosen = nodes[static_cast<size_t>(index)]->id;
  m_control.SetActiveNode(m_chosen);
}
