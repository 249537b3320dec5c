/*
 * Keeps one view as a stream of bytes and turns those bytes back into a view when the link is
 * followed, exported or searched for the data it uses. TakeViewSnapshot writes the bytes; Follow,
 * PrepareExport and ReadLinkInfo each read them again with their own handling of the result. A
 * report path, when set, takes the place of the snapshot on a follow. A follow with history first
 * stores the current layout in the back link, which GoBack activates once and then drops.
 */
#include "views/VHyperlinkSinglePane.h"

#include <sstream>

#include "foundation/IStreamView.h"
#include "foundation/VObjectStreamer.h"
#include "foundation/VObjectStreamerLinkInfo.h"
#include "foundation/VStreamError.h"
#include "foundation/VStreamServices.h"
#include "platform/fw/View.h"
#include "views/IReportDocument.h"
#include "views/VHyperlinkPanedWnd.h"
#include "views/VHyperlinkSource.h"
#include "views/VReportServices.h"

VHyperlinkSinglePane::VHyperlinkSinglePane() : VHyperlink(kFormatSinglePaneLink, nullptr) {}

VHyperlinkSinglePane::VHyperlinkSinglePane(IReportDocument* document, IStreamView* view,
                                           bool check_name, const std::string& name,
                                           bool active_trial)
    : VHyperlink(kFormatSinglePaneLink, document) {
  // The snapshot comes first: naming hands the link to the register, which must never hold a
  // link whose construction can still fail.
  if (view != nullptr) {
    AskingSnapshotScope asking(document != nullptr && check_name);
    TakeViewSnapshot(*view, active_trial);
  }
  // Naming is skipped without a document or with check_name false, and the link's validity is then
  // left as it was.
  if (document != nullptr && check_name && !CheckName(name)) SetValid(false);
}

VHyperlinkSinglePane::~VHyperlinkSinglePane() = default;

void VHyperlinkSinglePane::TakeViewSnapshot(IStreamView& view, bool active_trial) {
  TakeSnapshot([&view](VObjectStreamer& stream) { stream.WriteView(view); }, active_trial);
}

void VHyperlinkSinglePane::Load(VObjectStreamer& stream) {
  const uint8_t version = LoadBody(stream);
  std::string path;
  // A version 1 body ends before the path. The local string then stays empty, so loading such a
  // body also clears a path the link held before.
  if (version >= 2) stream.ReadString(path);
  report_path_ = std::move(path);
}

void VHyperlinkSinglePane::Save(VObjectStreamer& stream) {
  SaveBody(stream, kBodyVersion);
  stream.WriteString(report_path_);
}

bool VHyperlinkSinglePane::Follow(bool with_history) {
  IReportDocument* document = GetDocument();
  if (document == nullptr) return false;
  // The path wins over the snapshot. This branch keeps no back link, even with history, and
  // answers true without looking at how the opening went.
  if (!report_path_.empty()) {
    document->OpenLinkedReport(report_path_);
    return true;
  }
  if (GetSnapshot() == nullptr) return false;
  // The layout has to be captured before the snapshot is read, because the reading puts the link's
  // view into the frame and the earlier arrangement could no longer be recorded.
  if (with_history) KeepBackLink();
  return ReadSnapshot(VObjectStreamer::kOptionReuseVisualViews,
                      [document](VObjectStreamer& stream, const void*& time_owner) {
                        IStreamView* view = nullptr;
                        stream.ReadView(view);
                        // Only a live view that the report's frame shows counts as followed.
                        auto* window = dynamic_cast<plat::fw::View*>(view);
                        if (window == nullptr || !window->has_window()) return false;
                        if (!document->AddViewToFrame(window)) return false;
                        // Set only once the frame has taken the view; the refusals above leave
                        // time_owner untouched.
                        time_owner = view;
                        return true;
                      });
}

