#pragma once
// The keys that views and bars hand on at once instead of keeping them.
//
// User-interface thread only.

#include "platform/ui/Message.h"

// A key press that views and bars hand on at once (Return, Space, Page Up, Page Down and the
// arrows; not End or Home): translated and dispatched now, true. False for any other message.
bool DispatchNavigationKey(const plat::ui::Message& message);
