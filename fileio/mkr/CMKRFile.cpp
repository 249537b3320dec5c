/*
 * Reads marker-set files of versions 1 and 2 into display sets or flat arrays, and writes version
 * 1 files and display-set files. A read checks the header, scans the whole text for overlong
 * lines, returns to the first line of the body and hands it to the reader for its version. The
 * version 2 reader stops at its first error, while the version 1 reader reports errors and goes
 * on. Lookups by name and WriteDisplaySetFile work on the sets of the last read, so a read has to
 * come first. Both writers build the whole text in memory before they touch the output file.
 */
#include "fileio/mkr/CMKRFile.h"

#include <cctype>
#include <cstdlib>
#include <fstream>
#include <optional>
#include <string_view>
#include <utility>

#include "foundation/PathUtilities.h"
#include "foundation/TextFields.h"
#include "platform/base/Cp1252.h"
#include "platform/files/FileSystem.h"
#include "platform/files/NameCase.h"
#include "platform/prompt/Prompt.h"
#include "platform/res/ResourceModule.h"
#include "resources/strings/FileioStrings.h"

namespace ids = resources::ids;

namespace {

// The cast is needed because isspace is undefined for negative values, which accented characters
// have where char is signed.
bool IsBlank(char c) { return std::isspace(static_cast<unsigned char>(c)) != 0; }

std::string TrimmedOfBlanks(std::string_view text) {
  size_t first = 0;
  while (first < text.size() && IsBlank(text[first])) ++first;
  size_t last = text.size();
  while (last > first && IsBlank(text[last - 1])) --last;
  return std::string(text.substr(first, last - first));
}

// The comma-separated fields, trimmed, up to (not including) the first empty one.
std::vector<std::string> FieldsUpToEmpty(std::string_view text) {
  const std::string line(text);
  std::vector<std::string> fields;
  // The loop has no other end than an empty field, so "LASI, RASI,, LPSI" gives just LASI and
  // RASI.
  for (int index = 0;; ++index) {
    std::string field = GetDelimitedField(line, index, ',');
    if (field.empty()) break;
    fields.push_back(std::move(field));
  }
  return fields;
}

// Shows a grammar message with its %1 replaced by the context, unless the file is read quietly.
void ShowMessage(uint32_t id, const std::string& context, bool quiet) {
  if (quiet) return;
  std::string text = plat::res::load_string(id);
  // Only the first %1 is replaced; a text without one is shown as it stands.
  const size_t at = text.find("%1");
  if (at != std::string::npos) text.replace(at, 2, context);
  plat::prompt::message_box(text, plat::prompt::kOk, plat::prompt::kIconWarning);
}

// Reads a decimal count and drops the rest of its line; false at the end of the input.
bool ReadCount(std::istream& input, int32_t& count) {
  std::string line;
  if (!CQuelmFile::ReadTextLine(input, line)) return false;
  // A line that does not begin with a number counts as 0. The loops that use the count then read
  // nothing, as they also do for a negative one.
  count = static_cast<int32_t>(std::strtol(line.c_str(), nullptr, 10));
  return true;
}

}  // namespace

CMKRFile::CMKRFile(std::string path) : CQuelmFile("MKR", std::move(path)) {}

CMKRFile::~CMKRFile() = default;

std::string CMKRFile::GetBaseName() const { return GetFileBaseName(path_); }

bool CMKRFile::Read() {
  sets_.clear();
  // Binary mode leaves CR LF pairs as they are in the file; FindLongLine allows for them when it
  // measures a line.
  std::ifstream input(plat::files::native_path(path_), std::ios::binary);
  if (!input.is_open()) {
    status_ = kStatusBadStream;
    return false;
  }
  return ReadFromStream(input);
}

bool CMKRFile::ReadFromStream(std::istream& input, bool refuse_long_lines) {
  sets_.clear();
  const std::istream::pos_type start = input.tellg();
  const int32_t version = ReadHeader(input);
  if (version != 1 && version != 2) return false;
  // A stream that cannot tell its position could not be wound back after the scan, so it is read
  // without this check.
  if (refuse_long_lines && start != std::istream::pos_type(-1)) {
    const std::istream::pos_type body = input.tellg();
    input.clear();
    input.seekg(start);
    std::string shown;
    if (const int32_t line = FindLongLine(input, &shown)) {
      ShowMessage(ids::kMKRLineTooLong, " " + std::to_string(line) + ": " + shown + "...", quiet_);
      return false;
    }
    input.clear();
    // The scan has used up the stream, so the reader has to be put back on the line after the
    // header.
    input.seekg(body);
  }
  return version == 1 ? ReadVersion1(input) : ReadVersion2(input);
}

