/*
 * Turns a subject's kinematic model into an XML document and writes it to disk. Save calls
 * BuildDocument, which finds the character through the subject's skeleton folder and runs
 * WriteModel over parameters, skeleton and muscle set. Segments are written by recursion, nested
 * like the skeleton, while their markers go to one flat list. The scale factors travel in members:
 * parent_size_ and own_scale_ must be set before the positions that depend on them are written. A
 * false result from a section discards the whole document, so a partly built model does not reach
 * the file.
 */
#include "subjectmodel/VKinematicModelWriter.h"

#include <cstdio>
#include <sstream>

#include "datamodel/VDouble.h"
#include "datamodel/VDoubleGaussian.h"
#include "datamodel/VElementType.h"
#include "datamodel/VTreeNode.h"
#include "datamodel/VTreeNodeSegment.h"
#include "datamodel/VVector.h"
#include "datamodel/VVectorGaussian.h"
#include "foundation/C3Matrix.h"
#include "foundation/VMessageText.h"
#include "foundation/VPrintErrorHandler.h"
#include "foundation/VXMLSerializer.h"
#include "platform/res/ResourceModule.h"
#include "resources/strings/SubjectModelStrings.h"
#include "subjectmodel/VDataCharacter.h"
#include "subjectmodel/VDataJoint.h"
#include "subjectmodel/VDataMarker.h"
#include "subjectmodel/VDataParameter.h"
#include "subjectmodel/VDataSegment.h"
#include "subjectmodel/VDlgParseLog.h"
#include "subjectmodel/VKinematicModelReader.h"
#include "subjectmodel/VModelFileStamps.h"

namespace ids = resources::ids;
namespace et = element_type;

namespace {

// Lengths are held in metres and written in thousandths of one: 0.42 becomes 420. A covariance is
// a squared length and takes the factor twice.
constexpr double kPerMetre = 1000.0;

// What a length held relative to a segment's size is multiplied by; a size of 0 (a segment not
// yet measured) scales nothing, as the character's own conversion does.
double SizeFactor(double size) { return size == 0.0 ? 1.0 : size; }

// The factor stays at 1 for orientations, axes and colours, which are not lengths and must not be
// rescaled.
std::vector<double> Vector3(const C3Vector& v, double factor = 1.0) {
  return {v.x * factor, v.y * factor, v.z * factor};
}

// Column by column: the k-th number is row k mod 3, column k div 3.
std::vector<double> Matrix3(const C3Matrix& m, double factor) {
  // The callers pass a squared length factor, because these matrices are covariances of positions.
  std::vector<double> out;
  for (int k = 0; k < 9; ++k) out.push_back(m[k % 3][k / 3] * factor);
  return out;
}

bool Set(VXMLElementRef& element, const std::string& name, const std::string& value) {
  // A refused attribute stays unset and the save goes on.
  return element.SetAttribute(name, value);
}

}  // namespace

// ---------------------------------------------------------------- texts

std::string VKinematicModelWriter::Number(double value) {
  // Fifteen significant digits drop the noise of binary fractions: 0.1 + 0.2 is written as 0.3.
  // The buffer has ample room, as %g switches to an exponent for large and small values. Infinite
  // and undefined values come out as words, which Save looks for before writing.
  char text[64];
  std::snprintf(text, sizeof text, "%.15g", value);
  return text;
}

// The two separators give different endings: {1, 2} becomes "1 2 " with a blank after the last
// number, but "1,2" with a comma.
std::string VKinematicModelWriter::Numbers(const std::vector<double>& values) const {
  const char separator = GetSeparator();
  std::string text;
  for (size_t i = 0; i < values.size(); ++i) {
    if (separator == ' ') {
      text += Number(values[i]) + ' ';
    } else {
      if (i > 0) text += separator;
      text += Number(values[i]);
    }
  }
  return text;
}

