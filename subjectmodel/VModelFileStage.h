#pragma once
// Keeps the model folders of a subject (Subject Parameters, Skeleton, Muscle Set) as they were
// before a model file is read into them, so that a file that is refused leaves the report as it
// was. The folders are written into memory as a report stores them.
//
// A load first reads the file into copies of the folders (SetAside): the copies stand in the
// folders' places, so that every name the file names is looked up as the real load will look
// it up, while the subject's own folders wait aside untouched. PutBack takes the copies out and
// puts the very folders back, whatever the trial left in the copies: graphs and other views keep
// the objects they follow, and muscles keep their wrap objects. Only a file the trial read
// whole is read into the subject's own folders.
//
// Restore is the way back when no copy can be made: the folders the load left are taken out
// and the kept records read back into their places, as new objects.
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
  VModelFileStage(const VModelFileStage&) = delete;
  VModelFileStage& operator=(const VModelFileStage&) = delete;
  // Puts the subject's own folders back when they are still aside.
  ~VModelFileStage();

  // Puts copies in the places of the subject's model folders, which are kept aside as they are;
  // false, with nothing changed, when a kept record cannot be read back.
  bool SetAside();
  // Takes out what stands in the folders' places (the copies, and folders the trial made) and
  // puts the subject's own folders back, in their places, under their keys.
  void PutBack();

  // Puts the kept folders back as new objects; false (and what the load left in place) when a
  // kept folder cannot be read back.
  bool Restore();

 private:
  struct SFolder {
    uint32_t type = 0;
    bool existed = false;
    VRef<VTreeNode> parent;
    int32_t index = 0;
    std::string record;
    VRef<VTreeNode> own;  // the subject's own folder while it is aside
  };

  VRef<VTreeNode> subject_;
  std::vector<SFolder> folders_;
  bool aside_ = false;
  std::vector<VTreeNode*> before_;  // the model folders in the subject while the copies stand
};
