/*
 * Turns numbers typed in metres into the wrap object's local matrix, whose translation and, except
 * for a point, axes are held in lengths of its segment. The grid, origin and constraint members
 * stand between the controls and the object: leaving a number field runs ReadFields, which loads
 * and checks them, then RebuildPlacement, which writes them out. OK and "Preview" take the same
 * two steps before the base class goes on. Kind, segment and active ranges bypass these members
 * and go straight to the object. While code fills controls busy_ is set, and during a read
 * reading_, so that the messages raised then are not taken for typing.
 */
#include "modeldialogs/VDlgEditWrapObject.h"

#include <cmath>

#include "datamodel/VData.h"
#include "datamodel/VDataSource.h"
#include "datamodel/VElementType.h"
#include "datamodel/VTreeNode.h"
#include "datamodel/VTreeNodeSegment.h"
#include "modeldialogs/ModelDialogControls.h"
#include "modeldialogs/VDlgDataRange.h"
#include "platform/ctl/ControlMessages.h"
#include "platform/dlg/DataExchange.h"
#include "platform/prompt/Prompt.h"
#include "platform/res/ResourceModule.h"
#include "platform/ui/Focus.h"
#include "platform/ui/Window.h"
#include "prefstore/VPreferences.h"
#include "resources/ModelBuildingResources.h"
#include "subjectmodel/VDataWrapObject.h"
#include "subjectmodel/VKinematicModelUnits.h"
#include "units/VUnit.h"
#include "units/VUnitManager.h"

using namespace model_dialogs;
namespace et = element_type;
namespace ctl = plat::ctl;
namespace ids = resources::ids;

namespace {

// A name's position is the kind's value: on_init_dialog selects the entry at GetKind(), and
// KindChanged hands the selected index to SetKind. The order must therefore match the kinds and
// the rows of kLayouts in ShowKind, and the combo must not sort its entries.
constexpr const char* kKindNames[] = {"Point", "Cylinder", "Sphere", "Ellipsoid"};

C3Vector Row(const VDlgEditWrapObject::Grid& grid, size_t row) {
  return {grid[row][0], grid[row][1], grid[row][2]};
}
C3Vector Scaled(const C3Vector& v, double factor) {
  return {v.x * factor, v.y * factor, v.z * factor};
}
C3Vector Cross(const C3Vector& a, const C3Vector& b) {
  return {a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x};
}
double Dot(const C3Vector& a, const C3Vector& b) { return a.x * b.x + a.y * b.y + a.z * b.z; }
C3Vector Normalised(C3Vector v) {
  v.Normalise();
  return v;
}

// Can give null; AddRange and EditRange then use the numbers without conversion.
VUnit* Degrees() { return VUnitManager::Instance().FindUnit("deg"); }

}  // namespace

// Reads the matrix back into the cells from which AxesFromGrid would build it: a cylinder's
// direction and length come from axis row 2 and its radius from row 0, a sphere's radius from row
// 0.
VDlgEditWrapObject::VDlgEditWrapObject(VDataWrapObject& wrap, VTreeNode& subject,
                                       plat::Handle parent)
    : VDlgNonModal(&wrap, &subject, kTemplateId, parent) {
  // -1 matches no kind, so the grid starts as unit rows. Cells the kind does not use keep these
  // numbers.
  grid_ = DefaultGrid(-1);
  const C3Matrix& m = wrap.GetLocalMatrix();
  switch (wrap.GetKind()) {
    case VDataWrapObject::kCylinder:
      grid_[0] = {m[2].x, m[2].y, m[2].z};
      grid_[1][0] = m[2].Length();
      grid_[2][0] = m[0].Length();
      break;
    case VDataWrapObject::kSphere:
      grid_[0][0] = m[0].Length();
      break;
    case VDataWrapObject::kEllipsoid:
      for (int row = 0; row < 3; ++row) grid_[row] = {m[row].x, m[row].y, m[row].z};
      break;
    default:
      break;
  }
  // The editor shows the model file's metres in the segment's frame; the wrap object holds
  // lengths of its segment.
  const double length = kinematic_units::SegmentLength(wrap.GetSegment());
  // The cylinder's direction row stays unscaled, because AxesFromGrid normalises it and takes the
  // length from row 1. On a segment 0.4 m long, a stored radius of 0.25 shows as 0.1.
  switch (wrap.GetKind()) {
    case VDataWrapObject::kCylinder:
      grid_[1][0] *= length;
      grid_[2][0] *= length;
      break;
    case VDataWrapObject::kSphere:
      grid_[0][0] *= length;
      break;
    case VDataWrapObject::kEllipsoid:
      for (auto& row : grid_) {
        for (double& value : row) value *= length;
      }
      break;
    default:
      break;
  }
  const C3Vector t = Scaled(m.Translation(), length);
  origin_ = {t.x, t.y, t.z};
  // Taken over without the length factor, as RebuildPlacement also writes it; scaling on one side
  // only would shift the point at each rebuild.
  const C3Vector& c = wrap.GetConstraintPoint();
  constraint_ = {c.x, c.y, c.z};
  // Lets KindChanged tell a real change from choosing the same kind again, which must not replace
  // the numbers with defaults.
  shown_kind_ = wrap.GetKind();
}