// Unlike Numbers, this leaves no separator at the end, whichever one is in use.
std::string VKinematicModelWriter::Items(const std::vector<std::string>& items) const {
  std::string text;
  for (size_t i = 0; i < items.size(); ++i) {
    if (i > 0) text += GetSeparator();
    text += items[i];
  }
  return text;
}

// Called for parameter names and joint labels, the free text that goes into lists. The flag is
// only raised here; the build clears it at its start and BuildDocument reads it afterwards.
void VKinematicModelWriter::NoteItem(const std::string& item) const {
  if (item.find(GetSeparator()) != std::string::npos) item_holds_separator_ = true;
}

// Only the sign of the factor reaches the text. With a comma as separator, a factor of -1 on the
// parameter Knee gives "-,Knee", so a list of three components can hold more than three items.
std::string VKinematicModelWriter::Reference(const VDataParameter& parameter, double factor) const {
  const std::string& name = parameter.GetDisplayName();
  return factor < 0 ? std::string("-") + GetSeparator() + name : name;
}

// The flag is lowered on failure and never raised, so one flag can run through several calls and
// still tell of an early failure. The element is returned either way.
VXMLElementRef VKinematicModelWriter::Append(VXMLDocumentRef& document, VXMLElementRef& parent,
                                             const char* name, bool& ok) {
  VXMLElementRef element = document.CreateElement(name);
  if (element.IsEmpty() || !parent.AppendChild(element)) ok = false;
  return element;
}

// ---------------------------------------------------------------- save

VXMLDocumentRef VKinematicModelWriter::BuildDocument(VTreeNode* node,
                                                     const VKinematicModelFileInfo& header) {
  // Kept as a member because the section writers take the separator and the marker for unset
  // values from it.
  header_ = header;
  VTreeNode* subject = node ? node->FindSubjectNode(false) : nullptr;
  VTreeNode* skeleton = subject ? subject->FindNodeOfType(et::kSkeleton) : nullptr;
  auto* character =
      skeleton ? dynamic_cast<VDataCharacter*>(skeleton->FindDataOfType(et::kSkeleton)) : nullptr;
  // A null node, a subject without a skeleton folder and a folder without a character all end
  // here, with the empty document.
  if (!character) return VXMLDocumentRef::None();

  // May run up to three times for one save, so it starts from a new document and resets the
  // members that an earlier run has changed.
  auto build = [&]() {
    VXMLDocumentRef document;
    VXMLElementRef root = document.SetRootElement(header_.GetRootName());
    if (root.IsEmpty()) return VXMLDocumentRef(VXMLDocumentRef::None());
    root.SetAttribute("VERSION", header_.GetVersionText());
    // The file holds the absolute form; a normalised model is converted while it is written,
    // and the model itself is left untouched (a save never changes it).
    normalised_ = character->IsNormalised();
    parent_size_ = 1.0;
    item_holds_separator_ = false;
    const bool written = WriteModel(*character, *subject, document, root);
    return written ? document : VXMLDocumentRef(VXMLDocumentRef::None());
  };
  VXMLDocumentRef document = build();
  // An item of a list that holds the version's blank (a joint's label "Hip Flexion", a parameter
  // named "Knee Width" that a position refers to) would be read back as two items: the labels
  // would be wrong and the position's reference lost. Such a model is written in the version
  // whose separator is the comma, when no item holds a comma.
  if (document.HasDocument() && item_holds_separator_ && header_.GetSeparator() == ' ') {
    // The second build tests the same items against the comma. A label "Hip Flexion" raises the
    // flag under the blank but not under the comma, so the second document is returned; a further
    // item holding a comma raises it again, and the version asked for is built after all. header_
    // must match the returned document, since Save takes the separator for its number check from
    // it.
    const VKinematicModelFileInfo asked = header_;
    header_.version = VKinematicModelFileInfo::kVersion20;
    VXMLDocumentRef commas = build();
    if (commas.HasDocument() && !item_holds_separator_) return commas;
    header_ = asked;
    document = build();
  }
  return document;
}