// Reads the stream's buffer directly, one character at a time, and counts bytes as they stand in
// the file, before any conversion to UTF-8. The last line is measured even when no line break ends
// it.
int32_t CMKRFile::FindLongLine(std::istream& input, std::string* start) {
  // How much of a long line its message shows.
  constexpr size_t kShown = 40;
  std::streambuf* buffer = input.rdbuf();
  if (buffer == nullptr) return 0;
  int32_t line = 1;
  size_t length = 0;
  int last = 0;
  std::string head;
  for (int c = buffer->sbumpc();; c = buffer->sbumpc()) {
    const bool end = c == std::char_traits<char>::eof();
    if (end || c == '\n') {
      // A line break may be CR LF.
      if (last == '\r') --length;
      // The limit itself is allowed: 199 characters and a CR LF count as 200 up to the CR, come
      // back to 199 and pass. A line of 200 is reported.
      if (length > kLongestLine) {
        if (start) *start = plat::cp1252_to_utf8(head);
        return line;
      }
      if (end) return 0;
      ++line;
      length = 0;
      // Must be reset with the length. If the CR of the line before were still remembered, an
      // empty line ending in a bare LF would take 1 from a length of 0, wrap around to a huge
      // number and be reported as too long.
      last = 0;
      head.clear();
      continue;
    }
    ++length;
    last = c;
    if (head.size() < kShown) head.push_back(static_cast<char>(c));
  }
}

CMKRDisplaySet* CMKRFile::FindDisplaySet(const std::string& name) const {
  for (const auto& set : sets_) {
    if (plat::files::equal_ignoring_case(set->GetName(), name)) return set.get();
  }
  return nullptr;
}