void VHyperlinkSinglePane::PrepareExport() {
  // The list holds plain pointers to views read during this call, so it is emptied before the
  // reading and again at the end; no entry is left for a later export.
  GetExportViews().clear();
  ReadSnapshotViews(
      [](VObjectStreamer& stream, const void*&) {
        IStreamView* view = nullptr;
        stream.ReadView(view);
        return true;
      },
      [this](std::vector<IStreamView*>& views) {
        // A single-pane link exports only when its snapshot held exactly one view.
        if (views.size() != 1) return;
        auto* source = dynamic_cast<VHyperlinkSource*>(views.front());
        if (source == nullptr) return;
        GetExportViews().push_back(source);
        source->CopyForExport(this);
      });
  GetExportViews().clear();
}

void VHyperlinkSinglePane::ReadLinkInfo() {
  IReportDocument* document = GetDocument();
  const std::vector<uint8_t>* snapshot = GetSnapshot();
  // Cleared before the checks, so a link without a document or snapshot ends with an empty list,
  // not with the results of an earlier call.
  LinkedData().clear();
  if (document == nullptr || snapshot == nullptr) return;
  const std::string image(snapshot->begin(), snapshot->end());
  std::istringstream memory(image, std::ios::binary);
  try {
    VObjectStreamerLinkInfo reader(memory, document, nullptr, std::string());
    IStreamView* view = nullptr;
    reader.ReadView(view);
    LinkedData() = reader.GetLinkedElements();
  } catch (const VStreamError&) {
    // A snapshot that cannot be read refers to nothing that can be offered.
    LinkedData().clear();
  }
}

void VHyperlinkSinglePane::GoBack() {
  if (!back_link_) return;
  ActivateHyperlink(back_link_.get(), false);
  // Dropped only after the activation, which still uses the object. A second GoBack then finds
  // nothing and returns.
  back_link_.reset();
}

// GoBack already deletes the kept layout, so both calls come to the same.
void VHyperlinkSinglePane::GoBackAndDelete() { GoBack(); }

void VHyperlinkSinglePane::KeepBackLink() {
  if (IReportDocument* document = GetDocument())
    back_link_ = std::make_unique<VHyperlinkPanedWnd>(document, false, false, true);
}

IStreamView* VHyperlinkSinglePane::FindViewOfSnapshotClass() const {
  IReportDocument* document = GetDocument();
  const std::vector<uint8_t>* snapshot = GetSnapshot();
  if (document == nullptr || snapshot == nullptr) return nullptr;
  // The snapshot begins with the stream head (a build number u16 and a byte total u32), then
  // the view's class name as a string.
  constexpr size_t kHead = 6;
  // The class name's length takes two bytes, low byte first, and both sizes are checked before the
  // bytes are used. For "VViewText" bytes 6 and 7 are 9 and 0, the name fills bytes 8 to 16, and
  // the snapshot needs at least 17 bytes.
  if (snapshot->size() < kHead + 2) return nullptr;
  const size_t length = (*snapshot)[kHead] | ((*snapshot)[kHead + 1] << 8);
  if (snapshot->size() < kHead + 2 + length) return nullptr;
  const std::string stored(snapshot->begin() + kHead + 2, snapshot->begin() + kHead + 2 + length);
  // The stored name is translated before the comparison, since it need not equal the runtime class
  // name of an open view.
  const std::optional<std::string> view_class = VStreamServices::Get().GetViewClassByName(stored);
  if (!view_class) return nullptr;
  for (IStreamView* view : document->GetViews()) {
    if (view != nullptr && view->GetRuntimeClassName() == *view_class) return view;
  }
  return nullptr;
}

bool VHyperlinkSinglePane::CanUpdate() { return FindViewOfSnapshotClass() != nullptr; }

void VHyperlinkSinglePane::UpdateSnapshot(bool) {
  IReportDocument* document = GetDocument();
  // The old snapshot stays untouched unless the link is valid and the report has an open view of
  // the class. The argument is not used here, so nothing is asked.
  if (!IsValid() || document == nullptr) return;
  IStreamView* view = FindViewOfSnapshotClass();
  if (view == nullptr) return;
  TakeViewSnapshot(*view, false);
  document->SetModified(1);
}
