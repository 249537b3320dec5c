#include "views/VHyperlinkPanedWnd.h"

#include <sstream>
#include <string>
#include <vector>

#include "foundation/IStreamView.h"
#include "foundation/VObjectStreamer.h"
#include "foundation/VObjectStreamerLinkInfo.h"
#include "foundation/VStreamError.h"
#include "platform/prompt/Prompt.h"
#include "platform/res/ResourceModule.h"
#include "resources/strings/ViewStrings.h"
#include "views/IReportDocument.h"
#include "views/VHyperlinkSource.h"
#include "views/VPanedWnd.h"
#include "views/VReportServices.h"

namespace {

// The report frame's pane window; null when the frame shows its first view directly.
VPanedWnd* PaneWindowOf(IReportDocument* document) {
  return document != nullptr ? document->GetPaneWindow() : nullptr;
}

}  // namespace

VHyperlinkPanedWnd::VHyperlinkPanedWnd() : VHyperlink(kFormatGlobalLink, nullptr) {}

VHyperlinkPanedWnd::VHyperlinkPanedWnd(IReportDocument* document, bool check_name,
                                       bool active_trial, bool back_snapshot)
    : VHyperlink(kFormatGlobalLink, document), back_snapshot_(back_snapshot) {
  // The snapshot comes first: naming hands the link to the register, which must never hold a
  // link whose construction can still fail.
  {
    AskingSnapshotScope asking(document != nullptr && check_name);
    TakeLayoutSnapshot(active_trial);
  }
  if (document != nullptr && check_name && !CheckName(std::string())) SetValid(false);
}

VHyperlinkPanedWnd::~VHyperlinkPanedWnd() = default;

void VHyperlinkPanedWnd::TakeLayoutSnapshot(bool active_trial) {
  TakeSnapshot(
      [this](VObjectStreamer& stream) {
        // A frame without a pane window shows one pane: its layout is that of an empty window.
        if (VPanedWnd* window = PaneWindowOf(GetDocument())) {
          window->Write(stream);
        } else {
          VPanedWnd empty;
          empty.Write(stream);
        }
      },
      active_trial, back_snapshot_);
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
  IReportDocument* document = GetDocument();
  // Only a pane window rebuilds a layout; reading one elsewhere would take the report's views
  // away from the frame that shows them.
  VPanedWnd* window = PaneWindowOf(document);
  if (window == nullptr || GetSnapshot() == nullptr) return false;
  if (with_history) KeepBackLink();
  // A link stored in an older format is read with the refresh flag as the reader's read flag,
  // then taken again in the current one.
  ReadSnapshot(
      0,
      [window](VObjectStreamer& stream, const void*&) {
        window->Read(stream);
        return true;
      },
      refresh_ ? 1 : 0);
  if (refresh_) {
    refresh_ = false;
    UpdateSnapshot(false);
  }
  return true;
}

namespace {

// Reads a pane layout record into a pane window of its own, which keeps nothing of it when the
// stream only scans or collects the views.
bool ReadLayoutScratch(VObjectStreamer& stream) {
  VPanedWnd scratch;
  scratch.Read(stream);
  return true;
}

}  // namespace

void VHyperlinkPanedWnd::PrepareExport() {
  GetExportViews().clear();
  ReadSnapshotViews([](VObjectStreamer& stream, const void*&) { return ReadLayoutScratch(stream); },
                    [this](std::vector<IStreamView*>& views) {
                      // Every view of the layout puts its picture on the export list.
                      for (IStreamView* view : views) {
                        auto* source = dynamic_cast<VHyperlinkSource*>(view);
                        if (source == nullptr) continue;
                        GetExportViews().push_back(source);
                        source->CopyForExport(this);
                      }
                    });
  GetExportViews().clear();
}

void VHyperlinkPanedWnd::ReadLinkInfo() {
  IReportDocument* document = GetDocument();
  const std::vector<uint8_t>* snapshot = GetSnapshot();
  LinkedData().clear();
  if (document == nullptr || snapshot == nullptr) return;
  const std::string image(snapshot->begin(), snapshot->end());
  std::istringstream memory(image, std::ios::binary);
  try {
    VObjectStreamerLinkInfo reader(memory, document, nullptr, std::string());
    ReadLayoutScratch(reader);
    LinkedData() = reader.GetLinkedElements();
  } catch (const VStreamError&) {
    // A snapshot that cannot be read refers to nothing that can be offered.
    LinkedData().clear();
  }
}

void VHyperlinkPanedWnd::GoBack() {
  if (!back_link_) return;
  ActivateHyperlink(back_link_.get(), false);
  back_link_.reset();
}

void VHyperlinkPanedWnd::GoBackAndDelete() { GoBack(); }

void VHyperlinkPanedWnd::KeepBackLink() {
  if (IReportDocument* document = GetDocument())
    back_link_ = std::make_unique<VHyperlinkPanedWnd>(document, false, false, true);
}

void VHyperlinkPanedWnd::UpdateSnapshot(bool confirm) {
  IReportDocument* document = GetDocument();
  if (!IsValid() || document == nullptr) return;
  if (confirm && plat::prompt::ask_yes_no(plat::res::load_string(
                     resources::ids::kReplaceGlobalLink)) != plat::prompt::kAnswerYes) {
    return;
  }
  TakeLayoutSnapshot(false);
  document->SetModified(1);
}
