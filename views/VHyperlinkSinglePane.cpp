#include "views/VHyperlinkSinglePane.h"

#include "foundation/IStreamView.h"
#include "foundation/VObjectStreamer.h"
#include "foundation/VStreamServices.h"
#include "shell/VValdrinViewerDoc.h"
#include "views/VHyperlinkPanedWnd.h"

VHyperlinkSinglePane::VHyperlinkSinglePane() : VHyperlink(kFormatSinglePaneLink, nullptr) {}

VHyperlinkSinglePane::VHyperlinkSinglePane(VValdrinViewerDoc* document, IStreamView* view,
                                           bool check_name, const std::string& name,
                                           bool active_trial)
    : VHyperlink(kFormatSinglePaneLink, document) {
  (void)active_trial;
  if (document != nullptr && check_name && !CheckName(name)) {
    SetValid(false);
    return;
  }
  if (view != nullptr) TakeViewSnapshot(*view);
}

VHyperlinkSinglePane::~VHyperlinkSinglePane() = default;

void VHyperlinkSinglePane::TakeViewSnapshot(IStreamView& view) {
  TakeSnapshot([&view](VObjectStreamer& stream) { stream.WriteView(view); });
}

void VHyperlinkSinglePane::Load(VObjectStreamer& stream) {
  const uint8_t version = LoadBody(stream);
  std::string path;
  if (version >= 2) stream.ReadString(path);
  report_path_ = std::move(path);
}

void VHyperlinkSinglePane::Save(VObjectStreamer& stream) {
  SaveBody(stream, kBodyVersion);
  stream.WriteString(report_path_);
}

bool VHyperlinkSinglePane::Follow(bool with_history) {
  VValdrinViewerDoc* document = GetDocument();
  if (document == nullptr) return false;
  if (!report_path_.empty()) {
    document->OpenLinkedReport(report_path_);
    return true;
  }
  if (GetSnapshot() == nullptr) return false;
  if (with_history) back_link_ = std::make_unique<VHyperlinkPanedWnd>(document, false, false, true);
  return ReadSnapshot(VObjectStreamer::kOptionReuseVisualViews, [](VObjectStreamer& stream) {
    IStreamView* view = nullptr;
    stream.ReadView(view);
    return view != nullptr;
  });
}

void VHyperlinkSinglePane::GoBack() {
  if (!back_link_) return;
  ActivateHyperlink(back_link_.get(), false);
  back_link_.reset();
}

void VHyperlinkSinglePane::GoBackAndDelete() { GoBack(); }

IStreamView* VHyperlinkSinglePane::FindViewOfSnapshotClass() const {
  VValdrinViewerDoc* document = GetDocument();
  const std::vector<uint8_t>* snapshot = GetSnapshot();
  if (document == nullptr || snapshot == nullptr) return nullptr;
  // The snapshot begins with the stream head (a build number u16 and a byte total u32), then
  // the view's class name as a string.
  constexpr size_t kHead = 6;
  if (snapshot->size() < kHead + 2) return nullptr;
  const size_t length = (*snapshot)[kHead] | ((*snapshot)[kHead + 1] << 8);
  if (snapshot->size() < kHead + 2 + length) return nullptr;
  const std::string stored(snapshot->begin() + kHead + 2, snapshot->begin() + kHead + 2 + length);
  const std::optional<std::string> view_class = VStreamServices::Get().GetViewClassByName(stored);
  if (!view_class) return nullptr;
  for (IStreamView* view : document->GetViews()) {
    if (view != nullptr && view->GetRuntimeClassName() == *view_class) return view;
  }
  return nullptr;
}

bool VHyperlinkSinglePane::CanUpdate() { return FindViewOfSnapshotClass() != nullptr; }

void VHyperlinkSinglePane::UpdateSnapshot(bool) {
  VValdrinViewerDoc* document = GetDocument();
  if (!IsValid() || document == nullptr) return;
  IStreamView* view = FindViewOfSnapshotClass();
  if (view == nullptr) return;
  TakeViewSnapshot(*view);
  document->SetModified(1);
}
