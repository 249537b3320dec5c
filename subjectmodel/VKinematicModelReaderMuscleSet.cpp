// The muscle set of a subject model file: muscle models with their curves, wrap objects with
// their active ranges, and muscles, read into the subject's Muscle Set folder. Models, wrap
// objects and muscles that the folder already holds are updated by name; missing ones are made.
// A failure leaves what was read so far: the load puts the subject's model folders back whole
// (VModelFileStage).

#include <algorithm>
#include <cctype>
#include <map>
#include <set>

#include "datamodel/TreeNodeNames.h"
#include "datamodel/VElementType.h"
#include "datamodel/VHint.h"
#include "datamodel/VMatrix.h"
#include "datamodel/VTreeNode.h"
#include "datamodel/VTreeNodeSegment.h"
#include "datamodel/VVector.h"
#include "foundation/C3Matrix.h"
#include "foundation/C3VectorMath.h"
#include "foundation/VMessageText.h"
#include "platform/res/ResourceModule.h"
#include "prefstore/VPreferences.h"
#include "resources/strings/DatamodelStrings.h"
#include "resources/strings/SubjectModelStrings.h"
#include "subjectmodel/ModelDataLinks.h"
#include "subjectmodel/ModelFolderData.h"
#include "subjectmodel/VDataCharacter.h"
#include "subjectmodel/VDataMuscle.h"
#include "subjectmodel/VDataMuscleModel.h"
#include "subjectmodel/VDataWrapObject.h"
#include "subjectmodel/VKinematicModelReader.h"
#include "subjectmodel/VKinematicModelUnits.h"
#include "subjectmodel/VMuscleModelDiscrete.h"
#include "units/VUnitManager.h"

namespace ids = resources::ids;
namespace et = element_type;

namespace {

using c3math::Cross;
using c3math::Dot;
using c3math::Scaled;

using model_data::kCodeDataChanged;
using model_data::kMuscleModels;
using model_data::Text;
using subject_model::CollectData;

bool BeginsWithIgnoringCase(const std::string& text, const std::string& prefix) {
  if (prefix.empty() || text.size() < prefix.size()) return false;
  for (size_t i = 0; i < prefix.size(); ++i) {
    if (std::tolower(static_cast<unsigned char>(text[i])) !=
        std::tolower(static_cast<unsigned char>(prefix[i]))) {
      return false;
    }
  }
  return true;
}

// The folder is held here only by a local reference, so the raw pointer that is returned relies on
// the parent keeping the new folder once it has been added.
VTreeNode* FindOrMakeChildFolder(VTreeNode& parent, uint32_t type) {
  if (VTreeNode* folder = parent.FindNodeOfType(type)) return folder;
  VRef<VTreeNode> folder = MakeRef<VTreeNode>(type);
  parent.AddChild(folder.get(), true);
  return folder.get();
}

// The wrap object of the muscle set named so in a file: by its own name first, else by its name
// without spaces (the form the writer gives it), passing over those `taken` (already read from
// the file under another name: "Knee Wrap" and "KneeWrap" of one file are two).
VDataWrapObject* FindWrapObject(VTreeNode& muscle_set, const std::string& name,
                                const std::set<const VDataWrapObject*>& taken = {}) {
  // Two passes are made so that an exact name wins over a space-free one wherever the two stand in
  // the set: "KneeWrap" finds the object of that name even when "Knee Wrap" is collected first.
  std::vector<VDataWrapObject*> all;
  CollectData(muscle_set, all);
  for (VDataWrapObject* wrap : all) {
    if (wrap->GetDisplayName() == name) return wrap;
  }
  const std::string file_name = WrapObjectFileName(name);
  for (VDataWrapObject* wrap : all) {
    // Only this looser match respects `taken`. With "Knee Wrap" already read from the file, a
    // following "KneeWrap" has no exact match, is refused the taken object and gets nullptr, so
    // the caller makes a second object. An exact repeat of a name still returns the same object,
    // which is then updated twice.
    if (WrapObjectFileName(wrap->GetDisplayName()) == file_name && !taken.contains(wrap))
      return wrap;
  }
  return nullptr;
}

// The muscle model of that name in the folder's subtree. Only muscle models are looked at: a
// muscle or wrap object of the same name in a folder before the models' (a muscle named after
// its own model) does not hide the model.
VDataMuscleModel* FindMuscleModel(VTreeNode& folder, const std::string& name) {
  // The comparison ignores case, unlike that of wrap objects, and the first match in collection
  // order wins.
  std::vector<VDataMuscleModel*> all;
  CollectData(folder, all);
  for (VDataMuscleModel* model : all) {
    if (tree_names::EqualsIgnoringCase(model->GetDisplayName(), name)) return model;
  }
  return nullptr;
}

void AnnounceChange(VData& data) {
  VHint hint(&data);
  data.Update(kCodeDataChanged, &hint);
}

// A vector of zero length comes back unchanged instead of being divided by zero. Callers rely on
// this: they test the result's length against 0 to recognise degenerate input.
C3Vector UnitVector(C3Vector v) {
  const double length = v.Length();
  return length > 0.0 ? Scaled(v, 1.0 / length) : v;
}
// The part of v along the unit direction d.
C3Vector Along(const C3Vector& v, const C3Vector& d) { return Scaled(d, Dot(v, d)); }

}  // namespace

