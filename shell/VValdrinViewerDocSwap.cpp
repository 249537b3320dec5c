// The report's swaps of marked data: the data bar marks data objects or a trial ("Mark for
// Swap", "Mark Node") and then swaps them with its selection ("Swap with marked data", "Swap with
// marked", "Reposition marked"). The panes are re-pointed by writing their layout to memory and
// reading it back, as they are when a trial fills a template's placeholder.

#include <algorithm>
#include <memory>
#include <optional>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "datamodel/TreeNodeNames.h"
#include "datamodel/VDataBarElement.h"
#include "datamodel/VElementType.h"
#include "datamodel/VEventContext.h"
#include "datamodel/VOperation.h"
#include "datamodel/VOperationStack.h"
#include "datamodel/VTreeNode.h"
#include "foundation/VException.h"
#include "foundation/VObjectStreamerChangeDependencies.h"
#include "foundation/VStreamError.h"
#include "graphview/VViewGraph.h"
#include "platform/fw/View.h"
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

// The references the report's panes hold, each whole, in the order written; empty when the
// layout cannot be written.
std::vector<std::string> PaneReferences(VValdrinViewerDoc& report) {
  VPanedWndFrame* frame = report.GetFrame();
  if (frame == nullptr) return {};
  try {
    std::ostringstream memory(std::ios::binary);
    VObjectStreamerChangeDependencies writer(memory, &report, 1);
    frame->WriteLayout(writer);
    writer.Flush();
    return writer.GetFoundPrefixes();
  } catch (const VStreamError&) {
    return {};
  } catch (const VException&) {
    return {};
  }
}

// The event context of the name (a side: "Left", "Right") in the trial; null when it has none.
VEventContext* ContextNamed(VTreeNode& folder, const std::string& name) {
  for (int32_t i = 0; i < folder.GetChildCount(); ++i) {
    VTreeNode* child = folder.GetChild(i);
    auto* context = dynamic_cast<VEventContext*>(child);
    if (context != nullptr && tree_names::EqualsIgnoringCase(context->GetDisplayName(), name))
      return context;
    if (VEventContext* found = ContextNamed(*child, name)) return found;
  }
  return nullptr;
}

// A context the panes show and the trial whose context of the same name is to take its place.
struct ContextReference {
  std::string reference;
  std::string name;
  VTreeNode* other = nullptr;
};

// The contexts of the trials that the panes refer to, each with the other trial of its pair.
// Contexts carry keys in the order they were made, so the same key names the left side in one
// trial and the right side in another: a pane follows a context by its name.
std::vector<ContextReference> ContextsShown(VValdrinViewerDoc& report,
                                            const std::vector<std::string>& references,
                                            VTreeNode* a, VTreeNode* b) {
  std::vector<ContextReference> shown;
  for (const std::string& reference : references) {
    auto* context = dynamic_cast<VEventContext*>(report.FindData(reference));
    if (context == nullptr) continue;
    VTreeNode* trial = context->FindAncestorOfType(element_type::kFile);
    if (trial == nullptr || (trial != a && trial != b)) continue;
    shown.push_back({reference, context->GetDisplayName(), trial == a ? b : a});
  }
  return shown;
}

// The names of the shown contexts that their other trial lacks, each once; empty when each
// has its counterpart.
std::string MissingContexts(const std::vector<ContextReference>& shown) {
  std::string missing;
  std::vector<std::string> named;
  for (const ContextReference& one : shown) {
    if (one.other == nullptr || ContextNamed(*one.other, one.name) != nullptr) continue;
    if (std::find(named.begin(), named.end(), one.name) != named.end()) continue;
    named.push_back(one.name);
    const std::string trial = one.other->GetDisplayName().empty() ? one.other->GetName(true)
                                                                  : one.other->GetDisplayName();
    missing += trial + " has no context \"" + one.name + "\".\n";
  }
  return missing;
}

// Says that the swap cannot keep the panes' sides and is not made.
void RefuseMissingContexts(const std::string& missing) {
  prompt::message_box(missing + "The panes show the cycles of that context: nothing was swapped.",
                      prompt::kOk, prompt::kIconWarning);
}

// Each shown context re-pointed to the context of its name in the other trial, ahead of the
// trials' own prefixes so that it decides first.
void PrependContextReplacements(const std::vector<ContextReference>& shown,
                                std::vector<std::string>& found,
                                std::vector<std::string>& replacements) {
  std::vector<std::string> context_found;
  std::vector<std::string> context_replacements;
  for (const ContextReference& one : shown) {
    VEventContext* counterpart = one.other ? ContextNamed(*one.other, one.name) : nullptr;
    if (counterpart == nullptr) continue;
    context_found.push_back(one.reference);
    context_replacements.push_back(counterpart->GetPath(true, 0));
  }
  found.insert(found.begin(), context_found.begin(), context_found.end());
  replacements.insert(replacements.begin(), context_replacements.begin(),
                      context_replacements.end());
}

bool Confirm(const std::string& lines) {
  return prompt::message_box(lines + "\nPlease confirm...........", prompt::kYesNo,
                             prompt::kIconQuestion) == prompt::kAnswerYes;
}

