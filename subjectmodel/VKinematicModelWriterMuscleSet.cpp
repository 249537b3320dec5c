// The muscle set of a subject model file: muscle models with their curves, wrap objects with
// their active ranges, and muscles, written from the subject's Muscle Set folder in the order
// MuscleModel elements, WrapObjects, Muscles.
//
// A file is read whole or not at all, and its reader finds every wrap object and muscle a
// segment by name: a wrap object without a segment, or a muscle without its origin or insertion
// segment (their segment gone from the skeleton), is left out of the file, and so is the name of
// a wrap object left out from the muscles' lists, so that what is saved always reads back.

#include <cstdio>
#include <string>
#include <utility>

#include "datamodel/VElementType.h"
#include "datamodel/VTreeNode.h"
#include "foundation/C3Matrix.h"
#include "foundation/C3VectorMath.h"
#include "subjectmodel/ModelDataLinks.h"
#include "subjectmodel/VDataMuscle.h"
#include "subjectmodel/VDataMuscleModel.h"
#include "subjectmodel/VDataWrapObject.h"
#include "subjectmodel/VKinematicModelReader.h"
#include "subjectmodel/VKinematicModelUnits.h"
#include "subjectmodel/VKinematicModelWriter.h"
#include "subjectmodel/VMuscleModelDiscrete.h"

namespace et = element_type;

namespace {

using model_data::kMuscleModels;

std::string CurveNumber(double value) {
  char text[64];
  std::snprintf(text, sizeof text, "%f", value);
  return text;
}

std::vector<double> VectorNumbers(const C3Vector& v) { return {v.x, v.y, v.z}; }

// The name of a segment as model files name it: the name of the folder that holds it in the
// skeleton (the reader finds segments by their folders), else its own.
std::string SegmentName(VData* segment) {
  if (!segment) return {};
  if (VTreeNode* folder = segment->GetParent()) return folder->GetDisplayName();
  return segment->GetDisplayName();
}

bool IsWritten(const VDataWrapObject& wrap) { return wrap.GetSegment() != nullptr; }
bool IsWritten(const VDataMuscle& muscle) {
  return muscle.GetOriginSegment() != nullptr && muscle.GetInsertionSegment() != nullptr;
}

template <typename T>
std::vector<T*> DataOf(VTreeNode* folder) {
  std::vector<T*> out;
  for (int32_t i = 0; folder && i < folder->GetDataCount(); ++i) {
    if (auto* data = dynamic_cast<T*>(folder->GetData(i))) out.push_back(data);
  }
  return out;
}

// The name a wrap object is written under: without its spaces, as model files hold wrap-object
// names, unless another wrap object of the set has that name without spaces too ("Knee Wrap"
// beside "KneeWrap"): such names are written as they are, so that each reads back as itself.
std::string WrittenWrapName(const VDataWrapObject& wrap, VTreeNode& muscle_set) {
  const std::string file_name = WrapObjectFileName(wrap.GetDisplayName());
  for (VDataWrapObject* other :
       DataOf<VDataWrapObject>(muscle_set.FindNodeOfType(et::kWrapObjects))) {
    if (other != &wrap && IsWritten(*other) &&
        WrapObjectFileName(other->GetDisplayName()) == file_name) {
      return wrap.GetDisplayName();
    }
  }
  return file_name;
}

}  // namespace

bool VKinematicModelWriter::WriteMuscleSet(VDataCharacter&, VTreeNode& muscle_set,
                                           VXMLDocumentRef& document, VXMLElementRef& root) {
  // An empty Muscle Set folder writes nothing: a MuscleSet element without a muscle model is
  // one that no reader takes.
  if (DataOf<VDataMuscleModel>(muscle_set.FindNodeOfType(kMuscleModels)).empty() &&
      DataOf<VDataWrapObject>(muscle_set.FindNodeOfType(et::kWrapObjects)).empty() &&
      DataOf<VDataMuscle>(muscle_set.FindNodeOfType(et::kMuscles)).empty()) {
    return true;
  }
  bool ok = true;
  VXMLElementRef element = Append(document, root, "MuscleSet", ok);
  if (!ok) return false;
  ok = WriteMuscleModels(muscle_set, document, element) && ok;
  ok = WriteWrapObjects(muscle_set, document, element) && ok;
  ok = WriteMuscles(muscle_set, document, element) && ok;
  return ok;
}

