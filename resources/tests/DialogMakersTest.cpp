#include <gtest/gtest.h>

#include <cstdint>
#include <span>
#include <string>

#include "platform/res/DialogTemplate.h"
#include "platform/res/WindowStyles.h"
#include "resources/DialogMakers.h"
#include "resources/GraphPageDialogs.h"
#include "resources/ModelBuildingResources.h"

namespace resources {
namespace {

namespace style = plat::res::style;

// A button's width is a number; a style handed in its place does not compile.
template <typename Argument>
concept PushTakesAsWidth = requires(Argument argument) {
  dialog::Push(1, "", 0, 0, argument);
};
static_assert(PushTakesAsWidth<int>);
static_assert(PushTakesAsWidth<int16_t>);
static_assert(!PushTakesAsWidth<uint32_t>);

// The model-building dialogs and the graph page's share the makers: their frames are modal with
// the dialogs' font, and their buttons, OK and Cancel among them, are 50 by 14 with their kind
// of button, whichever file lists them.
TEST(DialogMakers, FramesAndButtonsOfTheSharedTablesKeepTheirSizesAndKinds) {
  const std::span<const plat::res::DialogResource> tables[] = {model_building_dialogs(),
                                                               graph_page_dialogs()};
  int oks = 0;
  int cancels = 0;
  int plain = 0;
  for (const auto& table : tables) {
    ASSERT_FALSE(table.empty());
    for (const plat::res::DialogResource& dialog : table) {
      SCOPED_TRACE(dialog.dialog.caption);
      EXPECT_EQ(dialog.dialog.style, dialog::kModalStyle);
      EXPECT_EQ(dialog.dialog.font_size, 8);
      EXPECT_STREQ(dialog.dialog.font_face, "MS Sans Serif");
      for (const plat::res::DialogControlEntry& control : dialog.dialog.controls) {
        if (std::string(control.class_name) != "Button" || control.cy != 14) continue;
        SCOPED_TRACE(control.text);
        const uint32_t kind = control.style & 0xFu;
        if (control.id == 1) {
          ++oks;
          EXPECT_STREQ(control.text, "OK");
          EXPECT_EQ(kind, style::kDefPushButton);
          EXPECT_EQ(control.cx, 50);
        } else if (control.id == 2) {
          ++cancels;
          EXPECT_STREQ(control.text, "Cancel");
          EXPECT_EQ(kind, style::kPushButton);
          EXPECT_EQ(control.cx, 50);
        } else {
          ++plain;
          EXPECT_EQ(kind, style::kPushButton);
          EXPECT_GE(control.cx, 50);
        }
        EXPECT_EQ(control.style & dialog::kShown, dialog::kShown);
        EXPECT_NE(control.style & style::kTabStop, 0u);
      }
    }
  }
  EXPECT_GE(oks, 10);
  EXPECT_EQ(oks, cancels);
  EXPECT_GT(plain, 0);
}

}  // namespace
}  // namespace resources
