#include "platform/res/AcceleratorTable.h"

namespace plat::res {

uint16_t AcceleratorTable::translate(const KeyStroke& s) const {
  for (const AcceleratorEntry& e : entries_) {
    const bool virtual_entry = (e.flags & kAccelVirtualKey) != 0;
    if (virtual_entry != s.virtual_key || e.key != s.key) continue;
    if (virtual_entry) {
      if (((e.flags & kAccelShift) != 0) != s.shift) continue;
      if (((e.flags & kAccelControl) != 0) != s.control) continue;
    }
    // A typed character already carries Shift and Control; only Alt tells it apart.
    if (((e.flags & kAccelAlt) != 0) != s.alt) continue;
    return e.command;
  }
  return 0;
}

}  // namespace plat::res