bool VKinematicModelWriter::Save(const std::string& path, VTreeNode* node,
                                 const VKinematicModelFileInfo& header) {
  VTreeNode* subject = node ? node->FindSubjectNode(false) : nullptr;
  VTreeNode* skeleton = subject ? subject->FindNodeOfType(et::kSkeleton) : nullptr;
  // Without a character there is nothing to save, and the call ends without the dialog that the
  // later failures show.
  if (!skeleton || !dynamic_cast<VDataCharacter*>(skeleton->FindDataOfType(et::kSkeleton)))
    return false;

  bool saved = false;
  const VXMLDocumentRef document = BuildDocument(node, header);
  // A number the reader refuses ("inf", "nan", or one too large for a model) is never written:
  // the file would not load again.
  SBadNumber bad;
  // Checked on the finished document before the file is opened, so a refused number leaves an
  // existing file at this path as it was. The separator comes from header_, not from the argument,
  // because BuildDocument may have changed the version.
  if (document.HasDocument() &&
      FindBadNumber(document.GetRootElement(), header_.GetSeparator(), bad)) {
    error_ = LoadMessageText(ids::kModelFileNumberNotWritable,
                             {bad.element.GetTagName(), bad.attribute, bad.word});
  } else if (document.HasDocument()) {
    std::ostringstream log;
    VPrintErrorHandler handler(log);
    VXMLSerializer serializer;
    serializer.SetErrorHandler(&handler);
    const int result = serializer.WriteFile(document, path);
    if (result == VXMLSerializer::kWritten) {
      saved = true;
    } else if (result == VXMLSerializer::kCannotWrite) {
      error_ = LoadMessageText(ids::kModelFileCannotOpenForSaving, {path});
    } else {
      // For other failures the text is what the serializer reported to the handler during the
      // write.
      error_ = log.str();
    }
  }
  // The file is noted only after a complete write, so a failed save leaves the subject's stamps
  // alone.
  if (saved) {
    model_file_stamps::NoteFile(*subject, path);
    return true;
  }
  // Covers failures that set no text of their own, such as an element that could not be appended.
  // Several root segments have already left their message in error_.
  if (error_.empty()) error_ = plat::res::load_string(ids::kModelFileUnspecifiedWriteError);
  VDlgParseLog(error_).DoModal();
  return false;
}

// ---------------------------------------------------------------- sections

bool VKinematicModelWriter::WriteModel(VDataCharacter& character, VTreeNode& subject,
                                       VXMLDocumentRef& document, VXMLElementRef& root) {
  // The calls stand before "&& ok", so a later section still runs after an earlier one failed, and
  // the failure is kept. A folder that does not exist is skipped and is no failure.
  bool ok = true;
  if (VTreeNode* parameters = subject.FindNodeOfType(et::kSubjectParameters))
    ok = WriteParameters(*parameters, document, root) && ok;
  if (VTreeNode* skeleton = subject.FindNodeOfType(et::kSkeleton))
    ok = WriteSkeleton(character, *skeleton, document, root) && ok;
  if (VTreeNode* muscle_set = subject.FindNodeOfType(et::kMuscleSet))
    ok = WriteMuscleSet(character, *muscle_set, document, root) && ok;
  return ok;
}

bool VKinematicModelWriter::WriteParameters(VTreeNode& folder, VXMLDocumentRef& document,
                                            VXMLElementRef& root) {
  // The loop stops at the first element that cannot be appended. Positions and sizes refer to
  // these parameters by display name, which is why NAME is written from the same source as
  // Reference uses.
  bool ok = true;
  VXMLElementRef parameters = Append(document, root, "Parameters", ok);
  for (int32_t i = 0; ok && i < folder.GetDataCount(); ++i) {
    auto* parameter = dynamic_cast<VDataParameter*>(folder.GetData(i));
    // Only the parameters that drive a model quantity.
    if (!parameter || parameter->GetBindingCount() == 0) continue;
    VXMLElementRef element = Append(document, parameters, "Parameter", ok);
    Set(element, "NAME", parameter->GetDisplayName());
    Set(element, "VALUE", Number(parameter->GetValue() * kPerMetre));
  }
  return ok;
}