bool VKinematicModelWriter::WriteMuscleModels(VTreeNode& muscle_set, VXMLDocumentRef& document,
                                              VXMLElementRef& element) {
  bool ok = true;
  static const char* const kAbscissa[] = {"LENGTH", "LENGTH", "VELOCITY", "LENGTH"};
  for (VDataMuscleModel* model :
       DataOf<VDataMuscleModel>(muscle_set.FindNodeOfType(kMuscleModels))) {
    VXMLElementRef item = Append(document, element, "MuscleModel", ok);
    item.SetAttribute("NAME", model->GetDisplayName());
    if (model->GetKind() != "DISC") continue;
    const auto& names = VMuscleModelDiscrete::CurveNames();
    for (size_t i = 0; i < names.size(); ++i) {
      VXMLElementRef curve = Append(document, item, names[i].c_str(), ok);
      ok = WriteCurvePoints(model->GetCurves()[i], kAbscissa[i], document, curve) && ok;
    }
  }
  return ok;
}

bool VKinematicModelWriter::WriteCurvePoints(const std::vector<std::pair<double, double>>& points,
                                             const char* abscissa, VXMLDocumentRef& document,
                                             VXMLElementRef& curve) {
  bool ok = true;
  for (const auto& [x, y] : points) {
    VXMLElementRef point = Append(document, curve, "Point", ok);
    point.SetAttribute(abscissa, CurveNumber(x));
    point.SetAttribute("FORCE", CurveNumber(y));
  }
  return ok;
}

bool VKinematicModelWriter::WriteWrapObjects(VTreeNode& muscle_set, VXMLDocumentRef& document,
                                             VXMLElementRef& element) {
  bool ok = true;
  VXMLElementRef list = Append(document, element, "WrapObjects", ok);
  for (VDataWrapObject* wrap :
       DataOf<VDataWrapObject>(muscle_set.FindNodeOfType(et::kWrapObjects))) {
    if (!IsWritten(*wrap)) continue;
    // Lengths of the segment become the file's metres.
    C3Matrix m = wrap->GetLocalMatrix();
    const double length = kinematic_units::SegmentLength(wrap->GetSegment());
    for (int row = wrap->GetKind() == VDataWrapObject::kPoint ? 3 : 0; row < 4; ++row)
      m[row] = c3math::Scaled(m[row], length);
    const char* tag = nullptr;
    switch (wrap->GetKind()) {
      case VDataWrapObject::kPoint:
        tag = "WrapObjectPoint";
        break;
      case VDataWrapObject::kCylinder:
        tag = "WrapObjectCylinder";
        break;
      case VDataWrapObject::kSphere:
        tag = "WrapObjectSphere";
        break;
      case VDataWrapObject::kEllipsoid:
        tag = "WrapObjectEllipsoid";
        break;
      default:
        ok = false;
        continue;
    }
    VXMLElementRef item = Append(document, list, tag, ok);
    if (wrap->GetKind() == VDataWrapObject::kCylinder) {
      item.SetAttribute("DIRECTION", Numbers(VectorNumbers(m[2])));
      item.SetAttribute("RADIUS", Number(m[0].Length()));
      item.SetAttribute("LENGTH", Number(m[2].Length()));
    } else if (wrap->GetKind() == VDataWrapObject::kSphere) {
      item.SetAttribute("RADIUS", Number(m[0].Length()));
    } else if (wrap->GetKind() == VDataWrapObject::kEllipsoid) {
      item.SetAttribute("AXIS1", Numbers(VectorNumbers(m[0])));
      item.SetAttribute("AXIS2", Numbers(VectorNumbers(m[1])));
      item.SetAttribute("AXIS3", Numbers(VectorNumbers(m[2])));
    }
    item.SetAttribute("NAME", WrittenWrapName(*wrap, muscle_set));
    item.SetAttribute("SEGMENT", SegmentName(wrap->GetSegment()));
    item.SetAttribute("POSITION", Numbers(VectorNumbers(m[3])));
    if (wrap->GetKind() != VDataWrapObject::kPoint)
      item.SetAttribute("CONSTRAINT",
                        Numbers(VectorNumbers(wrap->GetConstraintPoint().GetVector())));
    for (const VDataWrapObject::SActiveRange& range : wrap->GetActiveRanges()) {
      if (!range.data) continue;
      VXMLElementRef active = Append(document, item, "ActiveRange", ok);
      active.SetAttribute("DATA", range.data->GetDisplayName());
      active.SetAttribute("COMPONENT", std::to_string(range.component));
      active.SetAttribute(
          "RANGE", Number(range.range.GetMinimum()) + " " + Number(range.range.GetMaximum()));
    }
  }
  return ok;
}

