/*
 * Turns the named variables of a text file into data objects of a tree, guided by entries from a
 * mapping file. Load fills the entries, which the other methods search in file order.
 * CreateGroupNodes has to run before MapVariable when entries point to folders the tree does not
 * have yet, since MapVariable throws for a missing folder. ApplyVariables comes last, because it
 * takes its values from data objects already in the root. FindEntry leaves the matched alternative
 * in the entry itself, where MapVariable picks it up, so it holds only until that entry is matched
 * again.
 */
#include "fileio/VStringToObjectMapper.h"

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <optional>
#include <sstream>
#include <string_view>
#include <utility>

#include "datamodel/VData.h"
#include "datamodel/VDataClassRegistry.h"
#include "datamodel/VDataTimeForcePlate.h"
#include "datamodel/VString.h"
#include "datamodel/VTreeNode.h"
#include "datamodel/VType.h"
#include "datamodel/VTypeRegistry.h"
#include "datamodel/VVector.h"
#include "foundation/VException.h"
#include "foundation/VExceptionFile.h"
#include "foundation/VExceptionParse.h"
#include "platform/base/Cp1252.h"
#include "platform/files/FileSystem.h"
#include "platform/files/WholeFile.h"
#include "platform/prompt/Prompt.h"
#include "platform/res/ResourceModule.h"
#include "prefstore/VPreferences.h"
#include "resources/strings/FileioStrings.h"
#include "units/VUnitManager.h"

namespace ids = resources::ids;

namespace {

// CreateGroupNodes and ApplyVariables compare these tags with the written-out lengths 10 and 9; a
// changed tag needs its length changed there too.
constexpr const char* kGroupNodeTag = "&GROUPNODE";
constexpr const char* kVariableTag = "&VARIABLE";
constexpr const char* kVectorTripleType = "vectortriple";
// An entry of this type does not yield a list of values: MapVariable reads four corner vectors for
// a force plate instead.
constexpr const char* kForcePlateCornersType = "novalue";

std::string TrimmedField(const std::string& text) {
  const size_t first = text.find_first_not_of(" \t");
  if (first == std::string::npos) return {};
  const size_t last = text.find_last_not_of(" \t");
  return text.substr(first, last - first + 1);
}

// Takes the next field up to ";" off the front of the line; false when there is no ";".
bool SplitField(std::string& line, std::string& field) {
  const size_t end = line.find(';');
  if (end == std::string::npos) return false;
  field = TrimmedField(line.substr(0, end));
  line.erase(0, end + 1);
  return true;
}

// The unit of one component group of a value type: "vectortriple" carries two units separated
// by a blank, every other type one.
void ApplyUnits(VType& value, const std::string& type_name, const std::string& units) {
  VUnitManager& manager = VUnitManager::Instance();
  const size_t blank = units.find(' ');
  // With "mm deg" the blank is at 2, so "mm" goes to group 0 and "deg" to group 1. A triple with a
  // single unit takes the common path below.
  if (type_name == kVectorTripleType && blank != std::string::npos && blank >= 1) {
    value.SetUnit(manager.FindUnit(units.substr(0, blank)), 0);
    value.SetUnit(manager.FindUnit(TrimmedField(units.substr(blank + 1))), 1);
    return;
  }
  value.SetUnit(manager.FindUnit(units));
}

// A value of the entry's type with its unit; throws when the type is unknown.
std::unique_ptr<VType> MakeValue(const VStringToObjectMapper::SFileMapper& entry) {
  std::unique_ptr<VType> value = VTypeRegistry::Instance().CreateByName(entry.type_name);
  if (!value) throw VException(entry.type_name);
  ApplyUnits(*value, entry.type_name, entry.unit);
  return value;
}

// The string-table text "Error! Cannot decode: ".
constexpr uint32_t kCannotDecode = 51817;
// How much of a text that holds no value its message shows.
constexpr size_t kShownOfUnreadable = 40;

// A variable's text that holds no value where one is due. The message names the variable and
// shows the text from there up to its next blank: the whole rest of a curve's text, hundreds of
// numbers, said neither which variable nor which number.
class VExceptionUnreadable : public VException {
 public:
  // Without a blank, find answers npos and the minimum falls to the 40 characters; "abc 1 2" shows
  // just "abc".
  VExceptionUnreadable(const std::string& variable, const std::string& rest)
      : VException(variable + ": " + rest.substr(0, std::min(rest.find(' '), kShownOfUnreadable))) {
  }
  std::string GetMessage() const override {
    return plat::res::load_string(kCannotDecode) + GetText();
  }
};

// The value parses itself from the front of the text; a text it cannot read (nothing taken)
// is an error rather than an endless loop.
void ParseFront(VType& value, VString& text, const std::string& variable) {
  const size_t before = text.GetText().size();
  value.Parse(text);
  // Parse shortens the text by what it took, so a text that is still as long as before means no
  // progress. A text that is now empty passes.
  if (!text.IsEmpty() && text.GetText().size() >= before)
    throw VExceptionUnreadable(variable, text.GetText());
}

void ReportUnmappable(const std::string& pattern, const std::string& message) {
  const std::string text =
      plat::res::load_string(ids::kGCDMapperUnmappable) + pattern + "\n" + message;
  plat::prompt::message_box(text, plat::prompt::kOk, plat::prompt::kIconWarning);
}

// Makes the value and the data object once and drops both, so that an unknown type or class shows
// up while loading and not in the middle of an import.
void TestEntry(const VStringToObjectMapper::SFileMapper& entry) {
  std::unique_ptr<VType> value = MakeValue(entry);
  VRef<VData> data = VDataClassRegistry::Instance().CreateData(entry.class_name);
  if (!data) throw VException(entry.class_name);
}

// Components count from 1: 1 is x, 2 is y and any other number lands in z. The caller keeps 0
// away, which stands for a whole value.
void SetComponent(VVector& vector, int32_t component, double number) {
  if (component == 1) {
    vector.x = number;
  } else if (component == 2) {
    vector.y = number;
  } else {
    vector.z = number;
  }
}

// The stored value at the index as a vector in the unit, with one component replaced.
std::unique_ptr<VType> ComponentVector(const VType& stored, const VType& number,
                                       int32_t component) {
  auto vector = std::make_unique<VVector>(0.0, 0.0, 0.0, number.GetUnit());
  // With (1, 2, 3) stored, component 2 and the number 9, the result is (1, 9, 3). Where nothing is
  // stored yet, the other two components stay 0.
  if (stored.IsSet()) vector->SetVector(stored.AsVVector().GetVector());
  vector->SetUnit(number.GetUnit());
  // Marked as set so that the pass for the next component finds this vector and keeps what it
  // holds.
  vector->SetStatus(VType::kStatusSet);
  SetComponent(*vector, component, number.AsDouble());
  return vector;
}

}  // namespace

