#pragma once
// The authoring program's data-management dialog: the control's "open" events become the
// program's own work. Opening a node hands a REPORT node to the application, which opens or
// makes its report; opening one of a node's files opens a report's layout file as its report
// and imports any other file. Data edits stay with the control.
//
// User-interface thread only.

#include <string>

#include "prefs/host/VTessarkDlg.h"

class VDlgValdrinTessark : public VTessarkDlg {
 public:
  std::string GetHostAppName() const override { return "Valdrin"; }
  // The node's path, when it has one, is offered to the application; the control opens the
  // node when the application declines.
  void OnEditNode(const std::string& type, int32_t node) override;
  void OnEditData(int32_t node, const std::string& type, const std::string& set,
                  const std::string& variable) override;
  void OnEditFile(const std::string& type, int32_t node, const std::string& path) override;
};
