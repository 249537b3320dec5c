// The report's swaps of marked data: the data bar marks data objects or a trial ("Mark for
// Swap", "Mark Node") and then swaps them with its selection ("Swap with marked data", "Swap with
// marked", "Reposition marked").

#include <sstream>
#include <string>
#include <vector>

#include "datamodel/VDataBarElement.h"
#include "datamodel/VElementType.h"
#include "datamodel/VTreeNode.h"
#include "foundation/VException.h"
#include "foundation/VObjectStreamerChangeDependencies.h"
#include "foundation/VStreamError.h"
#include "platform/prompt/Prompt.h"
#include "resources/strings/MarkedSwapStrings.h"
#include "shell/VReportFrame.h"
#include "shell/VValdrinViewerDoc.h"

namespace {

namespace prompt = plat::prompt;

struct SwapPair {
  VDataBarElement* marked = nullptr;
  VDataBarElement* selected = nullptr;
};

// The trial holding the element, or the trial the element is.
VTreeNode* TrialOf(VDataBarElement* element) {
  auto* folder = dynamic_cast<VTreeNode*>(element);
  if (folder == nullptr) folder = element->GetParent();
  return folder != nullptr ? folder->FindAncestorOfType(element_type::kFile) : nullptr;
}

std::string TrialName(VDataBarElement* element) {
  VTreeNode* trial = TrialOf(element);
  if (trial == nullptr) return std::string();
  return trial->GetDisplayName().empty() ? trial->GetName(true) : trial->GetDisplayName();
}

void ClearTrialMark(VDataBarElement* element) {
  if (VTreeNode* trial = TrialOf(element)) trial->SetMarkNumber(0);
}

// Pairs every marked path with the selected element at its position; a marked path that names
// nothing any more, or an object that has left its folder, is left out with its partner. Empty,
// after the warning, when the counts differ.
std::vector<SwapPair> PairMarked(VValdrinViewerDoc& report,
                                 const std::vector<VDataBarElement*>& selection) {
  std::vector<SwapPair> pairs;
  const int32_t marked_count = report.GetMarkedTrialCount();
  if (static_cast<size_t>(marked_count) != selection.size()) {
    prompt::message_box(resources::ids::kSwapCountsDiffer,
                        {marked_count, static_cast<int32_t>(selection.size())}, prompt::kOk,
                        prompt::kIconWarning);
    return pairs;
  }
  for (int32_t i = 0; i < marked_count; ++i) {
    VDataBarElement* marked = report.FindData(report.GetMarkedTrialPath(i));
    VDataBarElement* selected = selection[static_cast<size_t>(i)];
    if (marked == nullptr || selected == nullptr) continue;
    const bool trial = element_type::IsTrial(marked->GetElementType());
    if (!trial && marked->GetParent() == nullptr) continue;
    pairs.push_back({marked, selected});
  }
  return pairs;
}

bool Confirm(const std::string& lines) {
  return prompt::message_box(lines + "\nPlease confirm...........", prompt::kYesNo,
                             prompt::kIconQuestion) == prompt::kAnswerYes;
}

// The frame's panes written to memory and read back, each reference that starts with a found
// path taking its replacement instead. False, after saying why, when the layout could not be
// read back.
bool RereadLayout(VValdrinViewerDoc& report, const std::vector<std::string>& found,
                  const std::vector<std::string>& replacements) {
  VPanedWndFrame* frame = report.GetFrame();
  if (frame == nullptr) return true;
  try {
    std::ostringstream memory(std::ios::binary);
    {
      VObjectStreamerChangeDependencies writer(memory, &report, 1);
      frame->WriteLayout(writer);
      writer.Flush();
    }
    std::istringstream image(memory.str(), std::ios::binary);
    VObjectStreamerChangeDependencies reader(image, &report, 1);
    reader.GetFoundPrefixes() = found;
    reader.GetReplacementPrefixes() = replacements;
    frame->ReadLayout(reader);
  } catch (const VStreamError& error) {
    prompt::message_box(error.GetText(), prompt::kOk, prompt::kIconWarning);
    return false;
  } catch (const VException& error) {
    prompt::message_box(error.GetMessage(), prompt::kOk, prompt::kIconWarning);
    return false;
  }
  return true;
}

}  // namespace

