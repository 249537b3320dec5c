#include "views/VHtmlPageFiles.h"

#include <algorithm>
#include <cctype>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <set>
#include <system_error>
#include <utility>

#include "platform/base/Cp1252.h"
#include "platform/files/FileSystem.h"

namespace fs = std::filesystem;

namespace {

char PageFileLower(char c) {
  return static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
}

bool PageFileIsSpace(char c) { return std::isspace(static_cast<unsigned char>(c)) != 0; }

bool StartsWithAnyCase(std::string_view text, size_t at, std::string_view word) {
  if (text.size() - std::min(at, text.size()) < word.size()) return false;
  for (size_t i = 0; i < word.size(); ++i) {
    if (PageFileLower(text[at + i]) != word[i]) return false;
  }
  return true;
}

size_t FindAnyCase(std::string_view text, std::string_view word, size_t from) {
  for (size_t at = from; at + word.size() <= text.size(); ++at) {
    if (StartsWithAnyCase(text, at, word)) return at;
  }
  return std::string_view::npos;
}

// A quoted value starting at text[at] (either quote), or the text up to one of the stop
// characters; `at` moves past it, and `start` is where the value itself begins.
std::string ReadPageValue(std::string_view text, size_t& at, std::string_view stops,
                          size_t& start) {
  if (at < text.size() && (text[at] == '"' || text[at] == '\'')) {
    const char quote = text[at++];
    start = at;
    const size_t end = text.find(quote, at);
    std::string value(text.substr(at, end == std::string_view::npos ? end : end - at));
    at = end == std::string_view::npos ? text.size() : end + 1;
    return value;
  }
  start = at;
  while (at < text.size() && !PageFileIsSpace(text[at]) &&
         stops.find(text[at]) == std::string_view::npos) {
    ++at;
  }
  return std::string(text.substr(start, at - start));
}

// "%20" and the like, as a page's addresses write them.
std::string PercentDecoded(const std::string& text) {
  std::string out;
  for (size_t i = 0; i < text.size(); ++i) {
    if (text[i] == '%' && i + 2 < text.size() &&
        std::isxdigit(static_cast<unsigned char>(text[i + 1])) &&
        std::isxdigit(static_cast<unsigned char>(text[i + 2]))) {
      out += static_cast<char>(std::stoi(text.substr(i + 1, 2), nullptr, 16));
      i += 2;
    } else {
      out += text[i];
    }
  }
  return out;
}

bool IsInsideFolder(const fs::path& path, const fs::path& folder) {
  auto [folder_end, path_at] =
      std::mismatch(folder.begin(), folder.end(), path.begin(), path.end());
  return folder_end == folder.end() && path_at != path.end();
}

std::optional<std::string> ReadSmallFile(const fs::path& path, size_t limit) {
  std::error_code error;
  const uintmax_t size = fs::file_size(path, error);
  if (error || size > limit) return std::nullopt;
  std::ifstream in(path, std::ios::binary);
  if (!in) return std::nullopt;
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

bool IsStyleSheet(const std::string& path) {
  std::string extension = fs::path(path).extension().string();
  std::transform(extension.begin(), extension.end(), extension.begin(), PageFileLower);
  return extension == ".css";
}

// Whether the two files hold the same bytes.
bool SameFileBytes(const fs::path& a, const fs::path& b) {
  return plat::files::same_contents(a.string(), b.string());
}

// Whether the file holds exactly these bytes.
bool FileHolds(const fs::path& path, std::string_view bytes) {
  std::error_code error;
  if (fs::file_size(path, error) != bytes.size() || error) return false;
  const std::optional<std::string> held = ReadSmallFile(path, bytes.size());
  return held && *held == bytes;
}

// A name as a page's address writes it: every byte but letters, digits and "-._~" escaped, so
// that it reads the same in a quoted or bare attribute and in a style sheet's url().
std::string AddressOfName(const std::string& name) {
  static const char kHex[] = "0123456789ABCDEF";
  std::string out;
  for (const char c : name) {
    const auto u = static_cast<unsigned char>(c);
    if (std::isalnum(u) != 0 && u < 0x80) {
      out += c;
    } else if (c == '-' || c == '.' || c == '_' || c == '~') {
      out += c;
    } else {
      out += '%';
      out += kHex[u >> 4];
      out += kHex[u & 15];
    }
  }
  return out;
}

// The name "name (n).ext" of the n-th copy of a name; the name itself for the first.
std::string NumberedName(const std::string& name, int n) {
  if (n <= 1) return name;
  const size_t dot = name.find_last_of('.');
  const size_t stem = dot == std::string::npos || dot == 0 ? name.size() : dot;
  return name.substr(0, stem) + " (" + std::to_string(n) + ")" + name.substr(stem);
}

// Writes the source's bytes as the target, new and renamed into place.
bool CopyInto(const fs::path& source, const fs::path& target) {
  std::ifstream in(source, std::ios::binary);
  if (!in) return false;
  plat::files::FileReplacement out;
  if (!out.create(target.string())) return false;
  std::vector<char> buffer(1 << 16);
  while (in) {
    in.read(buffer.data(), static_cast<std::streamsize>(buffer.size()));
    const auto got = static_cast<size_t>(in.gcount());
    if (got > 0 && !out.write(buffer.data(), got)) return false;
  }
  return !in.bad() && out.commit();
}

}  // namespace

bool VHtmlPageFiles::IsPage(const std::string& path) {
  std::string extension = fs::path(path).extension().string();
  std::transform(extension.begin(), extension.end(), extension.begin(), PageFileLower);
  return extension == ".htm" || extension == ".html" || extension == ".xhtml";
}

std::vector<std::string> VHtmlPageFiles::ReferencesInPage(std::string_view html) {
  std::vector<std::string> references;
  for (Found& found : ScanPage(html)) {
    if (!found.link) references.push_back(std::move(found.value));
  }
  return references;
}

std::vector<std::string> VHtmlPageFiles::LinksInPage(std::string_view html) {
  std::vector<std::string> links;
  for (Found& found : ScanPage(html)) {
    if (found.link) links.push_back(std::move(found.value));
  }
  return links;
}

std::vector<std::string> VHtmlPageFiles::ReferencesInStyleSheet(std::string_view css) {
  std::vector<std::string> references;
  for (Found& found : ScanStyleSheet(css, 0)) references.push_back(std::move(found.value));
  return references;
}

std::vector<VHtmlPageFiles::Found> VHtmlPageFiles::ScanPage(std::string_view html) {
  std::vector<Found> references;
  const auto add_style = [&references](std::string_view css, size_t offset) {
    for (Found& found : ScanStyleSheet(css, offset)) references.push_back(std::move(found));
  };
  size_t at = 0;
  while ((at = html.find('<', at)) != std::string_view::npos) {
    if (html.compare(at, 4, "<!--") == 0) {
      const size_t end = html.find("-->", at + 4);
      if (end == std::string_view::npos) break;
      at = end + 3;
      continue;
    }
    size_t i = at + 1;
    std::string tag;
    while (i < html.size() && std::isalnum(static_cast<unsigned char>(html[i]))) {
      tag += PageFileLower(html[i++]);
    }
    if (tag.empty()) {
      at = i;
      continue;
    }
    // The attributes, up to the tag's end.
    while (i < html.size() && html[i] != '>') {
      if (PageFileIsSpace(html[i]) || html[i] == '/') {
        ++i;
        continue;
      }
      std::string name;
      while (i < html.size() && !PageFileIsSpace(html[i]) && html[i] != '=' && html[i] != '>' &&
             html[i] != '/') {
        name += PageFileLower(html[i++]);
      }
      while (i < html.size() && PageFileIsSpace(html[i])) ++i;
      if (i >= html.size() || html[i] != '=') {
        if (name.empty()) ++i;
        continue;
      }
      ++i;
      while (i < html.size() && PageFileIsSpace(html[i])) ++i;
      size_t start = i;
      std::string value = ReadPageValue(html, i, ">", start);
      const size_t length = value.size();
      if (name == "href" && (tag == "a" || tag == "area")) {
        references.push_back({std::move(value), start, length, true});
      } else if ((name == "src" && tag != "script") || name == "background" ||
                 (name == "href" && tag == "link")) {
        references.push_back({std::move(value), start, length, false});
      } else if (name == "style") {
        add_style(html.substr(start, length), start);
      }
    }
    at = std::min(i + 1, html.size());
    // A style block's sheet counts; a script's text is no markup.
    if (tag == "style" || tag == "script") {
      const size_t end = FindAnyCase(html, tag == "style" ? "</style" : "</script", at);
      if (tag == "style")
        add_style(html.substr(at, end == std::string_view::npos ? end : end - at), at);
      if (end == std::string_view::npos) break;
      at = end;
    }
  }
  return references;
}

std::vector<VHtmlPageFiles::Found> VHtmlPageFiles::ScanStyleSheet(std::string_view css,
                                                                  size_t offset) {
  std::vector<Found> references;
  size_t at = 0;
  while (at < css.size()) {
    if (css.compare(at, 2, "/*") == 0) {
      const size_t end = css.find("*/", at + 2);
      if (end == std::string_view::npos) break;
      at = end + 2;
    } else if (StartsWithAnyCase(css, at, "url(")) {
      at += 4;
      while (at < css.size() && PageFileIsSpace(css[at])) ++at;
      size_t start = at;
      std::string value = ReadPageValue(css, at, ")", start);
      const size_t length = value.size();
      references.push_back({std::move(value), offset + start, length, false});
    } else if (StartsWithAnyCase(css, at, "@import")) {
      at += 7;
      while (at < css.size() && PageFileIsSpace(css[at])) ++at;
      // "@import url(...)" is read as a url() next.
      if (at < css.size() && (css[at] == '"' || css[at] == '\'')) {
        size_t start = at;
        std::string value = ReadPageValue(css, at, ";", start);
        const size_t length = value.size();
        references.push_back({std::move(value), offset + start, length, false});
      }
    } else {
      ++at;
    }
  }
  return references;
}

std::optional<std::string> VHtmlPageFiles::ResolveInside(const std::string& root,
                                                         const std::string& from,
                                                         std::string reference) {
  reference = reference.substr(0, reference.find_first_of("#?"));
  reference = PercentDecoded(reference);
  while (!reference.empty() && PageFileIsSpace(reference.back())) reference.pop_back();
  while (!reference.empty() && PageFileIsSpace(reference.front())) reference.erase(0, 1);
  std::replace(reference.begin(), reference.end(), '\\', '/');
  // A scheme or a drive letter, or a path from the top of a disk: not the page's own.
  if (reference.empty() || reference.find(':') != std::string::npos || reference[0] == '/') {
    return std::nullopt;
  }
  const fs::path relative = (fs::path(from) / reference).lexically_normal();
  const std::string written = relative.generic_string();
  if (written.empty() || written == "." || written == ".." || written.rfind("../", 0) == 0 ||
      relative.is_absolute()) {
    return std::nullopt;
  }
  // Links are followed to where they lead, which must be inside the tree too.
  std::error_code error;
  const fs::path real_root = fs::canonical(root, error);
  if (error) return std::nullopt;
  const fs::path real = fs::canonical(real_root / relative, error);
  if (error || !IsInsideFolder(real, real_root) || !fs::is_regular_file(real, error)) {
    return std::nullopt;
  }
  return written;
}

namespace {

// The pages and style sheets kept with one page are read whole, up to this much in all; past it
// they go as they are.
constexpr size_t kMaxTextBytes = 64 * 1024 * 1024;

// A file of a page's folder tree that goes with the page.
struct TreeFile {
  struct Reference {
    size_t at = 0;
    size_t length = 0;
    std::string value;   // as written
    std::string target;  // the file it names, relative to the tree's root
  };
  std::string relative;  // in the tree, "/" separated
  // A page's or style sheet's text, kept with its references written to the names their files
  // have in the folder; none for a file kept as it is.
  std::optional<std::string> text;
  std::vector<Reference> references;
  std::string name;     // in the folder
  std::string content;  // the text as kept
};

// The text with each reference to a file of the tree written as the name the file has in the
// folder, where it reads otherwise there; the rest byte for byte.
std::string WithNamesInFolder(const TreeFile& file, const std::vector<TreeFile>& files,
                              const std::map<std::string, size_t>& index) {
  const std::string& text = *file.text;
  std::string out;
  size_t done = 0;
  for (const TreeFile::Reference& reference : file.references) {
    const auto found = index.find(reference.target);
    if (found == index.end() || reference.at < done) continue;
    const std::string& name = files[found->second].name;
    std::string written = reference.value;
    while (!written.empty() && PageFileIsSpace(written.back())) written.pop_back();
    while (!written.empty() && PageFileIsSpace(written.front())) written.erase(0, 1);
    const size_t cut = written.find_first_of("#?");
    std::string path = PercentDecoded(written.substr(0, cut));
    std::replace(path.begin(), path.end(), '\\', '/');
    if (fs::path(path).lexically_normal().generic_string() == name) continue;
    out.append(text, done, reference.at - done);
    out += AddressOfName(name);
    if (cut != std::string::npos) out += written.substr(cut);
    done = reference.at + reference.length;
  }
  out.append(text, done, std::string::npos);
  return out;
}

}  // namespace

VHtmlPageFiles::Kept VHtmlPageFiles::KeepInFolder(const std::string& page,
                                                  const std::string& folder,
                                                  const std::set<std::string>& reserved) {
  Kept kept;
  std::error_code error;
  const fs::path page_path = fs::absolute(page, error);
  if (error) return kept;
  const fs::path root = fs::canonical(page_path.parent_path(), error);
  if (error) return kept;
  const fs::path target = fs::canonical(folder, error);
  if (error || !fs::is_regular_file(root / page_path.filename(), error)) return kept;

  // The page's tree as far as it goes with the page: what the page shows, and the pages it
  // links to with what they show and link to in turn.
  std::vector<TreeFile> files;
  std::map<std::string, size_t> index;
  size_t text_bytes = 0;
  const auto add = [&](const std::string& relative) {
    index.emplace(relative, files.size());
    TreeFile& file = files.emplace_back();
    file.relative = relative;
    file.name = fs::path(relative).filename().string();
    const bool sheet = IsStyleSheet(relative);
    if (!sheet && !IsPage(relative)) return;
    const size_t limit = sheet ? kMaxStyleSheetBytes : kMaxStyleSheetBytes * 4;
    if (text_bytes >= kMaxTextBytes) return;
    file.text = ReadSmallFile(root / relative, std::min(limit, kMaxTextBytes - text_bytes));
    if (file.text) text_bytes += file.text->size();
  };
  add(page_path.filename().generic_string());
  for (size_t i = 0; i < files.size(); ++i) {
    if (!files[i].text) continue;
    const std::string relative = files[i].relative;
    const std::string from = fs::path(relative).parent_path().generic_string();
    const std::vector<Found> found =
        IsStyleSheet(relative) ? ScanStyleSheet(*files[i].text, 0) : ScanPage(*files[i].text);
    for (const Found& reference : found) {
      const std::optional<std::string> named = ResolveInside(root.string(), from, reference.value);
      if (!named) continue;
      files[i].references.push_back({reference.at, reference.length, reference.value, *named});
      // A link is followed to a page only; a file it names goes when something shows it.
      if (reference.link && !IsPage(*named)) continue;
      if (index.count(*named) == 0 && files.size() < kMaxFiles) add(*named);
    }
  }

  // The report's records keep the page's own name in Windows-1252: a character outside it is '_'
  // in the name of the page's copy ("Raport Łukasz.html" is kept as "Raport _ukasz.html"). The
  // files the page shows are named in its text, which holds any name.
  const std::string page_name = files.front().name;
  const std::string storable_page_name = plat::cp1252_held(page_name, '_');
  // A page of the folder stays as it is, with its files where they are, when the records can
  // name it.
  if (root == target && storable_page_name == page_name) {
    kept.name = files.front().name;
    for (const TreeFile& file : files) kept.files.push_back(file.relative);
    return kept;
  }

  // The names in the folder. A file's own name, or the first numbered one, that the folder has
  // free or holds the file's bytes in; the texts' bytes follow their references' names, so the
  // names are settled again until they stay.
  const auto same_as = [&](size_t i, size_t j) {
    const TreeFile& a = files[i];
    const TreeFile& b = files[j];
    if (a.text && b.text) return a.content == b.content;
    if (!a.text && !b.text) return SameFileBytes(root / a.relative, root / b.relative);
    return a.text ? FileHolds(root / b.relative, a.content)
                  : FileHolds(root / a.relative, b.content);
  };
  const auto fits = [&](size_t i, const std::string& name, bool free_only,
                        const std::map<std::string, size_t>& claimed) {
    if (reserved.count(name) != 0) return false;
    const auto other = claimed.find(name);
    if (other != claimed.end()) return !free_only && same_as(i, other->second);
    std::error_code status_error;
    const fs::file_status status = fs::symlink_status(target / name, status_error);
    if (!fs::exists(status)) return true;
    // A link there is the person's, and is neither the report's copy nor written through.
    if (free_only || !fs::is_regular_file(status)) return false;
    return files[i].text ? FileHolds(target / name, files[i].content)
                         : SameFileBytes(root / files[i].relative, target / name);
  };
  const auto settle = [&](bool texts_free_only) {
    for (TreeFile& file : files) {
      if (file.text) file.content = WithNamesInFolder(file, files, index);
    }
    std::map<std::string, size_t> claimed;
    bool changed = false;
    for (size_t i = 0; i < files.size(); ++i) {
      const std::string own =
          i == 0 ? storable_page_name : fs::path(files[i].relative).filename().string();
      std::string name = own;
      for (int n = 2; !fits(i, name, texts_free_only && files[i].text, claimed); ++n)
        name = NumberedName(own, n);
      changed = changed || name != files[i].name;
      files[i].name = name;
      claimed.emplace(name, i);
    }
    return changed;
  };
  bool settled = false;
  for (int round = 0; round < 8 && !settled; ++round) settled = !settle(false);
  if (!settled) {
    // Names that hang on each other without end: the texts take free names, which hang on
    // nothing.
    settle(true);
    for (TreeFile& file : files) {
      if (file.text) file.content = WithNamesInFolder(file, files, index);
    }
  }

  // The files the page takes along first, the page last; a copy two files share once.
  std::set<std::string> written;
  for (size_t step = 1; step <= files.size(); ++step) {
    const size_t i = step % files.size();
    const TreeFile& file = files[i];
    if (!written.insert(file.name).second) continue;
    const fs::path source = root / file.relative;
    const fs::path at = target / file.name;
    std::error_code status_error;
    const bool there = fs::is_regular_file(fs::symlink_status(at, status_error)) &&
                       (file.text ? FileHolds(at, file.content) : SameFileBytes(source, at));
    const bool kept_there =
        there ||
        (file.text ? plat::files::replace_file(at.string(), file.content) : CopyInto(source, at));
    if (!kept_there) {
      kept.failed.push_back(source.string());
    } else if (i == 0) {
      kept.files.insert(kept.files.begin(), file.name);
    } else {
      kept.files.push_back(file.name);
    }
  }
  kept.name = files.front().name;
  return kept;
}