// Sorts each line by the first sign that fits: "[", then "=", then ",", and otherwise a label.
// Names are resolved at once against the current set, so a label or segment must be defined above
// the line that uses it. The current set joins sets_ only when the next header or the end of the
// input completes it, so an error discards the set being read.
bool CMKRFile::ReadVersion2(std::istream& input) {
  auto current = std::make_unique<CMKRDisplaySet>(GetBaseName());
  int32_t line_number = 1;
  std::string raw;
  while (ReadTextLine(input, raw)) {
    ++line_number;
    const std::string context = " " + std::to_string(line_number) + ": " + raw;
    size_t first = 0;
    while (first < raw.size() && IsBlank(raw[first])) ++first;
    const std::string_view line = std::string_view(raw).substr(first);
    if (line.empty()) continue;

    uint32_t failure = 0;
    if (line.front() == '[') {
      const std::string name = GetDelimitedField(std::string(line.substr(1)), 0, ']');
      // The set before is complete at this point, even if the new header turns out to have no name
      // and the read fails.
      if (!current->IsEmpty()) sets_.push_back(std::move(current));
      current.reset();
      if (name.empty()) {
        ShowMessage(ids::kMKRBadSetName, context, quiet_);
        return false;
      }
      current = std::make_unique<CMKRDisplaySet>(name);
      continue;
    }
    // Tested before the comma, since "Pelvis = LASI, RASI" holds both signs and is a segment. For
    // the same reason a label's description in version 2 cannot hold "=" or ",": the line would be
    // taken for another rule.
    if (const size_t equals = line.find('='); equals != std::string_view::npos) {
      const std::string name = GetDelimitedField(std::string(line), 0, '=');
      if (name.empty()) {
        failure = ids::kMKRBadSegmentName;
      } else {
        auto segment = std::make_unique<CMKRSegment>();
        segment->SetName(name);
        for (const std::string& field : FieldsUpToEmpty(line.substr(equals + 1))) {
          CMKRLabelEntry* entry = current->FindLabel(field);
          if (!entry) {
            failure = ids::kMKRUnknownLabel;
            break;
          }
          segment->Add(entry);
        }
        // Reached by a line such as "Pelvis =", whose field list is empty. An unknown label found
        // above keeps its own message.
        if (!failure && segment->GetCount() == 0) failure = ids::kMKRSegmentNeedsLabel;
        if (!failure) current->AddSegment(std::move(segment));
      }
    } else if (line.find(',') != std::string_view::npos) {
      const std::vector<std::string> fields = FieldsUpToEmpty(line);
      const std::string first_field = fields.empty() ? std::string() : fields.front();
      // Labels are tried before segments, so a name that is both starts a label link. A line that
      // begins with a comma has no fields and ends up as not recognised.
      if (CMKRLabelEntry* entry = current->FindLabel(first_field); entry && !fields.empty()) {
        auto link = std::make_unique<CMKRLabelLink>();
        link->Add(entry);
        for (size_t i = 1; i < fields.size() && !failure; ++i) {
          CMKRLabelEntry* next = current->FindLabel(fields[i]);
          if (!next)
            failure = ids::kMKRUnknownLabel;
          else
            link->Add(next);
        }
        // A line such as "LASI," passes the lookup but has one label, and a link needs two.
        if (!failure && link->GetCount() < 2) failure = ids::kMKRLinkNeedsLabels;
        if (!failure) current->AddLabelLink(std::move(link));
      } else if (CMKRSegment* segment = current->FindSegment(first_field);
                 segment && !fields.empty()) {
        auto link = std::make_unique<CMKRSegmentLink>();
        link->Add(segment);
        for (size_t i = 1; i < fields.size() && !failure; ++i) {
          CMKRSegment* next = current->FindSegment(fields[i]);
          if (!next)
            failure = ids::kMKRUnknownSegment;
          else
            link->Add(next);
        }
        if (!failure && link->GetCount() < 2) failure = ids::kMKRLinkNeedsSegments;
        if (!failure) current->AddSegmentLink(std::move(link));
      } else {
        failure = ids::kMKRLineNotRecognised;
      }
    } else {
      // The name ends at the first white space: "LASI Left front" gives the label LASI with the
      // description "Left front". A label alone on its line gets an empty description.
      size_t end = 0;
      while (end < line.size() && !IsBlank(line[end])) ++end;
      auto entry = std::make_unique<CMKRLabelEntry>();
      entry->name = std::string(line.substr(0, end));
      size_t rest = end;
      while (rest < line.size() && IsBlank(line[rest])) ++rest;
      entry->description = std::string(line.substr(rest));
      current->AddLabel(std::move(entry));
    }
    // The rules above only note their failure; the message and the end of the read are handled
    // here for all of them.
    if (failure) {
      ShowMessage(failure, context, quiet_);
      return false;
    }
  }
  // No header follows the last set, so it is stored here. A file with nothing after its header is
  // read successfully and gives no set.
  if (!current->IsEmpty()) sets_.push_back(std::move(current));
  return true;
}

// Returns true whatever the body holds, and stores its one set even when that is empty, unlike
// version 2. Input that ends before a count is reached simply ends that part.
bool CMKRFile::ReadVersion1(std::istream& input) {
  auto set = std::make_unique<CMKRDisplaySet>(GetBaseName());
  int32_t count = 0;
  std::string line;
  if (ReadCount(input, count)) {
    for (int32_t i = 0; i < count && ReadTextLine(input, line); ++i) {
      size_t first = 0;
      while (first < line.size() && IsBlank(line[first])) ++first;
      size_t end = first;
      while (end < line.size() && !IsBlank(line[end]) && line[end] != ',') ++end;
      size_t rest = end;
      while (rest < line.size() && (IsBlank(line[rest]) || line[rest] == ',')) ++rest;
      // A line without a name still uses up one of the counted lines.
      if (end == first) continue;
      auto entry = std::make_unique<CMKRLabelEntry>();
      entry->name = line.substr(first, end - first);
      entry->description = line.substr(rest);
      set->AddLabel(std::move(entry));
    }
    // The count is taken from the very next line, so the label count must match the label lines
    // exactly. With a count too low by one, the last label line would be read as the link count.
    if (ReadCount(input, count)) {
      for (int32_t i = 0; i < count && ReadTextLine(input, line); ++i) {
        auto link = std::make_unique<CMKRLabelLink>();
        // Only the first two fields count.
        for (int index = 0; index < 2; ++index) {
          const std::string trimmed = GetDelimitedField(line, index, ',');
          if (trimmed.empty()) continue;
          if (CMKRLabelEntry* entry = set->FindLabel(trimmed)) {
            link->Add(entry);
          } else {
            ShowMessage(ids::kMKRUnknownLabel, line, quiet_);
          }
        }
        if (link->GetCount() < 2) ShowMessage(ids::kMKRLinkNeedsLabels, line, quiet_);
        // The link is kept even when fewer than two labels were found. It then adds no pair in
        // GetAllLinks, but still counts in the set's list of links.
        set->AddLabelLink(std::move(link));
      }
    }
  }
  sets_.push_back(std::move(set));
  return true;
}

