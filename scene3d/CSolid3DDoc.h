#pragma once
// The document of a 3-D scene: it owns one scene for as long as it lives.
//
// User-interface thread only.

#include <memory>

#include "platform/fw/Document.h"

class CS3dScene;

class CSolid3DDoc : public plat::fw::Document {
  FW_DECLARE_CLASS()

 public:
  CSolid3DDoc();
  ~CSolid3DDoc() override;

  CS3dScene* GetScene() const { return scene_.get(); }

 private:
  std::unique_ptr<CS3dScene> scene_;
};
