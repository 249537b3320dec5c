/*
 * Reads and edits INI text by section and key. A read loads the whole file, splits it into UTF-8
 * lines and searches them from the top, with no lock taken. A write goes through edit_file, which
 * locks the folder, reads the file again, hands its lines to a callback and replaces the file when
 * the callback reports a change. Comments, blank lines and lines that are no entry stay in the
 * line list, so they survive an edit elsewhere in the file. An IniFile holds just its path, so
 * nothing needs refreshing between calls.
 */
#include "platform/store/IniFile.h"

#include <errno.h>
#include <fcntl.h>
#include <limits.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <unistd.h>

#include "platform/base/Cp1252.h"
#include "platform/files/CaseLookup.h"
#include "platform/files/FileSystem.h"
#include "platform/files/NameCase.h"
#include "platform/store/AtomicFile.h"
#include "platform/store/FolderLock.h"

namespace plat::store {

namespace {

// parse takes the mark off so that a header or key on the first line is recognised; serialise puts
// it back.
constexpr std::string_view kUtf8Mark = "\xEF\xBB\xBF";
constexpr std::string_view kBlanks = " \t\r\n\v\f";

// Carries what serialise needs to write the file back in its own form. A new or empty file keeps
// the defaults here: CRLF line ends and Windows-1252.
struct IniText {
  std::vector<std::string> lines;  // UTF-8, without their line ends
  std::string eol = "\r\n";
  bool utf8 = false;
};

// Missing is kept apart from Failed because edit_file may start a new file from the first but must
// not replace a file after the second.
enum class Read { Ok, Missing, Failed };

// A settings file larger than this is no settings file.
constexpr off_t kLargestSettingsFile = off_t{64} << 20;

// Only a plain file of a settings file's size is read: opened without waiting (a pipe would wait
// for a writer) and refused when it is a folder, a pipe or a device (which could be read without
// end) or too large.
Read read_file(const std::string& path, std::string& bytes) {
  const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
  // Other errors, such as a refused permission, count as Failed, so that a file which exists but
  // cannot be opened is not taken for an absent one.
  if (fd < 0) return errno == ENOENT ? Read::Missing : Read::Failed;
  struct stat st {};
  // The check is made on the open descriptor, so it concerns the very file that is read below,
  // even if the path is renamed over in between.
  if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode) || st.st_size > kLargestSettingsFile) {
    ::close(fd);
    return Read::Failed;
  }
  bytes.clear();
  char buffer[65536];
  for (;;) {
    const ssize_t n = ::read(fd, buffer, sizeof buffer);
    // A signal interrupted the read before any data came; the same read is tried again.
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) {
      ::close(fd);
      return Read::Failed;
    }
    if (n == 0) break;
    bytes.append(buffer, static_cast<size_t>(n));
  }
  ::close(fd);
  return Read::Ok;
}

IniText parse(std::string_view bytes) {
  IniText text;
  if (bytes.starts_with(kUtf8Mark)) {
    text.utf8 = true;
    bytes.remove_prefix(kUtf8Mark.size());
  }
  // One CRLF anywhere settles CRLF for the whole text, since serialise ends all lines alike. Text
  // without any line end keeps the default.
  if (bytes.find("\r\n") != std::string_view::npos) {
    text.eol = "\r\n";
  } else if (bytes.find('\n') != std::string_view::npos) {
    text.eol = "\n";
  }
  const std::string utf8 = text.utf8 ? std::string(bytes) : cp1252_to_utf8(bytes);
  size_t start = 0;
  // A final line end does not add an empty line: "a\r\nb\r\n" gives "a" and "b", because start
  // then equals the size, 6, and the loop stops.
  while (start < utf8.size()) {
    size_t end = utf8.find('\n', start);
    // The last line may lack a line end; it is still taken, and serialise gives it one when the
    // file is rewritten.
    if (end == std::string::npos) end = utf8.size();
    std::string line = utf8.substr(start, end - start);
    if (!line.empty() && line.back() == '\r') line.pop_back();
    text.lines.push_back(std::move(line));
    start = end + 1;
  }
  return text;
}

std::string serialise(const IniText& text) {
  std::string utf8;
  for (const auto& line : text.lines) utf8 += line + text.eol;
  if (text.utf8) return std::string(kUtf8Mark) + utf8;
  return utf8_to_cp1252(utf8);
}