VStringToObjectMapper::VStringToObjectMapper() = default;
VStringToObjectMapper::~VStringToObjectMapper() = default;

void VStringToObjectMapper::Load(const std::string& path) {
  plat::files::WholeFileError failure = plat::files::WholeFileError::None;
  std::optional<std::string> text = plat::files::read_whole_file(
      plat::files::native_path(path), plat::files::whole_file_limit::kSettings, &failure);
  if (!text) {
    // Every failure other than a missing file is reported as denied access.
    const int32_t cause = failure == plat::files::WholeFileError::Missing
                              ? VFileException::fileNotFound
                              : VFileException::accessDenied;
    throw VExceptionFile(VFileException(cause, errno, path));
  }
  // A file saved by an editor as UTF-8 with its mark in front: without the mark taken off, the
  // first entry's field 1 began with three odd characters, so that its folder was not made (its
  // variables went elsewhere, or could not be placed) or its variable never matched.
  constexpr std::string_view kUtf8Mark = "\xEF\xBB\xBF";
  const bool utf8 = text->starts_with(kUtf8Mark);
  if (utf8) text->erase(0, kUtf8Mark.size());
  std::istringstream input(std::move(*text));
  std::string raw;
  while (std::getline(input, raw)) {
    // With its carriage return left on, the rest of a line would be ";\r" and fail the comparison
    // with ";" below.
    if (!raw.empty() && raw.back() == '\r') raw.pop_back();
    std::string line = utf8 ? raw : plat::cp1252_to_utf8(raw);
    auto entry = std::make_unique<SFileMapper>();
    // The order of this array is the order of the fields in the file.
    std::string* fields[] = {&entry->pattern,    &entry->type_name, &entry->description,
                             &entry->unit,       &entry->data_name, &entry->class_name,
                             &entry->folder_name};
    bool complete = true;
    for (std::string* field : fields) {
      if (!SplitField(line, *field)) {
        complete = false;
        break;
      }
    }
    if (!complete) {
      // An empty line has no fields either, so it ends the loading as well. The entries before it
      // stay in use, as this reports and returns instead of throwing.
      VExceptionFile(VFileException(VFileException::invalidFile, -1, path)).Report();
      return;
    }
    // Entries that begin with "&" use the type and class fields for other things or not at all, so
    // testing them would reject good lines.
    if (!entry->pattern.starts_with('&')) {
      try {
        TestEntry(*entry);
      } catch (const VException& error) {
        ReportUnmappable(entry->pattern, error.GetMessage());
        continue;
      }
    }
    // Each split takes its own ";" along, so "a;t;d;u;n;c;f;;" leaves exactly ";" after the
    // seventh. Entries of earlier lines are already in the list when this throws.
    if (line != ";") throw VExceptionFile(VFileException(VFileException::invalidFile, -1, path));
    entries_.push_back(std::move(entry));
  }
}

