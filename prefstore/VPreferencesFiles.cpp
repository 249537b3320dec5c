// The lists of the store: "VariableRanges.txt", "NormalisationInfo.txt" and "ParameterInfo.txt".
// A person's lists are kept in the user's folder; the program folder holds the shipped defaults,
// read while the person has no list of their own, and is never written when a user's folder is
// known (an installation may be read-only, and a build is shared). The files hold Windows-1252 text
// with CR LF line ends; they are read line by line (the scheme file token by token) and rewritten
// whole, atomically, so a failed write leaves the old file.
//
// The person's other programs keep the same lists: a rewrite takes in what the file holds now
// (another program may have written it since this one last looked) and changes only the entries
// this program changed, added or removed since then; the list in memory becomes what was written.
//
// A line the reader cannot take as an entry (a record cut short or damaged, a parameter without
// its tab) is no entry of the list, but stays in the file as it stands: every rewrite puts such
// lines, as the file holds them then, after the entries, so that mending the file by hand is
// still possible and no rewrite leaves less than it found.

#include <cctype>
#include <charconv>
#include <filesystem>
#include <iterator>
#include <limits>
#include <map>
#include <memory>
#include <optional>
#include <sstream>
#include <string>
#include <system_error>
#include <utility>
#include <vector>

#include "foundation/ctypeDelimited.h"
#include "platform/base/Cp1252.h"
#include "platform/files/CaseLookup.h"
#include "platform/files/WholeFile.h"
#include "platform/store/AtomicFile.h"
#include "platform/store/FolderLock.h"
#include "prefstore/VPreferences.h"
#include "units/VUnit.h"
#include "units/VUnitManager.h"

