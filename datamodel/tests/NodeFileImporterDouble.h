#pragma once
// A trial importer that already holds the trial's node file, "walk01.1.tnf".

#include <memory>
#include <string>

#include "datamodel/VInterface.h"

namespace nodefiletest {

class NodeFileImporter : public VInterface {
 public:
  std::unique_ptr<VInterface> Clone() const override {
    return std::make_unique<NodeFileImporter>();
  }
  std::string GetTypeTag() const override { return "TST"; }
  std::string GetNodeFilePath() const override { return "walk01.1.tnf"; }
  void ReadFrom(VObjectStreamer&, VTreeNode&) override {}
  bool WriteTo(VObjectStreamer&, VTreeNode&) override { return false; }
};

}  // namespace nodefiletest