bool VKinematicModelWriter::WriteSkeleton(VDataCharacter& character, VTreeNode& skeleton,
                                          VXMLDocumentRef& document, VXMLElementRef& root) {
  // A model file holds one root segment: of a skeleton with several, all but the first would be
  // lost without a word, so the person is asked to make one of them the root first.
  int32_t roots = 0;
  // Only direct children of the skeleton folder count as roots; segments deeper down belong to one
  // of them.
  for (int32_t i = 0; i < skeleton.GetChildCount(); ++i) {
    if (dynamic_cast<VTreeNodeSegment*>(skeleton.GetChild(i))) ++roots;
  }
  if (roots > 1) {
    error_ = LoadMessageText(ids::kModelFileSeveralRootSegments, {std::to_string(roots)});
    return false;
  }
  bool ok = true;
  VXMLElementRef skeleton_element = Append(document, root, "Skeleton", ok);
  Set(skeleton_element, "NAME", character.GetSkeletonName());
  // The marker list is created before the segments are walked, because WriteSegment appends the
  // markers to it while it descends.
  VXMLElementRef marker_set = Append(document, root, "MarkerSet", ok);
  Set(marker_set, "NAME", character.GetMarkerSetName());
  VXMLElementRef markers = Append(document, marker_set, "Markers", ok);
  // A skeleton without a root segment is still written, with its names and an empty marker list.
  if (VTreeNodeSegment* root_segment = character.GetRootSegmentFolder())
    ok = WriteSegment(character, *root_segment, document, skeleton_element, markers) && ok;
  ok = WriteSticks(character, document, marker_set) && ok;
  return ok;
}

