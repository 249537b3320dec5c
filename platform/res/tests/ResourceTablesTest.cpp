/*
 * Fills modules with small tables and checks what the lookups give back for dialogs, accelerators,
 * embedded files and version blocks; it also tests the scaling of dialog units and the library
 * version registry. Free functions such as find_dialog and load_bitmap see a test's module only
 * inside a ScopedResourceModule, while calls on the module object need no scope. The registry is
 * shared by the process, so the test that replaces a block there puts the earlier one back.
 */
#include <gtest/gtest.h>

#include <cstring>

#include "platform/res/DialogTemplate.h"
#include "platform/res/LibraryVersions.h"
#include "platform/res/ResourceModule.h"
#include "platform/res/WindowStyles.h"

namespace plat::res {
namespace {

// After the style come x, y, width and height in dialog units, then an optional extended style,
// which the edit field alone sets here.
constexpr DialogControlEntry kAddressControls[] = {
    {"Static", "IP Address:", -1, style::kChild | style::kVisible, 7, 9, 40, 8},
    {"Edit", "", 1026, style::kChild | style::kVisible | style::kTabStop | style::kEditAutoHScroll,
     50, 7, 90, 14, style::kExClientEdge},
    {"Button", "OK", 1, style::kChild | style::kVisible | style::kDefPushButton, 30, 30, 50, 14},
    {"Button", "Cancel", 2, style::kChild | style::kVisible, 90, 30, 50, 14},
};
constexpr DialogResource kDialogs[] = {
    {30225,
     {.style = style::kPopup | style::kCaption | style::kDialogModalFrame | style::kDialogSetFont,
      .x = 0,
      .y = 0,
      .cx = 150,
      .cy = 50,
      .caption = "Set Real Time Engine IP Address",
      .font_size = 8,
      .font_face = "MS Sans Serif",
      .controls = kAddressControls}},
};

TEST(ResourceModule, KeepsDialogTemplatesWithControlsFontAndRectanglesInDialogUnits) {
  ResourceModule module("dialogs");
  module.add_dialogs(kDialogs);
  EXPECT_EQ(find_dialog(30225), nullptr) << "not in the program's module";
  // Must follow the check above, which depends on the program's module still being current.
  ScopedResourceModule scope(module);
  const DialogTemplate* d = find_dialog(30225);
  ASSERT_NE(d, nullptr);
  EXPECT_EQ(d->caption, "Set Real Time Engine IP Address");
  EXPECT_EQ(d->font.point_size, 8);
  EXPECT_EQ(d->font.face, "MS Sans Serif");
  EXPECT_EQ(d->rect, Rect(0, 0, 150, 50));
  ASSERT_EQ(d->controls.size(), 4u);
  const DialogControl* edit = d->find_control(1026);
  ASSERT_NE(edit, nullptr);
  EXPECT_EQ(edit->class_name, "Edit");
  // The template keeps edges instead of a size: left 50 plus width 90 gives right 140, and top 7
  // plus height 14 gives bottom 21.
  EXPECT_EQ(edit->rect, Rect(50, 7, 140, 21));
  EXPECT_EQ(edit->ex_style, style::kExClientEdge);
  EXPECT_TRUE(d->find_control(1)->style & style::kDefPushButton);
  EXPECT_EQ(d->find_control(9999), nullptr);
}

// A horizontal unit is a quarter of the base width and a vertical one an eighth of the base
// height. With base 6 by 13, x 47 gives 47 * 6 / 4 = 70.5, rounded to 71; with base 7 by 16, x -2
// gives -3.5, rounded to -4. A base of zero gives an empty rectangle.
TEST(DialogUnits, ScaleWithTheFontsAverageCharacter) {
  const struct {
    Rect units;
    Size base;
    Rect pixels;
  } cases[] = {
      {{0, 0, 4, 8}, {6, 13}, {0, 0, 6, 13}},       // one character cell
      {{7, 9, 47, 17}, {6, 13}, {11, 15, 71, 28}},  // 10.5 -> 11, 14.625 -> 15, 27.625 -> 28
      {{-2, -4, 2, 4}, {7, 16}, {-4, -8, 4, 8}},    // halves round away from zero
      {{10, 10, 20, 20}, {0, 0}, {0, 0, 0, 0}},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(dialog_units_to_pixels(c.units, c.base), c.pixels)
        << c.units.left << "," << c.units.top << " base " << c.base.cx << "x" << c.base.cy;
  }
}

TEST(AcceleratorTable, MatchesKeysWithExactlyTheirModifiers) {
  constexpr uint16_t kKeyA = 'A', kKeyDelete = 0x2E;
  // The key A is bound twice with different modifiers, so Ctrl+A reaches its own command only if
  // the entry with more modifiers before it is passed over.
  static constexpr AcceleratorEntry kKeys[] = {
      {kAccelVirtualKey | kAccelControl | kAccelAlt | kAccelShift, kKeyA, 33167},
      {kAccelVirtualKey | kAccelControl, kKeyA, 57642},
      {kAccelVirtualKey, kKeyDelete, 32845},
      {0, 'a', 40001},
  };
  constexpr AcceleratorResource kTables[] = {{128, kKeys}};
  ResourceModule module("keys");
  module.add_accelerators(kTables);
  const AcceleratorTable* t = module.find_accelerators(128);
  ASSERT_NE(t, nullptr);
  // The flags after the key are virtual key, shift, control and alt, in that order. A command of 0
  // means that no entry matched.
  const struct {
    KeyStroke stroke;
    uint16_t command;
  } cases[] = {
      {{kKeyA, true, true, true, true}, 33167},
      {{kKeyA, true, false, true, false}, 57642},
      {{kKeyA, true, true, true, false}, 0},  // Ctrl+Shift+A is bound to nothing
      {{kKeyA, true, false, false, false}, 0},
      {{kKeyDelete, true, false, false, false}, 32845},
      {{kKeyDelete, true, true, false, false}, 0},
      {{'a', false, false, false, false}, 40001},
      {{'a', false, false, false, true}, 0},
      {{'A', false, true, false, false}, 0},  // the typed character is case-sensitive
  };
  for (const auto& c : cases) {
    EXPECT_EQ(t->translate(c.stroke), c.command) << "key " << c.stroke.key;
  }
  EXPECT_EQ(module.find_accelerators(129), nullptr);
}

TEST(ResourceModule, FindsEmbeddedFilesByIdOrByNameIgnoringCase) {
  // The lookups hand the bytes over unread, so these need not form a complete bitmap.
  static constexpr unsigned char kBitmap[] = {'B', 'M', 1, 2, 3};
  static constexpr unsigned char kIcon[] = {0, 0, 1, 0};
  // Static, like the byte arrays, because the module keeps pointers to the bytes instead of
  // copying them.
  static constexpr EmbeddedFile kFiles[] = {
      {ResourceType::kBitmap, 130, "ValdrinToolbar", kBitmap, sizeof kBitmap},
      {ResourceType::kIcon, 128, "Korvath", kIcon, sizeof kIcon},
  };
  ResourceModule module("files");
  module.add_files(kFiles);
  ScopedResourceModule scope(module);
  ASSERT_EQ(load_bitmap(130).size(), 5u);
  EXPECT_EQ(load_bitmap(130)[0], 'B');
  EXPECT_EQ(load_icon(128).size(), 4u);
  // Id 128 exists under the icon type alone, and the type is part of the key.
  EXPECT_TRUE(load_bitmap(128).empty()) << "an icon is not a bitmap";
  EXPECT_TRUE(load_cursor(130).empty());
  ASSERT_NE(module.find_file(ResourceType::kBitmap, "VALDRINTOOLBAR"), nullptr);
  EXPECT_EQ(module.find_file(ResourceType::kBitmap, "VALDRINTOOLBAR")->id, 130u);
  EXPECT_EQ(module.find_file(ResourceType::kIcon, "ValdrinToolbar"), nullptr);
}

TEST(ResourceModule, KeepsTheVersionBlock) {
  ResourceModule module("versioned");
  EXPECT_EQ(module.version(), nullptr);
  VersionInfo v;
  // Each part is a 16-bit number, so 65151 still fits below the limit of 65535.
  v.file_version = {1, 0, 0, 65151};
  v.strings = {{"ProductName", "Korvath"}, {"FileVersion", "1.0.0.65151"}};
  module.set_version(v);
  ASSERT_NE(module.version(), nullptr);
  EXPECT_EQ(format_version(module.version()->file_version), "1.0.0.65151");
  EXPECT_EQ(module.version()->find("ProductName"), "Korvath");
  // Entry names are case-sensitive, unlike the names of embedded files and libraries.
  EXPECT_FALSE(module.version()->find("productname").has_value());
}

// The common controls register their block while the platform loads; a library is found by its
// file name in any letter case, and a replaced block is the one read.
TEST(LibraryVersions, TheControlsAnswerByTheirFileNameAndABlockCanBeReplaced) {
  const VersionInfo* controls = library_version("COMCTL32.DLL");
  ASSERT_NE(controls, nullptr);
  EXPECT_EQ(controls->find("FileVersion"), "6.0.0.0");
  EXPECT_EQ(library_version("Missing.dll"), nullptr);

  // A copy is needed because the replacement below overwrites the very block that the pointer
  // refers to.
  const VersionInfo kept = *controls;
  VersionInfo old;
  old.strings = {{"FileVersion", "4.71.1712.3"}};
  // Written in another letter case than the lookup that follows, to show that both reach the same
  // entry.
  set_library_version("comctl32.dll", old);
  EXPECT_EQ(library_version("Comctl32.dll")->find("FileVersion"), "4.71.1712.3");
  // Puts the saved block back, so that later tests in the same process read the registered version
  // again.
  set_library_version("Comctl32.dll", kept);
  EXPECT_EQ(library_version("Comctl32.dll")->find("FileVersion"), "6.0.0.0");
}

}  // namespace
}  // namespace plat::res
