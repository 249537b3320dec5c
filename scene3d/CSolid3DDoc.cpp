/*
 * Makes the scene together with the document; the destructor destroys the tree before scene_
 * itself is released.
 */
#include "scene3d/CSolid3DDoc.h"

#include <new>

#include "scene3d/CS3dScene.h"
#include "scene3d/S3dReport.h"

FW_DEFINE_CREATABLE(CSolid3DDoc, plat::fw::Document);

CSolid3DDoc::CSolid3DDoc() : scene_(new (std::nothrow) CS3dScene()) {
  if (!scene_) S3dReportOutOfMemory("CSolid3DDoc::CSolid3DDoc()");
}

CSolid3DDoc::~CSolid3DDoc() {
  if (scene_) scene_->Destroy();
}
