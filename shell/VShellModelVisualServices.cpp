// The shell's answers for the workspace visuals of the subject model and for the meshes they
// show: the 3-D scene's makers, and the application's mesh list.

#include "scene3d/VVisualS3dDisplaySet.h"
#include "shell/VShellServices.h"
#include "shell/VValdrinApp.h"

VVisual* VShellSubjectModelServices::CreateCharacterVisual(VDataCharacter& character,
                                                           VVisual* parent) {
  return MakeWorkspaceCharacterVisual(character, parent);
}

VVisual* VShellSubjectModelServices::CreateSegmentVisual(VDataSegment& segment, VVisual* parent) {
  return MakeWorkspaceSegmentVisual(segment, parent);
}

void VShellSubjectModelServices::RefreshCharacterVisual(VDataCharacter& character) {
  RefreshWorkspaceCharacterVisual(character);
}

VVisual* VShellSubjectModelServices::CreateMarkerSetVisual(VDataTimeMKRDisplaySet& set,
                                                           VVisual* parent) {
  return MakeWorkspaceMarkerSetVisual(set, parent);
}

VTreeNode* VShellDocumentDataServices::GetMeshNode(const std::string& mesh_file) {
  VValdrinApp* app = VValdrinApp::GetApp();
  return app ? app->GetMeshNode(mesh_file) : nullptr;
}