namespace {

using ListEntry = VPreferences::ListEntry;

// A field of the range file holds at most this many characters; longer ones are cut.
constexpr size_t kFieldLimit = 255;

// The text of a program-folder file, or nothing when it cannot be read.
std::optional<std::string> ReadTextFile(const std::string& path) {
  std::optional<std::string> found = plat::files::find_ignoring_case(path);
  if (!found) return std::nullopt;
  std::optional<std::string> bytes =
      plat::files::read_whole_file(*found, plat::files::whole_file_limit::kSettings);
  if (!bytes) return std::nullopt;
  return plat::cp1252_to_utf8(*bytes);
}

// Lines without their line ends.
std::vector<std::string> SplitLines(const std::string& text) {
  std::vector<std::string> lines;
  size_t start = 0;
  while (start < text.size()) {
    size_t end = text.find('\n', start);
    if (end == std::string::npos) end = text.size();
    std::string line = text.substr(start, end - start);
    if (!line.empty() && line.back() == '\r') line.pop_back();
    lines.push_back(std::move(line));
    start = end + 1;
  }
  return lines;
}

// Text lines ("\n" in memory) written with CR LF in Windows-1252. False when the file is left as
// it was.
bool WriteTextFile(const std::string& path, const std::string& text) {
  std::string bytes;
  bytes.reserve(text.size() + text.size() / 16);
  for (char c : text) {
    if (c == '\n') bytes.push_back('\r');
    bytes.push_back(c);
  }
  return plat::store::replace_file_contents(path, plat::utf8_to_cp1252(bytes));
}

// Which entry of a list goes into the file at a place: this program's own, or the file's.
struct ListPick {
  bool own = false;
  size_t index = 0;
};

// Each entry's key: its name and how many entries of that name come before it.
std::vector<std::string> EntryKeys(const std::vector<ListEntry>& entries) {
  std::map<std::string, int> seen;
  std::vector<std::string> keys;
  keys.reserve(entries.size());
  for (const ListEntry& entry : entries)
    keys.push_back(entry.name + '\n' + std::to_string(seen[entry.name]++));
  return keys;
}

// The list to write when this program's list (`own`) and the file's (`file`) may both have
// moved on from the list as this program last read or wrote it (`stored`): an entry this program
// changed, added or removed goes as it is here, every other as the file holds it. The file's
// order is kept; entries only this program added follow it.
std::vector<ListPick> MergedEntries(const std::vector<ListEntry>& stored,
                                    const std::vector<ListEntry>& own,
                                    const std::vector<ListEntry>& file) {
  std::vector<ListPick> picks;
  if (file == stored || own == file) {
    for (size_t i = 0; i < own.size(); ++i) picks.push_back({true, i});
    return picks;
  }
  if (own == stored) {
    for (size_t i = 0; i < file.size(); ++i) picks.push_back({false, i});
    return picks;
  }
  std::map<std::string, size_t> stored_at;
  std::map<std::string, size_t> own_at;
  const std::vector<std::string> stored_keys = EntryKeys(stored);
  const std::vector<std::string> own_keys = EntryKeys(own);
  const std::vector<std::string> file_keys = EntryKeys(file);
  for (size_t i = 0; i < stored.size(); ++i) stored_at[stored_keys[i]] = i;
  for (size_t i = 0; i < own.size(); ++i) own_at[own_keys[i]] = i;
  const auto stored_line = [&](const std::string& key) -> const std::string* {
    const auto at = stored_at.find(key);
    return at == stored_at.end() ? nullptr : &stored[at->second].line;
  };
  std::vector<bool> own_taken(own.size(), false);
  for (size_t i = 0; i < file.size(); ++i) {
    const std::string* before = stored_line(file_keys[i]);
    const auto mine = own_at.find(file_keys[i]);
    if (mine != own_at.end()) {
      own_taken[mine->second] = true;
      // Changed here (or made here and there alike): this program's; else the file's.
      const bool changed_here = before == nullptr || own[mine->second].line != *before;
      picks.push_back(changed_here ? ListPick{true, mine->second} : ListPick{false, i});
    } else if (before == nullptr || file[i].line != *before) {
      // Made by the other program, or changed there after this one removed it.
      picks.push_back({false, i});
    }
  }
  for (size_t i = 0; i < own.size(); ++i) {
    if (own_taken[i]) continue;
    const std::string* before = stored_line(own_keys[i]);
    // Made here, or changed here after the other program removed it.
    if (before == nullptr || own[i].line != *before) picks.push_back({true, i});
  }
  return picks;
}

// The entries of a list in the order of the picks, this program's taken from `own` and the
// file's from `file`.
template <typename Entry>
std::vector<Entry> PickedEntries(const std::vector<ListPick>& picks, std::vector<Entry>& own,
                                 std::vector<Entry>& file) {
  std::vector<Entry> merged;
  merged.reserve(picks.size());
  for (const ListPick& pick : picks)
    merged.push_back(std::move(pick.own ? own[pick.index] : file[pick.index]));
  return merged;
}

// The text of a list's entries, one line each.
std::string ListText(const std::vector<ListEntry>& entries) {
  std::string text;
  for (const ListEntry& entry : entries) text += entry.line + '\n';
  return text;
}

bool IsBlank(const std::string& text) {
  for (char c : text) {
    if (!std::isspace(static_cast<unsigned char>(c))) return false;
  }
  return true;
}

std::vector<std::string> SplitWhiteSpace(const std::string& line) {
  std::vector<std::string> words;
  std::istringstream in(line);
  std::string word;
  while (in >> word) words.push_back(word);
  return words;
}

// The number a field starts with, as a C library conversion reads it; 0 when there is none.
double LeadingNumber(const std::string& text) {
  size_t i = 0;
  while (i < text.size() && std::isspace(static_cast<unsigned char>(text[i]))) ++i;
  if (i < text.size() && text[i] == '+') ++i;
  double value = 0.0;
  std::from_chars(text.data() + i, text.data() + text.size(), value);
  return value;
}

std::string FormatLimit(double value) {
  char buffer[64];
  auto [end, error] =
      std::to_chars(buffer, buffer + sizeof buffer, value, std::chars_format::fixed, 2);
  if (error != std::errc()) return "0.00";
  return std::string(buffer, end);
}

std::string Cut(std::string text) {
  if (text.size() > kFieldLimit) {
    // Cut on a character boundary of the UTF-8 text.
    size_t count = 0;
    for (size_t i = 0; i < text.size(); ++i) {
      if ((static_cast<unsigned char>(text[i]) & 0xC0) != 0x80 && count++ == kFieldLimit) {
        text.resize(i);
        break;
      }
    }
  }
  return text;
}

// The scheme file's reader: a stream in which ";" alone separates (blanks and line ends belong
// to the fields), records of a name, five integers and the next scheme's name, and at the end
// the current scheme's name. Every field ends in ";;"; an empty field is one ";;" after another.
class SchemeTokens {
 public:
  explicit SchemeTokens(const std::string& text) : text_(text), in_(text) {
    in_.imbue(MakeSemicolonDelimitedLocale());
  }

