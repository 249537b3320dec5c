// The lists of the store: "VariableRanges.txt", "NormalisationInfo.txt" and "ParameterInfo.txt".
// A person's lists are kept in the user's folder; the program folder holds the shipped defaults,
// read while the person has no list of their own, and is never written when a user's folder is
// known (an installation may be read-only, and a build is shared). The files hold Windows-1252 text
// with CR LF line ends; they are read line by line (the scheme file token by token) and rewritten
// whole, atomically, so a failed write leaves the old file.

#include <cctype>
#include <charconv>
#include <filesystem>
#include <iterator>
#include <limits>
#include <optional>
#include <sstream>
#include <string>
#include <system_error>

#include "foundation/ctypeDelimited.h"
#include "platform/base/Cp1252.h"
#include "platform/files/CaseLookup.h"
#include "platform/files/WholeFile.h"
#include "platform/store/AtomicFile.h"
#include "prefstore/VPreferences.h"
#include "units/VUnit.h"
#include "units/VUnitManager.h"

namespace {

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

// Text lines ("\n" in memory) written with CR LF in Windows-1252.
void WriteTextFile(const std::string& path, const std::string& text) {
  std::string bytes;
  bytes.reserve(text.size() + text.size() / 16);
  for (char c : text) {
    if (c == '\n') bytes.push_back('\r');
    bytes.push_back(c);
  }
  plat::store::replace_file_contents(path, plat::utf8_to_cp1252(bytes));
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

std::string VPreferences::ListFile(const char* name) const {
  if (!user_folder_.empty()) {
    if (std::optional<std::string> own = plat::files::find_ignoring_case(user_folder_ + "/" + name))
      return *own;
  }
  return program_folder_ + "/" + name;
}

std::string VPreferences::OwnListFile(const char* name) const {
  if (user_folder_.empty()) return program_folder_ + "/" + name;
  std::error_code ignored;
  std::filesystem::create_directories(user_folder_, ignored);
  return user_folder_ + "/" + name;
}

void VPreferences::ReadVariableRanges() {
  std::optional<std::string> text = ReadTextFile(ListFile(kVariableRangesFile));
  if (!text) return;
  VUnitManager& units = VUnitManager::Instance();
  for (std::string& line : SplitLines(*text)) {
    if (IsBlank(line)) continue;
    const bool flagged = line.front() == '$';
    // name, from, to, unit, component description, pos/neg, default graph title
    std::string fields[7];
    if (line.find(";;") != std::string::npos) {
      const int count = flagged ? 4 : 7;
      for (int i = 0; i < count; ++i) fields[i] = SplitField(line);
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
    var_ranges_.push_back(std::move(entry));
  }
}

void VPreferences::WriteVariableRanges() const {
  std::string text;
  for (const auto& entry : var_ranges_) {
    const VUnit* unit = entry->range.unit ? entry->range.unit : VUnitManager::GetDefaultUnit();
    if (entry->subject_measurement) text += '$';
    text += entry->name + ";;" + FormatLimit(unit->FromBase(entry->range.minimum)) + ";;" +
            FormatLimit(unit->FromBase(entry->range.maximum)) + ";;" + unit->GetSymbol() + ";;" +
            entry->component_description + ";;" + entry->pos_neg + ";;" +
            entry->default_graph_title + ";;\n";
  }
  WriteTextFile(OwnListFile(kVariableRangesFile), text);
}

void VPreferences::ReadNormalisationInfo() {
  std::optional<std::string> text = ReadTextFile(ListFile(kNormalisationFile));
  if (text) {
    SchemeTokens tokens(*text);
    while (!tokens.AtEnd()) {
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
        if (!whole) tokens.SkipLine();
        continue;
      }
      scheme->start_event = static_cast<int32_t>(numbers[0]);
      scheme->end_event = static_cast<int32_t>(numbers[1]);
      scheme->left_colour = static_cast<plat::Color>(numbers[2]);
      scheme->right_colour = static_cast<plat::Color>(numbers[3]);
      scheme->default_colour = static_cast<plat::Color>(numbers[4]);
      scheme->next_cycle = *next;
      norm_schemes_.push_back(std::move(scheme));
    }
  }
  if (norm_schemes_.empty()) {
    auto gait = std::make_unique<SNormInfo>();
    gait->name = "Gait Cycle";
    gait->start_event = SNormInfo::kFootContact;
    gait->end_event = SNormInfo::kFootContact;
    gait->left_colour = 192;
    gait->right_colour = 49152;
    gait->default_colour = 12582912;
    gait->next_cycle = "Gait Cycle";
    norm_schemes_.push_back(std::move(gait));
    default_norm_scheme = "Gait Cycle";
  }
}

void VPreferences::WriteNormalisationInfo() const {
  std::string text;
  for (const auto& scheme : norm_schemes_) {
    text += scheme->name + ";;" + std::to_string(scheme->start_event) + ";;" +
            std::to_string(scheme->end_event) + ";;" +
            std::to_string(static_cast<int32_t>(scheme->left_colour)) + ";;" +
            std::to_string(static_cast<int32_t>(scheme->right_colour)) + ";;" +
            std::to_string(static_cast<int32_t>(scheme->default_colour)) + ";;" +
            scheme->next_cycle + ";;\n";
  }
  text += default_norm_scheme;
  WriteTextFile(OwnListFile(kNormalisationFile), text);
}

void VPreferences::ReadDefaultParameters() {
  std::optional<std::string> text = ReadTextFile(ListFile(kParameterFile));
  if (!text) return;
  for (const std::string& line : SplitLines(*text)) {
    const size_t tab = line.find('\t');
    if (tab == std::string::npos || tab == 0) continue;
    parameter_names_.push_back(line.substr(0, tab));
    parameter_translations_.push_back(line.substr(tab + 1));
  }
}

void VPreferences::WriteDefaultParameters() const {
  std::string text;
  for (size_t i = 0; i < parameter_names_.size(); ++i) {
    const std::string& translation =
        i < parameter_translations_.size() ? parameter_translations_[i] : parameter_names_[i];
    text += parameter_names_[i] + "\t" + translation + "\n";
  }
  WriteTextFile(OwnListFile(kParameterFile), text);
}
