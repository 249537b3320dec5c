/*
 * Draws a force plate as a surface through its four corners, with an arrow for the force at the
 * current frame and a fan of force lines over one contact as child visuals. The plate adds both
 * children when its data has samples, and all three read the same data object. GetSample and
 * GetForceEnds turn a sample index into the two ends of a force line; the arrow does so on each
 * update, the fan when its picture is created. The plate holds the length scale, which the arrow
 * asks of its parent and the fan does not use.
 */
#include "scene3d/VVisualS3dForceplate.h"

#include <algorithm>
#include <cmath>

#include "datamodel/VBoundingBox.h"
#include "datamodel/VDataTimeForcePlate.h"
#include "datamodel/VDataTimeSeries.h"
#include "datamodel/VDouble.h"
#include "datamodel/VString.h"
#include "datamodel/VVectorTriple.h"
#include "foundation/VObjectStreamer.h"
#include "platform/menu/Menu.h"
#include "platform/menu/MenuFlags.h"
#include "platform/res/ResourceModule.h"
#include "prefstore/VPreferences.h"
#include "resources/strings/WorkspaceKindStrings.h"
#include "scene3d/VAppearence.h"
#include "scene3d/VAppearenceTwoEnded.h"
#include "scene3d/VisualS3dShared.h"

namespace {

using s3d::Text;

namespace ids = resources::ids;
namespace mf = plat::menu;

C3Vector Plus(const C3Vector& a, const C3Vector& b) { return {a.x + b.x, a.y + b.y, a.z + b.z}; }
C3Vector Minus(const C3Vector& a, const C3Vector& b) { return {a.x - b.x, a.y - b.y, a.z - b.z}; }
C3Vector Times(const C3Vector& a, double k) { return {a.x * k, a.y * k, a.z * k}; }
double Distance(const C3Vector& a, const C3Vector& b) { return Minus(a, b).Length(); }
// Compares axis by axis with an absolute tolerance, so values 0.0000005 apart count as equal.
// BuildFan uses it for positions and for directions alike.
bool Near(const C3Vector& a, const C3Vector& b) {
  constexpr double kTolerance = 1e-6;
  return std::fabs(a.x - b.x) <= kTolerance && std::fabs(a.y - b.y) <= kTolerance &&
         std::fabs(a.z - b.z) <= kTolerance;
}

}  // namespace

// ---------------------------------------------------------------- force plate

VVisualS3dForceplate::VVisualS3dForceplate(VData* plate) : VVisualS3d(plate, 0) {
  SetColour(VPreferences::Instance().force_plate_colour);
  // Both children draw from samples, so a null or empty plate gets neither of them.
  if (plate && plate->GetValueCount() > 0) {
    auto* vector = new VVisualS3dForceVector(plate);
    AddChild(vector);
    vector->Release();
    auto* butterfly = new VVisualS3dButterfly(plate);
    AddChild(butterfly);
    butterfly->Release();
  }
}

const std::string& VVisualS3dForceplate::GetClassCode() const {
  static const std::string code = "FPL";
  return code;
}

std::unique_ptr<VAppearence> VVisualS3dForceplate::CreateAppearance() {
  auto* plate = dynamic_cast<VDataTimeForcePlate*>(GetData());
  if (!plate) return nullptr;
  double corners[12];
  for (int32_t i = 0; i < 4; ++i) {
    // Corners are laid out as x, y, z in turn: corner 2 fills elements 6 to 8.
    const C3Vector& corner = plate->GetCorner(i).GetVector();
    corners[3 * i] = corner.x;
    corners[3 * i + 1] = corner.y;
    corners[3 * i + 2] = corner.z;
  }
  auto appearance = std::make_unique<VAppearenceForcePlate>(GetColour(), corners);
  // The surface depends on the corners and not on a frame, so it counts as placed from the start
  // and UpdateAppearance has nothing to move.
  SetPlaced(true);
  return appearance;
}

bool VVisualS3dForceplate::UpdateAppearance(VAppearence&, int32_t) { return true; }

void VVisualS3dForceplate::SetProperty(int32_t code, const VType& value) {
  if (code == kPropertyScale && value.IsSet()) {
    const double scale = value.AsDouble();
    // An infinite or NaN scale leaves the old one in place, because the value later multiplies the
    // arrow's length. The base gets the call either way.
    if (std::isfinite(scale)) scale_ = scale;
  }
  VVisualS3d::SetProperty(code, value);
}