bool VKinematicModelWriter::WriteSegment(VDataCharacter& character, VTreeNode& segment_node,
                                         VXMLDocumentRef& document, VXMLElementRef& parent,
                                         VXMLElementRef& markers) {
  // A folder without segment data fails the whole document rather than dropping the segment and
  // its children unnoticed.
  auto* folder = dynamic_cast<VTreeNodeSegment*>(&segment_node);
  auto* segment = folder ? dynamic_cast<VDataSegment*>(folder->GetSegmentData()) : nullptr;
  if (!segment) return false;
  bool ok = true;
  VXMLElementRef element = Append(document, parent, "Segment", ok);
  Set(element, "NAME", segment->GetDisplayName());
  // f scales what is held in the segment's own size, g what is held in its parent's.
  const double own_size = segment->GetSizeRef().GetMean();
  // In the normalised form a bounds value of 0.5 on a segment of size 0.4 is written as 0.5 x 0.4
  // x 1000 = 200. In the absolute form the factor is 1. For a root segment parent_size_ is still
  // 1, so its position is only brought to the file's unit.
  const double f = normalised_ ? SizeFactor(own_size) : 1.0;
  const double g = normalised_ ? SizeFactor(parent_size_) : 1.0;
  // WriteJoint and WriteMarker read this member, so it has to be set before they are called below.
  own_scale_ = f;

  double factor = 1.0;
  if (VDataParameter* size = VDataParameter::FindSegmentSizeBinding(segment, factor)) {
    Set(element, "SIZE", Reference(*size, factor));
  } else {
    // The size takes no segment factor, even in a normalised model: it is itself the length that
    // the other values are relative to.
    Set(element, "SIZE", Number(segment->GetSizeRef().GetMean() * kPerMetre));
  }
  const VVectorGaussian& position = segment->GetPositionRef();
  std::vector<std::string> items;
  // Name or number is chosen for each component on its own, so one position can mix them, as in
  // "Width,0,120".
  for (int32_t component = 0; component < 3; ++component) {
    if (VDataParameter* p =
            VDataParameter::FindSegmentPositionBinding(segment, component, factor)) {
      items.push_back(Reference(*p, factor));
      NoteItem(p->GetDisplayName());
    } else {
      items.push_back(Number(position.GetMean()[component] * g * kPerMetre));
    }
  }
  Set(element, "POSITION", Items(items));
  // Squared like the covariance itself: with a parent size of 0.4 the factor is 0.4 x 0.4 x 1000 x
  // 1000 = 160000.
  Set(element, "COVARIANCE",
      Numbers(Matrix3(position.GetCovariance(), g * g * kPerMetre * kPerMetre)));
  Set(element, "ORIENTATION", Numbers(Vector3(segment->GetOrientationRef().GetMean())));
  // Six numbers in one list, the three lower bounds first and then the three upper ones.
  std::vector<double> bounds = Vector3(segment->GetBoundsMinimum().GetVector(), f * kPerMetre);
  for (double upper : Vector3(segment->GetBoundsMaximum().GetVector(), f * kPerMetre))
    bounds.push_back(upper);
  Set(element, "BOUNDS", Items([&] {
        std::vector<std::string> texts;
        for (double value : bounds) texts.push_back(Number(value));
        return texts;
      }()));
  VDouble mass;
  segment->GetMass(mass);
  Set(element, "MASS", Number(mass.GetValue()));
  VVector centre, inertia, colour;
  segment->GetMassCentre(centre);
  segment->GetInertia(inertia);
  segment->GetColour(colour);
  Set(element, "MASS-CENTRE", Numbers(Vector3(centre.GetVector(), f * kPerMetre)));
  Set(element, "INERTIA", Numbers(Vector3(inertia.GetVector(), f * kPerMetre * kPerMetre)));
  Set(element, "RGB", Numbers(Vector3(colour.GetVector())));

  // A segment without joint data is written without a joint element; that is not a failure.
  if (auto* joint = dynamic_cast<VDataJoint*>(folder->GetJointData()))
    ok = WriteJoint(*joint, document, element) && ok;
  // The segment's markers are written before its children, while own_scale_ still holds this
  // segment's factor.
  for (int32_t i = 0; i < segment_node.GetDataCount(); ++i) {
    if (auto* marker = dynamic_cast<VDataMarker*>(segment_node.GetData(i)))
      ok = WriteMarker(*marker, segment_node, document, markers) && ok;
  }
  // The children's positions are held in this segment's size. The old value is put back after the
  // loop, also when a child failed, so that the next sibling is again scaled by the common parent.
  const double saved_parent_size = parent_size_;
  parent_size_ = own_size;
  for (int32_t i = 0; ok && i < segment_node.GetChildCount(); ++i) {
    if (auto* child = dynamic_cast<VTreeNodeSegment*>(segment_node.GetChild(i)))
      ok = WriteSegment(character, *child, document, element, markers);
  }
  parent_size_ = saved_parent_size;
  // The recursion has left a descendant's factor here, so this segment's own is restored before
  // returning.
  own_scale_ = f;
  return ok;
}