// Returns one of the two long side words, or an empty string when no prefix fits. A short prefix
// also yields the long word, so callers can compare results directly. Both long words are tried
// before either short form, so that a short left form cannot claim a name that begins with the
// long right word.
std::string SideFromName(const std::string& name) {
  const std::string left = plat::res::load_string(ids::kContextLeft);
  const std::string right = plat::res::load_string(ids::kContextRight);
  if (BeginsWithIgnoringCase(name, left)) return left;
  if (BeginsWithIgnoringCase(name, right)) return right;
  if (BeginsWithIgnoringCase(name, plat::res::load_string(ids::kSideLeftShort))) return left;
  if (BeginsWithIgnoringCase(name, plat::res::load_string(ids::kSideRightShort))) return right;
  return {};
}

// Drops the space character only; tabs, case and punctuation stay. "Knee Wrap" becomes "KneeWrap".
// FindWrapObject applies it to both names it compares, so the spaces may be on either side.
std::string WrapObjectFileName(const std::string& name) {
  std::string out;
  for (char c : name) {
    if (c != ' ') out += c;
  }
  return out;
}

// ---------------------------------------------------------------- muscle set

bool VKinematicModelReader::ReadMuscleSet(VTreeNode& subject, VTreeNode& muscle_set,
                                          const VXMLElementConstRef& element) {
  const SReading reading(*this, element);
  // Wrap objects and muscles name segments that are looked up through the skeleton's character, so
  // the skeleton must already be in the subject before its muscle set is read.
  VTreeNode* skeleton = subject.FindNodeOfType(et::kSkeleton);
  auto* character =
      skeleton ? dynamic_cast<VDataCharacter*>(skeleton->FindDataOfType(et::kSkeleton)) : nullptr;
  if (!character) return false;

  // The order is fixed by the references: muscles look up both models and wrap objects by name, so
  // both have to be in the folder before ReadMuscles runs. Models and the Muscles element are
  // required, wrap objects are optional.
  std::vector<VXMLElementConstRef> found;
  if (element.CollectChildren("MuscleModel", found) == 0) {
    SetError(Text(ids::kModelFileTooFewChildren, {"MuscleSet", "1", "MuscleModel"}));
    return false;
  }
  bool ok = true;
  // The call stands to the left of `&& ok` so that it runs for each model, even after one has
  // failed. With the operands swapped, the first error would hide those of the later models.
  for (const VXMLElementConstRef& model : found) ok = ReadMuscleModel(muscle_set, model) && ok;
  if (!ok) return false;
  // Only the first WrapObjects element is read, and likewise only the first Muscles element below.
  if (element.CollectChildren("WrapObjects", found) > 0 &&
      !ReadWrapObjects(*character, subject, muscle_set, found[0])) {
    return false;
  }
  if (element.CollectChildren("Muscles", found) == 0)
    return MissingAttribute("MuscleSet", "Muscles");
  return ReadMuscles(*character, muscle_set, found[0]);
}

