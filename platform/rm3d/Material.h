#pragma once
// A surface material of the retained scene: specular colour and power, and the emissive colour
// a mesh gives off without any light. Shared by every mesh it is set on.

#include "platform/rm3d/Math3d.h"
#include "platform/rm3d/Object.h"

namespace plat::rm3d {

class Material : public Object {
 public:
  explicit Material(float power) : power_(power) {}

  void set_power(float power) { power_ = power; }
  void set_specular(ColorF c) { specular_ = c; }
  void set_emissive(ColorF c) { emissive_ = c; }
  float power() const { return power_; }
  ColorF specular() const { return specular_; }
  ColorF emissive() const { return emissive_; }

 private:
  float power_;
  ColorF specular_;
  ColorF emissive_;
};

}  // namespace plat::rm3d
