#include "views/VHyperlinkPanedWnd.h"

#include "foundation/VObjectStreamer.h"
#include "platform/prompt/Prompt.h"
#include "platform/res/ResourceModule.h"
#include "resources/strings/ViewStrings.h"
#include "shell/VPanedWnd.h"
#include "shell/VReportFrame.h"
#include "shell/VValdrinViewerDoc.h"

namespace {

// The report frame's pane window; null when the frame shows its first view directly.
VPanedWnd* PaneWindowOf(VValdrinViewerDoc* document) {
  VPanedWndFrame* frame = document != nullptr ? document->GetFrame() : nullptr;
  return frame != nullptr ? frame->GetPaneWindow() : nullptr;
}

}  // namespace

VHyperlinkPanedWnd::VHyperlinkPanedWnd() : VHyperlink(kFormatGlobalLink, nullptr) {}

VHyperlinkPanedWnd::VHyperlinkPanedWnd(VValdrinViewerDoc* document, bool check_name,
                                       bool active_trial, bool back_snapshot)
    : VHyperlink(kFormatGlobalLink, document), back_snapshot_(back_snapshot) {
  (void)active_trial;
  // The snapshot comes first: naming hands the link to the register, which must never hold a
  // link whose construction can still fail.
  {
    AskingSnapshotScope asking(document != nullptr && check_name);
    TakeLayoutSnapshot();
  }
  if (document != nullptr && check_name && !CheckName(std::string())) SetValid(false);
}

VHyperlinkPanedWnd::~VHyperlinkPanedWnd() = default;

void VHyperlinkPanedWnd::TakeLayoutSnapshot() {
  TakeSnapshot([this](VObjectStreamer& stream) {
    // A frame without a pane window shows one pane: its layout is that of an empty window.
    if (VPanedWnd* window = PaneWindowOf(GetDocument())) {
      window->Write(stream);
    } else {
      VPanedWnd empty;
      empty.Write(stream);
    }
  });
}

void VHyperlinkPanedWnd::Load(VObjectStreamer& stream) {
  const uint8_t version = LoadBody(stream);
  bool refresh = false;
  if (version >= 2) stream.ReadBool(refresh);
  refresh_ = refresh;
}

void VHyperlinkPanedWnd::Save(VObjectStreamer& stream) {
  SaveBody(stream, kBodyVersion);
  stream.WriteBool(refresh_);
}

bool VHyperlinkPanedWnd::Follow(bool with_history) {
  VValdrinViewerDoc* document = GetDocument();
  // Only a pane window rebuilds a layout; reading one elsewhere would take the report's views
  // away from the frame that shows them.
  VPanedWnd* window = PaneWindowOf(document);
  if (window == nullptr || GetSnapshot() == nullptr) return false;
  if (with_history) back_link_ = std::make_unique<VHyperlinkPanedWnd>(document, false, false, true);
  ReadSnapshot(0, [window](VObjectStreamer& stream, const void*&) {
    window->Read(stream);
    return true;
  });
  if (refresh_) {
    refresh_ = false;
    UpdateSnapshot(false);
  }
  return true;
}

void VHyperlinkPanedWnd::GoBack() {
  if (!back_link_) return;
  ActivateHyperlink(back_link_.get(), false);
  back_link_.reset();
}

void VHyperlinkPanedWnd::GoBackAndDelete() { GoBack(); }

void VHyperlinkPanedWnd::UpdateSnapshot(bool confirm) {
  VValdrinViewerDoc* document = GetDocument();
  if (!IsValid() || document == nullptr) return;
  if (confirm && plat::prompt::ask_yes_no(plat::res::load_string(
                     resources::ids::kReplaceGlobalLink)) != plat::prompt::kAnswerYes) {
    return;
  }
  TakeLayoutSnapshot();
  document->SetModified(1);
}
