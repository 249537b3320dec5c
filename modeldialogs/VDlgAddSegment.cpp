/*
 * Edits a segment definition as four pieces of text: origin, two axis expressions and a string of
 * axis letters. Prefill takes the pieces from a bracketed expression or builds them from selected
 * points, and BuildExpression joins them. The letters bypass the data exchange: on_init_dialog
 * checks them and sets the combos, and after a change in a combo KeepAxesDistinct rebuilds them
 * from the selections. An item's position in a combo doubles as its axis number, 0 to 2, so the
 * order of the names must match the letters.
 */
#include "modeldialogs/VDlgAddSegment.h"

#include "modeldialogs/ModelDialogControls.h"
#include "platform/ctl/ControlMessages.h"
#include "platform/dlg/DataExchange.h"

using namespace model_dialogs;

namespace {

constexpr const char* kAxisNames[] = {"X Axis", "Y Axis", "Z Axis"};

std::string Difference(const std::string& a, const std::string& b) { return a + " - " + b; }

int32_t AxisIndex(char letter) {
  if (letter == 'x') return 0;
  if (letter == 'y') return 1;
  if (letter == 'z') return 2;
  return -1;
}

}  // namespace

VDlgAddSegment::VDlgAddSegment(VDataExpressionValue& value, VTreeNode& subject, plat::Handle parent)
    : VDlgBase(value, subject, kTemplateId, parent) {}

std::string VDlgAddSegment::BuildExpression() const {
  return "[" + origin_ + "," + dominant_ + "," + secondary_ + "," + axes_ + "]";
}

void VDlgAddSegment::Prefill(const std::string& expression,
                             const std::vector<std::string>& selected) {
  if (!expression.empty() && expression.front() == '[') {
    std::string rest = SkipBlanks(expression, 1);
    std::string* parts[] = {&origin_, &dominant_, &secondary_};
    for (std::string* part : parts) {
      const size_t comma = rest.find(',');
      // A text that breaks off early keeps the parts read so far and leaves the others unchanged.
      if (comma == std::string::npos) return;
      *part = rest.substr(0, comma);
      rest = SkipBlanks(rest, comma + 1);
    }
    const size_t close = rest.find(']');
    if (close == std::string::npos) return;
    axes_ = rest.substr(0, close);
    return;
  }
  const std::vector<std::string>& e = selected;
  switch (e.size()) {
    case 3:
      origin_ = e[0];
      dominant_ = Difference(e[1], e[0]);
      secondary_ = Difference(e[2], e[0]);
      break;
    case 4:
      origin_ = e[0];
      dominant_ = Difference(e[1], e[0]);
      secondary_ = Difference(e[3], e[2]);
      break;
    case 5:
      origin_ = e[0];
      dominant_ = Difference(e[2], e[1]);
      secondary_ = Difference(e[4], e[3]);
      break;
    // With any other number of points the fields stay as they are.
    default:
      break;
  }
}

bool VDlgAddSegment::on_init_dialog() {
  bool valid = axes_.size() == 3;
  for (char letter : axes_) valid = valid && AxisIndex(letter) >= 0;
  // Anything but three lowercase axis letters falls back to the default, for instance "XYZ" or
  // "xyz " with a trailing space. The loop below relies on the length when it reads axes_[i].
  if (!valid) axes_ = "xyz";
  for (size_t i = 0; i < kAxisControls.size(); ++i) {
    const plat::Handle combo = item(kAxisControls[i]);
    ResetCombo(combo);
    for (const char* name : kAxisNames) AddComboItem(combo, name);
    SelectCombo(combo, AxisIndex(axes_[i]));
  }
  return VDlgBase::on_init_dialog();
}

void VDlgAddSegment::do_data_exchange(plat::dlg::DataExchange& dx) {
  dx.text(kNameControl, name_);
  dx.text(kOriginControl, origin_);
  dx.text(kDominantControl, dominant_);
  dx.text(kSecondaryControl, secondary_);
}

bool VDlgAddSegment::on_command(uint32_t id, uint16_t code, plat::Handle control) {
  for (size_t i = 0; i < kAxisControls.size(); ++i) {
    // Only a changed selection is consumed; other notifications of these combos go on to the base
    // class.
    if (static_cast<int32_t>(id) == kAxisControls[i] && code == plat::ctl::cbn::kSelChange) {
      KeepAxesDistinct(i);
      return true;
    }
  }
  return VDlgBase::on_command(id, code, control);
}

// The changed combo keeps its axis and the others give way. From x, y, z, setting the first to y
// shows 1, 1, 2: the second repeats it, the remaining two show 2 and 1, so it takes 0 and the
// letters become "yxz".
void VDlgAddSegment::KeepAxesDistinct(size_t changed) {
  int32_t shown[3];
  for (size_t i = 0; i < 3; ++i) shown[i] = ComboSelection(item(kAxisControls[i]));
  for (size_t step = 1; step <= 2; ++step) {
    const size_t other = (changed + step) % 3;
    if (shown[other] != shown[changed]) continue;
    // The axis that neither of the two remaining combos shows.
    const size_t a = (other + 1) % 3;
    const size_t b = (other + 2) % 3;
    for (int32_t axis = 0; axis < 3; ++axis) {
      if (axis != shown[a] && axis != shown[b]) {
        shown[other] = axis;
        break;
      }
    }
    SelectCombo(item(kAxisControls[other]), shown[other]);
  }
  axes_.clear();
  // A combo without a selection reads -1, which must not index the letters, so it counts as x.
  for (int32_t axis : shown) axes_ += axis >= 0 ? "xyz"[axis] : 'x';
}
