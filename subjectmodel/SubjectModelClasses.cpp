/*
 * Fills the data-class registry with one prototype object for each listed subject model class,
 * keyed by the name under which a report's data file refers to it.
 */
#include "subjectmodel/SubjectModelClasses.h"

#include "datamodel/VDataClassRegistry.h"
#include "datamodel/VDouble.h"
#include "subjectmodel/VDataCharacter.h"
#include "subjectmodel/VDataDualPercentMarker.h"
#include "subjectmodel/VDataJoint.h"
#include "subjectmodel/VDataMarker.h"
#include "subjectmodel/VDataMarkerCoM.h"
#include "subjectmodel/VDataMuscle.h"
#include "subjectmodel/VDataMuscleModel.h"
#include "subjectmodel/VDataParameter.h"
#include "subjectmodel/VDataSegment.h"
#include "subjectmodel/VDataSubjectMeasurement.h"
#include "subjectmodel/VDataTimeMKRDisplaySet.h"
#include "subjectmodel/VDataWrapObject.h"

// Each entry pairs a string key with a newly made object, and nothing at compile time ties the two
// together. Changing a key leaves data files that use the old name without a match here, even if
// the class itself is unchanged.
void RegisterSubjectModelDataClasses() {
  VDataClassRegistry& registry = VDataClassRegistry::Instance();
  registry.SetPrototype("VDataMuscle", MakeRef<VDataMuscle>(false));
  registry.SetPrototype("VDataWrapObject", MakeRef<VDataWrapObject>(false));
  registry.SetPrototype("VDataMuscleModel", MakeRef<VDataMuscleModel>());
  registry.SetPrototype("VDataSubjectMeasurement", MakeRef<VDataSubjectMeasurement>(VDouble()));
  // The key differs from the class name here and for VDataKinematicCharacter below, so renaming a
  // class is no reason to change its key.
  registry.SetPrototype("VDataMKRDisplaySet", MakeRef<VDataTimeMKRDisplaySet>());
  registry.SetPrototype("VDataKinematicCharacter", MakeRef<VDataCharacter>(false));
  registry.SetPrototype("VDataSegment", MakeRef<VDataSegment>());
  registry.SetPrototype("VDataJoint", MakeRef<VDataJoint>());
  registry.SetPrototype("VDataMarker", MakeRef<VDataMarker>());
  registry.SetPrototype("VDataParameter", MakeRef<VDataParameter>(VDouble(), VDouble()));
  registry.SetPrototype("VDataPercentMarker", MakeRef<VDataPercentMarker>());
  registry.SetPrototype("VDataDualPercentMarker", MakeRef<VDataDualPercentMarker>());
  registry.SetPrototype("VDataMarkerCoM", MakeRef<VDataMarkerCoM>());
}
