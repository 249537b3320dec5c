#pragma once
// A surface material of the scene: the colour a shape takes when the material is set on it, and
// the platform material's emissive and specular colours and specular power. Copies own platform
// materials of their own.
//
// User-interface thread only.

#include <cstdint>

#include "platform/rm3d/Object.h"

namespace plat::rm3d {
class Material;
}

class CS3dMaterial {
 public:
  CS3dMaterial(uint32_t colour, uint32_t emissive, uint32_t specular, double power);
  CS3dMaterial(const CS3dMaterial& source);
  // Takes the source's values and keeps its own platform material.
  CS3dMaterial& operator=(const CS3dMaterial& source);
  ~CS3dMaterial();

  // Makes the platform material when there is none (an error report when that fails, and
  // nothing is stored), then stores and sets the values.
  void SetAttributes(uint32_t colour, uint32_t emissive, uint32_t specular, double power);
  void SetColour(uint32_t colour) { colour_ = colour; }
  void SetEmissive(uint32_t colour);
  void SetSpecular(uint32_t colour);
  void SetPower(double power);

  uint32_t GetColour() const { return colour_; }
  uint32_t GetEmissive() const { return emissive_; }
  uint32_t GetSpecular() const { return specular_; }
  double GetPower() const { return power_; }
  plat::rm3d::Material* GetMaterial() const { return material_.get(); }

 private:
  plat::rm3d::Ref<plat::rm3d::Material> material_;
  uint32_t colour_ = 0;
  uint32_t specular_ = 0;
  uint32_t emissive_ = 0;
  double power_ = 0.0;
};