void VStringToObjectMapper::CreateGroupNodes(VTreeNode& root) {
  for (const std::unique_ptr<SFileMapper>& entry : entries_) {
    if (entry->pattern.compare(0, 10, kGroupNodeTag) != 0) continue;
    uint32_t element_type = 0;
    // In "&GROUPNODE 12" the blank is at 10 and the number is read from 11 on, giving type 12.
    // Without a blank, or with a negative number, the type is 0.
    const size_t blank = entry->pattern.find(' ');
    if (blank != std::string::npos && blank >= 1) {
      const int type = std::atoi(entry->pattern.c_str() + blank + 1);
      element_type = type < 0 ? 0u : static_cast<uint32_t>(type);
    }
    VRef<VTreeNode> folder = MakeRef<VTreeNode>(entry->data_name, element_type);
    folder->SetName(entry->data_name);
    folder->SetDescriptionText(entry->description);
    // Each folder is in the tree before the next entry is looked at, so an entry can name an
    // earlier one as its parent. A parent listed further down is not found yet, and the folder
    // then goes under the root.
    VTreeNode* parent = root.FindNode(entry->folder_name, true);
    if (!parent) parent = &root;
    parent->AddElement(folder.get());
  }
}

bool VStringToObjectMapper::MatchesPattern(const std::string& pattern, const std::string& name,
                                           std::string& alternative) {
  alternative.clear();
  const size_t open = pattern.find('[');
  // A pattern that begins with "[" or never closes it is compared as plain text.
  if (open == std::string::npos || open == 0) return pattern == name;
  const size_t close = pattern.find(']', open);
  if (close == std::string::npos) return pattern == name;
  const std::string prefix = pattern.substr(0, open);
  const std::string suffix = pattern.substr(close + 1);
  // Tested before the choices, so an empty choice is never reported as a match of its own; an
  // empty alternative therefore means that none was used.
  if (prefix + suffix == name) return true;
  const std::string choices = pattern.substr(open + 1, close - open - 1);
  size_t start = 0;
  while (true) {
    const size_t bar = choices.find('|', start);
    // For "A|B" the first round takes "A" and moves the start to 2; the second finds no bar and
    // takes the rest, "B". No bar also marks the last choice.
    const std::string choice = choices.substr(start, bar == std::string::npos ? bar : bar - start);
    if (prefix + choice + suffix == name) {
      alternative = choice;
      return true;
    }
    if (bar == std::string::npos) return false;
    start = bar + 1;
  }
}

VStringToObjectMapper::SFileMapper* VStringToObjectMapper::FindEntry(
    const std::string& variable_name) {
  // Without a blank, find answers npos and substr keeps the whole name.
  const std::string name = variable_name.substr(0, variable_name.find(' '));
  for (const std::unique_ptr<SFileMapper>& entry : entries_) {
    std::string alternative;
    if (!MatchesPattern(entry->pattern, name, alternative)) continue;
    entry->alternative = alternative;
    // Stays set for the life of the mapper; a later match without an alternative does not clear
    // it.
    if (!alternative.empty()) alternative_used_ = 1;
    return entry.get();
  }
  return nullptr;
}