// ---------------------------------------------------------------- muscle models

bool VKinematicModelReader::ReadMuscleModel(VTreeNode& muscle_set,
                                            const VXMLElementConstRef& element) {
  const SReading reading(*this, element);
  VTreeNode* folder = FindOrMakeChildFolder(muscle_set, kMuscleModels);
  bool ok = true;
  std::string name;
  // A missing NAME fails the element but does not return. The model is still found or made under
  // an empty name and its PARENT is handled, while the curve loop, which tests `ok`, does not run.
  if (element.GetAttribute("NAME", name) != 0) {
    MissingAttribute("MuscleModel", "NAME");
    ok = false;
    name.clear();
  }
  VDataMuscleModel* model = FindMuscleModel(*folder, name);
  if (!model) {
    VRef<VDataMuscleModel> made = MakeRef<VDataMuscleModel>();
    folder->AddElement(made.get());
    model = made.get();
  }
  // The name is set on a model that was found as well: the lookup ignores case, so the file's
  // spelling replaces the one the folder had.
  model->SetName(name);

  std::string parent_name;
  const bool has_parent = element.GetAttribute("PARENT", parent_name) == 0;
  if (has_parent) {
    // The parent is looked up among the models already in the folder, so within a file it has to
    // come before the models that refer to it. The model itself is in the folder by now, so a
    // PARENT that names the model finds it, and then nothing is copied and no error is set.
    VDataMuscleModel* parent = FindMuscleModel(*folder, parent_name);
    if (parent && parent != model) {
      // Kind and curves are copied first and the element's own curves are read afterwards, so a
      // child needs to list only the curves in which it differs from its parent.
      model->SetKind(parent->GetKind());
      for (size_t i = 0; i < parent->GetCurves().size(); ++i)
        model->SetCurve(i, parent->GetCurves()[i]);
    } else if (!parent) {
      SetError(Text(ids::kModelFileUnidentifiedReference, {"MuscleModel", "PARENT", parent_name}));
      ok = false;
    }
  }

  // The curves read below belong to the "DISC" kind. The test comes after the parent is handled
  // because the kind may have just been copied from there.
  if (model->GetKind() != "DISC") return ok;
  struct SCurve {
    const char* abscissa;
  };
  // Indexed in step with CurveNames(): entry i names the attribute that holds the abscissa of
  // curve i. A curve added or moved there needs the same change here, as the loop below indexes
  // this table by the length of that list.
  static constexpr SCurve kCurves[] = {{"LENGTH"}, {"LENGTH"}, {"VELOCITY"}, {"LENGTH"}};
  const auto& names = VMuscleModelDiscrete::CurveNames();
  for (size_t i = 0; i < names.size() && ok; ++i) {
    std::vector<VXMLElementConstRef> curve;
    std::vector<std::pair<double, double>> points;
    if (element.CollectChildren(names[i], curve) > 0 &&
        ReadCurvePoints(kCurves[i].abscissa, "FORCE", curve[0], points)) {
      model->SetCurve(i, std::move(points));
    } else if (!has_parent) {
      SetError(Text(ids::kModelFileMissingElement, {"MuscleModel", names[i]}));
      ok = false;
    }
  }
  return ok;
}

