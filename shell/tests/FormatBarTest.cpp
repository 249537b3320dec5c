/*
 * Checks how font sizes and faces pass between text, list entries and twips (a twentieth of a
 * point), first in the two combo boxes alone and then in the whole bar. The first fixture puts the
 * size and font boxes on a bare parent window and reads them back through their text and
 * selection. The second puts the bar on an owner window that answers its format queries and
 * records the formats it applies. Syncing therefore runs from the owner's format into the boxes,
 * and applying runs from the typed text back to the owner.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "platform/ctl/ControlMessages.h"
#include "platform/ui/Styles.h"
#include "platform/ui/Window.h"
#include "resources/strings/ShellStrings.h"
#include "shell/tests/ControlsTestSupport.h"
#include "views/VFormatBar.h"

namespace shell::test {
namespace {

namespace ws = plat::ui::ws;
namespace cbs = plat::ctl::cbs;

TEST(TwipsToPointText, RoundsToHalfPoints) {
  struct Case {
    int32_t twips;
    const char* text;
  };
  for (const Case& c : {Case{240, "12"}, Case{250, "12.5"}, Case{245, "12.5"}, Case{235, "12"},
                        Case{0, "0"}, Case{10, "0.5"}, Case{-1, ""}}) {
    EXPECT_EQ(TwipsToPointText(c.twips), c.text) << c.twips;
  }
}

// Both boxes are children of the base fixture's parent window, so they are made after the base's
// SetUp and destroyed before its TearDown.
class FormatBarTest : public ControlsTest {
 protected:
  void SetUp() override {
    ControlsTest::SetUp();
    ASSERT_TRUE(size_box_.Create(ws::kChild | ws::kVisible | cbs::kDropDown, {0, 0, 60, 200},
                                 parent_->handle(), 1014));
    // This box sorts its entries, so the tests look faces up by text and not by the order they
    // were given in.
    ASSERT_TRUE(
        font_box_.Create(ws::kChild | ws::kVisible | cbs::kDropDown | cbs::kSort | cbs::kHasStrings,
                         {70, 0, 270, 200}, parent_->handle(), 1015));
  }
  void TearDown() override {
    size_box_.destroy();
    font_box_.destroy();
    ControlsTest::TearDown();
  }

  VSizeComboBox size_box_;
  VFontComboBox font_box_;
};

// Blanks around the number are ignored, but trailing letters spoil it. Blank text gives a result
// of its own, distinct from unreadable text, and a negative number comes back as 0.
TEST_F(FormatBarTest, SizeBox_ReadsTwipsFromItsText) {
  struct Case {
    const char* text;
    int32_t twips;
  };
  for (const Case& c : {Case{"12.5", 250}, Case{"  12", 240}, Case{"12  ", 240},
                        Case{"abc", VSizeComboBox::kInvalid}, Case{"12pt", VSizeComboBox::kInvalid},
                        Case{"", VSizeComboBox::kEmpty}, Case{"   ", VSizeComboBox::kEmpty},
                        Case{"0.5", 10}, Case{"-3", 0}}) {
    size_box_.set_text(c.text);
    EXPECT_EQ(size_box_.GetTwipSize(), c.twips) << '"' << c.text << '"';
  }
}

TEST_F(FormatBarTest, SizeBox_ListsStandardSizesAndShowsTheSize) {
  size_box_.FillSizeList("Arial");
  ASSERT_EQ(size_box_.GetCount(), 16);
  EXPECT_EQ(size_box_.GetEntryText(0), "8");
  EXPECT_EQ(size_box_.GetEntryText(15), "72");

  size_box_.SetTwipSize(240);
  EXPECT_EQ(size_box_.GetEntryText(size_box_.GetCurSel()), "12");
  EXPECT_EQ(size_box_.GetTwipSize(), 240);
  size_box_.SetTwipSize(250);  // not listed: shown in the edit field
  EXPECT_EQ(size_box_.GetCurSel(), -1);
  EXPECT_EQ(size_box_.CurrentText(), "12.5");
  // The size set is remembered even when no entry stands for it.
  EXPECT_EQ(size_box_.LastTwipSize(), 250);

  size_box_.InsertSize(250);
  size_box_.InsertSize(250);  // listed once
  ASSERT_EQ(size_box_.GetCount(), 17);
  // The new size goes in by value, after "12" at index 4 and before the next larger size.
  EXPECT_EQ(size_box_.GetEntryText(5), "12.5");

  // With no face named, the list is emptied and not refilled with the standard sizes.
  size_box_.FillSizeList("");
  EXPECT_EQ(size_box_.GetCount(), 0);
}

TEST_F(FormatBarTest, FontBox_ListsAFaceOncePerScriptWhenItHasSeveral) {
  using Item = VFontComboBox::SFontItem;
  font_box_.FillFontList({
      Item{"Liberation Sans", "Western", 0, 0x22, VFontComboBox::kTrueType},
      Item{"Liberation Sans", "Cyrillic", 204, 0x22, VFontComboBox::kTrueType},
      Item{"DejaVu Sans", "Western", 0, 0x22, VFontComboBox::kTrueType},
      Item{"Chicago", "Western", VFontComboBox::kMacCharset, 0, 0},
      Item{"@Vertical", "Western", 0, 0, 0},
  });
  // Five items give three entries: the item with the Mac character set and the face starting with
  // "@" are left out. The script is added only to the face that comes with two of them, so "DejaVu
  // Sans" stays bare.
  ASSERT_EQ(font_box_.GetCount(), 3);
  EXPECT_NE(font_box_.FindStringExact("Liberation Sans (Western)"), -1);
  EXPECT_NE(font_box_.FindStringExact("Liberation Sans (Cyrillic)"), -1);
  EXPECT_NE(font_box_.FindStringExact("DejaVu Sans"), -1);
  EXPECT_EQ(font_box_.FindString("Chicago"), -1);

  // The face is found by its item's face and character set; set 1 takes any.
  font_box_.SelectFont("Liberation Sans", 204);
  const auto* item = font_box_.ItemAt(font_box_.GetCurSel());
  ASSERT_NE(item, nullptr);
  EXPECT_EQ(item->charset, 204);
  // The face is matched without regard to case.
  font_box_.SelectFont("liberation sans", VFontComboBox::kDefaultCharset);
  ASSERT_NE(font_box_.ItemAt(font_box_.GetCurSel()), nullptr);
  EXPECT_EQ(font_box_.ItemAt(font_box_.GetCurSel())->face, "Liberation Sans");

  // A face the list does not hold goes into the edit field.
  font_box_.SelectFont("Unknown Face", 0);
  EXPECT_EQ(font_box_.GetCurSel(), -1);
  EXPECT_EQ(font_box_.CurrentText(), "Unknown Face");

  // Refilling keeps what was shown.
  font_box_.SelectFont("DejaVu Sans", 0);
  font_box_.FillFontList({Item{"DejaVu Sans", "", 0, 0, 0}, Item{"Other", "", 0, 0, 0}});
  EXPECT_EQ(font_box_.CurrentText(), "DejaVu Sans");
}

}  // namespace
}  // namespace shell::test

namespace shell::test {
namespace {

// An owner standing in for the rich-text view: answers the format query and records what the
// bar applies.
class FormatOwner : public CommandRecorder {
 public:
  bool has_text = true;
  SFormatBarFormat current;
  // Every notification code in order of arrival, queries included.
  std::vector<uint32_t> codes;
  std::vector<SFormatBarFormat> applied;

 protected:
  plat::ui::LResult window_proc(uint32_t message, plat::ui::WParam wparam,
                                plat::ui::LParam lparam) override {
    if (message != plat::ui::msg::kNotify) {
      return CommandRecorder::window_proc(message, wparam, lparam);
    }
    // Only the header is read until the code is known; the format is touched for the bar's own
    // query and apply codes alone.
    auto* record = reinterpret_cast<SFormatNotify*>(lparam);
    codes.push_back(record->header.code);
    if (record->header.code == VFormatBar::kQueryFormat) {
      // Returning 0 tells the bar there is no text to format, while 1 says the record's format has
      // been filled in.
      if (!has_text) return 0;
      record->format = current;
      return 1;
    }
    if (record->header.code == VFormatBar::kApplyFormat) applied.push_back(record->format);
    return 0;
  }
};

// The owner's window must exist before the bar, which takes its handle for both arguments of
// Create.
class FormatBarOwnerTest : public ControlsTest {
 protected:
  void SetUp() override {
    ControlsTest::SetUp();
    ASSERT_TRUE(owner_.Make());
    ASSERT_TRUE(bar_.Create(owner_.handle(), owner_.handle()));
    bar_.FontBox().FillFontList({{"Liberation Sans", "", 0, 0x22, VFontComboBox::kTrueType},
                                 {"Liberation Serif", "", 0, 0x12, VFontComboBox::kTrueType}});
    bar_.SizeBox().FillSizeList("Liberation Sans");
  }
  void TearDown() override {
    owner_.destroy();
    ControlsTest::TearDown();
  }

  FormatOwner owner_;
  VFormatBar bar_;
};

TEST_F(FormatBarOwnerTest, SyncShowsTheViewsFormatOrDisablesTheBoxes) {
  owner_.current.mask =
      SFormatBarFormat::kMaskFace | SFormatBarFormat::kMaskCharset | SFormatBarFormat::kMaskSize;
  std::strcpy(owner_.current.face, "Liberation Serif");
  owner_.current.height = 280;
  // The query brings back 280 twips, which the size box shows as 14 points.
  bar_.SyncToView();
  EXPECT_EQ(bar_.FontBox().CurrentText(), "Liberation Serif");
  EXPECT_EQ(bar_.SizeBox().CurrentText(), "14");
  EXPECT_TRUE(plat::ui::is_window_enabled(bar_.FontBox().handle()));

  // The owner now answers the query with 0, so both boxes are disabled and their old texts
  // cleared.
  owner_.has_text = false;
  bar_.SyncToView();
  EXPECT_FALSE(plat::ui::is_window_enabled(bar_.FontBox().handle()));
  EXPECT_FALSE(plat::ui::is_window_enabled(bar_.SizeBox().handle()));
  EXPECT_EQ(bar_.FontBox().CurrentText(), "");
  EXPECT_EQ(bar_.SizeBox().CurrentText(), "");
}

TEST_F(FormatBarOwnerTest, LeavingTheBoxesAppliesFaceAndSize) {
  // The typed start is completed from the list regardless of case; "se" is what tells Serif from
  // Sans. The pitch and family 0x12 come from the entry found.
  bar_.FontBox().set_text("liberation se");
  bar_.ApplyFont();
  ASSERT_EQ(owner_.applied.size(), 1u);
  EXPECT_STREQ(owner_.applied[0].face, "Liberation Serif");
  EXPECT_EQ(owner_.applied[0].pitch_and_family, 0x12);
  // Codes are held unsigned, so -8 is compared as 4294967288.
  EXPECT_EQ(owner_.codes.front(), static_cast<uint32_t>(-8));  // the focus left first

  // A face the list does not hold is applied as typed, with the character set that takes any.
  bar_.FontBox().set_text("Typed Face");
  bar_.ApplyFont();
  ASSERT_EQ(owner_.applied.size(), 2u);
  EXPECT_STREQ(owner_.applied[1].face, "Typed Face");
  EXPECT_EQ(owner_.applied[1].charset, VFontComboBox::kDefaultCharset);

  bar_.SizeBox().set_text("12.5");
  bar_.ApplySize();
  ASSERT_EQ(owner_.applied.size(), 3u);
  // Only the size bit is set, so applying a size leaves the face out of the change.
  EXPECT_EQ(owner_.applied[2].mask, SFormatBarFormat::kMaskSize);
  EXPECT_EQ(owner_.applied[2].height, 250);
}

TEST_F(FormatBarOwnerTest, InvalidSizesAreReportedAndNotApplied) {
  // Each expected box is queued before the call that shows it. Text that is no number gets one
  // message, and a number out of range another: "0.5" reads as 10 twips, too small, and "1640" as
  // 32800, too large.
  prompts().expect_message_box(resources::ids::kShellInvalidNumber);
  bar_.SizeBox().set_text("abc");
  bar_.ApplySize();
  prompts().expect_message_box(resources::ids::kShellInvalidFontSize);
  bar_.SizeBox().set_text("0.5");
  bar_.ApplySize();
  prompts().expect_message_box(resources::ids::kShellInvalidFontSize);
  bar_.SizeBox().set_text("1640");
  bar_.ApplySize();
  // An empty size is passed over: no message is expected and nothing is applied.
  bar_.SizeBox().set_text("");
  bar_.ApplySize();
  EXPECT_TRUE(owner_.applied.empty());
}

}  // namespace
}  // namespace shell::test
