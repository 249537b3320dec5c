#include "scene3d/VWorkspaceExpressionVisuals.h"

#include "scene3d/VVisualS3d.h"
#include "scene3d/VVisualS3dKinds.h"

VVisual* MakeWorkspaceExpressionVisual(EExpressionVisual kind, VData* data) {
  switch (kind) {
    case EExpressionVisual::kMarker:
      return data ? new VVisualS3dMarker(data, 0) : nullptr;
    case EExpressionVisual::kSegment:
      return data ? new VVisualS3dSegment(data, 0, std::string()) : nullptr;
    case EExpressionVisual::kDisplaySet:
      return new VVisualS3dDisplaySet(nullptr, 0);
    case EExpressionVisual::kContainer:
      // The group carries no data of its own: its child shows the data, and the group's name
      // (the data's folder) keeps one group per folder in a subject.
      return new VVisualS3d(nullptr, 0);
  }
  return nullptr;
}
