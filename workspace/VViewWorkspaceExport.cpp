// The workspace pane's picture for the Word export, and its links while a script button waits
// for one.

#include <algorithm>
#include <memory>

#include "platform/gfx/Bitmap.h"
#include "prefstore/VPreferences.h"
#include "views/IReportDocument.h"
#include "views/VHyperlink.h"
#include "views/VHyperlinkSinglePane.h"
#include "views/VReportPane.h"
#include "views/VReportServices.h"
#include "views/VValdrinTimeManager.h"
#include "workspace/VViewWorkspace.h"

namespace {

// The kind of a workspace pane's export picture.
constexpr int32_t kExportWorkspacePane = 4;

}  // namespace

VHyperlink* VViewWorkspace::CreateHyperlink() {
  auto* report = dynamic_cast<IReportDocument*>(document());
  if (!report) return nullptr;
  // An armed script button takes the pane instead of a new link.
  if (VReportServices::Get().AssignToArmedScript(this)) return nullptr;
  return report_pane::CreateSinglePaneLink(*this, *this);
}

void VViewWorkspace::CopyForExport(VHyperlink* link) {
  // A pane read from a link for the export belongs to no document: the active report asks.
  auto* report = dynamic_cast<IReportDocument*>(document());
  if (!report) report = VReportServices::Get().GetActiveReport();
  if (!report) return;
  VExportSize size = link ? link->GetWorkspaceExportSize() : VExportSize{};
  if (size.width == 0 || size.height == 0) {
    const IReportDocument::SExportSettings& settings = report->GetExportSettings();
    int32_t width = settings.workspace_width;
    int32_t height = settings.workspace_height;
    if (export_width_ != 0 && export_height_ != 0) {
      width = export_width_;
      height = export_height_;
    }
    if (width <= 0 || height <= 0) {
      // Neither the link nor the report gives a size: the pane's own.
      width = static_cast<int32_t>(GetWidth());
      height = static_cast<int32_t>(GetHeight());
    }
    size = {static_cast<uint32_t>(std::max(width, 0)), static_cast<uint32_t>(std::max(height, 0))};
    if (link) link->SetWorkspaceExportSize(size);
  }
  const auto width = static_cast<int32_t>(size.width);
  const auto height = static_cast<int32_t>(size.height);
  if (width <= 0 || height <= 0) return;
  SetBackgroundColour(VPreferences::Instance().workspace_export_background_colour);
  if (GetDevice()) Resize(0, width, height);
  if (tracked_) UpdateTracking();
  if (std::shared_ptr<plat::gfx::Bitmap> picture = MakeBitmap({width, height})) {
    IReportDocument::SExportPicture record;
    record.kind = kExportWorkspacePane;
    record.format = IReportDocument::kClipboardBitmap;
    record.bitmap = std::move(picture);
    report->GetExportPictures().push_back(std::move(record));
  }
  // The exported copy is not live any more.
  if (VValdrinTimeManager* clock = GetClock()) {
    clock->RemoveTimeAllocations(static_cast<VVisualTarget*>(this));
    StopObserving(clock);
  }
}
