/*
 * Computes one Euler angle of a segment relative to a reference segment. Evaluate builds a
 * rotation for both nodes from one of three sources, forms the relative matrix, lets Decompose
 * split it into three angles and reports the one that component_ and axis_text_ select, times
 * sign_. Results depend on earlier calls: previous_ keeps the angles of the last successful
 * decomposition and steers the next one, the six markers stay bound between frames, and the first
 * MakeLabel may replace order_ and axis_text_ from the configuration file. Angles are computed in
 * radians and carry the degree unit.
 */
#include "derived/VDataFunctionCalcEuler.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstring>
#include <optional>
#include <sstream>

#include "datamodel/VData.h"
#include "datamodel/VDataTimeVectors.h"
#include "datamodel/VElementType.h"
#include "datamodel/VMatrix.h"
#include "datamodel/VString.h"
#include "datamodel/VTreeNode.h"
#include "datamodel/VVector.h"
#include "derived/FunctionUnits.h"
#include "derived/VEulerOrderMenu.h"
#include "derived/VSampleAccess.h"
#include "foundation/C3Matrix.h"
#include "foundation/VObjectStreamer.h"
#include "platform/files/WholeFile.h"
#include "prefstore/VPreferences.h"
#include "units/VUnitManager.h"

namespace {

using function_units::Degrees;

constexpr double kPi = 3.1415926535;
constexpr double kTwoPi = 6.283185307;
constexpr double kInverseTwoPi = 0.15915494309644432;
// Below this the middle angle is a quarter turn (gimbal lock).
constexpr double kGimbalLimit = 1.9073486328125e-6;

// A segment whose sub-kind is 0 does not count as live; Evaluate then turns to its other two
// sources.
bool IsLiveSegment(const VData& data) {
  return data.GetSubKind() != 0 && data.GetElementType() == element_type::kSegment;
}

// The live segment's orientation: the identity turned by its rotation vector.
C3Matrix LiveRotation(const VData& data) {
  C3Matrix rotation;
  // The vector's direction is the axis and its length the angle. Sample 0 is read whatever frame
  // is evaluated, so the frame plays no part for live segments.
  const C3Vector r = SampleAt(data, 0, true).AsVVector().GetVector();
  const double angle = r.Length();
  // A vector of almost no length gives no usable axis, so the matrix is left as constructed.
  if (angle > 1e-6) rotation.Rotate(angle, r);
  return rotation;
}

// Moves a by whole turns next to p; the distance that remains.
double Unwrap(double& a, double p) {
  // Adding pi before the floor picks the nearest turn, not the one below. With a = -3.0 and p =
  // 3.0, (6.0 + 3.14) / 6.28 is 1.45, so k = 1, a becomes 3.283 and the distance is 0.283.
  const double k = std::floor((p - a + kPi) * kInverseTwoPi);
  a += kTwoPi * k;
  return std::fabs(p - a);
}

// Changes the angles in place and returns the largest of the three distances, not their sum:
// distances of 0.1, 0.2 and 3.0 give 3.0, so one jumping angle outweighs two that hardly move.
double UnwrapAll(double angles[3], const double previous[3]) {
  double largest = 0.0;
  for (int i = 0; i < 3; ++i) largest = std::max(largest, Unwrap(angles[i], previous[i]));
  return largest;
}

// The longest leading run of the characters.
std::string LeadingRun(const std::string& text, size_t& at, const char* characters) {
  while (at < text.size() && std::isspace(static_cast<unsigned char>(text[at]))) ++at;
  // Leading blanks are already skipped and do not belong to the run. The test for a zero character
  // in the loop is needed because strchr also finds the terminator of its own string.
  const size_t start = at;
  while (at < text.size() && std::strchr(characters, text[at]) && text[at] != '\0') ++at;
  return text.substr(start, at - start);
}

}  // namespace

// The marker slots carry a check for trajectory nodes, while the reference has none, because it
// may also be a live segment or a node that holds transforms.
VDataFunctionCalcEuler::VDataFunctionCalcEuler(VData* reference, int32_t order, int32_t component)
    : reference_(*this),
      markers_{
          {VDataFunctionReference(*this, &VDataFunctionReference::IsOfClass<VDataTimeVectors>),
           VDataFunctionReference(*this, &VDataFunctionReference::IsOfClass<VDataTimeVectors>),
           VDataFunctionReference(*this, &VDataFunctionReference::IsOfClass<VDataTimeVectors>),
           VDataFunctionReference(*this, &VDataFunctionReference::IsOfClass<VDataTimeVectors>),
           VDataFunctionReference(*this, &VDataFunctionReference::IsOfClass<VDataTimeVectors>),
           VDataFunctionReference(*this, &VDataFunctionReference::IsOfClass<VDataTimeVectors>)}},
      order_(order),
      component_(component) {
  ResultRange() = VRange(-1.57078, 1.57078, Degrees());
  reference_.Bind(reference);
}

