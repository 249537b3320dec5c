// The muscle set of a subject model file: muscle models with their curves, wrap objects with
// their active ranges, and muscles, written from the subject's Muscle Set folder. The muscle
// nodes come with the muscle subsystem; until this section writes them the file holds no
// MuscleSet element.

#include "subjectmodel/VKinematicModelWriter.h"

bool VKinematicModelWriter::WriteMuscleSet(VDataCharacter&, VTreeNode&, VXMLDocumentRef&,
                                           VXMLElementRef&) {
  return true;
}