// The constructor hands the base class a VDataWrapObject, which makes the cast valid. The element
// must not be null here; IsNewElement tests for that first.
VDataWrapObject& VDlgEditWrapObject::GetWrapObject() const {
  return *static_cast<VDataWrapObject*>(GetElement());
}

bool VDlgEditWrapObject::IsNewElement() const {
  return GetElement() != nullptr && GetWrapObject().IsNew();
}

// Overwrites the unit rows only where the kind has a default, in metres. A sphere gets 0.1 in the
// first cell and keeps the unit numbers in the other eight, which ShowKind hides.
VDlgEditWrapObject::Grid VDlgEditWrapObject::DefaultGrid(int32_t kind) {
  Grid grid{{{1, 0, 0}, {0, 1, 0}, {0, 0, 1}}};
  switch (kind) {
    case VDataWrapObject::kSphere:
      grid[0][0] = 0.1;
      break;
    case VDataWrapObject::kCylinder:
      grid[0] = {1, 0, 0};
      grid[1][0] = 0.5;
      grid[2][0] = 0.1;
      break;
    case VDataWrapObject::kEllipsoid:
      grid = {{{0.5, 0, 0}, {0, 0.5, 0}, {0, 0, 0.5}}};
      break;
    default:
      break;
  }
  return grid;
}

// Works on a copy of the current matrix, so the translation survives, and for a point or sphere
// the axis directions too; only their lengths are set. The result is in metres, and
// RebuildPlacement converts it.
C3Matrix VDlgEditWrapObject::AxesFromGrid(int32_t kind, const Grid& grid, const C3Matrix& current,
                                          double envelope_millimetres) {
  C3Matrix m = current;
  switch (kind) {
    case VDataWrapObject::kPoint: {
      // Millimetres become metres before the factor 0.55: an envelope of 20 gives axes 0.011 long.
      const double size = envelope_millimetres * 0.001 * 0.55;
      for (int row = 0; row < 3; ++row) m[row] = Scaled(Normalised(m[row]), size);
      break;
    }
    case VDataWrapObject::kCylinder: {
      // Builds two perpendicular radius axes around the normalised direction. The defaults
      // (direction 1, 0, 0, length 0.5, radius 0.1) give second = (0, 0, -1) and first = (0, -1,
      // 0), hence rows (0, -0.1, 0), (0, 0, -0.1) and (0.5, 0, 0). The typed direction's own
      // length has no effect.
      const C3Vector major = Row(grid, 0);
      const C3Vector axis = Normalised(major);
      C3Vector second = major.x > major.y ? Cross(C3Vector(0.0, 1.0, 0.0), axis)
                                          : Cross(axis, C3Vector(1.0, 0.0, 0.0));
      second = Normalised(second);
      const C3Vector first = Cross(second, axis);
      const double radius = grid[2][0];
      const double length = grid[1][0];
      m[0] = Scaled(first, radius);
      m[1] = Scaled(second, radius);
      m[2] = Scaled(axis, length);
      break;
    }
    case VDataWrapObject::kSphere:
      for (int row = 0; row < 3; ++row) m[row] = Scaled(Normalised(m[row]), grid[0][0]);
      break;
    case VDataWrapObject::kEllipsoid: {
      // Makes the three typed vectors perpendicular: x is kept whole, z is reduced to its part
      // along the normal of x and y, and y to its part perpendicular to both. For x = (1, 0, 0), y
      // = (1, 1, 0), z = (0, 1, 2) the rows become (1, 0, 0), (0, 1, 0) and (0, 0, 2). The fields
      // still hold the vectors as typed, so they can differ from the placement.
      const C3Vector x = Row(grid, 0);
      const C3Vector y = Row(grid, 1);
      const C3Vector z = Row(grid, 2);
      m[0] = x;
      const C3Vector n = Normalised(Cross(x, y));
      m[2] = Scaled(n, Dot(z, n));
      const C3Vector k = Normalised(Cross(m[2], x));
      m[1] = Scaled(k, Dot(y, k));
      break;
    }
    default:
      break;
  }
  return m;
}

