// The value editor as a person works it in the Data Manager: a double click on a data cell of
// the caret row asks the host, which answers by having the control edit the value in place. The
// list over the cell is as tall as the row. A value picked in the list, chosen with the keys and
// Enter, or left chosen as the focus goes elsewhere, is what the node file holds afterwards.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "platform/ctl/ComboBox.h"
#include "platform/ctl/ControlMessages.h"
#include "platform/gfx/Bitmap.h"
#include "platform/store/IniFile.h"
#include "platform/ui/Focus.h"
#include "platform/ui/Input.h"
#include "platform/ui/Keys.h"
#include "platform/ui/MessageQueue.h"
#include "platform/ui/Paint.h"
#include "platform/ui/Window.h"
#include "tessark/tests/ControlFixture.h"

namespace {

namespace ctl = plat::ctl;
namespace vk = plat::ui::vk;
using plat::com::Variant;

constexpr const char* kConditionDefinitions =
    "[NODE 1]\nTYPE=Patient\nSTEREOTYPE=PATIENT\nCHILDNODES=2\n"
    "[NODE 2]\nTYPE=Session\nSTEREOTYPE=SESSION\nCHILDNODES=3,4\n"
    "[NODE 3]\nTYPE=Trial\nSTEREOTYPE=TRIAL\nHASFOLDER=False\nFILEIDENTIFIERS=1\n"
    "DATA=TRIAL_INFO\nINFORMATION=CONDITION\nINFO_HDR_STR=Condition\n"
    "[NODE 4]\nTYPE=Report\nSTEREOTYPE=REPORT\nHASFOLDER=False\n"
    "[FILE 1]\nTYPE=c3d\nIMAGEINDEX=2\nPOSITIONINDEX=1\n"
    "[Discrete Data 1]\nTYPE=Trial Details\nSTEREOTYPE=TRIAL_INFO\n"
    "[Discrete Data 2]\nTYPE=Condition\nSTEREOTYPE=CONDITION\nPARENT=TRIAL_INFO\n"
    "VALUES=Barefoot;Shoes;Orthosis\n";

// The Data Manager's answer to a request to edit a data cell: it has the control edit the value,
// through the control's dispatch.
class EditingHost : public plat::com::RefCounted<plat::com::Dispatch> {
 public:
  explicit EditingHost(plat::com::Dispatch& control) : control_(&control) {}
  plat::com::HResult query_interface(const plat::com::Guid&, void** out) override {
    *out = nullptr;
    return plat::kNoInterface;
  }
  plat::com::HResult get_id_of_name(std::string_view, int32_t&) override {
    return plat::kUnknownName;
  }
  plat::com::HResult invoke(int32_t id, uint16_t, std::vector<Variant>& args, Variant*) override {
    if (id != VTessarkCtrl::kEventEditData) return plat::kOk;
    ++requests;
    std::vector<Variant> call = args;
    Variant result;
    return control_->invoke(VTessarkCtrl::kDispEditDiscreteData, plat::com::dispatch_flags::kMethod,
                            call, &result);
  }
  int requests = 0;

 private:
  plat::com::Dispatch* control_;
};

class ValueEditor : public ControlFixture {
 protected:
  void SetUp() override {
    ControlFixture::SetUp();
    WriteHierarchy();
    Write("db/Gait.tni", kConditionDefinitions);
    walk1_file_ = Write("db/Ann/Gait1/Walk1.Trial 1.tnf",
                        "[Node Information]\r\nPARENT=Session 1\r\n[TRIAL_INFO]\r\n"
                        "CONDITION=Shoes\r\n");
    walk2_file_ = folder_ + "Ann/Gait1/Walk2.Trial 2.tnf";
  }

  // The control in its host, the session open and Walk1 the caret row.
  void OpenSession() {
    Open();
    host_sink_ = plat::com::ComPtr<EditingHost>(new EditingHost(ctrl()));
    ctrl().Advise(host_sink_.get());
    const Item gait1 = Open({"Ann", "Gait1"});
    ctrl().ExpandItem(gait1);
    walk1_ = Child(gait1, "Walk1");
    walk2_ = Child(gait1, "Walk2");
    ASSERT_NE(walk1_, 0u);
    ASSERT_NE(walk2_, 0u);
    tree().select(walk1_, ctl::tvc::kUnknown);
    plat::ui::set_focus(ctrl().GetWindow());
    plat::ui::pump_pending();
  }