  bool AtEnd() { return in_.peek() == std::char_traits<char>::eof(); }

  // The text up to the next ";" (consumed with a second ";" after it); nothing when the file
  // ends first.
  std::optional<std::string> Text() {
    if (in_.peek() == ';') {
      SkipSeparator();
      return std::string();
    }
    std::string token;
    // A field that the file's end cuts off has no separator: no field.
    if (!(in_ >> token) || in_.eof()) return std::nullopt;
    SkipSeparator();
    return token;
  }

  // A name: a text without the blanks and line ends the previous record left before it.
  std::optional<std::string> Name() {
    std::optional<std::string> token = Text();
    if (!token) return std::nullopt;
    size_t skip = 0;
    while (skip < token->size() &&
           ((*token)[skip] == ' ' || (*token)[skip] == '\n' || (*token)[skip] == '\r')) {
      ++skip;
    }
    return token->substr(skip);
  }

  // A decimal integer with an optional sign and blanks around it, and nothing else.
  std::optional<int64_t> Integer() {
    std::optional<std::string> token = Text();
    if (!token) return std::nullopt;
    const std::string& t = *token;
    size_t i = 0;
    while (i < t.size() && std::isspace(static_cast<unsigned char>(t[i]))) ++i;
    if (i < t.size() && t[i] == '+') ++i;
    int64_t value = 0;
    auto [end, error] = std::from_chars(t.data() + i, t.data() + t.size(), value);
    if (error != std::errc()) return std::nullopt;
    for (const char* p = end; p != t.data() + t.size(); ++p) {
      if (!std::isspace(static_cast<unsigned char>(*p))) return std::nullopt;
    }
    return value;
  }

  // Moves past the line the reader is in, so that one damaged record costs no other.
  void SkipLine() { in_.ignore(std::numeric_limits<std::streamsize>::max(), '\n'); }

  // Where the reader stands in the text; the text's end when the stream has ended.
  size_t Position() {
    const std::streamoff at = in_.tellg();
    return at < 0 ? text_.size() : static_cast<size_t>(at);
  }

  // The line that starts at or after `from` (line ends and blanks before it skipped), without
  // its line end: the text of a record that begins there.
  std::string LineFrom(size_t from) const {
    while (from < text_.size() &&
           (text_[from] == ' ' || text_[from] == '\n' || text_[from] == '\r')) {
      ++from;
    }
    size_t end = text_.find('\n', from);
    if (end == std::string::npos) end = text_.size();
    while (end > from && text_[end - 1] == '\r') --end;
    return text_.substr(from, end - from);
  }

  // True when the next line end comes before the next ";".
  bool LineEndsBeforeSeparator() {
    const std::streamoff at = in_.tellg();
    if (at < 0) return false;
    const size_t pos = static_cast<size_t>(at);
    const size_t semicolon = text_.find(';', pos);
    const size_t line_end = text_.find('\n', pos);
    return line_end != std::string::npos &&
           (semicolon == std::string::npos || line_end < semicolon);
  }

 private:
  // The ";" that ends a field and the second one of its ";;".
  void SkipSeparator() {
    in_.get();
    if (in_.peek() == ';') in_.get();
  }

  const std::string& text_;
  std::istringstream in_;
};

}  // namespace

std::string VPreferences::SplitField(std::string& line) {
  const size_t end = line.find(";;");
  if (end == std::string::npos) return std::string();
  std::string field = line.substr(0, end);
  line.erase(0, end + 2);
  return field;
}

bool VPreferences::KeepsListsOfItsOwn() const {
  // The viewer runs from a report's export folder, which holds the lists the report was made
  // with: those are the viewer's, read and written there. A copy of the person's would stand
  // for every export the viewer opens afterwards, whatever lists it came with.
  return !user_folder_.empty() && GetRole() == Role::kAuthoring;
}

std::string VPreferences::ListFile(const char* name) const {
  if (KeepsListsOfItsOwn()) {
    if (std::optional<std::string> own = plat::files::find_ignoring_case(user_folder_ + "/" + name))
      return *own;
  }
  return program_folder_ + "/" + name;
}