bool CMKRFile::ReadLinkArrays(std::vector<std::string>& labels,
                              std::vector<std::string>& descriptions,
                              std::vector<uint32_t>& pairs) {
  labels.clear();
  descriptions.clear();
  pairs.clear();
  const bool read = Read();
  // Only the first set is used. After a failed read the arrays stay empty, even if sets completed
  // before the error are still held.
  if (read && !sets_.empty()) sets_.front()->GetAllLinks(labels, descriptions, pairs);
  return read;
}

namespace {

// Writes the text to a new file beside the path and renames it onto the path: a marker set it
// replaces keeps its permissions, a new one is made as the person's other files are.
bool WriteReplacing(const std::string& path, const std::string& text) {
  return plat::files::replace_file(path, text);
}

// Text to be written must pass through here exactly once, as the result is no longer UTF-8.
std::string Cp1252(const std::string& utf8) { return plat::utf8_to_cp1252(utf8); }

// The names of a link's labels behind the prefix, separated by ", ".
std::string JoinedLabels(const CMKRLabelLink& link, const std::string& prefix) {
  std::string text;
  for (const CMKRLabelEntry* entry : link.GetEntries()) {
    if (!entry) continue;
    // Tests the text and not the position, so a skipped null entry at the start leaves no stray
    // separator.
    if (!text.empty()) text += ", ";
    text += prefix + entry->name;
  }
  return text;
}

// Splits a version 1 line into the name up to the first "," or white space and the rest after
// the commas and white space that follow it.
void SplitVersion1Line(const std::string& line, std::string& first, std::string& rest) {
  size_t end = 0;
  while (end < line.size() && line[end] != ',' && !IsBlank(line[end])) ++end;
  first = line.substr(0, end);
  while (end < line.size() && (line[end] == ',' || IsBlank(line[end]))) ++end;
  rest = line.substr(end);
}

int32_t IndexIgnoringCase(const std::vector<std::string>& names, const std::string& name) {
  for (size_t i = 0; i < names.size(); ++i) {
    if (plat::files::equal_ignoring_case(names[i], name)) return static_cast<int32_t>(i);
  }
  return -1;
}

}  // namespace

// Fills the arrays without building a display set and without clearing them first. Each label line
// becomes one element, so a repeated name stays a second element here, where AddLabel would merge
// the two; links then refer to the first.
bool CMKRFile::ReadVersion1Arrays(std::istream& input, std::vector<std::string>& labels,
                                  std::vector<std::string>& descriptions,
                                  std::vector<uint32_t>& pairs) {
  int32_t count = 0;
  if (!ReadCount(input, count)) return false;
  std::string line;
  std::string first;
  std::string rest;
  for (int32_t i = 0; i < count && ReadTextLine(input, line); ++i) {
    SplitVersion1Line(line, first, rest);
    labels.push_back(first);
    descriptions.push_back(rest);
  }
  // A body that ends after its labels is accepted as one without links.
  if (!ReadCount(input, count)) return !input.bad();
  for (int32_t i = 0; i < count && ReadTextLine(input, line); ++i) {
    SplitVersion1Line(line, first, rest);
    const int32_t low = IndexIgnoringCase(labels, first);
    // The rest is compared as one name after trimming, so "LASI, RASI" finds both labels, while a
    // third field such as "LASI, RASI, LPSI" leaves "RASI, LPSI", which matches no label, and the
    // line is skipped.
    const int32_t high = IndexIgnoringCase(labels, TrimmedOfBlanks(rest));
    // Indices beyond 16 bits cannot be held by a pair.
    if (low < 0 || high < 0 || low > 0xFFFF || high > 0xFFFF) continue;
    // Labels 3 and 7 give 3 + 7 * 65536 = 458755.
    pairs.push_back(static_cast<uint32_t>(low) | (static_cast<uint32_t>(high) << 16));
  }
  return !input.bad();
}

