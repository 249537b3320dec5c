#pragma once
// A light of the retained scene. It shines from the frame it is added to: a point light from the
// frame's origin in every direction, a directional light along the frame's z axis (the scene's
// forward axis), an ambient light everywhere alike. Its strength is divided by the constant
// attenuation (1 at creation) for every kind.

#include "platform/rm3d/Math3d.h"
#include "platform/rm3d/Object.h"

namespace plat::rm3d {

enum class LightType : uint8_t { kAmbient, kPoint, kDirectional };

class Light : public Object {
 public:
  Light(LightType type, ColorF color) : type_(type), color_(color) {}

  LightType type() const { return type_; }
  // Fails (false, unchanged) through the test seam only.
  bool set_color(Argb color);
  ColorF color() const { return color_; }
  // Fails for an attenuation that is not above 0 (no light would be finite).
  bool set_constant_attenuation(float attenuation);
  float constant_attenuation() const { return attenuation_; }

 private:
  LightType type_;
  ColorF color_;
  float attenuation_ = 1.0f;
};

}  // namespace plat::rm3d