// The result is a view into the argument, so it lasts no longer than the text passed in.
std::string_view trimmed(std::string_view s) {
  const size_t first = s.find_first_not_of(kBlanks);
  if (first == std::string_view::npos) return {};
  const size_t last = s.find_last_not_of(kBlanks);
  return s.substr(first, last - first + 1);
}

bool is_blank(std::string_view line) { return trimmed(line).empty(); }

// Text after the "]" is ignored, and a missing "]" takes the rest of the line: "[ Main ] x" and
// "[Main" both give "Main". "[]" gives an empty name rather than none, so it still ends the
// section before it.
std::optional<std::string_view> header_name(std::string_view line) {
  const std::string_view t = trimmed(line);
  if (t.empty() || t[0] != '[') return std::nullopt;
  const size_t close = t.find(']');
  return trimmed(t.substr(1, close == std::string_view::npos ? std::string_view::npos : close - 1));
}

// Both members are views into the parsed line and become invalid once that line is changed or
// erased.
struct KeyLine {
  std::string_view key;
  std::string_view value;
};

std::optional<KeyLine> key_line(std::string_view line) {
  const std::string_view t = trimmed(line);
  if (t.empty() || t[0] == ';' || t[0] == '[') return std::nullopt;
  // The first "=" divides the line, so "path=a=b" has the key "path" and the value "a=b". A ";"
  // after the "=" is part of the value, not a comment.
  const size_t eq = t.find('=');
  if (eq == std::string_view::npos) return std::nullopt;
  const std::string_view key = trimmed(t.substr(0, eq));
  if (key.empty()) return std::nullopt;
  return KeyLine{key, trimmed(t.substr(eq + 1))};
}

// Lines of a section: its header, and the lines after it up to the next header.
struct Range {
  size_t header;
  size_t begin;
  // One past the last line: the index of the next header, or the line count. Blank lines before
  // that header belong to this section. Inserting or erasing lines makes a Range stale.
  size_t end;
};

// When a name occurs twice, the first section is the one found; the search does not continue into
// the later one.
std::optional<Range> find_section(const std::vector<std::string>& lines, std::string_view name) {
  for (size_t i = 0; i < lines.size(); ++i) {
    const auto header = header_name(lines[i]);
    if (!header || !files::equal_ignoring_case(*header, name)) continue;
    size_t end = i + 1;
    while (end < lines.size() && !header_name(lines[end])) ++end;
    return Range{i, i + 1, end};
  }
  return std::nullopt;
}

// The result is an index into the whole line list, not an offset within the range.
std::optional<size_t> find_key(const std::vector<std::string>& lines, const Range& range,
                               std::string_view key) {
  for (size_t i = range.begin; i < range.end; ++i) {
    const auto entry = key_line(lines[i]);
    if (entry && files::equal_ignoring_case(entry->key, key)) return i;
  }
  return std::nullopt;
}

// Where a new line of a section goes: after its last line that is not blank.
size_t insertion_point(const std::vector<std::string>& lines, const Range& range) {
  size_t at = range.end;
  while (at > range.begin && is_blank(lines[at - 1])) --at;
  return at;
}

// Separates the new header from earlier text by a blank line, unless the file is empty or already
// ends in one. The name is written as passed, so callers check and trim it first.
void append_section(IniText& text, std::string_view section) {
  if (!text.lines.empty() && !is_blank(text.lines.back())) text.lines.emplace_back();
  std::string header(1, '[');
  header.append(section);
  header.push_back(']');
  text.lines.push_back(std::move(header));
}

std::string without_quotes(std::string_view value) {
  // The length test keeps a lone quote from serving as both opening and closing mark. Two quotes
  // with nothing between give an empty text, and unlike quotes stay.
  if (value.size() >= 2 && (value[0] == '"' || value[0] == '\'') && value.back() == value[0]) {
    return std::string(value.substr(1, value.size() - 2));
  }
  return std::string(value);
}

bool breaks_lines(std::string_view text) {
  // The explicit length 3 makes the NUL one of the characters searched for; without it the set
  // would end before the NUL.
  return text.find_first_of(std::string_view("\r\n\0", 3)) != std::string_view::npos;
}

// A "]" in the name would close the header early when read back, and the section would be found
// under a shorter name.
bool valid_section(std::string_view section) {
  return !trimmed(section).empty() && !breaks_lines(section) &&
         section.find(']') == std::string_view::npos;
}

// The first character is tested after trimming because key_line trims before it looks: a key
// starting with "[" or ";" would read back as a header or a comment.
bool valid_key(std::string_view key) {
  const std::string_view t = trimmed(key);
  return !t.empty() && !breaks_lines(key) && key.find('=') == std::string_view::npos &&
         t[0] != '[' && t[0] != ';';
}