bool VDlgEditWrapObject::on_init_dialog() {
  // Set before the base class starts, so that no text put into a field during the setup counts as
  // an edit or starts a read.
  busy_ = true;
  VDlgNonModal::on_init_dialog();
  VDataWrapObject& wrap = GetWrapObject();
  const plat::Handle segments = item(kSegmentControl);
  ResetCombo(segments);
  std::vector<VTreeNode*> folders;
  GetNode()->CollectNodesOfType(et::kSegment, folders);
  std::string current;
  for (VTreeNode* node : folders) {
    auto* folder = dynamic_cast<VTreeNodeSegment*>(node);
    VData* data = folder ? folder->GetSegmentData() : nullptr;
    AddComboItem(segments, node->GetDisplayName(), reinterpret_cast<intptr_t>(data));
    // The segment is recognised by its data, not its name; the name only serves to find its entry
    // afterwards. Without a match nothing is selected.
    if (data && data == wrap.GetSegment()) current = node->GetDisplayName();
  }
  SelectCombo(segments, current.empty() ? -1 : FindComboExact(segments, current));
  const plat::Handle kinds = item(kKindControl);
  ResetCombo(kinds);
  for (const char* name : kKindNames) AddComboItem(kinds, name);
  SelectCombo(kinds, wrap.GetKind());
  ShowKind(wrap.GetKind());
  FillRanges();
  busy_ = false;
  return true;
}

// Moves all nine grid cells whatever the kind, hidden ones included, so every cell must hold a
// number within the limits even when the kind ignores it.
void VDlgEditWrapObject::do_data_exchange(plat::dlg::DataExchange& dx) {
  dx.text(kNameControl, GetWrapObject().GetEditName());
  for (size_t i = 0; i < 3; ++i) {
    dx.number(kOriginControls[i], origin_[i]);
    dx.range(origin_[i], -kLimit, kLimit);
  }
  for (size_t row = 0; row < 3; ++row) {
    for (size_t column = 0; column < 3; ++column) {
      dx.number(kGridControls[row][column], grid_[row][column]);
      dx.range(grid_[row][column], -kLimit, kLimit);
    }
  }
  for (size_t i = 0; i < 3; ++i) {
    dx.number(kConstraintControls[i], constraint_[i]);
    dx.range(constraint_[i], -kLimit, kLimit);
  }
}

// Callers take false as a refusal, so a nested or busy call also stops Apply and OK before they
// change the placement.
bool VDlgEditWrapObject::ReadFields() {
  // A refusal moves the focus back to the field, which must not start another read.
  if (busy_ || reading_) return false;
  reading_ = true;
  const bool accepted = ReadAndCheckFields();
  reading_ = false;
  return accepted;
}