int32_t VVisualS3dForceplate::GetProperty(int32_t code, VType& value) {
  if (code == kPropertyScale) {
    value.Assign(VDouble(scale_));
    return 1;
  }
  auto* plate = dynamic_cast<VDataTimeForcePlate*>(GetData());
  if (code == kPropertyBounds && plate && !IsRemoved()) {
    // The box starts from what the caller passed in and grows by the corners that are set, so
    // bounds can be gathered over several visuals. Control then falls through to the base with the
    // extended value.
    VBoundingBox box(value);
    for (int32_t i = 0; i < 4; ++i) {
      if (plate->GetCorner(i).IsSet()) box.Extend(plate->GetCorner(i));
    }
    if (box.IsSet()) value.Assign(box);
  }
  return VVisualS3d::GetProperty(code, value);
}

VString VVisualS3dForceplate::GetInfoText() {
  std::string text = Text(ids::kForcePlateName) + ": " + GetName() + "\r\n";
  if (GetData()) text += GetData()->GetDescription();
  return VString(text);
}

void VVisualS3dForceplate::AddContextMenuItems(plat::menu::Menu& menu, int32_t x, int32_t y) {
  if (FindSelected()) {
    auto plate = std::make_unique<mf::Menu>();
    plate->append(mf::kString, ids::kForcePlateCommandButterfly,
                  Text(ids::kForcePlateCommandButterfly));
    plate->append(mf::kString, ids::kForcePlateCommandForceVector,
                  Text(ids::kForcePlateCommandForceVector));
    plate->append(mf::kString, kCommandSetScale, Text(ids::kForcePlateCommandSetScale));
    if (!menu.empty()) menu.append(mf::kSeparator);
    menu.append_popup(mf::kString, std::move(plate), Text(ids::kForcePlateMenu));
    // Several selected plates can fill one menu, so the moment item goes in once. It is greyed
    // unless the distance item is already there at this point, which makes the order of adding
    // items matter.
    if (!menu.find(ids::kForcePlateCommandMoment)) {
      const bool distance = static_cast<bool>(menu.find(ids::kDistanceFromOrigin));
      menu.append(mf::kString | (distance ? 0u : mf::kGrayed), ids::kForcePlateCommandMoment,
                  Text(ids::kForcePlateCommandMoment));
    }
  }
  VVisualS3d::AddContextMenuItems(menu, x, y);
}

void VVisualS3dForceplate::Save(VObjectStreamer& stream) {
  VVisualS3d::Save(stream);
  stream.WriteByte(kPlateVersion);
  stream.WriteDouble(scale_);
}

void VVisualS3dForceplate::Load(VObjectStreamer& stream) {
  VVisualS3d::Load(stream);
  // Records of earlier builds end with the base part; reading on would consume bytes that belong
  // to whatever follows in the stream. scale_ keeps its present value then.
  if (stream.GetBuildNumber() < kFirstBuildWithScale) return;
  uint8_t version = 0;
  stream.ReadByte(version);
  if (version != kPlateVersion) stream.FailUnknownVersion(version);
  double scale = 1.0;
  stream.ReadDouble(scale);
  scale_ = std::isfinite(scale) ? scale : 1.0;
}

// Answers null without a parent or when the parent did not take the visual. The caller gets no
// reference of its own: the pointer is good for as long as the parent keeps the visual.
VVisual* MakeWorkspaceForcePlateVisual(VDataTimeForcePlate& plate, VVisual* parent) {
  if (!parent) return nullptr;
  auto* visual = new VVisualS3dForceplate(&plate);
  visual->SetName(plate.GetName(false));
  // The extra reference keeps the visual alive through the parent check, whatever AddChild does
  // with the first one. Both are given back before returning.
  visual->AddRef();
  const bool adopted = parent->AddChild(visual) != 0 && visual->GetParentVisual() == parent;
  visual->Release();
  visual->Release();
  return adopted ? visual : nullptr;
}

// ---------------------------------------------------------------- what the force kinds share

bool VVisualS3dForceKind::GetSample(int32_t index, VVectorTriple& sample) const {
  // Fails on missing data, an index outside 0 to count - 1 and an unset value, so callers can step
  // over gaps without checking the range themselves.
  VData* data = GetData();
  if (!data || index < 0 || index >= data->GetValueCount()) return false;
  const VType& value = data->GetValueAt(index);
  if (!value.IsSet()) return false;
  sample = VVectorTriple(value);
  return sample.IsSet();
}

// Both ends are written even when the answer is false, which only says that the force does not
// exceed the preference threshold. BuildFan relies on this when it measures the step to the sample
// that closes a run.
bool VVisualS3dForceKind::GetForceEnds(C3Vector& start, C3Vector& end,
                                       const VVectorTriple& sample) {
  if (auto* plate = dynamic_cast<VDataTimeForcePlate*>(GetData())) {
    start = plate->ComputeCentreOfPressure(sample).GetVector();
  } else {
    start = sample.GetForcePoint().GetVector();
  }
  const C3Vector& force = sample.GetAt(0).GetVector();
  end = Plus(start, Times(force, 0.001));
  return force.Length() > VPreferences::Instance().force_plate_threshold;
}

