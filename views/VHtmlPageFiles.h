#pragma once
// The local files a web page shows: the pictures and style sheets its markup names, and the
// pictures and style sheets those style sheets name in turn. When a report keeps a page in its
// own folder, these go with it, each to the same place relative to the page, so that the page
// shows the same in the report wherever the report goes.
//
// Only files of the page's own folder tree go: a reference is refused when it has a scheme (a
// web or "file:" address, "data:", a drive letter), is an absolute path, climbs out of the tree
// through "..", or names a link that leads out of the tree. The pages the page links to (<a
// href> and <area href> naming a page of the tree) go too, with the files they show and the
// pages they link to in turn, so that a link of the page still leads somewhere in the report;
// scripts are not followed. In the report folder a file is written new and renamed
// into place: a link found there is replaced, never written through, and a folder that is a
// link takes nothing.
//
// User-interface thread only.

#include <optional>
#include <string>
#include <string_view>
#include <vector>

class VHtmlPageFiles {
 public:
  // At most this many files go with one page, and style sheets larger than this are not read.
  static constexpr size_t kMaxFiles = 1000;
  static constexpr size_t kMaxStyleSheetBytes = 4 * 1024 * 1024;

  // Whether the file is a page by its extension (".htm", ".html", ".xhtml", any case).
  static bool IsPage(const std::string& path);

  // The references as written: src (but a script's) and background attributes, the href of
  // <link>, and the url() and @import of <style> blocks and style attributes.
  static std::vector<std::string> ReferencesInPage(std::string_view html);
  // The addresses the page's links (<a href>, <area href>) lead to, as written.
  static std::vector<std::string> LinksInPage(std::string_view html);
  // The url() and @import references of a style sheet.
  static std::vector<std::string> ReferencesInStyleSheet(std::string_view css);

  // A reference written in a file of the folder `from` (relative to the tree's root, "" for the
  // root) as the path of an existing plain file relative to the root ("/" separated); nothing
  // when the reference is refused or names no such file.
  static std::optional<std::string> ResolveInside(const std::string& root, const std::string& from,
                                                  std::string reference);

  // Copies the files the page shows from its folder tree into the folder that now holds the page
  // (the report folder), each to the same place relative to it. The paths copied, relative to
  // the folder; nothing when the folder is the page's own.
  static std::vector<std::string> CopyBeside(const std::string& page, const std::string& folder);

 private:
  // The page's references (or, with `links`, its links' addresses).
  static std::vector<std::string> ScanPage(std::string_view html, bool links);
};