// Names that differ only in case count as one, and the spelling met first is kept.
void add_unique(std::vector<std::string>& names, std::string_view name) {
  for (const auto& n : names) {
    if (files::equal_ignoring_case(n, name)) return;
  }
  names.emplace_back(name);
}

// "a" and "bc" give five bytes, "a\0bc\0". The string's size covers the NULs, so callers must go
// by it rather than stop at the first NUL.
std::string nul_list(const std::vector<std::string>& names) {
  std::string out;
  for (const auto& n : names) {
    out += n;
    out.push_back('\0');
  }
  return out;
}

// Unchanged is a success that leaves the file on disk alone; Changed asks edit_file to write the
// lines back.
enum class Edit { Unchanged, Changed, Failed };

}  // namespace

// An empty path stays empty instead of naming the default folder; edit_file then refuses to write.
IniFile::IniFile(std::string_view path) : path_(files::native_path(path)) {
  if (!path_.empty() && path_.find('/') == std::string::npos)
    path_ = default_folder() + "/" + path_;
}

std::string IniFile::default_folder() {
  const char* config = ::getenv("XDG_CONFIG_HOME");
  // A value that is not an absolute path is ignored, and the folder under HOME is used instead.
  if (config != nullptr && config[0] == '/') return std::string(config) + "/korvath";
  const char* home = ::getenv("HOME");
  return std::string(home != nullptr ? home : "") + "/.config/korvath";
}

std::string IniFile::resolved_path() const {
  // An exact match is tried first, so it wins over a file whose name differs only in case.
  if (path_.empty() || files::path_exists(path_)) return path_;
  if (auto found = files::find_ignoring_case(path_)) return *found;
  // A new file goes into the folder that matches ignoring case, when there is one.
  const std::string folder = folder_of(path_);
  if (!files::folder_exists(folder)) {
    // Just the folder part is exchanged; the rest, from its "/" on, keeps the given spelling. For
    // "/d/Conf/a.ini" with a folder "/d/conf" on disk, the result is "/d/conf/a.ini".
    if (auto found = files::find_ignoring_case(folder)) return *found + path_.substr(folder.size());
  }
  return path_;
}

namespace {

// A missing file and an unreadable one look the same to readers, which then give their defaults.
// No lock is needed: writers rename a finished file into place, so an opened file is wholly old or
// wholly new.
std::optional<IniText> load(const std::string& path) {
  std::string bytes;
  if (read_file(path, bytes) != Read::Ok) return std::nullopt;
  return parse(bytes);
}

template <typename EditFn>
bool edit_file(const std::string& given_path, EditFn edit, bool create = true,
               Flush flush = Flush::kDurable) {
  if (given_path.empty()) return false;
  // A link is written through to its file, so the lock is taken where that file lies. Only a
  // link is resolved: resolving every path would look up each of its folders again.
  std::string path = given_path;
  struct stat link {};
  char real[PATH_MAX];
  if (::lstat(given_path.c_str(), &link) == 0 && S_ISLNK(link.st_mode) &&
      ::realpath(given_path.c_str(), real) != nullptr)
    path = real;
  const std::string folder = folder_of(path);
  // The folder is not created here; a write into a missing one fails.
  if (!files::folder_exists(folder)) return false;
  // Writers that cannot open the folder to lock it still write atomically.
  FolderLock lock(folder);
  std::string bytes;
  // Read after taking the lock, so the edit starts from what the previous holder wrote. The lock
  // lasts until this function returns, past the replacement below; releasing it earlier would let
  // two writers overwrite each other's changes.
  const Read read = read_file(path, bytes);
  if (read == Read::Failed) return false;  // never replace a file that could not be read
  if (read == Read::Missing && !create) return false;
  // For a missing file the bytes are empty, so the callback starts from no lines and builds the
  // new file.
  IniText text = parse(bytes);
  switch (edit(text)) {
    case Edit::Failed:
      return false;
    case Edit::Unchanged:
      return true;
    case Edit::Changed:
      break;
  }
  return replace_file_contents(path, serialise(text), 0666, flush);
}

}  // namespace