// The frame's panes as a layout writes them, in memory; none, after saying why, when they
// cannot be written. A report without a frame has an empty layout.
std::optional<std::string> LayoutImage(VValdrinViewerDoc& report) {
  VPanedWndFrame* frame = report.GetFrame();
  if (frame == nullptr) return std::string();
  try {
    std::ostringstream memory(std::ios::binary);
    VObjectStreamerChangeDependencies writer(memory, &report, 1);
    frame->WriteLayout(writer);
    writer.Flush();
    return memory.str();
  } catch (const VStreamError& error) {
    prompt::message_box(error.GetText(), prompt::kOk, prompt::kIconWarning);
  } catch (const VException& error) {
    prompt::message_box(error.GetMessage(), prompt::kOk, prompt::kIconWarning);
  }
  return std::nullopt;
}

// The frame's panes read from the layout image, each reference that starts with a found path
// taking its replacement instead. False, after saying why, when the layout could not be read.
bool ReadLayoutImage(VValdrinViewerDoc& report, const std::string& image,
                     const std::vector<std::string>& found = {},
                     const std::vector<std::string>& replacements = {}) {
  VPanedWndFrame* frame = report.GetFrame();
  if (frame == nullptr || image.empty()) return true;
  try {
    std::istringstream memory(image, std::ios::binary);
    VObjectStreamerChangeDependencies reader(memory, &report, 1);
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

// Whether the prefix names whole path components at the start of the reference.
bool StartsWithPath(const std::string& reference, const std::string& prefix) {
  if (prefix.empty() || !reference.starts_with(prefix)) return false;
  return prefix.back() == '/' || reference.size() == prefix.size() ||
         reference[prefix.size()] == '/';
}

// The reference as the layout's reader re-points it: the first found prefix that starts it
// gives way to its replacement.
std::string Repointed(const std::string& reference, const std::vector<std::string>& found,
                      const std::vector<std::string>& replacements) {
  for (size_t i = 0; i < found.size() && i < replacements.size(); ++i) {
    if (StartsWithPath(reference, found[i]))
      return replacements[i] + reference.substr(found[i].size());
  }
  return reference;
}

// The shown data that the swap re-points to nothing, one line each ("Slow.c3d has no
// "LKNE"."), each name once; empty when the other trials have all of them.
std::string MissingData(VValdrinViewerDoc& report, const std::vector<std::string>& references,
                        const std::vector<std::string>& found,
                        const std::vector<std::string>& replacements) {
  std::string missing;
  std::vector<std::string> named;
  for (const std::string& reference : references) {
    VDataBarElement* shown = report.FindData(reference);
    if (shown == nullptr || dynamic_cast<VTreeNode*>(shown) != nullptr) continue;
    const std::string other = Repointed(reference, found, replacements);
    if (other == reference || report.FindData(other) != nullptr) continue;
    const std::string name = shown->GetDisplayName();
    if (std::find(named.begin(), named.end(), name) != named.end()) continue;
    named.push_back(name);
    VDataBarElement* trial =
        report.FindData(VObjectStreamerChangeDependencies::TrialPrefixOf(other));
    const std::string trial_name = trial != nullptr ? TrialName(trial) : std::string();
    missing += trial_name + " has no \"" + name + "\".\n";
  }
  return missing;
}

// A swap in the panes among the report's edits: Undo shows the panes as they were before it,
// Redo as the swap left them.
class VOperationSwapInPanes : public VOperation {
 public:
  VOperationSwapInPanes(VValdrinViewerDoc& report, std::string before, std::string after)
      : report_(report), before_(std::move(before)), after_(std::move(after)) {}

  void Redo() override {
    // The panes show the swap already when the operation is pushed.
    if (std::exchange(swapped_, false)) return;
    if (ReadLayoutImage(report_, after_)) report_.SetModified(1);
  }
  void Undo() override {
    if (ReadLayoutImage(report_, before_)) report_.SetModified(1);
  }

 private:
  VValdrinViewerDoc& report_;
  std::string before_;
  std::string after_;
  bool swapped_ = true;
};

// Each graph of the report's graph panes takes the ranges of the traces it now shows.
void FitGraphsToTraces(VValdrinViewerDoc& report) {
  for (plat::fw::View* view : report.views()) {
    if (auto* graph = dynamic_cast<VViewGraph*>(view)) graph->FitGraphsToTraces();
  }
}

}  // namespace

bool VValdrinViewerDoc::RepointTrialPaths() {
  std::vector<std::string> found;
  std::vector<std::string> replacements;
  for (auto& [key, shown] : template_trial_paths_) {
    VDataBarElement* trial = FindData(key);
    if (trial == nullptr) continue;
    const std::string now = trial->GetPath(false, 0);
    if (now != shown) {
      found.push_back(shown);
      replacements.push_back(now);
      former_trial_paths_.emplace_back(shown, key);
      // The links made before keep naming it so, in the report saved too.
      if (auto* folder = dynamic_cast<VTreeNode*>(trial)) AddFormerPath(*folder, shown);
    }
    shown = now;
  }
  const std::optional<std::string> image = LayoutImage(*this);
  return image && ReadLayoutImage(*this, *image, found, replacements);
}

void VValdrinViewerDoc::RememberTrialPaths() {
  template_trial_paths_.clear();
  former_trial_paths_.clear();
  VTreeNode* root = GetRoot();
  if (root == nullptr) return;
  for (int32_t i = 0; i < root->GetChildCount(); ++i) {
    VTreeNode* trial = root->GetChild(i);
    template_trial_paths_.emplace_back(trial->GetPath(true, 0), trial->GetPath(false, 0));
  }
}

void VValdrinViewerDoc::PlaceholdersFilled() {
  // The graphs name their data by keys, which a filled placeholder keeps; the 3-D panes by the
  // trials' shown paths, which the filled trial changes.
  if (RepointTrialPaths()) FitGraphsToTraces(*this);
}

void VValdrinViewerDoc::ConfirmReplaceVisualised(const std::vector<VDataBarElement*>& selection) {
  const std::vector<SwapPair> pairs = PairMarked(*this, selection);
  if (pairs.empty()) return;
  std::string lines;
  std::vector<std::string> found;
  std::vector<std::string> replacements;
  std::vector<ContextReference> contexts;
  const std::vector<std::string> references = PaneReferences(*this);
  for (const SwapPair& pair : pairs) {
    lines += "Visualized data, changing: " + pair.marked->GetDisplayName() + " (" +
             TrialName(pair.marked) + ")" + " with: " + pair.selected->GetDisplayName() + " (" +
             TrialName(pair.selected) + ")\n";
    found.push_back(pair.marked->GetPath(true, 0));
    replacements.push_back(pair.selected->GetPath(true, 0));
    // A trial swapped for another: the panes' contexts go to the other trial's of their names.
    auto* marked_trial = dynamic_cast<VTreeNode*>(pair.marked);
    auto* selected_trial = dynamic_cast<VTreeNode*>(pair.selected);
    if (marked_trial != nullptr && selected_trial != nullptr &&
        element_type::IsTrial(marked_trial->GetElementType()) &&
        element_type::IsTrial(selected_trial->GetElementType())) {
      for (ContextReference& one : ContextsShown(*this, references, marked_trial, selected_trial)) {
        if (one.other == selected_trial) contexts.push_back(std::move(one));
      }
    }
  }
  if (const std::string missing = MissingContexts(contexts); !missing.empty()) {
    RefuseMissingContexts(missing);
    return;
  }
  PrependContextReplacements(contexts, found, replacements);
  // The person learns which graphs the swap leaves empty before saying yes to it.
  if (const std::string missing = MissingData(*this, references, found, replacements);
      !missing.empty()) {
    lines += "\n" + missing + "Graphs of these are left empty.\n";
  }
  if (!Confirm(lines)) return;
  const std::optional<std::string> before = LayoutImage(*this);
  if (!before) return;
  // The marks go with the swap: the marked trial is no longer the one to swap with.
  for (const SwapPair& pair : pairs) {
    ClearTrialMark(pair.marked);
    ClearTrialMark(pair.selected);
  }
  if (!ReadLayoutImage(*this, *before, found, replacements)) return;
  // The graphs keep the ranges of the data they showed: they take those of the data they show.
  FitGraphsToTraces(*this);
  ClearMarkedTrialPaths();
  set_modified(true);
  if (const std::optional<std::string> after = LayoutImage(*this); after && operation_stack_)
    operation_stack_->Push(std::make_unique<VOperationSwapInPanes>(*this, *before, *after));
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
  // The panes' contexts of either trial follow their names to the other trial.
  const std::vector<ContextReference> contexts =
      marked_folder != nullptr && selected_folder != nullptr
          ? ContextsShown(*this, PaneReferences(*this), marked_folder, selected_folder)
          : std::vector<ContextReference>();
  if (const std::string missing = MissingContexts(contexts); !missing.empty()) {
    RefuseMissingContexts(missing);
    return nullptr;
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
  // The report's edits follow their trials to the keys they take: the paths of the two folders
  // just below the root that change places.
  const auto trial_path = [](VTreeNode* folder) {
    while (folder != nullptr && folder->GetParent() != nullptr &&
           folder->GetParent()->GetParent() != nullptr)
      folder = folder->GetParent();
    return folder != nullptr && folder->GetParent() != nullptr ? folder->GetPath(true, 0)
                                                               : std::string();
  };
  const std::string marked_path = trial_path(marked_folder);
  const std::string selected_path = trial_path(selected_folder);
  const bool exchanged = marked_folder != nullptr && selected_folder != nullptr &&
                         marked_folder->SwapTrials(selected_folder);
  if (exchanged && operation_stack_)
    operation_stack_->ExchangeTrialPaths(marked_path, selected_path);
  if (frame != nullptr && exchanged) {
    try {
      std::istringstream image(layout, std::ios::binary);
      VObjectStreamerChangeDependencies reader(image, this, 1);
      PrependContextReplacements(contexts, reader.GetFoundPrefixes(),
                                 reader.GetReplacementPrefixes());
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