bool VKinematicModelReader::ReadCurvePoints(const std::string& abscissa,
                                            const std::string& ordinate,
                                            const VXMLElementConstRef& element,
                                            std::vector<std::pair<double, double>>& points) {
  // The map sorts the points by abscissa and removes repeats: (2, 5), (1, 3), (2, 7) become (1,
  // 3), (2, 5). The caller's vector is assigned only after each point has been read, so a missing
  // attribute leaves it untouched. An element without points gives an empty curve and counts as
  // read.
  std::map<double, double> sorted;
  std::vector<VXMLElementConstRef> items;
  element.CollectChildren("Point", items);
  for (const VXMLElementConstRef& item : items) {
    const SReading reading(*this, item);
    double x = 0.0;
    double y = 0.0;
    if (item.GetDoubleAttribute(abscissa, x) != 0) return MissingAttribute("Point", abscissa);
    if (item.GetDoubleAttribute(ordinate, y) != 0) return MissingAttribute("Point", ordinate);
    sorted.emplace(x, y);  // a repeated abscissa keeps its first ordinate
  }
  points.assign(sorted.begin(), sorted.end());
  return true;
}

// ---------------------------------------------------------------- wrap objects

bool VKinematicModelReader::ReadWrapObjects(VDataCharacter& character, VTreeNode& subject,
                                            VTreeNode& muscle_set,
                                            const VXMLElementConstRef& element) {
  VTreeNode* folder = FindOrMakeChildFolder(muscle_set, et::kWrapObjects);
  const char separator = GetSeparator();
  std::vector<VXMLElementConstRef> children;
  element.GetChildren(children);
  bool ok = true;
  // Objects this element has already yielded. FindWrapObject gets them as `taken`, so that two
  // names which differ only in spaces do not end up in one object.
  std::set<const VDataWrapObject*> read;
  for (const VXMLElementConstRef& child : children) {
    const SReading reading(*this, child);
    const std::string tag = child.GetTagName();
    // Rows 0 to 2 hold the shape's axes, whose lengths are its dimensions, and row 3 holds its
    // position. Each branch below fills the axes; the position follows once the object is known.
    C3Matrix matrix;
    int32_t kind = VDataWrapObject::kPoint;
    if (tag == "WrapObjectPoint") {
      matrix.Scale(VPreferences::Instance().envelope_parameter * 0.001 * 0.55);
    } else if (tag == "WrapObjectCylinder") {
      kind = VDataWrapObject::kCylinder;
      C3Vector direction;
      double radius = 0.0;
      double length = 0.0;
      if (child.GetVectorAttribute("DIRECTION", direction, separator) != 0)
        return MissingAttribute(tag, "DIRECTION");
      if (child.GetDoubleAttribute("RADIUS", radius) != 0) return MissingAttribute(tag, "RADIUS");
      if (child.GetDoubleAttribute("LENGTH", length) != 0) return MissingAttribute(tag, "LENGTH");
      const C3Vector c = UnitVector(direction);
      // UnitVector hands a zero direction back as it is, so a length of 0 here means that the file
      // gave no usable direction, and no frame can be built around it.
      if (c.Length() == 0.0) {
        SetError(Text(ids::kModelFileBadData, {tag, "DIRECTION", "0 0 0"}));
        return false;
      }
      const C3Vector aux = c.x > c.y ? Cross(C3Vector(0, 1, 0), c) : Cross(c, C3Vector(1, 0, 0));
      const C3Vector second = UnitVector(aux);
      const C3Vector first = Cross(second, c);
      // The first two rows carry the radius and the third the length. DIRECTION was normalised
      // above, so only where it points matters and not how long it is.
      matrix[0] = Scaled(first, radius);
      matrix[1] = Scaled(second, radius);
      matrix[2] = Scaled(c, length);
    } else if (tag == "WrapObjectSphere") {
      kind = VDataWrapObject::kSphere;
      double radius = 0.0;
      if (child.GetDoubleAttribute("RADIUS", radius) != 0) return MissingAttribute(tag, "RADIUS");
      matrix.Scale(radius);
    } else if (tag == "WrapObjectEllipsoid") {
      kind = VDataWrapObject::kEllipsoid;
      C3Vector axes[3];
      const char* names[] = {"AXIS1", "AXIS2", "AXIS3"};
      for (int i = 0; i < 3; ++i) {
        if (child.GetVectorAttribute(names[i], axes[i], separator) != 0)
          return MissingAttribute(tag, names[i]);
      }
      // The third axis is made normal to the first two, the second normal to the first: axes
      // that span no volume cannot be made so, and are refused.
      const C3Vector normal = UnitVector(Cross(axes[0], axes[1]));
      // Axes (2, 0, 0), (1, 3, 0), (1, 1, 4) show the steps: the normal is (0, 0, 1), the third
      // axis becomes (0, 0, 4), `across` is (0, 1, 0) and the second axis becomes (0, 3, 0). The
      // first axis keeps its direction and length, while the others lose the parts that lean on it
      // or on each other.
      const C3Vector third = Along(axes[2], normal);
      const C3Vector across = UnitVector(Cross(third, axes[0]));
      const C3Vector second = Along(axes[1], across);
      // If the first two axes are parallel, the normal is zero and the axes derived from it are
      // zero too. A third axis lying in the plane of the first two gives a zero `third`. The error
      // quotes AXIS3 in either case.
      if (normal.Length() == 0.0 || third.Length() == 0.0 || second.Length() == 0.0) {
        std::string text;
        child.GetAttribute("AXIS3", text);
        SetError(Text(ids::kModelFileBadData, {tag, "AXIS3", text}));
        return false;
      }
      matrix[0] = axes[0];
      matrix[1] = second;
      matrix[2] = third;
    } else {
      // Children with other tags are passed over without an error, before a NAME is asked of them.
      continue;
    }

    // The object is looked up or made only after its shape has been read, so a missing or bad
    // shape attribute returns without touching the folder for this element.
    std::string name;
    if (child.GetAttribute("NAME", name) != 0) return MissingAttribute(tag, "NAME");
    VDataWrapObject* wrap = FindWrapObject(muscle_set, name, read);
    if (!wrap) {
      VRef<VDataWrapObject> made = MakeRef<VDataWrapObject>(false);
      made->SetName(name);
      folder->AddElement(made.get());
      wrap = made.get();
    }
    read.insert(wrap);
    C3Vector position(0, 0, 0);
    // POSITION is optional and falls back to the segment's origin. The vector is set again so that
    // nothing a failed read may have left in it is used.
    if (child.GetPointAttribute("POSITION", position, separator) != 0) position = C3Vector(0, 0, 0);
    matrix[3] = position;

    std::string segment_name;
    if (child.GetAttribute("SEGMENT", segment_name) != 0) return MissingAttribute(tag, "SEGMENT");
    auto* segment_node = dynamic_cast<VTreeNodeSegment*>(FindSegmentNode(character, segment_name));
    if (!segment_node) {
      SetError(Text(ids::kModelFileUnidentifiedReference, {tag, "SEGMENT", segment_name}));
      return false;
    }
    // The file's metres become lengths of the segment: its position, and the shape's axes
    // (a point's radius comes from the preferences, not from the file).
    const double length = kinematic_units::SegmentLength(segment_node->GetSegmentData());
    // On a segment 0.4 long, a cylinder radius of 0.05 becomes 0.125 and an offset of 0.2 becomes
    // 0.5. For a point the loop starts at row 3, so only its position is divided and its axes keep
    // the size set above.
    for (int row = kind == VDataWrapObject::kPoint ? 3 : 0; row < 4; ++row)
      matrix[row] = Scaled(matrix[row], 1.0 / length);
    wrap->SetLocalMatrix(VMatrix(matrix));
    wrap->SetKind(kind);
    wrap->SetSegment(segment_node->GetSegmentData());

    C3Vector constraint(1, 0, 0);
    // Only a point may leave CONSTRAINT out; it then gets the x axis.
    if (child.GetVectorAttribute("CONSTRAINT", constraint, separator) != 0) {
      if (kind != VDataWrapObject::kPoint) return MissingAttribute(tag, "CONSTRAINT");
      constraint = C3Vector(1, 0, 0);
    }
    wrap->SetConstraintPoint(VVector(constraint));

    // The object's own name decides first, then that of its segment, and left is the last resort,
    // so the side is never stored empty.
    std::string side = SideFromName(name);
    if (side.empty()) side = SideFromName(segment_name);
    if (side.empty()) side = plat::res::load_string(ids::kContextLeft);
    wrap->SetSide(side);

    // Active ranges: an error ends this wrap object's ranges only.
    std::vector<VXMLElementConstRef> ranges;
    child.CollectChildren("ActiveRange", ranges);
    for (const VXMLElementConstRef& item : ranges) {
      const SReading reading(*this, item);
      std::string data_name;
      if (item.GetAttribute("DATA", data_name) != 0) {
        ok = MissingAttribute("ActiveRange", "DATA");
        break;
      }
      // The name is searched in the whole subject and not just in the muscle set, since a range
      // refers to data outside it.
      VData* data = subject.FindData(data_name, false, true);
      if (!data) {
        SetError(Text(ids::kModelFileUnidentifiedReference, {"ActiveRange", "DATA", data_name}));
        ok = false;
        break;
      }
      int32_t component = 0;
      if (item.GetIntegerAttribute("COMPONENT", component) != 0) {
        ok = MissingAttribute("ActiveRange", "COMPONENT");
        break;
      }
      double lower = 0.0;
      double upper = 0.0;
      if (item.GetPairAttribute("RANGE", lower, upper) != 0) {
        ok = MissingAttribute("ActiveRange", "RANGE");
        break;
      }
      VDataWrapObject::SActiveRange range;
      range.data = data;
      range.component = component;
      range.range = VRange(lower, upper);
      // The limits are taken from the file as they are and labelled as degrees.
      range.range.SetUnit(VUnitManager::Instance().FindUnit("deg"));
      wrap->AddActiveRange(std::move(range));
    }
    // An error in the active ranges still lets this object be completed and announced. The check
    // after it then ends the reading: later wrap objects are not read, and ReadMuscleSet does not
    // go on to the muscles.
    wrap->SetNew(false);
    AnnounceChange(*wrap);
    if (!ok) return false;
  }
  return ok;
}

