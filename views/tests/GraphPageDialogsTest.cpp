// The label, grid, thumbnail-layout and cycle-format dialogs as a person fills them in.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/ctl/ControlMessages.h"
#include "platform/dlg/DialogDriver.h"
#include "platform/gfx/Bitmap.h"
#include "platform/prompt/Requests.h"
#include "platform/testkit/Fixture.h"
#include "platform/ui/MessageQueue.h"
#include "platform/ui/Paint.h"
#include "resources/ProgramResources.h"
#include "views/VDlgCycleFormat.h"
#include "views/VDlgPropertiesGrid.h"
#include "views/VDlgPropertyFont.h"
#include "views/VDlgThumbnailLayout.h"

namespace {

class GraphPageDialogsTest : public plat::testkit::Fixture {
 protected:
  void SetUp() override {
    Fixture::SetUp();
    resources::install_program_resources();
  }

  // The value a dialog showed in a field when it opened.
  std::string Shown(size_t prompt, const std::string& field) {
    for (const auto& [name, value] : prompts().transcript().at(prompt).dialog_fields) {
      if (name == field) return value;
    }
    return "(absent)";
  }
};

TEST_F(GraphPageDialogsTest, CycleFormat_ShowsTheExampleOfTheFirstOfThreeCycles) {
  EXPECT_EQ(VDlgCycleFormat::Example("Cycle ", " of "), "Cycle 1 of 3");
  VGraphPageEditor editor;
  std::string front = "Cycle ";
  std::string middle = " of ";
  prompts().expect_dialog(236).set_field("1280", "Stride ").answer(plat::prompt::kDialogOk);
  EXPECT_TRUE(editor.EditCycleFormat(front, middle));
  EXPECT_EQ(Shown(0, "1282"), "Cycle 1 of 3");
  EXPECT_EQ(front, "Stride ");
  EXPECT_EQ(middle, " of ");
  prompts().expect_dialog(236).set_field("1280", "X").cancel();
  EXPECT_FALSE(editor.EditCycleFormat(front, middle));
  EXPECT_EQ(front, "Stride ");
}

TEST_F(GraphPageDialogsTest, ThumbnailLayout_RefusesValuesOutsideTheirLimitsAndAsksAgain) {
  VGraphPageEditor editor;
  IGraphPageEditor::Layout layout;
  layout.columns = 2;
  layout.top_auto = "(14)";
  layout.boundary_thickness = 1;
  layout.aspect_ratio = 1.0;
  // Each refused value brings its message and the dialog back with what was typed.
  const struct {
    const char* field;
    const char* value;
    const char* message;
  } refused[] = {{"1300", "0.05", "between 0.1 and 10"}, {"1300", "11", "between 0.1 and 10"},
                 {"1297", "0", "between 1 and 10"},      {"1297", "11", "between 1 and 10"},
                 {"1268", "-4", "between 0 and 1000"},   {"1278", "two", "between 0 and 100"}};
  for (const auto& r : refused) {
    prompts()
        .expect_dialog(235)
        .set_field("1299", "1")
        .set_field(r.field, r.value)
        .answer(plat::prompt::kDialogOk);
    prompts().expect_message_box().with_text(r.message);
    // Typed right the second time.
    const std::string good = std::string(r.field) == "1300"   ? "0.3"
                             : std::string(r.field) == "1297" ? "3"
                                                              : "4";
    prompts().expect_dialog(235).set_field(r.field, good).answer(plat::prompt::kDialogOk);
    EXPECT_TRUE(editor.EditLayout(layout)) << r.field << " " << r.value;
  }
  EXPECT_EQ(Shown(0, "1275"), "(14)");
  EXPECT_TRUE(layout.fixed_aspect);
  EXPECT_DOUBLE_EQ(layout.aspect_ratio, 0.3);
  EXPECT_EQ(layout.boundary_thickness, 3);
  EXPECT_EQ(layout.top_bottom_margin, 4);
  EXPECT_EQ(layout.columns, 4);

  // With the box cleared the ratio's field is not checked and the ratio is kept.
  prompts()
      .expect_dialog(235)
      .set_field("1299", "0")
      .set_field("1300", "0")
      .answer(plat::prompt::kDialogOk);
  EXPECT_TRUE(editor.EditLayout(layout));
  EXPECT_FALSE(layout.fixed_aspect);
  EXPECT_DOUBLE_EQ(layout.aspect_ratio, 0.3);
  prompts().expect_dialog(235).set_field("1278", "9").cancel();
  EXPECT_FALSE(editor.EditLayout(layout));
  EXPECT_EQ(layout.columns, 4);
}

TEST_F(GraphPageDialogsTest, LabelArea_OffersOnlyItsOptionsAndRunsTheGridSettingsFromItsButton) {
  VLabelAreaEditor editor;
  ILabelEditor::Request request;
  request.captions = {"Top String:", "", ""};
  request.strings = {"<UNIT>", "kept", "kept"};
  request.offer_vertical = true;
  request.offer_grid = true;
  request.grid = {0.0, 1000, 0x808080, 0xC0C0C0, 0x12345678};
  bool grid_open_during_label = false;
  bool second_row_enabled = true, apply_font_enabled = true;
  std::string background_shown;
  // The grid dialog opens while the label dialog is open, from the button itself.
  prompts()
      .expect_dialog(230)
      .drive([&](plat::dlg::DialogDriver& d) {
        second_row_enabled = d.is_enabled(1253);
        apply_font_enabled = d.is_enabled(1245);
        d.set_check(1243, true);
        d.click(VDlgPropertyFont::kGridButton);
        grid_open_during_label = d.is_open();
      })
      .answer(plat::prompt::kDialogOk);
  prompts()
      .expect_dialog(234)
      .drive([&](plat::dlg::DialogDriver& d) {
        background_shown = d.text(VDlgPropertiesGrid::kBackgroundButton);
        d.set_text(VDlgPropertiesGrid::kSpacingControl, "2.5");
        d.set_text(VDlgPropertiesGrid::kMarkSizeControl, "abc");
        d.click(VDlgPropertiesGrid::kSecondaryButton);
      })
      .answer(plat::prompt::kDialogOk);
  prompts().expect_color().pick_color(255);
  EXPECT_TRUE(editor.EditLabel(request));
  EXPECT_TRUE(grid_open_during_label);
  // Rows without a caption and options not offered are disabled.
  EXPECT_FALSE(second_row_enabled);
  EXPECT_FALSE(apply_font_enabled);
  EXPECT_EQ(background_shown, std::to_string(0x12345678));
  EXPECT_TRUE(request.vertical);
  EXPECT_EQ(request.strings[0], "<UNIT>");
  EXPECT_EQ(request.strings[1], "kept");
  EXPECT_DOUBLE_EQ(request.grid.spacing, 2.5);
  EXPECT_EQ(request.grid.mark_size, 1000);  // not a number: kept
  EXPECT_EQ(request.grid.secondary_colour, 255u);
  EXPECT_EQ(request.grid.background_colour, 0x12345678u);  // untouched, not cut to 24 bits

  // The grid's own Cancel keeps the grid; the label's OK still counts.
  prompts()
      .expect_dialog(230)
      .drive([](plat::dlg::DialogDriver& d) { d.click(VDlgPropertyFont::kGridButton); })
      .answer(plat::prompt::kDialogOk);
  prompts()
      .expect_dialog(234)
      .drive(
          [](plat::dlg::DialogDriver& d) { d.set_text(VDlgPropertiesGrid::kSpacingControl, "9"); })
      .cancel();
  EXPECT_TRUE(editor.EditLabel(request));
  EXPECT_DOUBLE_EQ(request.grid.spacing, 2.5);

  // Without the grid offered the button is disabled and opens nothing.
  request.offer_grid = false;
  bool grid_enabled = true;
  prompts()
      .expect_dialog(230)
      .drive([&](plat::dlg::DialogDriver& d) {
        grid_enabled = d.is_enabled(VDlgPropertyFont::kGridButton);
      })
      .answer(plat::prompt::kDialogOk);
  EXPECT_TRUE(editor.EditLabel(request));
  EXPECT_FALSE(grid_enabled);
}

// The colour button shows the label's colour, an unchanged OK keeps it, and the colour chooser
// (opened on that colour) changes it; its Cancel keeps it.
TEST_F(GraphPageDialogsTest, LabelArea_TheFontColourShowsAndOnlyTheChooserChangesIt) {
  VLabelAreaEditor editor;
  ILabelEditor::Request request;
  request.captions = {"Top String:", "", ""};
  request.colour = 0xFF0000;  // blue
  request.size_points = 10;
  int blue_pixels = 0;
  prompts()
      .expect_dialog(230)
      .drive([&](plat::dlg::DialogDriver& d) {
        const plat::Handle button = d.control(VDlgPropertyFont::kColourButton);
        plat::ui::invalidate_rect(button, nullptr, true);
        plat::ui::update_window(button);
        const auto surface = plat::ui::window_surface(button);
        for (int32_t y = 0; y < surface->height(); ++y) {
          for (int32_t x = 0; x < surface->width(); ++x)
            blue_pixels += (surface->pixel(x, y) & 0xFFFFFF) == 0xFF0000 ? 1 : 0;
        }
      })
      .answer(plat::prompt::kDialogOk);
  EXPECT_TRUE(editor.EditLabel(request));
  EXPECT_EQ(request.colour, 0xFF0000u) << "an unchanged OK keeps the colour";
  EXPECT_EQ(request.size_points, 10);
  EXPECT_GT(blue_pixels, 100) << "the button shows the colour";

  const auto click_colour = [](plat::dlg::DialogDriver& d) {
    d.click(VDlgPropertyFont::kColourButton);
  };
  prompts().expect_dialog(230).drive(click_colour).answer(plat::prompt::kDialogOk);
  prompts().expect_color().cancel();
  EXPECT_TRUE(editor.EditLabel(request));
  EXPECT_EQ(request.colour, 0xFF0000u) << "the chooser's Cancel keeps the colour";

  prompts().expect_dialog(230).drive(click_colour).answer(plat::prompt::kDialogOk);
  prompts().expect_color().pick_color(0x00FF00);
  EXPECT_TRUE(editor.EditLabel(request));
  EXPECT_EQ(request.colour, 0x00FF00u);

  // The label's Cancel drops a colour picked on the way.
  prompts().expect_dialog(230).drive(click_colour).cancel();
  prompts().expect_color().pick_color(0x0000FF);
  EXPECT_FALSE(editor.EditLabel(request));
}

TEST_F(GraphPageDialogsTest, LabelArea_ListsTheFontFamiliesAndEachRowsPlaceholdersOnce) {
  VLabelAreaEditor editor;
  ILabelEditor::Request request;
  request.captions = {"Top String:", "Middle String:", ""};
  // "<UNIT>" is offered once; "<unit" is found by the start of an entry already there.
  request.placeholders = {"<UNIT>", "<UNIT SYMBOL>", "<UNIT>", "<unit", "<EMPTY>"};
  std::vector<int32_t> counts;
  bool third_enabled = true;
  bool liberation = false;
  int32_t faces = 0;
  prompts()
      .expect_dialog(230)
      .drive([&](plat::dlg::DialogDriver& d) {
        for (int32_t id : {1252, 1253, 1254}) counts.push_back(d.item_count(id));
        third_enabled = d.is_enabled(1254);
        faces = d.item_count(1241);
        const char* wanted = "Liberation Sans";
        liberation = plat::ui::send_message(d.control(1241), plat::ctl::cb::kFindStringExact,
                                            static_cast<plat::ui::WParam>(-1),
                                            reinterpret_cast<plat::ui::LParam>(wanted)) >= 0;
      })
      .cancel();
  EXPECT_FALSE(editor.EditLabel(request));
  // The row without a caption is not offered: its combo is disabled and lists nothing.
  EXPECT_EQ(counts, (std::vector<int32_t>{3, 3, 0}));
  EXPECT_FALSE(third_enabled);
  // The face combo lists the installed families, among them the program's own fonts.
  EXPECT_TRUE(liberation) << faces;
}

}  // namespace