bool CMKRFile::WriteVersion1(const std::vector<std::string>& labels,
                             const std::vector<std::string>& descriptions,
                             const std::vector<uint32_t>& pairs) const {
  std::string text = header_prefix_ + "1\r\n" + std::to_string(labels.size()) + "\r\n";
  for (size_t i = 0; i < labels.size(); ++i) {
    text += Cp1252(labels[i]);
    // The descriptions may be fewer than the labels; those left over are written by name alone.
    // The tab counts as white space, so the readers split the line at it.
    if (i < descriptions.size() && !descriptions[i].empty()) text += '\t' + Cp1252(descriptions[i]);
    text += "\r\n";
  }
  // The count says how many link lines follow: pairs naming no label are neither written nor
  // counted, or a reader would take the lines after them for links.
  std::string links;
  // The link lines are collected apart from the main text because their number has to be written
  // in front of them.
  size_t written = 0;
  for (uint32_t pair : pairs) {
    // Undoes the packing: 458755 gives low 3 and high 7. With five labels, 7 is out of range and
    // the pair is dropped.
    const size_t low = pair & 0xFFFF;
    const size_t high = pair >> 16;
    if (low >= labels.size() || high >= labels.size()) continue;
    links += Cp1252(labels[low]) + ", " + Cp1252(labels[high]) + "\r\n";
    ++written;
  }
  text += std::to_string(written) + "\r\n" + links;
  return WriteReplacing(path_, text);
}

// A missing set or an unreadable template returns before anything is written, so an existing
// output file stays as it was.
bool CMKRFile::WriteDisplaySetFile(const std::string& output_path, const std::string& template_path,
                                   const std::string& set_name, const std::string& prefix) const {
  const CMKRDisplaySet* set = FindDisplaySet(set_name);
  if (!set) return false;
  std::ifstream source(plat::files::native_path(template_path), std::ios::binary);
  if (!source.is_open()) return false;
  // Converted here because segment names are converted one by one and joined to it. JoinedLabels
  // gets the prefix unconverted, as its whole result is converted afterwards.
  const std::string name_prefix = Cp1252(prefix);
  std::string text = "!DSC#1\r\n";
  std::string line;
  ReadTextLine(source, line);  // the template's own header
  while (ReadTextLine(source, line)) {
    size_t first = 0;
    while (first < line.size() && IsBlank(line[first])) ++first;
    const std::string body = line.substr(first);
    // The prefix goes before the first word, after leading white space is dropped: with the prefix
    // "P:" the line "  LASI Left" becomes "P:LASI Left". Blank lines stay blank and get no prefix.
    text += (body.empty() ? std::string() : Cp1252(prefix + body)) + "\r\n";
  }
  // The read that meets the template's end gives one more, empty line.
  text += "\r\n";
  text += "\r\n";
  // With the prefix "P:" a segment is written as "P:Pelvis = P:LASI, P:RASI". An empty line closes
  // each of the three groups that follow, even one with no entries.
  for (const std::unique_ptr<CMKRSegment>& segment : set->GetSegments()) {
    text += name_prefix + Cp1252(segment->GetName()) + " = " +
            Cp1252(JoinedLabels(*segment, prefix)) + "\r\n";
  }
  text += "\r\n";
  for (const std::unique_ptr<CMKRLabelLink>& link : set->GetLabelLinkList())
    text += Cp1252(JoinedLabels(*link, prefix)) + "\r\n";
  text += "\r\n";
  for (const std::unique_ptr<CMKRSegmentLink>& link : set->GetSegmentLinks()) {
    std::string joined;
    for (const CMKRSegment* segment : link->GetSegments()) {
      if (!segment) continue;
      if (!joined.empty()) joined += ", ";
      // Both parts are converted already, so the joined line is added below without another
      // conversion.
      joined += name_prefix + Cp1252(segment->GetName());
    }
    text += joined + "\r\n";
  }
  text += "\r\n";
  return WriteReplacing(output_path, text);
}
