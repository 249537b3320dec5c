/*
 * Holds a material's values next to a platform material that receives the emissive and specular
 * colours and the power. Constructors and assignment all go through SetAttributes, which creates
 * the platform object on first need and reuses it later. The plain colour is just stored here and
 * not sent to the platform material.
 */
#include "scene3d/CS3dMaterial.h"

#include "platform/rm3d/Engine.h"
#include "scene3d/S3dReport.h"
#include "scene3d/S3dSingleton.h"

namespace {
plat::rm3d::ColorF Fractions(uint32_t colour) {
  return {S3dUnitChannel(colour, 0), S3dUnitChannel(colour, 1), S3dUnitChannel(colour, 2)};
}
}  // namespace

CS3dMaterial::CS3dMaterial(uint32_t colour, uint32_t emissive, uint32_t specular, double power) {
  SetAttributes(colour, emissive, specular, power);
}

CS3dMaterial::CS3dMaterial(const CS3dMaterial& source) {
  SetAttributes(source.colour_, source.emissive_, source.specular_, source.power_);
}

CS3dMaterial& CS3dMaterial::operator=(const CS3dMaterial& source) {
  // The existing platform material is updated in place, so pointers obtained from GetMaterial stay
  // valid.
  if (this != &source)
    SetAttributes(source.colour_, source.emissive_, source.specular_, source.power_);
  return *this;
}

CS3dMaterial::~CS3dMaterial() = default;

void CS3dMaterial::SetAttributes(uint32_t colour, uint32_t emissive, uint32_t specular,
                                 double power) {
  if (!material_) {
    plat::rm3d::Engine* engine = S3dSingleton::GetRetainedMode();
    if (engine) material_ = engine->create_material(static_cast<float>(power));
    if (!material_) {
      S3dReportError("CS3dMaterial::SetAttributes() - CreateMaterial()");
      // Returns before anything is stored; as material_ is still null, the next call tries to
      // create it again.
      return;
    }
  }
  colour_ = colour;
  SetEmissive(emissive);
  SetSpecular(specular);
  // Needed even though creation takes the power, because a reused material still has its old one.
  SetPower(power);
}

void CS3dMaterial::SetEmissive(uint32_t colour) {
  // The value is stored even when there is no platform material to receive it.
  if (material_) material_->set_emissive(Fractions(colour));
  emissive_ = colour;
}

void CS3dMaterial::SetSpecular(uint32_t colour) {
  if (material_) material_->set_specular(Fractions(colour));
  specular_ = colour;
}

void CS3dMaterial::SetPower(double power) {
  if (material_) material_->set_power(static_cast<float>(power));
  power_ = power;
}
