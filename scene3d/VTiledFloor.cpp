/*
 * Builds a checkerboard floor whose tiles are found by cell and kept across size changes. Resize
 * does the main work: the constructor calls it once the plate and its colour are set, and Fit
 * calls it after finding how many whole tiles cover a box, then moves the node to the new middle.
 * The counts and the tile list are swapped together at the end of Resize, since a tile's index
 * depends on the count in y.
 */
#include "scene3d/VTiledFloor.h"

#include <algorithm>
#include <cmath>

#include "prefstore/VPreferences.h"
#include "scene3d/CS3dCuboid.h"

namespace {

constexpr double kThickness = 0.001;

// Zero, negative, infinite and NaN sizes become 1.0, because Fit divides by the tile size.
double UsableTileSize(double size) { return size > 0.0 && std::isfinite(size) ? size : 1.0; }

}  // namespace

VTiledFloor::VTiledFloor(double tile_x, double tile_y, uint16_t count_x, uint16_t count_y)
    : tile_x_(UsableTileSize(tile_x)), tile_y_(UsableTileSize(tile_y)) {
  auto plate = std::make_unique<CS3dCuboid>(1.0, 1.0, kThickness);
  plate_ = plate.get();
  AppendChild(plate.release());
  plate_->SetDrawMode(0, -1);
  plate_colour_ = VPreferences::Instance().floor_colour;
  plate_->SetColour(plate_colour_, -1);
  Resize(count_x, count_y);
  StoreColour(0);
}

// The plate and the tiles are children of this node and go with it.
VTiledFloor::~VTiledFloor() = default;

// Packs the odd cells without gaps, row by row in i: with count_y 3, (0,1) gives 0, (1,0) gives 1,
// (1,2) gives 2 and (2,1) gives 3. Only cells with i + j odd may be asked for, as (0,0) would
// share index 0 with (0,1).
size_t VTiledFloor::IndexOf(uint16_t i, uint16_t j, uint16_t count_y) {
  return (static_cast<size_t>(i) * count_y) / 2 + j / 2;
}

CS3dCuboid* VTiledFloor::GetTile(uint16_t i, uint16_t j) const {
  if (i >= count_x_ || j >= count_y_ || (i + j) % 2 == 0) return nullptr;
  const size_t index = IndexOf(i, j, count_y_);
  return index < tiles_.size() ? tiles_[index] : nullptr;
}

size_t VTiledFloor::GetTileCount() const {
  return static_cast<size_t>(std::count_if(tiles_.begin(), tiles_.end(),
                                           [](const CS3dCuboid* t) { return t != nullptr; }));
}

void VTiledFloor::Resize(uint16_t nx, uint16_t ny) {
  nx = std::min(nx, kMaxTiles);
  ny = std::min(ny, kMaxTiles);
  if (nx == 0 || ny == 0) nx = ny = 0;
  const uint16_t ox = count_x_;
  const uint16_t oy = count_y_;
  std::vector<CS3dCuboid*> fresh;
  // Rounded up for an odd ny, so some slots can stay null; GetTileCount therefore counts tiles,
  // not slots.
  if (nx != 0) fresh.assign(static_cast<size_t>(nx) * (ny / 2 + ny % 2), nullptr);
  // Cells are placed about the centre, so a kept tile must move when the count changes: from 4 to
  // 6 tiles of 0.5, cell 0 shifts by -0.5, from -0.75 to -1.25.
  const double shift_x = (static_cast<double>(ox) - nx) * tile_x_ / 2;
  const double shift_y = (static_cast<double>(oy) - ny) * tile_y_ / 2;
  for (uint16_t i = 0; i < ox; ++i) {
    for (uint16_t j = static_cast<uint16_t>((i + 1) % 2); j < oy;
         j = static_cast<uint16_t>(j + 2)) {
      const size_t old_index = IndexOf(i, j, oy);
      CS3dCuboid* tile = old_index < tiles_.size() ? tiles_[old_index] : nullptr;
      if (!tile) continue;
      if (i < nx && j < ny) {
        tile->Translate(shift_x, shift_y, 0.0);
        fresh[IndexOf(i, j, ny)] = tile;
      } else {
        delete tile;
      }
    }
  }
  for (uint16_t i = 0; i < nx; ++i) {
    for (uint16_t j = static_cast<uint16_t>((i + 1) % 2); j < ny;
         j = static_cast<uint16_t>(j + 2)) {
      CS3dCuboid*& slot = fresh[IndexOf(i, j, ny)];
      if (slot) continue;
      auto tile = std::make_unique<CS3dCuboid>(tile_x_, tile_y_, kThickness);
      const float fx = static_cast<float>(i) - (static_cast<float>(nx) - 1.0f) * 0.5f;
      const float fy = static_cast<float>(j) - (static_cast<float>(ny) - 1.0f) * 0.5f;
      tile->Translate(fx * tile_x_, fy * tile_y_, 0.0);
      tile->SetDrawMode(0, -1);
      tile->SetColour(plate_colour_, -1);
      slot = tile.get();
      plate_->AppendChild(tile.release());
    }
  }
  if (nx != 0) plate_->SetSize(C3Vector(nx * tile_x_, ny * tile_y_, kThickness));
  plate_->SetVisible(nx != 0, 0);
  tiles_ = std::move(fresh);
  count_x_ = nx;
  count_y_ = ny;
}