bool VVisualS3dForceKind::IsOwnOrParentSelected() {
  if (GetSelected()) return true;
  VVisual* parent = GetParentVisual();
  return parent && parent->GetSelected();
}

int32_t VVisualS3dForceKind::HandleShowCommands(uint32_t command, uint32_t toggle, uint32_t show,
                                                uint32_t hide) {
  // The answer is -1 for a command that is not one of the three, 0 when neither this visual nor
  // its parent is selected, and 1 when it was carried out. Callers hand the first two on to the
  // base.
  if (command != toggle && command != show && command != hide) return -1;
  if (!IsOwnOrParentSelected()) return 0;
  if (command == toggle) {
    SetVisible(!IsShown());
  } else {
    SetVisible(command == show);
  }
  OnSelectionChanged();
  return 1;
}

void VVisualS3dForceKind::AddShowItems(plat::menu::Menu& menu, uint32_t toggle, uint32_t show,
                                       uint32_t hide) {
  if (!IsOwnOrParentSelected()) return;
  const bool shown = IsShown();
  // Visuals of one kind share the toggle item, so the check mark shows the state of the one that
  // came last.
  auto where = menu.find(toggle);
  if (where) {
    where.menu->enable(toggle, mf::kEnabled);
    where.menu->check(toggle, shown ? mf::kChecked : mf::kUnchecked);
  } else {
    menu.append(mf::kString | (shown ? mf::kChecked : 0u), toggle, Text(toggle));
  }
  // Each visual offers the opposite of its own state. With one shown and one hidden, the menu ends
  // up with both the show and the hide item.
  const uint32_t other = shown ? hide : show;
  if (!menu.find(other)) menu.append(mf::kString, other, Text(other));
}

// ---------------------------------------------------------------- force vector

VVisualS3dForceVector::VVisualS3dForceVector(VData* plate) : VVisualS3dForceKind(plate, 0) {
  SetColour(VPreferences::Instance().force_vector_colour);
  SetDrawMode(4);
}

const std::string& VVisualS3dForceVector::GetClassCode() const {
  static const std::string code = "FVC";
  return code;
}

std::unique_ptr<VAppearence> VVisualS3dForceVector::CreateAppearance() {
  if (!GetData()) return nullptr;
  const double thickness = VPreferences::Instance().force_vector_diameter * 0.001;
  return std::make_unique<VAppearenceForceVector>(GetColour(), false, 1.0, thickness);
}

// False means there is no arrow for this frame: no sample, a force within the threshold, or an
// appearance without two ends. The threshold is tested before scaling, so the plate's scale cannot
// make an arrow appear or vanish.
bool VVisualS3dForceVector::UpdateAppearance(VAppearence& appearance, int32_t frame) {
  VVectorTriple sample;
  if (!GetSample(frame, sample)) return false;
  C3Vector start;
  C3Vector end;
  if (!GetForceEnds(start, end, sample)) return false;
  if (auto* parent = GetParentVisual()) {
    VDouble scale;
    parent->GetProperty(VVisualS3dForceplate::kPropertyScale, scale);
    // Scaling stretches the arrow from its start, which stays put: from height 0 to 0.8, a scale
    // of 2 moves the tip to 1.6. A parent that leaves the property unset means no scaling.
    if (scale.IsSet() && std::isfinite(scale.AsDouble()) && scale.AsDouble() != 1.0)
      end = Plus(start, Times(Minus(end, start), scale.AsDouble()));
  }
  auto* arrow = dynamic_cast<VAppearenceTwoEnded*>(&appearance);
  if (!arrow) return false;
  arrow->SetEnds(start, end);
  SetFrame(frame);
  return true;
}

int32_t VVisualS3dForceVector::OnCommand(uint32_t command, int32_t shared) {
  const int32_t handled = HandleShowCommands(command, ids::kForcePlateCommandForceVector,
                                             ids::kForcePlateCommandShowForceVectors,
                                             ids::kForcePlateCommandHideForceVectors);
  if (handled > 0) return handled;
  return VVisualS3d::OnCommand(command, shared);
}

void VVisualS3dForceVector::AddContextMenuItems(plat::menu::Menu& menu, int32_t x, int32_t y) {
  VVisualS3d::AddContextMenuItems(menu, x, y);
  AddShowItems(menu, ids::kForcePlateCommandForceVector, ids::kForcePlateCommandShowForceVectors,
               ids::kForcePlateCommandHideForceVectors);
}

// ---------------------------------------------------------------- butterfly

VVisualS3dButterfly::VVisualS3dButterfly(VData* plate) : VVisualS3dForceKind(plate, 0) {
  SetColour(VPreferences::Instance().butterfly_colour);
}

const std::string& VVisualS3dButterfly::GetClassCode() const {
  static const std::string code = "BFL";
  return code;
}

