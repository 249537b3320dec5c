/*
 * Creates a platform light, attaches it to the node's frame and forwards colour and strength to
 * it. The concrete constructors set their type name and call CreateLight; from then on a non-null
 * light_ means the light hangs on the frame. Paths that give the light up reset light_, and the
 * setters test it first.
 */
#include "scene3d/CS3dLight.h"

#include <string>

#include "platform/rm3d/Engine.h"
#include "scene3d/S3dReport.h"
#include "scene3d/S3dSingleton.h"

CS3dLight::~CS3dLight() {
  // Done here because the base class, which owns the frame, is destroyed only after this body.
  if (light_ && GetFrame()) GetFrame()->delete_light(light_.get());
}

void CS3dLight::InitTypeName() { SetTypeName("CS3dLight"); }

void CS3dLight::CreateLight(bool directional, const char* class_name) {
  const std::string where = std::string(class_name) + "::" + class_name + "()";
  plat::rm3d::Engine* engine = S3dSingleton::GetRetainedMode();
  if (engine) {
    light_ = engine->create_light_rgb(
        directional ? plat::rm3d::LightType::kDirectional : plat::rm3d::LightType::kPoint, 1.0f,
        1.0f, 1.0f);
  }
  if (!light_) {
    S3dReportError(where + " - CreateLightRGB()");
    return;
  }
  if (!GetFrame() || !GetFrame()->add_light(light_.get())) {
    // A light that could not be attached is dropped, so the setters treat it like one that was
    // never made.
    light_.reset();
    S3dReportError(where + " - AddLight()");
  }
}

void CS3dLight::SetColour(uint32_t colour, int32_t depth) {
  if (!light_) {
    S3dReportError("CS3dLight::SetColour() - NoLight()");
    return;
  }
  // The platform is asked first; the colour goes on to the node, and so to its children, only
  // after it accepts.
  if (!light_->set_color(S3dPackColour(colour))) {
    // Taken off the frame before the reset, while the pointer is still held.
    if (GetFrame()) GetFrame()->delete_light(light_.get());
    light_.reset();
    S3dReportError("CS3dPointLight::CS3dPointLight() - SetColorRGB()");
    return;
  }
  CS3dNode::SetColour(colour, depth);
}

void CS3dLight::SetIntensity(double intensity) {
  if (!light_) {
    S3dReportError("CS3dLight::SetColour() - NoLight()");
    return;
  }
  // Written as a negation so that NaN is refused along with zero and negative values.
  if (!(intensity > 0.0)) {
    S3dReportError("CS3dLight::SetColour() - Intensity should be a positive fraction.");
    return;
  }
  // Light is divided by the constant attenuation, so intensity 0.5 becomes 2.
  if (!light_->set_constant_attenuation(static_cast<float>(1.0 / intensity))) {
    if (GetFrame()) GetFrame()->delete_light(light_.get());
    light_.reset();
    S3dReportError("CS3dPointLight::CS3dPointLight() - SetIntensity()");
  }
}

CS3dPointLight::CS3dPointLight() {
  InitTypeName();
  CreateLight(false, "CS3dPointLight");
}

CS3dPointLight::~CS3dPointLight() = default;

void CS3dPointLight::InitTypeName() { SetTypeName("CS3dPointLight"); }

CS3dDirectionalLight::CS3dDirectionalLight() {
  InitTypeName();
  CreateLight(true, "CS3dDirectionalLight");
}

CS3dDirectionalLight::~CS3dDirectionalLight() = default;

void CS3dDirectionalLight::InitTypeName() { SetTypeName("CS3dDirectionalLight"); }

void CS3dDirectionalLight::SetDirection(double x, double y, double z) {
  // The up vector is the direction given a quarter turn about x: (0, 0, -1) yields (0, 1, 0). This
  // stays usable for vertical directions, where a fixed z-up would fail.
  SetOrientation(x, y, z, x, -z, y);
}