VDataFunctionCalcEuler::~VDataFunctionCalcEuler() {
  ClearMarkers();
  reference_.Unbind();
}

// A single unbound marker makes the set incomplete, and the next trajectory evaluation then looks
// up all six again.
bool VDataFunctionCalcEuler::HasMarkers() const {
  for (const VDataFunctionReference& marker : markers_) {
    if (!marker.IsBound()) return false;
  }
  return true;
}

void VDataFunctionCalcEuler::ClearMarkers() {
  for (VDataFunctionReference& marker : markers_) marker.Unbind();
}

// Needs a bound reference, which Evaluate has checked before the call. The markers found serve
// later frames too, so the lookup by name is not repeated for each frame.
bool VDataFunctionCalcEuler::FindMarkers(VData& data) {
  VData* reference = reference_.Get();
  VTreeNode* folders[2] = {data.GetParent(), reference->GetParent()};
  const std::string names[2] = {data.GetDisplayName(), reference->GetDisplayName()};
  for (int side = 0; side < 2; ++side) {
    // Both names must end in "O", because the other names are made by replacing that letter:
    // "LFEO" leads to "LFEP", "LFEA" and "LFEL" in the same folder.
    if (!folders[side] || names[side].empty() || names[side].back() != 'O') return false;
  }
  for (int side = 0; side < 2; ++side) {
    const std::string base = names[side].substr(0, names[side].size() - 1);
    const char* suffixes[3] = {"P", "A", "L"};
    for (int k = 0; k < 3; ++k) {
      VData* found = folders[side]->FindData(base + suffixes[k], false, false);
      // Side 0 fills slots 0 to 2 and side 1 slots 3 to 5, so the reference's A marker lands in
      // slot 1 * 3 + 1 = 4. One failure drops those already bound, so that no partial set remains.
      if (!markers_[static_cast<size_t>(side * 3 + k)].Bind(found)) {
        ClearMarkers();
        return false;
      }
    }
  }
  return true;
}

// Expects `markers` to point at three consecutive bound slots in the order P, A, L; they are
// dereferenced without a check.
bool VDataFunctionCalcEuler::MarkerRotation(VData& origin, const VDataFunctionReference* markers,
                                            int32_t frame, C3Matrix& rotation) {
  const VVector o = origin.GetValueAt(frame).AsVVector();
  const VVector p = markers[0].Get()->GetValueAt(frame).AsVVector();
  const VVector a = markers[1].Get()->GetValueAt(frame).AsVVector();
  const VVector l = markers[2].Get()->GetValueAt(frame).AsVVector();
  if (!o.IsSet() || !p.IsSet() || !a.IsSet() || !l.IsSet()) return false;
  // Each axis is the unit vector from the origin marker to one of the others. The three are
  // normalised one by one and not made perpendicular to each other.
  auto axis = [&](const VVector& v) {
    C3Vector row(v.x - o.x, v.y - o.y, v.z - o.z);
    row.Normalise();
    return row;
  };
  // The rows are in the order A, L, P, unlike the slots: A gives the x axis, L the y axis and P
  // the z axis.
  rotation = C3Matrix(axis(a), axis(l), axis(p), C3Vector());
  return true;
}

