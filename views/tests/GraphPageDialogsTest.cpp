// The label, grid, thumbnail-layout and cycle-format dialogs as a person fills them in.

#include <gtest/gtest.h>

#include <string>

#include "platform/prompt/Requests.h"
#include "platform/testkit/Fixture.h"
#include "resources/ProgramResources.h"
#include "views/VDlgCycleFormat.h"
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
  prompts()
      .expect_dialog(230)
      .set_field("1243", "1")
      .set_field("1258", "1")
      .answer(plat::prompt::kDialogOk);
  prompts()
      .expect_dialog(234)
      .set_field("1265", "2.5")
      .set_field("1266", "abc")
      .set_field("1256", "255")
      .answer(plat::prompt::kDialogOk);
  EXPECT_TRUE(editor.EditLabel(request));
  // Rows without a caption and options not offered are not in the dialog.
  EXPECT_EQ(Shown(0, "1253"), "(absent)");
  EXPECT_EQ(Shown(0, "1245"), "(absent)");
  EXPECT_EQ(Shown(1, "1257"), std::to_string(0x12345678));
  EXPECT_TRUE(request.vertical);
  EXPECT_EQ(request.strings[1], "kept");
  EXPECT_DOUBLE_EQ(request.grid.spacing, 2.5);
  EXPECT_EQ(request.grid.mark_size, 1000);  // not a number: kept
  EXPECT_EQ(request.grid.secondary_colour, 255u);
  EXPECT_EQ(request.grid.background_colour, 0x12345678u);  // untouched, not cut to 24 bits

  // The grid's own Cancel keeps the grid; the label's OK still counts.
  prompts().expect_dialog(230).set_field("1258", "1").answer(plat::prompt::kDialogOk);
  prompts().expect_dialog(234).set_field("1265", "9").cancel();
  EXPECT_TRUE(editor.EditLabel(request));
  EXPECT_DOUBLE_EQ(request.grid.spacing, 2.5);
}

TEST_F(GraphPageDialogsTest, LabelArea_ListsTheFontFamiliesAndEachRowsPlaceholdersOnce) {
  VLabelAreaEditor editor;
  ILabelEditor::Request request;
  request.captions = {"Top String:", "Middle String:", ""};
  // "<UNIT>" is offered once; "<unit" is found by the start of an entry already there.
  request.placeholders = {"<UNIT>", "<UNIT SYMBOL>", "<UNIT>", "<unit", "<EMPTY>"};
  prompts().expect_dialog(230).cancel();
  EXPECT_FALSE(editor.EditLabel(request));
  const std::string offered = "<UNIT>\n<UNIT SYMBOL>\n<EMPTY>";
  EXPECT_EQ(Shown(0, "1252.items"), offered);
  EXPECT_EQ(Shown(0, "1253.items"), offered);
  // The row without a caption is not offered: its combo is disabled and lists nothing.
  EXPECT_EQ(Shown(0, "1254.enabled"), "0");
  EXPECT_EQ(Shown(0, "1254.items"), "(absent)");
  // The face combo lists the installed families, among them the program's own fonts.
  const std::string faces = "\n" + Shown(0, "1241.items") + "\n";
  EXPECT_NE(faces.find("\nLiberation Sans\n"), std::string::npos) << faces;
}

}  // namespace