VData* VStringToObjectMapper::MapVariable(const std::string& variable_name, std::string& value_text,
                                          VTreeNode& root, bool series) {
  if (variable_name.empty() || value_text.empty()) return nullptr;
  SFileMapper* entry = FindEntry(variable_name);
  if (!entry) return nullptr;
  VTreeNode* folder = root.FindNode(entry->folder_name, true);
  // Thrown outside the try block below, so it reaches the caller and is not reported here.
  if (!folder) throw VExceptionParse(VExceptionParse::kNodeNotFound, entry->folder_name);

  std::string data_name = entry->data_name;
  int32_t component = 0;
  // "Angle(2)" becomes the name "Angle" and component 2, so that separate variables for x, y and z
  // fill the same vectors. Without a closing bracket or a number inside, the component is 0 and
  // whole values are stored.
  const size_t paren = data_name.find('(');
  if (paren != std::string::npos && paren >= 1) {
    const size_t close = data_name.find(')', paren);
    component = close == std::string::npos
                    ? 0
                    : std::atoi(data_name.substr(paren + 1, close - paren - 1).c_str());
    data_name.resize(paren);
  }
  const std::string prefix = entry->alternative.substr(0, 1);

  // The plain name wins over the prefixed one. With the alternative "Left" and the name "Angle",
  // "Angle" is looked up first, then "LAngle", and only if both are absent is "LAngle" made.
  VData* data = folder->FindData(data_name, false, false);
  if (!data) data = folder->FindData(prefix + data_name, false, false);
  if (!data) {
    VRef<VData> made = VDataClassRegistry::Instance().CreateData(entry->class_name);
    if (!made) return nullptr;
    made->SetDescriptionText(entry->description);
    made->SetName(entry->alternative.empty() ? data_name : prefix + data_name);
    folder->AddData(made.get());
    data = made.get();
  }

  VString text(value_text);
  // The caller's text is used up from here on, even if parsing fails; the returns and the throw
  // above leave it as it was.
  value_text.clear();
  try {
    for (int32_t k = 0; !text.IsEmpty(); ++k) {
      std::unique_ptr<VType> value = MakeValue(*entry);
      if (entry->type_name == kForcePlateCornersType) {
        const double thickness = VPreferences::Instance().forceplate_thickness * 0.001;
        VUnit* unit = VUnitManager::Instance().FindUnit(entry->unit);
        VVector corners[4];
        for (VVector& corner : corners) {
          corner.SetUnit(unit);
          ParseFront(corner, text, variable_name);
          // The preference is scaled by 0.001 before it lowers the corner, so a setting of 20
          // takes 0.02 off z.
          corner.z -= thickness;
          if (series) {
            VVector deviation;
            deviation.SetUnit(unit);
            // The deviation is read only to step over it, since the next corner stands behind it;
            // it is not stored.
            ParseFront(deviation, text, variable_name);
          }
        }
        if (auto* plate = dynamic_cast<VDataTimeForcePlate*>(data)) {
          plate->SetCorners(corners[0], corners[1], corners[2], corners[3]);
        }
        // One set of corners is all this type takes, so the loop ends in its first round and any
        // further text is dropped.
        return data;
      }
      ParseFront(*value, text, variable_name);
      std::unique_ptr<VType> deviation;
      if (series) {
        deviation = value->Clone();
        ParseFront(*deviation, text, variable_name);
      }
      if (component == 0) {
        // Whole values are added at the end, so mapping to the same object again lengthens it; the
        // component path writes at index k and changes what is there.
        data->AppendValue(std::move(value), std::move(deviation));
      } else {
        std::unique_ptr<VType> vector = ComponentVector(data->GetValueAt(k), *value, component);
        std::unique_ptr<VType> deviation_vector;
        if (deviation) {
          deviation_vector = ComponentVector(data->GetDeviationAt(k), *deviation, component);
        }
        data->SetValueAt(k, std::move(vector), std::move(deviation_vector));
      }
      std::string rest = text.GetText();
      // Takes leading blanks off, so that a text with only blanks left becomes empty and ends the
      // loop instead of being parsed for one more value.
      text.SetText(rest.erase(0, rest.find_first_not_of(' ') == std::string::npos
                                     ? rest.size()
                                     : rest.find_first_not_of(' ')));
    }
  } catch (const VException& error) {
    // A data object made above stays in its folder, although the caller gets null.
    error.Report();
    return nullptr;
  }
  return data;
}

void VStringToObjectMapper::ApplyVariables(VTreeNode& root) {
  for (const std::unique_ptr<SFileMapper>& entry : entries_) {
    if (entry->pattern.compare(0, 9, kVariableTag) != 0) continue;
    // Only the root's own data objects, not those of its folders.
    VData* source = root.FindData(entry->class_name, false, false);
    if (!source) continue;
    root.SetDataProperty(entry->data_name, entry->folder_name, &source->GetValueAt(0));
  }
}