std::string IniFile::get_string(std::optional<std::string_view> section,
                                std::optional<std::string_view> key,
                                std::string_view default_value) const {
  if (!section) return nul_list(section_names());
  if (!key) return nul_list(key_names(*section));
  const auto text = load(resolved_path());
  if (text) {
    if (const auto range = find_section(text->lines, *section)) {
      if (const auto line = find_key(text->lines, *range, *key)) {
        // find_key has already parsed this line as an entry, so key_line has a value here. The
        // view points into text, and without_quotes copies it before text goes away.
        return without_quotes(key_line(text->lines[*line])->value);
      }
    }
  }
  // Reached when the file, section or key is missing; a key with an empty value returns empty text
  // above. Only spaces at the end go, so leading blanks and tabs stay.
  const size_t end = default_value.find_last_not_of(' ');
  return std::string(end == std::string_view::npos ? std::string_view()
                                                   : default_value.substr(0, end + 1));
}

int32_t IniFile::get_int(std::string_view section, std::string_view key,
                         int32_t default_value) const {
  const auto text = load(resolved_path());
  if (!text) return default_value;
  const auto range = find_section(text->lines, section);
  if (!range) return default_value;
  const auto line = find_key(text->lines, *range, key);
  if (!line) return default_value;
  // Quotes come off first, so a number stored in quotes reads like a plain one.
  const std::string value = without_quotes(key_line(text->lines[*line])->value);
  size_t i = 0;
  bool negative = false;
  if (i < value.size() && (value[i] == '-' || value[i] == '+')) negative = value[i++] == '-';
  uint32_t n = 0;
  // Stops at the first character that is no digit: "-12px" gives -12, and "0x10" gives 0. An empty
  // value also gives 0, not the default.
  for (; i < value.size() && value[i] >= '0' && value[i] <= '9'; ++i) {
    n = n * 10 + static_cast<uint32_t>(value[i] - '0');  // wraps as a 32-bit number does
  }
  // Negating in unsigned arithmetic avoids signed overflow, so "-2147483648" comes out exactly.
  // Larger numbers wrap: "4294967295" gives -1.
  return static_cast<int32_t>(negative ? 0u - n : n);
}

std::vector<std::string> IniFile::section_names() const {
  std::vector<std::string> names;
  if (const auto text = load(resolved_path())) {
    for (const auto& line : text->lines) {
      // A section that occurs more than once in the file is listed once, although lookups reach
      // just the first.
      if (const auto name = header_name(line)) add_unique(names, *name);
    }
  }
  return names;
}

std::vector<std::string> IniFile::key_names(std::string_view section) const {
  std::vector<std::string> names;
  for (const auto& [key, value] : section_entries(section)) add_unique(names, key);
  return names;
}

// A key that occurs twice appears twice here, unlike in key_names. A missing section and one
// without entries both give an empty list.
std::vector<std::pair<std::string, std::string>> IniFile::section_entries(
    std::string_view section) const {
  std::vector<std::pair<std::string, std::string>> entries;
  const auto text = load(resolved_path());
  if (!text) return entries;
  const auto range = find_section(text->lines, section);
  if (!range) return entries;
  for (size_t i = range->begin; i < range->end; ++i) {
    if (const auto entry = key_line(text->lines[i])) entries.emplace_back(entry->key, entry->value);
  }
  return entries;
}

namespace {

// One key's change (or the section's removal, without a key) in the file's lines.
Edit apply_write(IniText& text, std::string_view section, std::optional<std::string_view> key,
                 std::optional<std::string_view> value) {
  // Looked up anew for each write, because an earlier write of the same batch may have shifted the
  // line numbers.
  const auto range = find_section(text.lines, section);
  if (!key) {
    if (!range) return Edit::Unchanged;
    // Takes out the header and all lines up to the next header, comments and blank lines included.
    // A later section of the same name stays.
    text.lines.erase(text.lines.begin() + static_cast<std::ptrdiff_t>(range->header),
                     text.lines.begin() + static_cast<std::ptrdiff_t>(range->end));
    return Edit::Changed;
  }
  const auto line = range ? find_key(text.lines, *range, *key) : std::nullopt;
  if (!value) {
    if (!line) return Edit::Unchanged;
    text.lines.erase(text.lines.begin() + static_cast<std::ptrdiff_t>(*line));
    return Edit::Changed;
  }
  if (line) {
    // A line that reads as the value already is left as it is, blanks and all: the file is not
    // rewritten for a value it holds.
    const KeyLine current = *key_line(text.lines[*line]);
    // Quotes count in this comparison: a 5 stored in quotes differs from a plain 5, so the line is
    // rewritten.
    if (current.value == trimmed(*value)) return Edit::Unchanged;
    // The key keeps the spelling it has in the file.
    const std::string stored(current.key);
    // Built from a copy of the key, as current still points into the line about to be replaced.
    // Blanks around the "=" go: "Size = 1" set to 2 becomes "Size=2".
    std::string updated = stored + "=" + std::string(*value);
    if (updated == text.lines[*line]) return Edit::Unchanged;
    text.lines[*line] = std::move(updated);
    return Edit::Changed;
  }
  std::string entry = std::string(trimmed(*key)) + "=" + std::string(*value);
  if (range) {
    text.lines.insert(
        text.lines.begin() + static_cast<std::ptrdiff_t>(insertion_point(text.lines, *range)),
        std::move(entry));
  } else {
    append_section(text, trimmed(section));
    text.lines.push_back(std::move(entry));
  }
  return Edit::Changed;
}

}  // namespace

