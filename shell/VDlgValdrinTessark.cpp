/*
 * Offers the control's open and edit events to the authoring application and falls back to the
 * control or the base class when it declines. If the running application is of another class,
 * AuthorApp gives null: nodes and data then keep their default handling, and file events do
 * nothing.
 */
#include "shell/VDlgValdrinTessark.h"

#include "prefs/host/VTessark.h"
#include "shell/VValdrinAuthorApp.h"

namespace {

VValdrinAuthorApp* AuthorApp() { return dynamic_cast<VValdrinAuthorApp*>(VValdrinApp::GetApp()); }

}  // namespace

void VDlgValdrinTessark::OnEditNode(const std::string& type, int32_t node) {
  VTessark* control = GetControl();
  if (control == nullptr) return;
  const std::string path = control->GetNodePath(node);
  if (path.empty()) return;
  // Recorded before either side acts, so it is set whoever opens the node.
  opened_node_ = node;
  VValdrinAuthorApp* app = AuthorApp();
  if (app != nullptr && app->OpenReportOfNode(type, path, node)) return;
  control->OpenNode(node);
}

void VDlgValdrinTessark::OnEditData(int32_t node, const std::string& type, const std::string& set,
                                    const std::string& variable) {
  VValdrinAuthorApp* app = AuthorApp();
  if (app != nullptr && app->EditNodeData()) return;
  VTessarkDlg::OnEditData(node, type, set, variable);
}

void VDlgValdrinTessark::OnEditFile(const std::string& type, int32_t node,
                                    const std::string& path) {
  if (type.empty()) return;
  if (VValdrinAuthorApp* app = AuthorApp()) app->OpenNodeFile(path, node);
}