std::string VPreferences::OwnListFile(const char* name) const {
  if (!KeepsListsOfItsOwn()) return program_folder_ + "/" + name;
  std::error_code ignored;
  std::filesystem::create_directories(user_folder_, ignored);
  return user_folder_ + "/" + name;
}

namespace {

// Whether a line of the range file in the ";;" form ends before its limits do: cut short, its
// limits unknown.
bool EndsBeforeItsLimits(const std::string& line) {
  size_t at = 0;
  for (int field = 0; field < 3; ++field) {
    at = line.find(";;", at);
    if (at == std::string::npos) return true;
    at += 2;
  }
  return false;
}

// The entries of a range file's text; the lines cut short before their limits go to `unread`.
std::vector<std::unique_ptr<SVarRange>> ParsedRanges(const std::optional<std::string>& text,
                                                     std::vector<std::string>* unread) {
  std::vector<std::unique_ptr<SVarRange>> ranges;
  if (!text) return ranges;
  VUnitManager& units = VUnitManager::Instance();
  for (std::string& line : SplitLines(*text)) {
    if (IsBlank(line)) continue;
    if (line.find(";;") != std::string::npos && EndsBeforeItsLimits(line)) {
      if (unread != nullptr) unread->push_back(line);
      continue;
    }
    const bool flagged = line.front() == '$';
    // name, from, to, unit, component description, pos/neg, default graph title
    std::string fields[7];
    if (line.find(";;") != std::string::npos) {
      const int count = flagged ? 4 : 7;
      for (int i = 0; i < count; ++i) fields[i] = VPreferences::SplitField(line);
    } else {
      // The older form, separated by white space; a measurement holds a name and a unit.
      std::vector<std::string> words = SplitWhiteSpace(line);
      if (flagged) {
        if (!words.empty()) fields[0] = words[0];
        if (words.size() > 1) fields[3] = words[1];
      } else {
        for (size_t i = 0; i < words.size() && i < 7; ++i) fields[i] = words[i];
      }
    }
    auto entry = std::make_unique<SVarRange>();
    std::string name = Cut(fields[0]);
    while (!name.empty() && name.front() == '$') name.erase(0, 1);
    entry->name = name;
    entry->component_description = Cut(fields[4]);
    entry->pos_neg = Cut(fields[5]);
    entry->default_graph_title = Cut(fields[6]);
    entry->subject_measurement = flagged ? 1 : 0;
    const VUnit* unit = units.FindUnit(Cut(fields[3]));
    entry->range = SRange::Between(unit->ToBase(LeadingNumber(fields[1])),
                                   unit->ToBase(LeadingNumber(fields[2])), unit);
    ranges.push_back(std::move(entry));
  }
  return ranges;
}

// The range entries as the range file writes them.
std::vector<VPreferences::ListEntry> RangeLines(
    const std::vector<std::unique_ptr<SVarRange>>& ranges) {
  std::vector<VPreferences::ListEntry> lines;
  lines.reserve(ranges.size());
  for (const auto& entry : ranges) {
    const VUnit* unit = entry->range.unit ? entry->range.unit : VUnitManager::GetDefaultUnit();
    std::string line = entry->subject_measurement ? "$" : "";
    line += entry->name + ";;" + FormatLimit(unit->FromBase(entry->range.minimum)) + ";;" +
            FormatLimit(unit->FromBase(entry->range.maximum)) + ";;" + unit->GetSymbol() + ";;" +
            entry->component_description + ";;" + entry->pos_neg + ";;" +
            entry->default_graph_title + ";;";
    lines.push_back({entry->name, std::move(line)});
  }
  return lines;
}

// The schemes of a scheme file's text; the single scheme "Gait Cycle" when it holds none
// (`made_default` then set). The lines of records that cannot be read go to `unread`.
std::vector<std::unique_ptr<SNormInfo>> ParsedSchemes(const std::optional<std::string>& text,
                                                      std::vector<std::string>* unread,
                                                      bool* made_default = nullptr) {
  std::vector<std::unique_ptr<SNormInfo>> schemes;
  if (text) {
    SchemeTokens tokens(*text);
    while (!tokens.AtEnd()) {
      const size_t start = tokens.Position();
      // The last name of the file is the current scheme's and makes no record.
      std::optional<std::string> name = tokens.Name();
      if (!name) break;
      auto scheme = std::make_unique<SNormInfo>();
      scheme->name = *name;
      int64_t numbers[5];
      bool whole = true;
      for (int64_t& number : numbers) {
        // A record's numbers lie on its own line; one that runs past it is damaged.
        std::optional<int64_t> value;
        if (!tokens.LineEndsBeforeSeparator()) value = tokens.Integer();
        if (!value) {
          whole = false;
          break;
        }
        number = *value;
      }
      std::optional<std::string> next;
      if (whole) next = tokens.Text();
      if (!whole || !next) {
        // The record's line stays in the file; a next name cut off by the file's end took the
        // current name along, which the programs keep in their settings.
        if (unread != nullptr) unread->push_back(tokens.LineFrom(start));
        if (!whole) tokens.SkipLine();
        continue;
      }
      scheme->start_event = static_cast<int32_t>(numbers[0]);
      scheme->end_event = static_cast<int32_t>(numbers[1]);
      scheme->left_colour = static_cast<plat::Color>(numbers[2]);
      scheme->right_colour = static_cast<plat::Color>(numbers[3]);
      scheme->default_colour = static_cast<plat::Color>(numbers[4]);
      scheme->next_cycle = *next;
      schemes.push_back(std::move(scheme));
    }
  }
  if (schemes.empty()) {
    auto gait = std::make_unique<SNormInfo>();
    gait->name = "Gait Cycle";
    gait->start_event = SNormInfo::kFootContact;
    gait->end_event = SNormInfo::kFootContact;
    gait->left_colour = 192;
    gait->right_colour = 49152;
    gait->default_colour = 12582912;
    gait->next_cycle = "Gait Cycle";
    schemes.push_back(std::move(gait));
    if (made_default != nullptr) *made_default = true;
  }
  return schemes;
}

// The schemes as the scheme file writes them.
std::vector<VPreferences::ListEntry> SchemeLines(
    const std::vector<std::unique_ptr<SNormInfo>>& schemes) {
  std::vector<VPreferences::ListEntry> lines;
  lines.reserve(schemes.size());
  for (const auto& scheme : schemes) {
    lines.push_back(
        {scheme->name, scheme->name + ";;" + std::to_string(scheme->start_event) + ";;" +
                           std::to_string(scheme->end_event) + ";;" +
                           std::to_string(static_cast<int32_t>(scheme->left_colour)) + ";;" +
                           std::to_string(static_cast<int32_t>(scheme->right_colour)) + ";;" +
                           std::to_string(static_cast<int32_t>(scheme->default_colour)) + ";;" +
                           scheme->next_cycle + ";;"});
  }
  return lines;
}

// A parameter and its translation, as the parameter file holds them.
struct Parameter {
  std::string name;
  std::string translation;
};

// The parameters of a parameter file's text; the lines without a name before a tab go to
// `unread`.
std::vector<Parameter> ParsedParameters(const std::optional<std::string>& text,
                                        std::vector<std::string>* unread) {
  std::vector<Parameter> parameters;
  if (!text) return parameters;
  for (const std::string& line : SplitLines(*text)) {
    const size_t tab = line.find('\t');
    if (tab == std::string::npos || tab == 0) {
      if (unread != nullptr && !IsBlank(line)) unread->push_back(line);
      continue;
    }
    parameters.push_back({line.substr(0, tab), line.substr(tab + 1)});
  }
  return parameters;
}

std::vector<VPreferences::ListEntry> ParameterLines(const std::vector<Parameter>& parameters) {
  std::vector<VPreferences::ListEntry> lines;
  lines.reserve(parameters.size());
  for (const Parameter& parameter : parameters)
    lines.push_back({parameter.name, parameter.name + "\t" + parameter.translation});
  return lines;
}

// Takes into a list what its file holds now (another program may have written it since this one
// last read or wrote it), keeping the entries this program changed, added or removed since then.
// With a `write_path` the result is written there, under the lock its writers share, and `stored`
// becomes what the file holds afterwards; without one nothing is written and `stored` becomes
// what the file holds, so that this program's own changes stay changes. `unread` becomes the
// file's lines that are no entries, which a write keeps after the entries.
template <typename Entry, typename Parse, typename Lines>
void MergeWithFile(const std::string& read_path, const std::string& write_path,
                   const std::string& trailer, std::vector<Entry>& own,
                   std::vector<VPreferences::ListEntry>& stored, std::vector<std::string>& unread,
                   Parse parse, Lines lines) {
  std::optional<plat::store::FolderLock> lock;
  if (!write_path.empty()) lock.emplace(plat::store::folder_of(write_path));
  unread.clear();
  std::vector<Entry> file = parse(ReadTextFile(read_path), &unread);
  const std::vector<VPreferences::ListEntry> file_lines = lines(file);
  const std::vector<VPreferences::ListEntry> own_lines = lines(own);
  const std::vector<ListPick> picks = MergedEntries(stored, own_lines, file_lines);
  std::vector<VPreferences::ListEntry> merged_lines;
  merged_lines.reserve(picks.size());
  for (const ListPick& pick : picks)
    merged_lines.push_back(pick.own ? own_lines[pick.index] : file_lines[pick.index]);
  own = PickedEntries(picks, own, file);
  std::string text = ListText(merged_lines);
  for (const std::string& line : unread) text += line + '\n';
  const bool written = !write_path.empty() && WriteTextFile(write_path, text + trailer);
  stored = written ? std::move(merged_lines) : file_lines;
}

}  // namespace

