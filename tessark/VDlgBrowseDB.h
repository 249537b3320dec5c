#pragma once
// The database dialogs of the control: Open Database (dialog 19) lists the known root files of
// the control's preferences, adds one from disk, removes one from the list or makes a new
// database; New Database (dialog 20) asks where, under what name and from which definition
// template a new database is made.
//
// The dialogs are shown from their templates: each showing of Open Database ends with the
// button pressed (Open, Browse..., New..., Remove or Cancel) and the row marked in list 509 (a
// database's name and its root file's path); the dialog is shown again after Browse, New and
// Remove, and New Database again after its "..." (the folder browser). User-interface thread only.

#include <cstdint>
#include <string>
#include <vector>

#include "platform/base/HandleTable.h"

class VDlgNewDB {
 public:
  static constexpr uint32_t kDialogId = 20;
  // "..." beside the location: the folder browser.
  static constexpr int kBrowse = 508;
  explicit VDlgNewDB(plat::Handle parent) : m_parent(parent) {}
  // OK with the fields filled; Cancel. A dialog without name or location asks again.
  int DoModal();
  // The folder whose ".tni" files are the templates: the control module's folder, unless set.
  static std::string TemplatesFolder();
  static void SetTemplatesFolder(std::string folder);

  std::string location;
  std::string name;
  std::string description;
  std::string templatePath;

 private:
  static std::string TrimmedLocation(std::string text);
  plat::Handle m_parent;
};

class VDlgBrowseDB {
 public:
  static constexpr uint32_t kDialogId = 19;
  static constexpr int kBrowse = 508;
  static constexpr int kNew = 3;
  static constexpr int kRemove = 510;

  struct Row {
    std::string name;
    std::string path;
  };

  VDlgBrowseDB(plat::Handle parent, bool creation_mode)
      : m_parent(parent), m_creationMode(creation_mode) {}
  // OK leaves the chosen root file as the preferences' current path.
  int DoModal();

  // The rows of the list: every known root file that exists.
  std::vector<Row> Rows() const;
  void Browse();
  void Remove(const std::string& name);
  // Makes a new database (New Database dialog first); false when cancelled or failed.
  bool Create();
  // A typed location with "~" standing for the home folder, as the folder it names.
  static std::string ExpandedLocation(const std::string& location);

 private:
  // The database folder, its root file and its template copy; false (said) when it failed.
  bool MakeDatabase(const VDlgNewDB& dialog);
  plat::Handle m_parent;
  bool m_creationMode;
};