const VType* VDataFunctionCalcEuler::Evaluate(VData& data, int32_t frame, bool) {
  // Cleared first, so that the early returns below hand out an unset value instead of the previous
  // frame's angle.
  result_ = VDouble();
  VData* reference = reference_.Get();
  if (!reference) return &result_;

  C3Matrix r1, r2;
  // The first two sources need both nodes to be of the same kind; a mixed pair is read through the
  // stored transforms.
  const bool live = IsLiveSegment(data) && IsLiveSegment(*reference);
  const bool trajectories =
      dynamic_cast<VDataTimeVectors*>(&data) && dynamic_cast<VDataTimeVectors*>(reference);
  if (live) {
    r1 = LiveRotation(data);
    r2 = LiveRotation(*reference);
  } else if (trajectories) {
    if (!HasMarkers() && !FindMarkers(data)) return &result_;
    if (!MarkerRotation(data, &markers_[0], frame, r1) ||
        !MarkerRotation(*reference, &markers_[3], frame, r2))
      return &result_;
  } else {
    const VMatrix segment_pose = data.GetValueAt(frame).AsVMatrix();
    const VMatrix reference_pose = reference->GetValueAt(frame).AsVMatrix();
    // A frame without a pose has no angle (rather than the angle of an identity).
    if (!segment_pose.IsSet() || !reference_pose.IsSet()) return &result_;
    r1 = segment_pose.GetMatrix();
    r2 = reference_pose.GetMatrix();
    r1.Translation() = C3Vector();
    r2.Translation() = C3Vector();
  }
  // The transpose of a rotation is its inverse, which is what the product below needs.
  r1.Transpose();
  // M = R2 R1^T: the reference's axes against the segment's.
  C3Matrix m = r2;
  // With the axes as rows, element (i, j) is the dot product of reference axis i and segment axis
  // j. Equal orientations give the identity, which Decompose splits into three zero angles.
  m.Multiply(r1);

  double angles[3];
  if (!Decompose(m, order_, angles)) return &result_;
  // The other three orders keep the angles just as Decompose gives them, with the middle one
  // within a quarter turn of zero.
  if (order_ == kXYZ || order_ == kYXZ || order_ == kZYX) {
    const double copy[3] = {angles[0], angles[1], angles[2]};
    const double first = UnwrapAll(angles, previous_);
    double second[3] = {angles[0] + kPi, kPi - copy[1], angles[2] + kPi};
    const double other = UnwrapAll(second, previous_);
    for (int i = 0; i < 3; ++i) angles[i] = other > first ? copy[i] : second[i];
  }
  // All three angles are kept, not just the reported one, because the next comparison needs the
  // full triple. They come from the last frame evaluated, which need not be the neighbouring one,
  // so the order of calls matters.
  for (int i = 0; i < 3; ++i) angles_[i] = previous_[i] = angles[i];

  const int32_t i = component_ - 1;
  if (i < 0 || i > 2) return &result_;
  int32_t axis = i;
  if (!axis_text_.empty()) {
    // An axis text read from a record can have any length, so the index is checked here;
    // ReadConfiguration itself stores three letters or none.
    if (static_cast<size_t>(i) >= axis_text_.size()) return &result_;
    const char letter = axis_text_[static_cast<size_t>(i)];
    // Lower-case letters follow the upper-case ones in the character set, so one comparison tells
    // them apart. With "xYZ", component 1 reads the X angle with sign -1 and component 2 the Y
    // angle with sign +1.
    const bool lower = letter >= 'x';
    axis = lower ? letter - 'x' : letter - 'X';
    // The letter's case sets the sign only once. A sign that was loaded or flipped by the user has
    // already set the flag and is not overwritten.
    if (!sign_set_) {
      sign_ = lower ? -1.0 : 1.0;
      sign_set_ = true;
    }
  }
  // An axis other than 1 or 2 reads the X angle, so a stray letter from a record cannot index
  // outside the array.
  const double angle = axis == 2 ? angles_[2] : axis == 1 ? angles_[1] : angles_[0];
  result_ = VDouble(sign_ * angle, Degrees());
  return &result_;
}

