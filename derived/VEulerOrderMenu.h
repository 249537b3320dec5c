#pragma once
// The "Euler Order" pop-up that an Euler angle adds to its trace's context menu: the six
// rotation orders, a separator and "Flip".
//
// User-interface thread only.

#include <cstdint>

namespace plat::menu {
class Menu;
}

inline constexpr uint32_t kEulerFlipCommand = 33236;

// The command of a rotation order 0..5 (XYZ, XZY, YXZ, YZX, ZXY, ZYX); 0 for any other.
uint32_t EulerOrderCommand(int32_t order);
// The rotation order of a command; -1 for any other command.
int32_t EulerOrderOfCommand(uint32_t command);

// Adds the pop-up at the end of the menu unless the menu holds one already (several Euler
// traces share it), then checks the order's item alone and checks "Flip" when flipped.
void AddEulerOrderMenu(plat::menu::Menu& menu, int32_t order, bool flipped);