  // The middle of the item's Condition cell (the first data column), on the screen.
  plat::Point Cell(Item item) {
    const plat::Rect row = tree().item_rect(item, false);
    const int32_t left = db().GetColumnWidth(0);
    return plat::ui::client_to_screen(
        ctrl().GetWindow(), {left + db().GetColumnWidth(1) / 2, (row.top + row.bottom) / 2});
  }
  void Click(plat::Point screen) {
    clock().advance(2000);  // a click of its own, never the second of a double click
    plat::ui::inject_click(plat::ui::MouseButton::Left, screen);
    plat::ui::pump_pending();
  }
  void DoubleClick(plat::Point screen) {
    clock().advance(2000);
    plat::ui::inject_click(plat::ui::MouseButton::Left, screen);
    plat::ui::inject_click(plat::ui::MouseButton::Left, screen);
    plat::ui::pump_pending();
  }
  void Press(uint32_t key) {
    plat::ui::inject_key_down(key);
    plat::ui::inject_key_up(key);
    plat::ui::pump_pending();
  }
  // Opens the editor on Walk1's Condition cell as the person does.
  ctl::ComboBox* EditWalk1Condition() {
    DoubleClick(Cell(walk1_));
    return Editor();
  }
  ctl::ComboBox* Editor() {
    const plat::Handle editor = ctrl().GetValueEditor();
    if (editor == plat::kNullHandle) return nullptr;
    return dynamic_cast<ctl::ComboBox*>(ctl::Control::from_handle(editor));
  }
  // A click on the editor's field drops its list; `entry` is then the place of an entry in it.
  plat::Point Field(ctl::ComboBox& editor) {
    const plat::Rect field = editor.field_rect();
    return plat::ui::client_to_screen(editor.handle(), {field.left + 5, field.top + 3});
  }
  plat::Point Entry(ctl::ComboBox& editor, int32_t index) {
    return plat::ui::client_to_screen(
        editor.dropped_list(), {10, 1 + index * editor.item_height() + editor.item_height() / 2});
  }

  static std::string Condition(const std::string& file) {
    return plat::store::IniFile(file).get_string("TRIAL_INFO", "CONDITION", "");
  }

