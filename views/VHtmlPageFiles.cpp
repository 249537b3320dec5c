#include "views/VHtmlPageFiles.h"

#include <algorithm>
#include <cctype>
#include <deque>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <set>
#include <system_error>
#include <utility>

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
// characters; `at` moves past it.
std::string ReadPageValue(std::string_view text, size_t& at, std::string_view stops) {
  std::string value;
  if (at < text.size() && (text[at] == '"' || text[at] == '\'')) {
    const char quote = text[at++];
    const size_t end = text.find(quote, at);
    value = std::string(text.substr(at, end == std::string_view::npos ? end : end - at));
    at = end == std::string_view::npos ? text.size() : end + 1;
    return value;
  }
  while (at < text.size() && !PageFileIsSpace(text[at]) &&
         stops.find(text[at]) == std::string_view::npos) {
    value += text[at++];
  }
  return value;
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

// The file to the same place under the folder: every folder on the way is a real folder of the
// report (made when missing), and the file is written new and renamed into place.
bool CopyUnder(const fs::path& source, const fs::path& folder, const std::string& relative) {
  std::error_code error;
  fs::path target = folder;
  for (const fs::path& part : fs::path(relative).parent_path()) {
    target /= part;
    const fs::file_status status = fs::symlink_status(target, error);
    if (fs::exists(status)) {
      if (!fs::is_directory(status)) return false;
    } else if (!fs::create_directory(target, error)) {
      return false;
    }
  }
  target /= fs::path(relative).filename();
  if (fs::is_directory(fs::symlink_status(target, error))) return false;
  return plat::files::copy_file(source.string(), target.string(), true);
}

}  // namespace

bool VHtmlPageFiles::IsPage(const std::string& path) {
  std::string extension = fs::path(path).extension().string();
  std::transform(extension.begin(), extension.end(), extension.begin(), PageFileLower);
  return extension == ".htm" || extension == ".html" || extension == ".xhtml";
}

std::vector<std::string> VHtmlPageFiles::ReferencesInPage(std::string_view html) {
  return ScanPage(html, false);
}

std::vector<std::string> VHtmlPageFiles::LinksInPage(std::string_view html) {
  return ScanPage(html, true);
}

std::vector<std::string> VHtmlPageFiles::ScanPage(std::string_view html, bool links) {
  std::vector<std::string> references;
  const auto add_style = [&references](std::string_view css) {
    for (std::string& found : ReferencesInStyleSheet(css)) references.push_back(std::move(found));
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
      const std::string value = ReadPageValue(html, i, ">");
      if (links) {
        if (name == "href" && (tag == "a" || tag == "area")) references.push_back(value);
      } else if ((name == "src" && tag != "script") || name == "background" ||
                 (name == "href" && tag == "link")) {
        references.push_back(value);
      } else if (name == "style") {
        add_style(value);
      }
    }
    at = std::min(i + 1, html.size());
    // A style block's sheet counts; a script's text is no markup.
    if (tag == "style" || tag == "script") {
      const size_t end = FindAnyCase(html, tag == "style" ? "</style" : "</script", at);
      if (tag == "style" && !links)
        add_style(html.substr(at, end == std::string_view::npos ? end : end - at));
      if (end == std::string_view::npos) break;
      at = end;
    }
  }
  return references;
}

std::vector<std::string> VHtmlPageFiles::ReferencesInStyleSheet(std::string_view css) {
  std::vector<std::string> references;
  size_t at = 0;
  while (at < css.size()) {
    if (css.compare(at, 2, "/*") == 0) {
      const size_t end = css.find("*/", at + 2);
      if (end == std::string_view::npos) break;
      at = end + 2;
    } else if (StartsWithAnyCase(css, at, "url(")) {
      at += 4;
      while (at < css.size() && PageFileIsSpace(css[at])) ++at;
      references.push_back(ReadPageValue(css, at, ")"));
    } else if (StartsWithAnyCase(css, at, "@import")) {
      at += 7;
      while (at < css.size() && PageFileIsSpace(css[at])) ++at;
      // "@import url(...)" is read as a url() next.
      if (at < css.size() && (css[at] == '"' || css[at] == '\'')) {
        references.push_back(ReadPageValue(css, at, ";"));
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

std::vector<std::string> VHtmlPageFiles::CopyBeside(const std::string& page,
                                                    const std::string& folder) {
  std::vector<std::string> copied;
  std::error_code error;
  const fs::path root = fs::canonical(fs::absolute(page, error).parent_path(), error);
  if (error) return copied;
  const fs::path target = fs::canonical(folder, error);
  if (error || target == root) return copied;
  const std::optional<std::string> markup = ReadSmallFile(page, kMaxStyleSheetBytes * 4);
  if (!markup) return copied;

  // Each reference with the folder (relative to the root) of the file that wrote it: what the
  // page shows, and the pages it links to with what they show and link to in turn.
  std::deque<std::pair<std::string, std::string>> waiting;
  const auto add_page = [&waiting](const std::string& from, std::string_view html) {
    for (std::string& reference : ReferencesInPage(html)) waiting.emplace_back(from, reference);
    for (std::string& link : LinksInPage(html)) {
      if (IsPage(link.substr(0, link.find_first_of("#?")))) waiting.emplace_back(from, link);
    }
  };
  add_page("", *markup);
  std::set<std::string> seen{fs::path(page).filename().generic_string()};
  while (!waiting.empty() && seen.size() < kMaxFiles) {
    auto [from, reference] = std::move(waiting.front());
    waiting.pop_front();
    const std::optional<std::string> relative = ResolveInside(root.string(), from, reference);
    if (!relative || !seen.insert(*relative).second) continue;
    if (CopyUnder(root / *relative, target, *relative)) copied.push_back(*relative);
    if (IsPage(*relative)) {
      const std::optional<std::string> linked =
          ReadSmallFile(root / *relative, kMaxStyleSheetBytes * 4);
      if (linked) add_page(fs::path(*relative).parent_path().generic_string(), *linked);
      continue;
    }
    if (!IsStyleSheet(*relative)) continue;
    const std::optional<std::string> sheet = ReadSmallFile(root / *relative, kMaxStyleSheetBytes);
    if (!sheet) continue;
    const std::string sheet_folder = fs::path(*relative).parent_path().generic_string();
    for (std::string& inner : ReferencesInStyleSheet(*sheet)) {
      waiting.emplace_back(sheet_folder, std::move(inner));
    }
  }
  return copied;
}
