#pragma once
// The local files a web page shows: the pictures and style sheets its markup names, and the
// pictures and style sheets those style sheets name in turn. When a report keeps a page in its
// own folder, these go with it, so that the page shows the same in the report wherever the
// report goes.
//
// Only files of the page's own folder tree go: a reference is refused when it has a scheme (a
// web or "file:" address, "data:", a drive letter), is an absolute path, climbs out of the tree
// through "..", or names a link that leads out of the tree. The pages the page links to (<a
// href> and <area href> naming a page of the tree) go too, with the files they show and the
// pages they link to in turn, so that a link of the page still leads somewhere in the report;
// scripts are not followed.
//
// The report folder holds its files side by side, as its file list and its exports name them:
// a page and everything it takes along are kept there by name, each under a name of its own. A
// file keeps its own name unless the folder holds another file of that name with other bytes
// (the picture "pic.png" of another page): it then takes the first free numbered name ("pic
// (2).png"), and the pages and style sheets naming it are kept with their references written
// to the names they now have. The page itself, whose name the report's records hold, is kept
// under a name they can store: a character outside their code page becomes "_". A file of the same
// bytes already there is the same copy and is not written again. In the report folder a file is
// written new and renamed into place: a link found there is replaced, never written through.
//
// User-interface thread only.

#include <optional>
#include <set>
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

  // What keeping a page in a folder did: the page's name there (empty when the page or the
  // folder is not there), the files the folder holds for it, relative to the folder ("/"
  // separated, the page first), and the files of the page's tree that could not be written
  // there (their paths). A page or style sheet too large to read goes as it is, without what it
  // names.
  struct Kept {
    std::string name;
    std::vector<std::string> files;
    std::vector<std::string> failed;
  };
  // Keeps the page in the folder (the report folder) with the files it shows and the pages it
  // links to, side by side, none of them taking a name of `reserved` (the report's own files).
  // A page that lies in the folder already stays as it is: the files it takes along are
  // listed where they are, in the folder or in folders of it. The page's own copy takes a name
  // the report's records can hold (each character outside Windows-1252 as '_').
  static Kept KeepInFolder(const std::string& page, const std::string& folder,
                           const std::set<std::string>& reserved = {});

 private:
  // A reference or link as the markup writes it, and where: `at` and `length` delimit it in
  // the text scanned.
  struct Found {
    std::string value;
    size_t at = 0;
    size_t length = 0;
    bool link = false;
  };
  // The page's references and links, in the order the markup writes them.
  static std::vector<Found> ScanPage(std::string_view html);
  // The style sheet's references; `offset` is added to each place.
  static std::vector<Found> ScanStyleSheet(std::string_view css, size_t offset);
};