// ---------------------------------------------------------------- muscles

bool VKinematicModelReader::ReadMuscles(VDataCharacter& character, VTreeNode& muscle_set,
                                        const VXMLElementConstRef& element) {
  VTreeNode* folder = FindOrMakeChildFolder(muscle_set, et::kMuscles);
  const char separator = GetSeparator();
  std::vector<VXMLElementConstRef> items;
  element.CollectChildren("Muscle", items);
  bool ok = true;
  for (const VXMLElementConstRef& item : items) {
    const SReading reading(*this, item);
    std::string name;
    if (item.GetAttribute("NAME", name) != 0) return MissingAttribute("Muscle", "NAME");
    // An entry of that name which is not a muscle fails the cast and counts as none, so a new
    // muscle is made.
    auto* muscle = dynamic_cast<VDataMuscle*>(folder->FindData(name, false, true));
    if (!muscle) {
      VRef<VDataMuscle> made = MakeRef<VDataMuscle>(false);
      made->SetName(name);
      folder->AddElement(made.get());
      muscle = made.get();
    }

    std::string model_name;
    // The muscle's five parameters are read only once its model has been found, and then all five
    // are required. Their order in `names` has to match the order in which SetParameters receives
    // them.
    if (item.GetAttribute("MUSCLE-MODEL", model_name) == 0) {
      if (VDataMuscleModel* model = FindMuscleModel(muscle_set, model_name)) {
        muscle->SetMuscleModel(model);
        const char* names[] = {"MAX-FORCE", "OPTIMAL-LENGTH", "TENDON-SLACK-LENGTH",
                               "PENNATION-ANGLE", "MAX-VELOCITY"};
        double values[5] = {};
        for (int i = 0; i < 5; ++i) {
          if (item.GetDoubleAttribute(names[i], values[i]) != 0)
            return MissingAttribute("Muscle", names[i]);
        }
        muscle->SetParameters({values[0], values[1], values[2], values[3], values[4]});
      }
    }

    std::string segment_names[2];
    const char* segment_attributes[] = {"ORIGIN-SEGMENT", "INSERTION-SEGMENT"};
    const char* position_attributes[] = {"ORIGIN-POSITION", "INSERTION-POSITION"};
    // Index 0 is the origin and index 1 the insertion. Each point is divided by the length of its
    // own segment, so the two ends may be scaled differently. The segment names are kept because
    // the side is derived from them below.
    for (int end = 0; end < 2; ++end) {
      if (item.GetAttribute(segment_attributes[end], segment_names[end]) != 0)
        return MissingAttribute("Muscle", segment_attributes[end]);
      auto* node = dynamic_cast<VTreeNodeSegment*>(FindSegmentNode(character, segment_names[end]));
      if (!node) {
        SetError(Text(ids::kModelFileUnidentifiedReference,
                      {"Muscle", segment_attributes[end], segment_names[end]}));
        return false;
      }
      C3Vector point;
      if (item.GetPointAttribute(position_attributes[end], point, separator) != 0)
        return MissingAttribute("Muscle", position_attributes[end]);
      point = Scaled(point, 1.0 / kinematic_units::SegmentLength(node->GetSegmentData()));
      if (end == 0) {
        muscle->SetOriginSegment(node->GetSegmentData());
        muscle->GetDefinition().origin_point = VVector(point);
      } else {
        muscle->SetInsertionSegment(node->GetSegmentData());
        muscle->GetDefinition().insertion_point = VVector(point);
      }
    }

    std::string side = SideFromName(name);
    if (side.empty()) {
      const std::string o = SideFromName(segment_names[0]);
      const std::string i = SideFromName(segment_names[1]);
      // One end with a side is enough, and two ends must agree. Origin right with no side at the
      // insertion gives right; origin right with insertion left gives neither, and the muscle
      // falls back to left.
      if (!o.empty() && (i.empty() || i == o)) {
        side = o;
      } else if (o.empty() && !i.empty()) {
        side = i;
      } else {
        side = plat::res::load_string(ids::kContextLeft);
      }
    }
    muscle->SetSide(side);

    // The wrap objects become exactly the listed ones; a name that matches none ends this
    // muscle's list.
    muscle->SetWrapObjects({});
    std::string list;
    if (item.GetAttribute("WRAP-OBJECTS", list) == 0) {
      for (const std::string& wrap_name : SplitItems(list)) {
        // No `taken` set is passed here: several muscles may share a wrap object, so each lookup
        // is free to return any object of the set.
        VDataWrapObject* wrap = FindWrapObject(muscle_set, wrap_name);
        if (!wrap) {
          SetError(
              Text(ids::kModelFileUnidentifiedReference, {"Muscle", "WRAP-OBJECTS", wrap_name}));
          // An unknown wrap object fails the read as a whole but not at once: this muscle is still
          // finished and announced, and the muscles after it are read. Missing attributes and
          // unknown segments, by contrast, return straight away.
          ok = false;
          break;
        }
        muscle->AddWrapObject(wrap);
      }
    }
    muscle->SetNew(false);
    AnnounceChange(*muscle);
  }
  return ok;
}
