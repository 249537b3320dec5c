#pragma once
// A scene node that can be picked and has a colour: the base of every shape, and the floor.
//
// User-interface thread only.

#include <cstdint>

#include "scene3d/CS3dNode.h"

class CS3dPrimitive : public CS3dNode {
 public:
  CS3dPrimitive();
  // Copies the frame part and the scene; the copy is pickable and white.
  CS3dPrimitive(const CS3dPrimitive& source);
  ~CS3dPrimitive() override;

  void InitTypeName() override;
  void SetPickable(bool pickable, int32_t depth) override;
  CS3dPrimitive* FindPrimitive(const plat::rm3d::Frame* frame) override;

  bool IsPickable() const { return pickable_; }
  uint32_t GetColour() const { return colour_; }

 protected:
  CS3dPrimitive* MatchFrame(const plat::rm3d::Frame* frame) override;
  void StoreColour(uint32_t colour) { colour_ = colour; }

 private:
  bool pickable_ = true;
  uint32_t colour_ = 0x00FFFFFF;
};
