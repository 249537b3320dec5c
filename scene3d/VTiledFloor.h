#pragma once
// The floor of the workspace: a thin wireframe plate with a checkerboard of thin wireframe tiles
// on it (the cells (i, j) with i + j odd), which together draw a grid of tile-sized squares
// centred on the floor node's origin. The plate is a child of the floor node and the tiles are
// children of the plate; the floor owns both through the scene tree.
//
// Resize keeps the tiles of the cells that stay, so a floor grows without rebuilding; a count
// of 0 in either direction removes every tile and hides the plate. Counts above kMaxTiles per
// side are held at it, so a floor never grows without bound. Fit grows the floor, in whole
// tiles, to cover a box in x and y; it never shrinks it, and a box that is not finite leaves it
// as it is.
//
// User-interface thread only.

#include <cstdint>
#include <vector>

#include "foundation/C3Vector.h"
#include "scene3d/CS3dPrimitive.h"

class CS3dCuboid;

class VTiledFloor : public CS3dPrimitive {
 public:
  // Tiles per side at most (at most 5000 tile shapes; 50 m with the usual 0.5 m tiles).
  static constexpr uint16_t kMaxTiles = 100;

  VTiledFloor(double tile_x, double tile_y, uint16_t count_x, uint16_t count_y);
  ~VTiledFloor() override;

  void Resize(uint16_t count_x, uint16_t count_y);
  // Grows and moves the floor so that its tiles cover the box from low to high in x and y.
  void Fit(const C3Vector& low, const C3Vector& high);
  // The plate and every tile take the colour.
  void SetFloorColour(uint32_t colour);

  double GetTileSizeX() const { return tile_x_; }
  double GetTileSizeY() const { return tile_y_; }
  uint16_t GetCountX() const { return count_x_; }
  uint16_t GetCountY() const { return count_y_; }
  CS3dCuboid* GetPlate() const { return plate_; }
  // The tile of the cell, null for an empty cell or one outside the grid.
  CS3dCuboid* GetTile(uint16_t i, uint16_t j) const;
  size_t GetTileCount() const;

 private:
  static size_t IndexOf(uint16_t i, uint16_t j, uint16_t count_y);

  CS3dCuboid* plate_ = nullptr;  // a child of this node
  double tile_x_;
  double tile_y_;
  uint16_t count_x_ = 0;
  uint16_t count_y_ = 0;
  std::vector<CS3dCuboid*> tiles_;  // children of the plate
  uint32_t plate_colour_ = 0;
};