bool VKinematicModelWriter::WriteJoint(VDataJoint& joint, VXMLDocumentRef& document,
                                       VXMLElementRef& segment) {
  // Indexed by the joint's type, so the order of the names must follow the type values of
  // VKinematicJoint. A type outside the table is refused below and fails the document.
  constexpr const char* kElements[] = {"JointDummy", "JointHinge", "JointHardySpicer", "JointBall",
                                       "JointFree"};
  const int32_t type = joint.GetType();
  if (type < 0 || type > VKinematicJoint::kFree) return false;
  VXMLElementRef element = document.CreateElement(kElements[type]);
  if (element.IsEmpty()) return false;
  // Only these two types carry axes: a hinge writes three numbers, a Hardy-Spicer joint six, the
  // first axis before the second.
  if (type == VKinematicJoint::kHinge) {
    Set(element, "AXIS", Numbers(Vector3(joint.GetAxis(0))));
  } else if (type == VKinematicJoint::kHardySpicer) {
    std::vector<double> pair = Vector3(joint.GetAxis(0));
    for (double value : Vector3(joint.GetAxis(1))) pair.push_back(value);
    Set(element, "AXIS-PAIR", Numbers(pair));
  }
  const bool ok = segment.AppendChild(element);

  // The name is taken from the joint's source; a joint without one gets an empty name.
  Set(element, "NAME", joint.GetSource() ? joint.GetSource()->GetDisplayName() : std::string());
  const VVectorGaussian& position = joint.GetPositionRef();
  std::vector<std::string> items;
  double factor = 1.0;
  // The joint's position is held in the size of its own segment, so it takes own_scale_ and not
  // the parent's factor that the segment's position takes.
  for (int32_t component = 0; component < 3; ++component) {
    if (VDataParameter* p = VDataParameter::FindJointPositionBinding(&joint, component, factor)) {
      items.push_back(Reference(*p, factor));
      NoteItem(p->GetDisplayName());
    } else {
      items.push_back(Number(position.GetMean()[component] * own_scale_ * kPerMetre));
    }
  }
  Set(element, "POSITION", Items(items));
  Set(element, "ORIENTATION", Numbers(Vector3(joint.GetOrientationRef().GetMean())));

  // The number of degrees of freedom fixes the length of the lists below: shorter data is filled
  // up and longer data is cut, so the lists agree with one another. A missing sign counts as plus.
  const size_t n = static_cast<size_t>(joint.GetDegreesOfFreedom());
  std::vector<std::string> signs;
  const std::vector<bool> sign_bits = joint.GetSigns();
  for (size_t k = 0; k < n; ++k) signs.push_back(k < sign_bits.size() && sign_bits[k] ? "-" : "+");
  Set(element, "SIGNS", Items(signs));
  // An empty label cannot stand in a list: labels that are all empty are written as none (the
  // reader then gives the defaults), a single empty one as its index, the reader's default.
  std::vector<std::string> labels = joint.GetLabels();
  // With three degrees of freedom and the single label "Flexion", the items become "Flexion", "1"
  // and "2". any_label must be found before the indices are filled in, or labels that are all
  // empty would no longer be recognised.
  labels.resize(n);
  bool any_label = false;
  for (const std::string& label : labels) any_label |= !label.empty();
  for (size_t k = 0; k < n; ++k) {
    if (labels[k].empty()) labels[k] = std::to_string(k);
    NoteItem(labels[k]);
  }
  Set(element, "LABELS", any_label ? Items(labels) : std::string());
  constexpr const char* kOrders[] = {"XYZ", "XZY", "YXZ", "YZX", "ZXY", "ZYX"};
  // The order indexes the table of six names, so a value of 6 or more falls back to the default
  // order.
  const uint32_t order = joint.GetEulerOrder();
  Set(element, "EULER-ORDER", kOrders[order < 6 ? order : VKinematicJoint::kDefaultEulerOrder]);
  std::vector<double> mean = joint.GetMean();
  mean.resize(n, 0.0);
  Set(element, "MEAN", Numbers(mean));
  std::vector<double> covariance;
  const model_records::Matrix matrix = joint.GetCovariance();
  // Written row by row as n x n numbers, with 0 where the held matrix has no entry. For a 2 x 2
  // matrix and n = 3, row 1, column 0 is entry 1 x 2 + 0 = 2, while row 0, column 2 becomes 0. The
  // last test guards against an entry list shorter than its stated dimensions.
  for (size_t row = 0; row < n; ++row) {
    for (size_t column = 0; column < n; ++column) {
      const bool inside = row < matrix.rows && column < matrix.columns &&
                          row * matrix.columns + column < matrix.entries.size();
      covariance.push_back(inside ? matrix.entries[row * matrix.columns + column] : 0.0);
    }
  }
  Set(element, "COVARIANCE", Numbers(covariance));
  // The attribute is left out for a joint without bounds. Otherwise the n lower bounds come first
  // and the n upper ones follow: for n = 2, lower 0, lower 1, upper 0, upper 1.
  if (joint.HasBounds()) {
    std::vector<double> lower, upper;
    joint.VKinematicJoint::GetBounds(lower, upper);
    lower.resize(n, 0.0);
    upper.resize(n, 0.0);
    lower.insert(lower.end(), upper.begin(), upper.end());
    Set(element, "BOUNDS", Numbers(lower));
  }
  // A value that is not marked as given, or has no entry in t, is written as the header's unset
  // marker. A 0 in its place would read as a real value.
  std::vector<double> t;
  std::vector<bool> given;
  joint.GetT(t, given);
  std::vector<std::string> t_items;
  for (size_t k = 0; k < n; ++k) {
    const bool is_given = k < given.size() && given[k] && k < t.size();
    t_items.push_back(is_given ? Number(t[k]) : std::string(1, header_.GetUnsetMarker()));
  }
  Set(element, "T", Items(t_items));
  return ok;
}

