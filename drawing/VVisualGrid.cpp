/*
 * Paints the lines of a ruler's ticks over a graph area and lets a context menu switch between
 * none, coarse and fine lines. Draw asks the ruler for its tick positions each time, so the grid
 * keeps no copy of them. The ruler arrives in two ways: the constructor takes a pointer, while
 * Load reads an index that ResolveAttachments turns into a pointer once the tree can be searched.
 * Until that call a loaded grid has no ruler and Draw paints nothing.
 */
#include "drawing/VVisualGrid.h"

#include <memory>
#include <optional>

#include "drawing/VVisualRuler.h"
#include "platform/gfx/DeviceContext.h"
#include "platform/gfx/Pen.h"
#include "platform/menu/Menu.h"
#include "platform/menu/MenuFlags.h"
#include "prefstore/VPreferences.h"
#include "resources/strings/GraphStrings.h"

namespace {

// The colour is fetched when a grid is made or a version-1 record is read and then kept in the
// grid, so a later change of the preferences does not reach grids that exist.
uint32_t PreferredFineColour() {
  const VPreferences& prefs = VPreferences::Instance();
  return prefs.presentation_mode ? prefs.fine_grid_colour_presentation : prefs.fine_grid_colour;
}

}  // namespace

VVisualGrid::VVisualGrid() : fine_colour_(PreferredFineColour()) { SetStretch(1, 1); }

VVisualGrid::VVisualGrid(VVisualRuler* ruler, int32_t mode)
    : ruler_(ruler), mode_(mode), fine_colour_(PreferredFineColour()) {
  SetHorizontal(!(ruler && ruler->IsHorizontal()));
  SetStretch(1, 1);
}

const std::string& VVisualGrid::GetClassCode() const {
  static const std::string code = "GRI";
  return code;
}

int32_t VVisualGrid::OnCommand(uint32_t id, int32_t) {
  switch (id) {
    case kCommandNoGrid:
      mode_ = kModeNone;
      break;
    case kCommandFineGrid:
      mode_ = kModeFine;
      break;
    case kCommandCoarseGrid:
      mode_ = kModeCoarse;
      break;
    default:
      return 0;
  }
  Invalidate(kStateContent);
  return 1;
}

void VVisualGrid::AddContextMenuItems(plat::menu::Menu& menu, int32_t x, int32_t y) {
  namespace mf = plat::menu;
  if (!GetLastDrawn().contains(plat::Point{x, y})) return;
  std::unique_ptr<mf::Menu> resource = mf::Menu::load(resources::ids::kGraphContextMenu);
  if (!resource) return;
  const mf::Menu* popup = resource->sub_menu(resources::ids::kGridPopup);
  if (!popup) return;
  const std::string title =
      resource->text(resources::ids::kGridPopup, mf::kByPosition).value_or("");
  // Every grid of the pane offers the same pop-up: it goes in once.
  for (int i = 0; i < menu.count(); ++i) {
    if (menu.sub_menu(i) && menu.text(static_cast<uint32_t>(i), mf::kByPosition) == title) return;
  }
  // The pop-up belongs to the menu resource, which is freed when this method returns, so the
  // pane's menu gets a clone of its own.
  std::unique_ptr<mf::Menu> grid = popup->clone();
  const uint32_t checked = mode_ == kModeNone   ? kCommandNoGrid
                           : mode_ == kModeFine ? kCommandFineGrid
                                                : kCommandCoarseGrid;
  grid->check(checked, mf::kByCommand | mf::kChecked);
  menu.append_popup(mf::kPopup, std::move(grid), title);
}

plat::Rect VVisualGrid::Draw(plat::gfx::DeviceContext& dc) {
  const plat::Rect rect = GetRect();
  if (mode_ == kModeNone) return {};
  if (rect.is_empty() || !ruler_) return rect.is_empty() ? rect : plat::Rect{};
  const VVisualRuler::Ticks& ticks = ruler_->GetTicks();
  const auto lines = [&](const std::vector<int32_t>& positions, uint32_t colour) {
    const plat::gfx::Pen pen = plat::gfx::Pen::solid(colour);
    const plat::gfx::Pen previous = dc.select_pen(pen);
    for (int32_t p : positions) {
      if (IsHorizontal()) {
        dc.move_to({rect.left, p});
        dc.line_to({rect.right, p});
      } else {
        dc.move_to({p, rect.top});
        dc.line_to({p, rect.bottom});
      }
    }
    dc.select_pen(previous);
  };
  // Fine lines go first, so that a coarse line at the same position is painted over them.
  if (mode_ == kModeFine) lines(ticks.minor_positions, fine_colour_);
  lines(ticks.major_positions, GetColour());
  return rect;
}

void VVisualGrid::Save(VObjectStreamer& stream) {
  stream.WriteByte(kGridRecordVersion);
  VVisualArea::Save(stream);
  stream.WriteByte(static_cast<uint8_t>(mode_));
  // A grid without a ruler stores index 0, which names no visual.
  stream.WriteUShort(ruler_ ? ruler_->GetIndex() : 0);
  stream.WriteULong(fine_colour_);
}

void VVisualGrid::Load(VObjectStreamer& stream) {
  uint8_t version = 0;
  stream.ReadByte(version);
  if (version == 0 || version > kGridRecordVersion) stream.FailUnknownVersion(version);
  VVisualArea::Load(stream);
  uint8_t mode = 0;
  stream.ReadByte(mode);
  // A stored mode above kModeFine falls back to no grid: a byte of 7, for example, gives
  // kModeNone.
  mode_ = mode <= kModeFine ? mode : kModeNone;
  stream.ReadUShort(ruler_index_);
  ruler_ = nullptr;
  if (version >= 2) {
    stream.ReadULong(fine_colour_);
  } else {
    fine_colour_ = PreferredFineColour();
  }
}

void VVisualGrid::ResolveAttachments() {
  ruler_ = nullptr;
  if (ruler_index_ != 0) {
    const uint16_t index = ruler_index_;
    // An index that names another kind of visual gives null through the cast; the grid then counts
    // as one without a ruler and is set horizontal below.
    ruler_ = dynamic_cast<VVisualRuler*>(GetRoot()->FindByIndex(&index));
  }
  SetHorizontal(!(ruler_ && ruler_->IsHorizontal()));
  VVisualArea::ResolveAttachments();
}
