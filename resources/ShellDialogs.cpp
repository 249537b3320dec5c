#include "resources/ShellDialogs.h"

#include "platform/res/WindowStyles.h"
#include "resources/strings/ShellStrings.h"

namespace resources {

namespace {

constexpr uint32_t kBarStyle = plat::res::style::kChild | plat::res::style::kDialogControl;

constexpr plat::res::DialogEntry time_bar() {
  plat::res::DialogEntry entry;
  entry.style = kBarStyle;
  entry.cx = 420;
  entry.cy = 28;
  return entry;
}

constexpr plat::res::DialogEntry data_bar() {
  plat::res::DialogEntry entry;
  entry.style = kBarStyle;
  entry.cx = 130;
  entry.cy = 240;
  return entry;
}

constexpr plat::res::DialogResource kDialogs[] = {
    {ids::kDialogTimeBar, time_bar()},
    {ids::kDialogDataBar, data_bar()},
};

}  // namespace

std::span<const plat::res::DialogResource> shell_dialogs() { return kDialogs; }

}  // namespace resources