bool VKinematicModelWriter::WriteMuscles(VTreeNode& muscle_set, VXMLDocumentRef& document,
                                         VXMLElementRef& element) {
  bool ok = true;
  VXMLElementRef list = Append(document, element, "Muscles", ok);
  for (VDataMuscle* muscle : DataOf<VDataMuscle>(muscle_set.FindNodeOfType(et::kMuscles))) {
    if (!IsWritten(*muscle)) continue;
    const VDataMuscle::SDefinition& d = muscle->GetDefinition();
    VXMLElementRef item = Append(document, list, "Muscle", ok);
    item.SetAttribute("NAME", muscle->GetDisplayName());
    VDataMuscleModel* model = muscle->GetMuscleModel();
    item.SetAttribute("MUSCLE-MODEL", model ? model->GetDisplayName() : std::string());
    item.SetAttribute("ORIGIN-SEGMENT", SegmentName(muscle->GetOriginSegment()));
    const double origin = kinematic_units::SegmentLength(muscle->GetOriginSegment());
    const double insertion = kinematic_units::SegmentLength(muscle->GetInsertionSegment());
    item.SetAttribute("ORIGIN-POSITION",
                      Numbers(VectorNumbers(c3math::Scaled(d.origin_point.GetVector(), origin))));
    item.SetAttribute("INSERTION-SEGMENT", SegmentName(muscle->GetInsertionSegment()));
    item.SetAttribute(
        "INSERTION-POSITION",
        Numbers(VectorNumbers(c3math::Scaled(d.insertion_point.GetVector(), insertion))));
    const VMuscleParameters p = muscle->GetParameters();
    item.SetAttribute("MAX-FORCE", Number(p.maximum_force));
    item.SetAttribute("OPTIMAL-LENGTH", Number(p.optimal_fibre_length));
    item.SetAttribute("TENDON-SLACK-LENGTH", Number(p.tendon_slack_length));
    item.SetAttribute("PENNATION-ANGLE", Number(p.pennation_angle));
    item.SetAttribute("MAX-VELOCITY", Number(p.maximum_velocity));
    std::vector<std::string> names;
    for (VDataWrapObject* wrap : muscle->GetWrapObjects()) {
      if (!wrap || !IsWritten(*wrap)) continue;
      std::string name = WrittenWrapName(*wrap, muscle_set);
      NoteItem(name);
      // A list whose items are split at blanks (another item holds a comma, so the file cannot
      // take the comma version) takes the name without its blanks, as it always did: split, it
      // would name no wrap object and the file would not load.
      if (GetSeparator() == ' ') name = WrapObjectFileName(name);
      names.push_back(std::move(name));
    }
    item.SetAttribute("WRAP-OBJECTS", Items(names));
  }
  return ok;
}
