#pragma once
// Lights of the scene: nodes that carry a platform light on their frame. A point light shines
// from the frame's origin, a directional light along the direction given to SetDirection. A light
// whose colour or strength could not be set is released for good; later calls only report.
//
// User-interface thread only.

#include "platform/rm3d/Object.h"
#include "scene3d/CS3dNode.h"

namespace plat::rm3d {
class Light;
}

class CS3dLight : public CS3dNode {
 public:
  ~CS3dLight() override;

  void InitTypeName() override;
  void SetColour(uint32_t colour, int32_t depth) override;
  // A positive fraction of full strength (the constant attenuation becomes 1 / intensity).
  virtual void SetIntensity(double intensity);

  plat::rm3d::Light* GetLight() const { return light_.get(); }

 protected:
  CS3dLight() = default;
  // Makes the platform light of the kind and hangs it on the node's frame.
  void CreateLight(bool directional, const char* class_name);

 private:
  plat::rm3d::Ref<plat::rm3d::Light> light_;
};

class CS3dPointLight : public CS3dLight {
 public:
  CS3dPointLight();
  ~CS3dPointLight() override;
  void InitTypeName() override;
};

class CS3dDirectionalLight : public CS3dLight {
 public:
  CS3dDirectionalLight();
  ~CS3dDirectionalLight() override;
  void InitTypeName() override;
  // Points the light along (x, y, z). A direction along the x axis has no up vector and leaves
  // the light as it was.
  virtual void SetDirection(double x, double y, double z);
};