bool VDlgEditWrapObject::ReadAndCheckFields() {
  // The exchange stores the fields one after another, so members ahead of a refused field may
  // already hold new values; these copies undo that.
  const Grid previous = grid_;
  const std::array<double, 3> previous_origin = origin_;
  const std::array<double, 3> previous_constraint = constraint_;
  if (!update_data(true)) {
    // A refused value changes nothing.
    grid_ = previous;
    origin_ = previous_origin;
    constraint_ = previous_constraint;
    return false;
  }
  uint32_t message = 0;
  int failing_row = -1;
  bool vector = false;
  // The last failing check is the one told.
  const auto fail = [&](uint32_t text, int row, bool is_vector) {
    message = text;
    failing_row = row;
    vector = is_vector;
  };
  const auto length = [this](size_t row) { return Row(grid_, row).Length(); };
  // Checks only the cells the current kind uses. Negative numbers fail the single-number checks
  // too, being below kEpsilon, while a vector is judged by its length and may have negative
  // components.
  switch (GetWrapObject().GetKind()) {
    case VDataWrapObject::kCylinder:
      if (length(0) < kEpsilon) fail(ids::kWrapCylinderDirectionTooSmall, 0, true);
      if (grid_[1][0] < kEpsilon) fail(ids::kWrapNumberNotPositive, 1, false);
      if (grid_[2][0] < kEpsilon) fail(ids::kWrapNumberNotPositive, 2, false);
      break;
    case VDataWrapObject::kSphere:
      if (grid_[0][0] < kEpsilon) fail(ids::kWrapNumberNotPositive, 0, false);
      break;
    case VDataWrapObject::kEllipsoid:
      for (size_t row = 0; row < 3; ++row) {
        if (length(row) < kEpsilon) fail(ids::kWrapVectorTooSmall, static_cast<int>(row), true);
      }
      break;
    default:
      break;
  }
  if (message == 0) return true;
  plat::prompt::message_box(message, plat::prompt::kOk, plat::prompt::kIconWarning);
  grid_ = previous;
  // The field last typed in shows the refused quantity's previous value again.
  const plat::Handle typed =
      last_edited_ != plat::kNullHandle ? last_edited_ : plat::ui::focus_window();
  if (typed == plat::kNullHandle) return false;
  // For a vector, the column of the field typed in (whichever row it lies in).
  size_t column = 0;
  if (vector) {
    const auto id = static_cast<int32_t>(plat::ui::window_id(typed));
    for (const auto& row : kGridControls) {
      for (size_t c = 0; c < row.size(); ++c) {
        if (row[c] == id) column = c;
      }
    }
  }
  // Example: in the default ellipsoid, typing 0 into the middle cell of row Y (control 1366)
  // leaves a vector of length 0. The row is 1 and the column 1, so the field shows 0.5 again.
  const double shown = previous[static_cast<size_t>(failing_row)][column];
  const bool was_busy = busy_;
  busy_ = true;
  SetText(typed, FormatNumber(shown));
  busy_ = was_busy;
  return false;
}

// Needs members that ReadFields has accepted, since it checks nothing itself. It relies on the
// object's present kind and segment, so the same fields give another matrix after either changes.
void VDlgEditWrapObject::RebuildPlacement() {
  VDataWrapObject& wrap = GetWrapObject();
  const double envelope = VPreferences::Instance().envelope_parameter;
  // The fields' metres become lengths of the segment (a point's size is the preference's).
  const double length = kinematic_units::SegmentLength(wrap.GetSegment());
  C3Matrix axes = AxesFromGrid(wrap.GetKind(), grid_, wrap.GetLocalMatrix(), envelope);
  if (wrap.GetKind() != VDataWrapObject::kPoint) {
    // The reverse of the constructor's scaling: with a segment 0.4 m long, a radius of 0.1 is
    // stored as 0.25.
    for (int row = 0; row < 3; ++row) axes[row] = Scaled(axes[row], 1.0 / length);
  }
  axes.Translation() = Scaled(C3Vector(origin_[0], origin_[1], origin_[2]), 1.0 / length);
  wrap.SetLocalMatrix(VMatrix(axes));
  wrap.SetConstraintPoint(VVector(constraint_[0], constraint_[1], constraint_[2]));
}

// Runs when a number field loses the focus. A refused read leaves the placement alone, but the
// change is marked either way.
void VDlgEditWrapObject::GridChanged() {
  if (busy_) return;
  if (ReadFields()) RebuildPlacement();
  MarkChanged();
}

bool VDlgEditWrapObject::Apply() {
  // The field being typed in counts too: it is read and checked before anything is applied.
  if (!ReadFields()) return false;
  RebuildPlacement();
  return VDlgNonModal::Apply();
}

