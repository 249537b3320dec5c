/*
 * Setters that consult the failure seam first and leave the light unchanged when they fail.
 */
#include "platform/rm3d/Light.h"

#include "platform/rm3d/FailureSeam.h"

namespace plat::rm3d {

bool Light::set_color(Argb color) {
  if (seam::should_fail(Call::kSetLightColor)) return false;
  color_ = ColorF::of(color);
  return true;
}

bool Light::set_constant_attenuation(float attenuation) {
  if (seam::should_fail(Call::kSetAttenuation)) return false;
  // Infinity and not-a-number are refused as well as zero and negatives.
  if (!(attenuation > 0.0f) || !std::isfinite(attenuation)) return false;
  attenuation_ = attenuation;
  return true;
}

}  // namespace plat::rm3d
