/*
 * Imports a trial into its target folder, then passes the importer on if it asks to stay.
 */
#include "datamodel/VOperationDataLoad.h"

#include "datamodel/VInterface.h"
#include "datamodel/VTreeNode.h"

VOperationDataLoad::VOperationDataLoad(VTreeNode* target, std::unique_ptr<VInterface> importer)
    : target_(target), importer_(std::move(importer)) {}

// Defined here, where VInterface is complete, so unique_ptr can delete it.
VOperationDataLoad::~VOperationDataLoad() = default;

void VOperationDataLoad::Redo() {
  if (!target_ || !importer_) return;
  SetResult(importer_->Import(*target_));
  if (importer_->StaysWithFolder()) target_->SetFileInterface(std::move(importer_));
}