void VDlgEditWrapObject::ApplyOnOk() {
  // The element changed as the person typed; kept, the change makes the report ask to be saved
  // before it closes.
  if (VDataBarElement* element = GetElement()) {
    if (VDataSource* source = element->GetDataSource()) source->SetModified(1);
  }
}

void VDlgEditWrapObject::on_ok() {
  if (!ReadFields()) return;
  // A wrap object lies on a segment; one without could neither move nor be read back from the
  // subject's model file, so the editor stays open until the person chooses one.
  if (!GetWrapObject().GetSegment()) {
    plat::prompt::message_box(ids::kWrapSegmentMissing, plat::prompt::kOk,
                              plat::prompt::kIconWarning);
    goto_item(item(kSegmentControl));
    return;
  }
  // Needed even if no number was touched: a new segment or kind may have been chosen since the
  // last rebuild, and neither choice rebuilds the placement itself.
  RebuildPlacement();
  VDlgNonModal::on_ok();
}

// Adapts the labels and cells to the kind without touching any number. A label id of 0 means the
// row is unused and its label is hidden.
void VDlgEditWrapObject::ShowKind(int32_t kind) {
  struct SLabels {
    uint32_t rows[3];
    int visible[3];  // visible columns per row
  };
  static constexpr SLabels kLayouts[] = {
      {{0, 0, 0}, {0, 0, 0}},
      {{ids::kWrapLabelDirection, ids::kWrapLabelLength, ids::kWrapLabelRadius}, {3, 1, 1}},
      {{ids::kWrapLabelRadius, 0, 0}, {1, 0, 0}},
      {{ids::kWrapLabelMajorAxis, ids::kWrapLabelSecondAxis, ids::kWrapLabelThirdAxis}, {3, 3, 3}},
  };
  // A kind outside 0 to 3 gets the point's layout, with no cells, instead of reading past the
  // table.
  const SLabels& layout = kLayouts[kind >= 0 && kind <= 3 ? kind : 0];
  for (size_t row = 0; row < 3; ++row) {
    const plat::Handle label = item(kRowLabels[row]);
    Show(label, layout.rows[row] != 0);
    if (layout.rows[row] != 0) SetText(label, plat::res::load_string(layout.rows[row]));
    for (size_t column = 0; column < 3; ++column) {
      Show(item(kGridControls[row][column]), static_cast<int>(column) < layout.visible[row]);
    }
  }
  const bool constraint = kind != VDataWrapObject::kPoint;
  Enable(item(kConstraintLabel), constraint);
  for (int32_t id : kConstraintControls) Enable(item(id), constraint);
}

// Puts busy_ back to what it was rather than to false, because KindChanged calls this with the
// flag already set and still needs it afterwards.
void VDlgEditWrapObject::ShowGrid() {
  const bool was_busy = busy_;
  busy_ = true;
  for (size_t row = 0; row < 3; ++row) {
    for (size_t column = 0; column < 3; ++column) {
      SetText(item(kGridControls[row][column]), FormatNumber(grid_[row][column]));
    }
  }
  busy_ = was_busy;
}

// The object gets its kind first, because the checks and RebuildPlacement ask the object, not the
// combo, what the grid means.
void VDlgEditWrapObject::KindChanged() {
  const int32_t kind = ComboSelection(item(kKindControl));
  if (kind < 0) return;
  busy_ = true;
  GetWrapObject().SetKind(kind);
  ShowKind(kind);
  if (kind != shown_kind_) {
    grid_ = DefaultGrid(kind);
    ShowGrid();
  }
  shown_kind_ = kind;
  busy_ = false;
  MarkChanged();
}

// Entries stand in the order of the object's ranges, and EditRange and DeleteRange use the list
// index as the range index, so the list must not sort. Both buttons are set again because
// refilling can drop the selection.
void VDlgEditWrapObject::FillRanges() {
  const plat::Handle list = item(kRangeListControl);
  ResetList(list);
  for (const VDataWrapObject::SActiveRange& range : GetWrapObject().GetActiveRanges()) {
    AddListItem(list, range.GetDescription());
  }
  const bool selected = ListSelection(list) >= 0;
  Enable(item(kDeleteRangeControl), selected);
  Enable(item(kEditRangeControl), selected);
}

