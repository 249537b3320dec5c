// The workspace pane's picture for the Word export, and its links while a script button waits
// for one.

#include <algorithm>
#include <cstdlib>
#include <memory>
#include <vector>

#include "datamodel/VDouble.h"
#include "platform/base/Color.h"
#include "platform/gfx/Bitmap.h"
#include "prefstore/VPreferences.h"
#include "scene3d/VVisualS3d.h"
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

// A colour's lightness, 0 to 255.
int32_t Lightness(plat::Color c) {
  return (299 * plat::red_of(c) + 587 * plat::green_of(c) + 114 * plat::blue_of(c)) / 1000;
}

// How close in lightness to a background a drawn point may come and still show on it.
constexpr int32_t kFaintLightness = 64;

// The export background (white for a page) can hide what the pane shows on its own background:
// white markers, the focal point, the title. Every point of the background next to a drawn point
// that stands out from the pane's background but hardly from the export's takes a rim colour that
// does, so that the visuals keep their own colours and show on the page. The drawn points are
// those the picture shares with `keyed`, the same scene drawn on another background.
void RimFaintVisuals(plat::gfx::Bitmap& picture, const plat::gfx::Bitmap& keyed,
                     plat::Color background, plat::Color shown_background) {
  const int32_t width = picture.width();
  const int32_t height = picture.height();
  if (keyed.width() != width || keyed.height() != height) return;
  const int32_t page = Lightness(background);
  const int32_t pane = Lightness(shown_background);
  const plat::Color rim = page >= 128 ? plat::rgb(0x40, 0x40, 0x40) : plat::rgb(0xC0, 0xC0, 0xC0);
  // 1 drawn and hidden by the export background, 2 background, 0 drawn and showing.
  std::vector<uint8_t> kinds(static_cast<size_t>(width) * static_cast<size_t>(height), 0);
  for (int32_t y = 0; y < height; ++y) {
    for (int32_t x = 0; x < width; ++x) {
      const plat::Color c = picture.pixel(x, y);
      uint8_t& kind = kinds[static_cast<size_t>(y) * static_cast<size_t>(width) + x];
      if (c != keyed.pixel(x, y)) {
        kind = 2;
      } else if (std::abs(Lightness(c) - page) < kFaintLightness &&
                 std::abs(Lightness(c) - pane) >= kFaintLightness) {
        kind = 1;
      }
    }
  }
  const auto kind_at = [&](int32_t x, int32_t y) {
    if (x < 0 || y < 0 || x >= width || y >= height) return uint8_t{2};
    return kinds[static_cast<size_t>(y) * static_cast<size_t>(width) + x];
  };
  for (int32_t y = 0; y < height; ++y) {
    for (int32_t x = 0; x < width; ++x) {
      if (kind_at(x, y) != 2) continue;
      bool beside_hidden = false;
      for (int32_t dy = -1; dy <= 1 && !beside_hidden; ++dy) {
        for (int32_t dx = -1; dx <= 1 && !beside_hidden; ++dx)
          beside_hidden = kind_at(x + dx, y + dy) == 1;
      }
      if (beside_hidden) picture.set_pixel(x, y, rim);
    }
  }
}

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
  const plat::Color background = VPreferences::Instance().workspace_export_background_colour;
  SetBackgroundColour(background);
  if (GetDevice()) Resize(0, width, height);
  // A pane read from a link for the export follows no clock: it is posed at the report's time,
  // as the shown pane is.
  if (VValdrinTimeManager* clock = report->GetTimeManager())
    MoveToTime(VVisualS3d::kPropertyTime, clock->GetCurrentTime());
  if (tracked_) UpdateTracking();
  std::shared_ptr<plat::gfx::Bitmap> picture = MakeBitmap({width, height});
  if (picture) {
    // The same scene on the opposite background tells the drawn points from the background.
    SetBackgroundColour(background ^ 0xFFFFFFu);
    if (std::shared_ptr<plat::gfx::Bitmap> keyed = MakeBitmap({width, height}))
      RimFaintVisuals(*picture, *keyed, background,
                      VPreferences::Instance().workspace_background_colour);
    SetBackgroundColour(background);
  }
  if (picture) {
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