void VTiledFloor::SetFloorColour(uint32_t colour) {
  // Kept for the tiles that Resize makes later.
  plate_colour_ = colour;
  plate_->SetColour(colour, 0);
}

void VTiledFloor::Fit(const C3Vector& box_low, const C3Vector& box_high) {
  constexpr double kWiden = 2.220446049250313e-16;  // 2^-52
  auto finite = [](const C3Vector& v) {
    return std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z);
  };
  if (!finite(box_low) || !finite(box_high)) return;
  C3Vector low = box_low;
  C3Vector high = box_high;
  // An edge at exactly 0 moves out a little, so on an empty floor a box that is just the origin
  // spans cells -1 to 1 and gets 2 by 2 tiles instead of none.
  low.x = std::min(low.x, low.x - kWiden);
  low.y = std::min(low.y, low.y - kWiden);
  high.x = std::max(high.x, high.x + kWiden);
  high.y = std::max(high.y, high.y + kWiden);
  const C3Vector c = GetTransform().Translation();
  const double half_x = count_x_ * tile_x_ / 2;
  const double half_y = count_y_ * tile_y_ / 2;
  const double left = c.x - half_x;
  const double right = c.x + half_x;
  const double bottom = c.y - half_y;
  const double top = c.y + half_y;
  if (count_x_ != 0) {
    if (low.x >= left && high.x <= right && low.y >= bottom && high.y <= top) return;
    low.x = std::min(low.x, left);
    low.y = std::min(low.y, bottom);
    high.x = std::max(high.x, right);
    high.y = std::max(high.y, top);
  }
  // Edges snap outward to multiples of the tile size: a floor from -1 to 1 with tiles of 0.5 and a
  // box reaching 1.2 give -2 and 3, so 5 tiles centred on 0.25.
  double first_x = std::floor(low.x / tile_x_);
  double last_x = std::ceil(high.x / tile_x_);
  double first_y = std::floor(low.y / tile_y_);
  double last_y = std::ceil(high.y / tile_y_);
  // Counts are held at the floor's limit, centred on the middle of the box, rather than wrapped
  // into 16 bits.
  auto hold = [](double& first, double& last) {
    if (last - first <= kMaxTiles) return;
    // A span from -30 to 90 has its middle at 30 and becomes -20 to 80.
    const double middle = std::floor((first + last) / 2);
    first = middle - kMaxTiles / 2;
    last = first + kMaxTiles;
  };
  hold(first_x, last_x);
  hold(first_y, last_y);
  Resize(static_cast<uint16_t>(last_x - first_x), static_cast<uint16_t>(last_y - first_y));
  Translate((last_x + first_x) * tile_x_ / 2 - c.x, (last_y + first_y) * tile_y_ / 2 - c.y, 0.0);
}