// Adds nothing unless the dialog ends with OK and has data chosen.
void VDlgEditWrapObject::AddRange() {
  VDlgDataRange dialog(GetNode(), -1, handle());
  if (dialog.do_modal() != plat::dlg::kIdOk || !dialog.GetData()) return;
  VDataWrapObject::SActiveRange range;
  range.data = dialog.GetData();
  range.component = dialog.GetComponent();
  VUnit* degrees = Degrees();
  // The dialog works in degrees, the range in the unit's base; the unit goes along with the
  // converted limits.
  range.range = degrees ? VRange(degrees->ToBase(dialog.from), degrees->ToBase(dialog.to), degrees)
                        : VRange(dialog.from, dialog.to);
  GetWrapObject().AddActiveRange(range);
  FillRanges();
  MarkChanged();
}

// The limits make a round trip, from base to degrees for the dialog and back on OK. Cancel leaves
// the range as it was.
void VDlgEditWrapObject::EditRange() {
  const int32_t selected = ListSelection(item(kRangeListControl));
  const auto& ranges = GetWrapObject().GetActiveRanges();
  if (selected < 0 || static_cast<size_t>(selected) >= ranges.size()) return;
  const VDataWrapObject::SActiveRange& range = ranges[static_cast<size_t>(selected)];
  VUnit* degrees = Degrees();
  VDlgDataRange dialog(GetNode(), range.component, handle());
  if (range.data) dialog.data_name = range.data->GetDisplayName();
  dialog.from = degrees ? degrees->FromBase(range.range.GetMinimum()) : range.range.GetMinimum();
  dialog.to = degrees ? degrees->FromBase(range.range.GetMaximum()) : range.range.GetMaximum();
  if (dialog.do_modal() != plat::dlg::kIdOk || !dialog.GetData()) return;
  const VRange limits =
      degrees ? VRange(degrees->ToBase(dialog.from), degrees->ToBase(dialog.to), degrees)
              : VRange(dialog.from, dialog.to);
  GetWrapObject().ChangeActiveRange(static_cast<size_t>(selected), dialog.GetComponent(), limits);
  FillRanges();
  MarkChanged();
}

void VDlgEditWrapObject::DeleteRange() {
  const int32_t selected = ListSelection(item(kRangeListControl));
  if (selected < 0) return;
  GetWrapObject().RemoveActiveRange(static_cast<size_t>(selected));
  FillRanges();
  MarkChanged();
}

bool VDlgEditWrapObject::on_command(uint32_t id, uint16_t code, plat::Handle control) {
  // Fields can still lose the focus while the window is being torn down; swallowing the messages
  // keeps that from starting a read or another change.
  if (IsClosing()) return true;
  const auto control_id = static_cast<int32_t>(id);
  // The list's messages all end here, so the code tests below see only other controls.
  if (control_id == kRangeListControl) {
    if (code == ctl::lbn::kSelChange) {
      const bool selected = ListSelection(item(kRangeListControl)) >= 0;
      Enable(item(kDeleteRangeControl), selected);
      Enable(item(kEditRangeControl), selected);
    }
    return true;
  }
  if (code == ctl::en::kChange) {
    if (busy_) return true;
    // ReadAndCheckFields writes a previous number into the field remembered here, so the name
    // field must never be remembered.
    if (control_id != kNameControl) last_edited_ = control;
    MarkChanged();
    return true;
  }
  // A number is read and checked once the person leaves its field, not at every key.
  if (code == ctl::en::kKillFocus) {
    if (control_id != kNameControl) GridChanged();
    return true;
  }
  if (code == ctl::cbn::kSelChange) {
    if (control_id == kKindControl) {
      KindChanged();
      return true;
    }
    if (control_id == kSegmentControl) {
      // The fields keep their metres; the next rebuild divides them by the new segment's length.
      GetWrapObject().SetSegment(ChosenSegment(item(kSegmentControl), GetNode()));
      MarkChanged();
      return true;
    }
  }
  if (code == ctl::bn::kClicked) {
    switch (control_id) {
      case kAddRangeControl:
        AddRange();
        return true;
      case kDeleteRangeControl:
        DeleteRange();
        return true;
      case kEditRangeControl:
        EditRange();
        return true;
      default:
        break;
    }
  }
  return VDlgNonModal::on_command(id, code, control);
}