void VPreferences::ReadVariableRanges() {
  var_ranges_unread_.clear();
  var_ranges_ = ParsedRanges(ReadTextFile(ListFile(kVariableRangesFile)), &var_ranges_unread_);
  var_ranges_stored_ = RangeLines(var_ranges_);
}

void VPreferences::MergeVariableRanges(bool write) {
  MergeWithFile(ListFile(kVariableRangesFile),
                write ? OwnListFile(kVariableRangesFile) : std::string(), std::string(),
                var_ranges_, var_ranges_stored_, var_ranges_unread_, ParsedRanges, RangeLines);
}

void VPreferences::ReadNormalisationInfo() {
  bool made_default = false;
  norm_schemes_unread_.clear();
  norm_schemes_ = ParsedSchemes(ReadTextFile(ListFile(kNormalisationFile)), &norm_schemes_unread_,
                                &made_default);
  norm_schemes_stored_ = SchemeLines(norm_schemes_);
  if (made_default) default_norm_scheme = "Gait Cycle";
}

void VPreferences::MergeNormalisationInfo(bool write) {
  // The current scheme's name ends the file; the programs read theirs from their settings.
  MergeWithFile(
      ListFile(kNormalisationFile), write ? OwnListFile(kNormalisationFile) : std::string(),
      default_norm_scheme, norm_schemes_, norm_schemes_stored_, norm_schemes_unread_,
      [](const std::optional<std::string>& text, std::vector<std::string>* unread) {
        return ParsedSchemes(text, unread);
      },
      SchemeLines);
}

