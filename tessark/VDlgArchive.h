#pragma once
// The Archive dialog (dialog 24): where a node's subtree is archived to, and whether its
// subnodes stay in the tree and its data files are removed. The two boxes start from the
// control's profile (section "Archive Settings") and are stored there again on Archive.
//
// The dialog is shown from its template: 528 the caption line, 526 the destination, 529 and 530
// the boxes. Button 508 ("...") ends a showing so the folder browser can run; the dialog is then
// shown again with what was typed.
// User-interface thread only.

#include <cstdint>
#include <string>

#include "platform/base/HandleTable.h"

class VDlgArchive {
 public:
  static constexpr uint32_t kDialogId = 24;
  static constexpr int kBrowse = 508;
  static constexpr int kLeaveSubnodesBox = 529;
  static constexpr int kRemoveDataBox = 530;

  explicit VDlgArchive(plat::Handle parent) : m_parent(parent) {}
  // OK with the destination and the boxes set; Cancel.
  int DoModal();

  // The boxes as a click leaves them: the data files can only be kept while the subnodes stay.
  static void Normalise(bool leave_subnodes, bool& remove_data);

  std::string caption;
  std::string destination;
  bool leaveSubnodes = false;
  bool removeDataFiles = true;

 private:
  plat::Handle m_parent;
};

// The save dialog of Export to Zip: a file name (default extension "zip"), and from its
// template (dialog 46) a comment ("583") and "Ignore *.avi" ("582", ticked by default). The
// template's fields are asked once the person has confirmed a name.
class CSaveArchiveDlg {
 public:
  static constexpr uint32_t kTemplateId = 46;
  explicit CSaveArchiveDlg(plat::Handle parent) : m_parent(parent) {}
  // OK with the path, comment and box set; Cancel.
  int DoModal();

  std::string initialName;
  std::string path;
  std::string comment;
  bool ignoreAvi = true;

 private:
  plat::Handle m_parent;
};