void VVisualS3dButterfly::BuildFan(std::vector<C3Vector>& tips, std::vector<C3Vector>& bases) {
  tips.clear();
  bases.clear();
  if (!dynamic_cast<VDataTimeSeries*>(GetData())) return;
  const int32_t count = GetData()->GetValueCount();
  // The longest run of samples above the threshold, measured along the path of the tips.
  double run = 0.0;
  bool open = false;
  int32_t run_start = 0;
  C3Vector last_end;
  double best = 0.0;
  int32_t best_start = -1;
  int32_t best_end = -1;
  for (int32_t i = 0; i < count; ++i) {
    VVectorTriple sample;
    // A missing sample does not close a run; the distance is simply taken from the last valid tip
    // to the next one.
    if (!GetSample(i, sample)) continue;
    C3Vector start;
    C3Vector end;
    if (GetForceEnds(start, end, sample)) {
      if (!open) {
        open = true;
        run = 0.0;
        run_start = i;
      } else {
        run += Distance(last_end, end);
      }
      last_end = end;
    } else if (open) {
      // The closing sample still adds its step to the length and becomes the end of the run. A run
      // competes for the longest only once it is closed, and the earlier of two equal runs wins.
      run += Distance(last_end, end);
      open = false;
      if (run > best) {
        best = run;
        best_start = run_start;
        best_end = i;
      }
    }
  }
  if (best_start < 0 || best_end <= best_start || best >= kLongestStance) return;
  const int32_t span = best_end - best_start;
  int32_t n = static_cast<int32_t>(std::trunc(best / kLineSpacing));
  // There cannot be more lines than samples in the run. At least two are needed, which also keeps
  // the division by n - 1 below from dividing by zero.
  n = std::min({n, span + 1, kMaxLines});
  if (n < 2) return;
  // Spreads the lines evenly over the run. A span of 100 with n = 5 gives a step of 25 and offsets
  // 0, 25, 50, 75 and 100; the last is the closing sample, which fails the threshold below and
  // adds no line.
  const double step = static_cast<double>(span) / (n - 1);
  const int32_t first = best_start + static_cast<int32_t>(std::trunc(span - (n - 1) * step)) / 2;
  bool kept = false;
  C3Vector previous_direction;
  for (int32_t j = 0; j < n; ++j) {
    VVectorTriple sample;
    if (!GetSample(first + static_cast<int32_t>(std::trunc(j * step)), sample)) continue;
    C3Vector start;
    C3Vector end;
    if (!GetForceEnds(start, end, sample)) continue;
    const C3Vector base{start.x, start.y, start.z + 0.001};
    const double rise = end.z - base.z;
    // Scaled to a rise of 1, so lines of different length but equal slope compare equal: an offset
    // of (0.2, 0, 0.8) becomes (0.25, 0, 1). A level line gets the zero vector instead of a
    // division by zero.
    const C3Vector direction = rise != 0.0 ? Times(Minus(end, base), 1.0 / rise) : C3Vector();
    // bases.back() may only be read once a line was kept, hence the flag first. Tips and bases
    // grow together, so equal indices form one line.
    if (kept && Near(bases.back(), base) && Near(previous_direction, direction)) {
      // The same line again: only a higher tip counts.
      if (end.z > tips.back().z) tips.back() = end;
    } else {
      bases.push_back(base);
      tips.push_back(end);
      kept = true;
    }
    previous_direction = direction;
  }
}

std::unique_ptr<VAppearence> VVisualS3dButterfly::CreateAppearance() {
  std::vector<C3Vector> tips;
  std::vector<C3Vector> bases;
  BuildFan(tips, bases);
  // Merging repeated lines can leave fewer than BuildFan planned, so the count is checked again
  // here.
  if (tips.size() < 2) return nullptr;
  auto appearance = std::make_unique<VAppearenceButterfly>(GetColour(), tips, bases);
  SetPlaced(true);
  return appearance;
}

bool VVisualS3dButterfly::UpdateAppearance(VAppearence&, int32_t) { return true; }

int32_t VVisualS3dButterfly::OnCommand(uint32_t command, int32_t shared) {
  const int32_t handled = HandleShowCommands(command, ids::kForcePlateCommandButterfly,
                                             ids::kForcePlateCommandShowButterflies,
                                             ids::kForcePlateCommandHideButterflies);
  // Both 0 and -1 go on to the base, so a command this visual did not act on can still be handled
  // there.
  if (handled > 0) return handled;
  return VVisualS3d::OnCommand(command, shared);
}

void VVisualS3dButterfly::AddContextMenuItems(plat::menu::Menu& menu, int32_t x, int32_t y) {
  VVisualS3d::AddContextMenuItems(menu, x, y);
  AddShowItems(menu, ids::kForcePlateCommandButterfly, ids::kForcePlateCommandShowButterflies,
               ids::kForcePlateCommandHideButterflies);
}
