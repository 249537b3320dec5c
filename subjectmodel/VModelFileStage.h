#pragma once
// Keeps the model folders of a subject (Subject Parameters, Skeleton, Muscle Set) as they were
// before a model file is read into them, so that a load that fails puts them back whole: the
// folders are written into memory as a report stores them, and on Restore the folders the load
// left (changed, or made anew) are taken out and the kept ones read back into their places.
//
// User-interface thread only.

#include <cstdint>
#include <string>
#include <vector>

#include "datamodel/VRef.h"

class VTreeNode;

class VModelFileStage {
 public:
  explicit VModelFileStage(VTreeNode& subject);

  // Puts the kept folders back; false (and what the load left in place) when a kept folder
  // cannot be read back.
  bool Restore();

 private:
  struct SFolder {
    uint32_t type = 0;
    bool existed = false;
    VRef<VTreeNode> parent;
    int32_t index = 0;
    std::string record;
  };

  VRef<VTreeNode> subject_;
  std::vector<SFolder> folders_;
};
