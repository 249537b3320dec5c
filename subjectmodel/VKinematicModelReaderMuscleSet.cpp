// The muscle set of a subject model file: muscle models, wrap objects and muscles, read into the
// subject's Muscle Set folder. The muscle nodes that hold them come with the muscle subsystem;
// until that section is read here the file's muscle set is let through unread and the folder
// keeps what it held.

#include "subjectmodel/VKinematicModelReader.h"

bool VKinematicModelReader::ReadMuscleSet(VTreeNode&, VTreeNode&, const VXMLElementConstRef&) {
  return true;
}