bool VKinematicModelWriter::WriteMarker(VDataMarker& marker, VTreeNode& holder,
                                        VXMLDocumentRef& document, VXMLElementRef& markers) {
  bool ok = true;
  VXMLElementRef element = Append(document, markers, "Marker", ok);
  Set(element, "NAME", marker.GetDisplayName());
  // The marker list is flat, so this name is the marker's only tie to its segment in the file.
  Set(element, "SEGMENT", holder.GetDisplayName());
  const VVectorGaussian& position = marker.GetPositionRef();
  std::vector<std::string> items;
  double factor = 1.0;
  // The same choice between name and number as for segments and joints, scaled by the size of the
  // segment that holds the marker.
  for (int32_t component = 0; component < 3; ++component) {
    if (VDataParameter* p = VDataParameter::FindMarkerPositionBinding(&marker, component, factor)) {
      items.push_back(Reference(*p, factor));
      NoteItem(p->GetDisplayName());
    } else {
      items.push_back(Number(position.GetMean()[component] * own_scale_ * kPerMetre));
    }
  }
  Set(element, "POSITION", Items(items));
  Set(element, "COVARIANCE",
      Numbers(Matrix3(position.GetCovariance(), own_scale_ * own_scale_ * kPerMetre * kPerMetre)));
  // The radius takes only the unit factor: it does not grow with the segment, unlike the marker's
  // position and covariance.
  Set(element, "RADIUS", Number(marker.GetRadius() * kPerMetre));
  VVector colour;
  marker.GetColour(colour);
  Set(element, "RGB", Numbers(Vector3(colour.GetVector())));
  return ok;
}

bool VKinematicModelWriter::WriteSticks(VDataCharacter& character, VXMLDocumentRef& document,
                                        VXMLElementRef& marker_set) {
  bool ok = true;
  VXMLElementRef sticks = Append(document, marker_set, "Sticks", ok);
  // Sticks name their two markers by text and have no positions, so no scale applies. The test on
  // ok also stops the loop when the Sticks element itself could not be appended.
  for (const VMarkerStick& stick : character.GetSticks()) {
    if (!ok) break;
    VXMLElementRef element = Append(document, sticks, "Stick", ok);
    Set(element, "MARKER1", stick.marker1);
    Set(element, "MARKER2", stick.marker2);
    Set(element, "RGB", Numbers(Vector3(stick.colour.GetVector())));
  }
  return ok;
}
