#pragma once
// Loads a trial into a folder through an importer. The importers and the file manager build one
// for every trial file they read and run it: the result is the importer's Import result. The
// operation owns the importer until the folder takes it as its own interface file (the importer
// asks for that after a successful import), and deletes it otherwise.
//
// User-interface thread only.

#include <memory>

#include "datamodel/VOperationData.h"
#include "datamodel/VRef.h"

class VInterface;
class VTreeNode;

class VOperationDataLoad : public VOperationData {
 public:
  VOperationDataLoad(VTreeNode* target, std::unique_ptr<VInterface> importer);
  ~VOperationDataLoad() override;

  // Runs the import into the target folder. A second run finds the importer handed over and
  // changes nothing.
  void Redo() override;

  VTreeNode* GetTarget() const { return target_.get(); }
  // The importer while the operation still owns it.
  VInterface* GetImporter() const { return importer_.get(); }

 private:
  VRef<VTreeNode> target_;
  std::unique_ptr<VInterface> importer_;
};