  std::string walk1_file_;
  std::string walk2_file_;
  Item walk1_ = 0;
  Item walk2_ = 0;
  plat::com::ComPtr<EditingHost> host_sink_;
};

TEST_F(ValueEditor, AValuePickedInTheListOfTheCellIsWritten) {
  OpenSession();
  ctl::ComboBox* editor = EditWalk1Condition();
  EXPECT_EQ(host_sink_->requests, 1) << "the double click asked the host";
  ASSERT_NE(editor, nullptr);
  EXPECT_EQ(editor->items()[editor->current()].text, "Shoes") << "the stored value is shown";
  // The field covers the cell at the row's height, all of it field: no scroll bar takes a part.
  const plat::Rect row = tree().item_rect(walk1_, false);
  const plat::Rect window = plat::ui::window_rect(editor->handle());
  const plat::Rect tree_window = plat::ui::window_rect(ctrl().GetWindow());
  EXPECT_EQ(window.top - tree_window.top, row.top);
  EXPECT_EQ(window.height(), row.height());
  EXPECT_EQ(plat::ui::client_rect(editor->handle()).height(), window.height());
  EXPECT_EQ(plat::ui::client_rect(editor->handle()).width(), window.width());

  Click(Field(*editor));
  ASSERT_TRUE(editor->dropped());
  EXPECT_EQ(Condition(walk1_file_), "Shoes") << "dropping the list writes nothing";
  Click(Entry(*editor, 2));
  EXPECT_EQ(Condition(walk1_file_), "Orthosis");
  // The row shows the value written, and the editor has gone with the row's redrawing.
  EXPECT_EQ(ctrl().GetValueEditor(), plat::kNullHandle);
  EXPECT_EQ(ctrl().BuildColumnText(ctrl().NodeOfItem(walk1_)), "Orthosis");
  EXPECT_EQ(plat::ui::focus_window(), ctrl().GetWindow()) << "the keys go back to the tree";
  // The selected row's cell shows the value: its letters are drawn dark on the cell's white.
  plat::ui::update_window(ctrl().GetWindow());
  const auto surface = plat::ui::window_surface(ctrl().GetWindow());
  ASSERT_NE(surface, nullptr);
  const plat::Rect cell{db().GetColumnWidth(0) + 1, row.top + 1,
                        db().GetColumnWidth(0) + db().GetColumnWidth(1) - 1, row.bottom - 1};
  int32_t dark = 0;
  for (int32_t y = cell.top; y < cell.bottom; ++y) {
    for (int32_t x = cell.left; x < cell.right; ++x) {
      const plat::Color pixel = surface->pixel(x, y);
      if (plat::red_of(pixel) + plat::green_of(pixel) + plat::blue_of(pixel) < 300) ++dark;
    }
  }
  EXPECT_GT(dark, 10) << "the value written is to be seen on the selected row";
}

// Keys reaching the tree while the editor is open: Up and Down move the choice (not above the
// first entry; past the last, nothing is chosen), Enter writes it; no other key acts then.
TEST_F(ValueEditor, KeysOfTheTreeChooseAndEnterWrites) {
  struct Case {
    const char* name;
    std::vector<uint32_t> keys;
    const char* written;
  };
  const Case cases[] = {
      {"Down then Enter", {vk::kDown, vk::kReturn}, "Orthosis"},
      {"Up stops at the first", {vk::kUp, vk::kUp, vk::kUp, vk::kReturn}, "Barefoot"},
      {"Enter alone writes the value shown", {vk::kReturn}, "Shoes"},
      {"past the last nothing is chosen", {vk::kDown, vk::kDown, vk::kReturn}, "Shoes"},
      {"Delete and Space do nothing",
       {vk::kDelete, vk::kSpace, vk::kDown, vk::kReturn},
       "Orthosis"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Write("db/Ann/Gait1/Walk1.Trial 1.tnf",
          "[Node Information]\r\nPARENT=Session 1\r\n[TRIAL_INFO]\r\nCONDITION=Shoes\r\n");
    OpenSession();
    ASSERT_NE(EditWalk1Condition(), nullptr);
    for (size_t k = 0; k + 1 < c.keys.size(); ++k) Press(c.keys[k]);
    EXPECT_EQ(Condition(walk1_file_), "Shoes") << "nothing is written before Enter";
    Press(c.keys.back());
    EXPECT_EQ(Condition(walk1_file_), c.written);
    EXPECT_EQ(Condition(walk2_file_), "");
    EXPECT_EQ(ctrl().GetCaretItem(), walk1_) << "the keys did not move the caret";
    EXPECT_EQ(ctrl().NodeOfItem(walk1_)->mark, 0) << "Space marked nothing";
    Close();
  }
}

// With the list dropped the arrows move the choice; Enter or the focus leaving the editor writes
// it, for the node whose cell was edited; Escape leaves the value as it was.
TEST_F(ValueEditor, AChoiceInTheDroppedListIsWrittenOnEnterOrAsTheFocusLeaves) {
  enum class End { Enter, FocusToHost, ClickOtherRow, EscapeThenFocusToHost };
  struct Case {
    const char* name;
    End end;
    const char* written;
  };
  const Case cases[] = {
      {"Enter", End::Enter, "Orthosis"},
      {"focus to another window", End::FocusToHost, "Orthosis"},
      {"a click on another row", End::ClickOtherRow, "Orthosis"},
      {"Escape closes the list unchosen", End::EscapeThenFocusToHost, "Shoes"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Write("db/Ann/Gait1/Walk1.Trial 1.tnf",
          "[Node Information]\r\nPARENT=Session 1\r\n[TRIAL_INFO]\r\nCONDITION=Shoes\r\n");
    OpenSession();
    ctl::ComboBox* editor = EditWalk1Condition();
    ASSERT_NE(editor, nullptr);
    Click(Field(*editor));
    ASSERT_TRUE(editor->dropped());
    Press(vk::kDown);
    EXPECT_EQ(Condition(walk1_file_), "Shoes") << "moving through the list writes nothing";
    switch (c.end) {
      case End::Enter:
        Press(vk::kReturn);
        break;
      case End::FocusToHost:
        plat::ui::set_focus(host_);
        plat::ui::pump_pending();
        break;
      case End::ClickOtherRow:
        Click(plat::ui::client_to_screen(ctrl().GetWindow(),
                                         tree().item_rect(walk2_, true).center()));
        break;
      case End::EscapeThenFocusToHost:
        Press(vk::kEscape);
        plat::ui::set_focus(host_);
        plat::ui::pump_pending();
        break;
    }
    EXPECT_EQ(Condition(walk1_file_), c.written);
    EXPECT_EQ(Condition(walk2_file_), "");
    Close();
  }
}

#ifdef TESSARK_LIBRARY_PATH
TEST_F(ValueEditor, TheShippedTemplatesConditionCellShowsWhatTheTrialHolds) {
  // The hierarchy template that ships beside the control's library defines the trials'
  // Condition column and its allowed values.
  const std::filesystem::path shipped =
      std::filesystem::path(TESSARK_LIBRARY_PATH).parent_path() / "GaitLaboratory.tni";
  ASSERT_TRUE(std::filesystem::exists(shipped));
  Write("db/Gait.tni", ReadBytes(shipped.string()));
  OpenSession();
  EXPECT_EQ(ctrl().BuildColumnText(ctrl().NodeOfItem(walk1_)), "Shoes");
  EXPECT_EQ(ctrl().BuildColumnText(ctrl().NodeOfItem(walk2_)), "") << "nothing stored, none shown";
  EXPECT_EQ(Condition(walk2_file_), "") << "showing the row wrote nothing";

  // The cell's list offers each allowed value on its own.
  ctl::ComboBox* editor = EditWalk1Condition();
  ASSERT_NE(editor, nullptr);
  std::vector<std::string> offered;
  for (int32_t i = 0; i < editor->items().count(); ++i) offered.push_back(editor->items()[i].text);
  EXPECT_EQ(offered, (std::vector<std::string>{"Barefoot", "Shoes", "Orthosis"}));
  Press(vk::kEscape);
}
#endif

}  // namespace
