#pragma once
// What a report holds, read back in either program after a save: an event context of any of its
// trials by name, the text its text pane shows, and which of two saves of the walk it shows whole.

#include <cstdint>
#include <string>

#include "datamodel/VElementType.h"
#include "datamodel/VEventContext.h"
#include "datamodel/VTreeNode.h"
#include "platform/fw/Document.h"
#include "platform/fw/View.h"
#include "platform/ui/Window.h"
#include "shell/VValdrinViewerDoc.h"
#include "views/CRichEditCtrl2.h"
#include "views/VViewText.h"

namespace shell::test {

// The first event context of the name in the Events folder of any of the report's trials.
inline VEventContext* EventContextIn(VValdrinViewerDoc* report, const std::string& name) {
  if (report == nullptr || report->GetRoot() == nullptr) return nullptr;
  for (int32_t t = 0; t < report->GetRoot()->GetChildCount(); ++t) {
    VTreeNode* events = report->GetRoot()->GetChild(t)->FindNodeOfType(element_type::kEvents);
    for (int32_t i = 0; events != nullptr && i < events->GetChildCount(); ++i) {
      auto* found = dynamic_cast<VEventContext*>(events->GetChild(i));
      if (found && found->GetName(false) == name) return found;
    }
  }
  return nullptr;
}

// The report's first text pane; none when it has none.
inline VViewText* TextPaneOf(VValdrinViewerDoc* report) {
  for (plat::fw::View* view : report->views()) {
    if (auto* text = dynamic_cast<VViewText*>(view)) return text;
  }
  return nullptr;
}

// The words the report's text pane shows; "(no pane)" without a report or a text pane.
inline std::string TextShownIn(VValdrinViewerDoc* report) {
  VViewText* pane = report != nullptr ? TextPaneOf(report) : nullptr;
  return pane != nullptr ? plat::ui::window_text(pane->GetRichEditCtrl2()->handle()) : "(no pane)";
}

// Of a walk saved first with the text "Before" and then with "Before and after" and a new foot
// contact FC1 on the right: "old" or "new" when the report shows one save whole, else what it
// shows.
inline std::string WhichSave(VValdrinViewerDoc* report) {
  VEventContext* right = EventContextIn(report, "Right");
  const bool event = right != nullptr && right->FindData("FC1", false, false) != nullptr;
  const std::string text = TextShownIn(report);
  if (text == "Before" && !event) return "old";
  if (text == "Before and after" && event) return "new";
  return "text \"" + text + "\"" + (event ? " with" : " without") + " the new event";
}

}  // namespace shell::test