void VPreferences::ReadDefaultParameters() {
  parameters_unread_.clear();
  std::vector<Parameter> parameters =
      ParsedParameters(ReadTextFile(ListFile(kParameterFile)), &parameters_unread_);
  parameters_stored_ = ParameterLines(parameters);
  for (Parameter& parameter : parameters) {
    parameter_names_.push_back(std::move(parameter.name));
    parameter_translations_.push_back(std::move(parameter.translation));
  }
}

void VPreferences::MergeDefaultParameters(bool write) {
  std::vector<Parameter> own;
  own.reserve(parameter_names_.size());
  for (size_t i = 0; i < parameter_names_.size(); ++i) {
    const std::string& translation =
        i < parameter_translations_.size() ? parameter_translations_[i] : parameter_names_[i];
    own.push_back({parameter_names_[i], translation});
  }
  MergeWithFile(ListFile(kParameterFile), write ? OwnListFile(kParameterFile) : std::string(),
                std::string(), own, parameters_stored_, parameters_unread_, ParsedParameters,
                ParameterLines);
  parameter_names_.clear();
  parameter_translations_.clear();
  for (Parameter& parameter : own) {
    parameter_names_.push_back(std::move(parameter.name));
    parameter_translations_.push_back(std::move(parameter.translation));
  }
}

void VPreferences::WriteVariableRanges() { MergeVariableRanges(true); }
void VPreferences::WriteNormalisationInfo() { MergeNormalisationInfo(true); }
void VPreferences::WriteDefaultParameters() { MergeDefaultParameters(true); }

void VPreferences::ReadListsAgain() {
  MergeVariableRanges(false);
  MergeNormalisationInfo(false);
  MergeDefaultParameters(false);
}