// The angles are stored by axis, not by position in the order. The middle letter's angle comes
// from one element against the length c of two others, so it stays within a quarter turn. The
// outer two come from element pairs that share the factor c, which cancels in atan2. For kXYZ, a
// turn of 30 degrees about X has e(1, 2) = 0.5 and e(2, 2) = 0.866, hence x = 0.524 and y = z = 0.
bool VDataFunctionCalcEuler::Decompose(const C3Matrix& m, int32_t order, double angles[3]) {
  auto e = [&](int row, int column) { return m[row][column]; };
  double& x = angles[0];
  double& y = angles[1];
  double& z = angles[2];
  double c = 0.0;
  switch (order) {
    case kXYZ:
      c = std::hypot(e(0, 0), e(0, 1));
      y = std::atan2(-e(0, 2), c);
      // When c is almost 0 the pairs used here are almost 0 too, and their quotient would be
      // noise. The first and last axes then coincide and only their combined turn is known, so in
      // all six orders the last letter's angle is set to 0 and the first letter's takes the whole
      // turn.
      if (c > kGimbalLimit) {
        x = std::atan2(e(1, 2), e(2, 2));
        z = std::atan2(e(0, 1), e(0, 0));
      } else {
        z = 0.0;
        x = std::atan2(-e(2, 1), e(1, 1));
      }
      return true;
    case kXZY:
      c = std::hypot(e(0, 0), e(0, 2));
      z = std::atan2(e(0, 1), c);
      if (c > kGimbalLimit) {
        y = std::atan2(-e(0, 2), e(0, 0));
        x = std::atan2(-e(2, 1), e(1, 1));
      } else {
        y = 0.0;
        x = std::atan2(e(1, 2), e(2, 2));
      }
      return true;
    case kYXZ:
      c = std::hypot(e(1, 0), e(1, 1));
      x = std::atan2(e(1, 2), c);
      if (c > kGimbalLimit) {
        y = std::atan2(-e(0, 2), e(2, 2));
        z = std::atan2(-e(1, 0), e(1, 1));
      } else {
        z = 0.0;
        y = std::atan2(e(2, 0), e(0, 0));
      }
      return true;
    case kYZX:
      c = std::hypot(e(1, 1), e(1, 2));
      z = std::atan2(-e(1, 0), c);
      if (c > kGimbalLimit) {
        y = std::atan2(e(2, 0), e(0, 0));
        x = std::atan2(e(1, 2), e(1, 1));
      } else {
        x = 0.0;
        y = std::atan2(-e(0, 2), e(2, 2));
      }
      return true;
    case kZXY:
      c = std::hypot(e(2, 0), e(2, 2));
      x = std::atan2(-e(2, 1), c);
      if (c > kGimbalLimit) {
        y = std::atan2(e(2, 0), e(2, 2));
        z = std::atan2(e(0, 1), e(1, 1));
      } else {
        y = 0.0;
        z = std::atan2(-e(1, 0), e(0, 0));
      }
      return true;
    case kZYX:
      c = std::hypot(e(2, 1), e(2, 2));
      y = std::atan2(e(2, 0), c);
      if (c > kGimbalLimit) {
        x = std::atan2(-e(2, 1), e(2, 2));
        z = std::atan2(-e(1, 0), e(0, 0));
      } else {
        x = 0.0;
        z = std::atan2(e(0, 1), e(1, 1));
      }
      return true;
    default:
      // The angles are left unset here, so callers must test the result before they read them.
      return false;
  }
}

std::string& VDataFunctionCalcEuler::GetTypeCode(std::string& text) const {
  text = "EU";
  return text;
}

std::string VDataFunctionCalcEuler::MakeShortLabel(const VString* label) const {
  return ShortLabelWithIndex(label, component_);
}

std::string VDataFunctionCalcEuler::MakeLabel(const VString* label) const {
  const std::string short_label = MakeShortLabel(label);
  std::string text = LabelText(label);
  const VData* reference = reference_.Get();
  if (reference) text += "/" + reference->GetDisplayName();
  text += "(" +
          VPreferences::Instance().GetComponentDescription(short_label,
                                                           label ? label->GetUnit() : nullptr) +
          ")";
  // The flag is set before the read and also without a reference, so this object tries the file
  // once at most. The label is complete by then; what the file changes shows in later evaluations.
  if (!config_read_) {
    config_read_ = true;
    // Without a reference there is no key to look up.
    if (reference) ReadConfiguration(LabelText(label) + "/" + reference->GetDisplayName());
  }
  return text;
}

// Lines that start with the key are read to the end of the file, and the last one wins, even if
// its texts are unusable. A rest of " ZXY xYZ" gives order 4 and the axis text "xYZ".
void VDataFunctionCalcEuler::ReadConfiguration(const std::string& key) const {
  const std::string& folder = VPreferences::Instance().GetProgramFolder();
  std::optional<std::string> text = plat::files::read_whole_file(
      folder.empty() ? std::string(kConfigFile) : folder + "/" + kConfigFile,
      plat::files::whole_file_limit::kSettings);
  if (!text) return;
  std::istringstream file(std::move(*text));
  bool matched = false;
  std::string order_text, axis_text, line;
  while (std::getline(file, line)) {
    if (!line.empty() && line.back() == '\r') line.pop_back();
    if (line.compare(0, key.size(), key) != 0) continue;
    const std::string rest = line.substr(key.size());
    size_t at = 0;
    // The order run takes upper-case letters only, so a rest of " xYZ" leaves it empty and the
    // axis run still finds its three letters.
    order_text = LeadingRun(rest, at, "XYZ");
    axis_text = LeadingRun(rest, at, "xyzXYZ");
    if (order_text.size() != 3) order_text.clear();
    if (axis_text.size() != 3) axis_text.clear();
    matched = true;
  }
  if (!matched) return;
  order_text_ = order_text;
  // A matching line without a usable axis text clears the one that was loaded.
  axis_text_ = axis_text;
  // The positions must agree with the Order values. A text that names none of the six, such as
  // "XXY", leaves order_ as it was.
  static const char* const kOrders[] = {"XYZ", "XZY", "YXZ", "YZX", "ZXY", "ZYX"};
  for (int32_t order = 0; order < 6; ++order) {
    if (order_text_ == kOrders[order]) order_ = order;
  }
}