void VValdrinViewerDoc::ConfirmReplaceVisualised(const std::vector<VDataBarElement*>& selection) {
  const std::vector<SwapPair> pairs = PairMarked(*this, selection);
  if (pairs.empty()) return;
  std::string lines;
  std::vector<std::string> found;
  std::vector<std::string> replacements;
  for (const SwapPair& pair : pairs) {
    lines += "Visualized data, changing: " + pair.marked->GetDisplayName() + " (" +
             TrialName(pair.marked) + ")" + " with: " + pair.selected->GetDisplayName() + " (" +
             TrialName(pair.selected) + ")\n";
    found.push_back(pair.marked->GetPath(true, 0));
    replacements.push_back(pair.selected->GetPath(true, 0));
  }
  if (!Confirm(lines)) return;
  // The marks go with the swap: the marked trial is no longer the one to swap with.
  for (const SwapPair& pair : pairs) {
    ClearTrialMark(pair.marked);
    ClearTrialMark(pair.selected);
  }
  if (!RereadLayout(*this, found, replacements)) return;
  ClearMarkedTrialPaths();
  set_modified(true);
}

VTreeNode* VValdrinViewerDoc::ConfirmReplacePosition(
    const std::vector<VDataBarElement*>& selection) {
  const std::vector<SwapPair> pairs = PairMarked(*this, selection);
  if (pairs.empty()) return nullptr;
  std::string lines;
  VTreeNode* marked_folder = nullptr;
  VTreeNode* selected_folder = nullptr;
  for (const SwapPair& pair : pairs) {
    lines += "Changing position of " + pair.marked->GetDisplayName() + " (" +
             TrialName(pair.marked) + ")" + " with " + pair.selected->GetDisplayName() + " (" +
             TrialName(pair.selected) + ")\n";
    if (marked_folder == nullptr) marked_folder = dynamic_cast<VTreeNode*>(pair.marked);
    if (selected_folder == nullptr) selected_folder = dynamic_cast<VTreeNode*>(pair.selected);
  }
  if (!Confirm(lines)) return nullptr;
  // The panes keep their references: read back after the exchange, they show what now stands
  // at the places they showed.
  VPanedWndFrame* frame = GetFrame();
  std::string layout;
  if (frame != nullptr) {
    try {
      std::ostringstream memory(std::ios::binary);
      VObjectStreamerChangeDependencies writer(memory, this, 1);
      frame->WriteLayout(writer);
      writer.Flush();
      layout = memory.str();
    } catch (const VStreamError& error) {
      plat::prompt::message_box(error.GetText(), plat::prompt::kOk, plat::prompt::kIconWarning);
      return nullptr;
    }
  }
  const bool exchanged = marked_folder != nullptr && selected_folder != nullptr &&
                         marked_folder->SwapTrials(selected_folder);
  if (frame != nullptr && exchanged) {
    try {
      std::istringstream image(layout, std::ios::binary);
      VObjectStreamerChangeDependencies reader(image, this, 1);
      frame->ReadLayout(reader);
    } catch (const VStreamError& error) {
      plat::prompt::message_box(error.GetText(), plat::prompt::kOk, plat::prompt::kIconWarning);
    } catch (const VException& error) {
      plat::prompt::message_box(error.GetMessage(), plat::prompt::kOk, plat::prompt::kIconWarning);
    }
  }
  if (marked_folder != nullptr) marked_folder->SetMarkNumber(0);
  ClearMarkedTrialPaths();
  if (!exchanged) return nullptr;
  set_modified(true);
  return marked_folder;
}
