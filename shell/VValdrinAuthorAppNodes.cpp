// The authoring application's side of the data-management control's dialog: the keys meant
// for it.
#include "prefs/host/VTessarkDlg.h"
#include "shell/VMainFrame.h"
#include "shell/VValdrinAuthorApp.h"

bool VValdrinAuthorApp::pre_translate_message(plat::ui::Message& m) {
  if (VMainFrame* frame = GetMainFrame()) {
    if (VTessarkDlg* dialog = frame->GetDataManager();
        dialog != nullptr && dialog->PreTranslateMessage(m)) {
      return true;
    }
  }
  return VValdrinApp::pre_translate_message(m);
}