// Load reads the fields in this same order; a change here needs a new record version and a branch
// there.
void VDataFunctionCalcEuler::Save(VObjectStreamer& stream) const {
  stream.WriteByte(kRecordVersion);
  stream.WriteInt(component_);
  stream.WriteChar(static_cast<char>(order_));
  reference_.Write(stream);
  stream.WriteString(axis_text_);
  stream.WriteDouble(sign_);
  VDataFunction::Save(stream);
}

void VDataFunctionCalcEuler::Load(VObjectStreamer& stream) {
  const uint8_t version = ReadVersion(stream, 1, kRecordVersion);
  stream.ReadInt(component_);
  char order = 0;
  stream.ReadChar(order);
  // The cast makes a byte of 0xFF read as -1 whether or not plain char is signed; Decompose
  // refuses such an order.
  order_ = static_cast<signed char>(order);
  // The bound markers belong to the old reference and must not be used with the one read next.
  ClearMarkers();
  reference_.Read(stream);
  axis_text_.clear();
  if (version >= 2) stream.ReadString(axis_text_);
  // Older records leave the sign to the first evaluation that finds an axis text.
  sign_ = 1.0;
  sign_set_ = version >= 3;
  if (version >= 3) stream.ReadDouble(sign_);
  VDataFunction::Load(stream);
}

void VDataFunctionCalcEuler::CheckOptionMenuItems(plat::menu::Menu& menu) {
  // "Flip" appears checked for a negative sign of either origin, the command or a lower-case axis
  // letter.
  AddEulerOrderMenu(menu, order_, sign_ < 0.0);
}

bool VDataFunctionCalcEuler::OnOptionCommand(uint32_t command) {
  const int32_t order = EulerOrderOfCommand(command);
  if (order >= 0) {
    order_ = order;
    return true;
  }
  if (command != kEulerFlipCommand) return false;
  sign_ = -sign_;
  // Keeps the next evaluation from replacing the flipped sign with the one the axis letter
  // implies.
  sign_set_ = true;
  return true;
}

VUnit* VDataFunctionCalcEuler::GetUnit() const { return Degrees(); }

std::unique_ptr<VDataFunction> VDataFunctionCalcEuler::CloneFor(VTreeNode* tree) const {
  if (!tree) return nullptr;
  auto clone = std::make_unique<VDataFunctionCalcEuler>(nullptr, order_, component_);
  clone->reference_.BindSameNameUnder(reference_, tree);
  return clone;
}

bool VDataFunctionCalcEuler::TakeAwaitedReferences() {
  if (!reference_.TakeAwaited()) return false;
  // The reference's markers are looked up again at the next evaluation.
  ClearMarkers();
  return true;
}

int VDataFunctionCalcEuler::Update(int code, VHint* hint) {
  // A reference or marker replaced by another (a trial read again) is followed there, each
  // marker by its own notice; the six are looked up again by name at the next evaluation only
  // when one goes. Looked up while a trial is read again, they would be found among the nodes
  // about to go, and then missed while their replacements are not yet in their folders.
  if (reference_.OnNotify(code, hint)) {
    // A reference that is still bound after its notice was replaced, and the markers stay; an
    // unbound one is gone, and its markers go with it.
    if (!reference_.IsBound()) ClearMarkers();
  } else {
    for (VDataFunctionReference& marker : markers_) {
      if (marker.OnNotify(code, hint)) {
        if (!marker.IsBound()) ClearMarkers();
        break;
      }
    }
  }
  return VObservationNode::Update(code, hint);
}
