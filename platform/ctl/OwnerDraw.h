#pragma once
// The requests a control sends its owner when the owner draws it: measure an item
// (kMeasureItem), draw it (kDrawItem), compare two items for a sorted list (kCompareItem). Each
// goes to the parent with the control's id as the first parameter and a pointer to the record as
// the second; the parent's answer to kMeasureItem is read back from the record, its answer to
// kCompareItem (-1, 0, 1) is the message's result.
//
// The context in a draw request draws into the control's surface and lives while the request
// is handled.

#include <cstdint>

#include "platform/base/Geometry.h"
#include "platform/ui/Message.h"

namespace plat::gfx {
class DeviceContext;
}

namespace plat::ctl {

// Kinds of control in a request.
namespace odt {
constexpr uint32_t kMenu = 1;
constexpr uint32_t kListBox = 2;
constexpr uint32_t kComboBox = 3;
constexpr uint32_t kButton = 4;
constexpr uint32_t kStatic = 5;
}  // namespace odt
// What to draw.
namespace oda {
constexpr uint32_t kDrawEntire = 0x1;
constexpr uint32_t kSelect = 0x2;
constexpr uint32_t kFocus = 0x4;
}  // namespace oda
// The item's state.
namespace ods {
constexpr uint32_t kSelected = 0x0001;
constexpr uint32_t kGrayed = 0x0002;
constexpr uint32_t kDisabled = 0x0004;
constexpr uint32_t kChecked = 0x0008;
constexpr uint32_t kFocus = 0x0010;
constexpr uint32_t kDefault = 0x0020;
constexpr uint32_t kComboBoxEdit = 0x1000;
}  // namespace ods

struct DrawItemRequest {
  uint32_t control_type = 0;  // odt::
  uint32_t control_id = 0;
  // The item's index; -1 (as unsigned) for the empty selection field of a combo box.
  uint32_t item_id = 0;
  uint32_t item_action = oda::kDrawEntire;
  uint32_t item_state = 0;
  Handle item_window = kNullHandle;
  gfx::DeviceContext* dc = nullptr;
  Rect item_rect;
  uintptr_t item_data = 0;
};

struct MeasureItemRequest {
  uint32_t control_type = 0;
  uint32_t control_id = 0;
  uint32_t item_id = 0;  // -1 (as unsigned) for the selection field of a combo box
  uint32_t item_width = 0;
  uint32_t item_height = 0;
  uintptr_t item_data = 0;
};

struct CompareItemRequest {
  uint32_t control_type = 0;
  uint32_t control_id = 0;
  Handle item_window = kNullHandle;
  uint32_t item_id1 = 0;
  uintptr_t item_data1 = 0;
  uint32_t item_id2 = 0;
  uintptr_t item_data2 = 0;
  uint32_t locale = 0;
};

// The header every kNotify record starts with.
struct NotifyHeader {
  Handle from = kNullHandle;
  uintptr_t id_from = 0;
  uint32_t code = 0;
};

constexpr uint32_t kNoItem = 0xFFFFFFFFu;

}  // namespace plat::ctl