bool IniFile::write_string(std::optional<std::string_view> section,
                           std::optional<std::string_view> key,
                           std::optional<std::string_view> value) {
  // Without a section there is nothing to address, so a key or value given alone is refused.
  if (!section) return !key && !value;
  // All checks come before the file is opened, so a refused write leaves the disk untouched.
  if (!valid_section(*section)) return false;
  if (key && !valid_key(*key)) return false;
  if (value && breaks_lines(*value)) return false;
  return edit_file(resolved_path(),
                   [&](IniText& text) { return apply_write(text, *section, key, value); });
}

bool IniFile::write_strings(const std::vector<Write>& writes) { return edit_strings(writes, true); }

bool IniFile::update_strings(const std::vector<Write>& writes, Flush flush) {
  return edit_strings(writes, false, flush);
}

bool IniFile::edit_strings(const std::vector<Write>& writes, bool create, Flush flush) {
  // Points into the caller's list, which outlives the call, so no texts are copied.
  std::vector<const Write*> valid;
  for (const Write& w : writes) {
    if (valid_section(w.section) && valid_key(w.key) && !(w.value && breaks_lines(*w.value)))
      valid.push_back(&w);
  }
  const bool all_valid = valid.size() == writes.size();
  // An empty list succeeds and a list of refused writes fails, both without touching the file.
  if (valid.empty()) return all_valid;
  const bool written = edit_file(
      resolved_path(),
      [&](IniText& text) {
        Edit result = Edit::Unchanged;
        // Writes apply in list order, so when two name the same key the later one stands. A single
        // change is enough to have the file rewritten.
        for (const Write* w : valid) {
          std::optional<std::string_view> value;
          if (w->value) value.emplace(*w->value);
          if (apply_write(text, w->section, w->key, value) == Edit::Changed) result = Edit::Changed;
        }
        return result;
      },
      create, flush);
  // False can therefore mean partly done: with one bad key among three writes, the other two are
  // in the file.
  return written && all_valid;
}

bool IniFile::write_int(std::string_view section, std::string_view key, int32_t value) {
  // The temporary text lives until write_string returns, so passing a view of it is sound.
  return write_string(section, key, std::to_string(value));
}

bool IniFile::write_section(std::string_view section,
                            const std::vector<std::pair<std::string, std::string>>& entries) {
  if (!valid_section(section)) return false;
  std::vector<std::string> new_lines;
  for (const auto& [key, value] : entries) {
    // One bad entry refuses the whole call before the file is read, whereas write_strings skips it
    // and writes the others.
    if (!valid_key(key) || breaks_lines(value)) return false;
    new_lines.push_back(std::string(trimmed(key)) + "=" + value);
  }
  // An accepted call reports a change even when the new lines equal the old, so the file is
  // rewritten each time.
  return edit_file(resolved_path(), [&](IniText& text) {
    const auto range = find_section(text.lines, section);
    if (!range) {
      append_section(text, trimmed(section));
      text.lines.insert(text.lines.end(), new_lines.begin(), new_lines.end());
      return Edit::Changed;
    }
    // Blank lines at the end of the section are kept to set off the next header; comments between
    // the entries go with the old lines.
    const size_t keep_from = insertion_point(text.lines, *range);
    text.lines.erase(text.lines.begin() + static_cast<std::ptrdiff_t>(range->begin),
                     text.lines.begin() + static_cast<std::ptrdiff_t>(keep_from));
    // begin is still valid after the erase, which started right there. The header above it is
    // untouched and keeps its spelling.
    text.lines.insert(text.lines.begin() + static_cast<std::ptrdiff_t>(range->begin),
                      new_lines.begin(), new_lines.end());
    return Edit::Changed;
  });
}

}  // namespace plat::store
