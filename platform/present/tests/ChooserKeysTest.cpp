// The file chooser as a person works it on the desktop, with keys and clicks: a suggested name
// that typing replaces, Escape in the dropped file-type list, Shift+click over a run of files,
// and the folder chooser (Open Report) that takes a typed path and picks an entry by its first
// letters. The test works the chooser from inside its own modal loop, through a helper window's
// timer.

#include <gtest/gtest.h>

#include <deque>
#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/ctl/ControlMessages.h"
#include "platform/ctl/ListView.h"
#include "platform/dlg/Dialog.h"
#include "platform/dlg/FileChooser.h"
#include "platform/present/DesktopProvider.h"
#include "platform/present/tests/PersonSteps.h"
#include "platform/prompt/Provider.h"
#include "platform/prompt/Requests.h"
#include "platform/testkit/Fixture.h"
#include "platform/ui/Focus.h"
#include "platform/ui/Input.h"
#include "platform/ui/Keys.h"
#include "platform/ui/MessageQueue.h"
#include "platform/ui/Timer.h"
#include "platform/ui/VirtualTime.h"
#include "platform/ui/Window.h"
#include "platform/ui/WindowClass.h"

namespace plat::present::test {
namespace {

namespace fs = std::filesystem;
using dlg::FileChooser;

class ChooserKeysTest : public testkit::Fixture {
 protected:
  void SetUp() override {
    Fixture::SetUp();
    FileChooser::set_last_folder({});
    person_.emplace("ChooserKeysTestHelper");
    scoped_.emplace(provider_);
    time_ = std::make_unique<ui::VirtualTime>(clock());
    root_ = home().path() + "/gait";
  }
  void TearDown() override {
    time_.reset();
    scoped_.reset();
    person_.reset();
    FileChooser::set_last_folder({});
    Fixture::TearDown();
  }

  void files(const std::vector<std::string>& names) {
    for (const std::string& name : names) {
      const fs::path p = fs::path(root_) / name;
      fs::create_directories(p.parent_path());
      if (name.back() == '/')
        fs::create_directories(p);
      else
        std::ofstream(p) << "x";
    }
  }
  void person(std::vector<std::function<void(Handle)>> steps) { person_->add(std::move(steps)); }
  static void key(uint32_t k) {
    ui::inject_key_down(k);
    ui::inject_key_up(k);
  }
  static void type(const std::string& text) {
    for (char c : text) ui::inject_char(static_cast<unsigned char>(c));
  }
  static Handle control(Handle chooser, int32_t id) {
    return ui::child_by_id(chooser, static_cast<uintptr_t>(id));
  }
  // A click in the middle of a row of the chooser's list, where the screen shows it.
  static void click_row(Handle chooser, int32_t row) {
    Handle list = control(chooser, FileChooser::kEntryList);
    Rect r;
    ASSERT_EQ(ui::send_message(list, ctl::lvm::kGetItemRect, static_cast<ui::WParam>(row),
                               reinterpret_cast<ui::LParam>(&r)),
              1);
    const Point p = ui::client_to_screen(list, Point{r.left + 10, (r.top + r.bottom) / 2});
    ui::inject_mouse_move(p);
    ui::inject_click(ui::MouseButton::Left, p);
  }
  static std::vector<std::string> selected_names(Handle chooser) {
    auto* list = dynamic_cast<ctl::ListView*>(
        ctl::Control::from_handle(control(chooser, FileChooser::kEntryList)));
    std::vector<std::string> out;
    for (int32_t row = 0; list != nullptr && row < list->count(); ++row) {
      if (list->state(row) & ctl::lvis::kSelected) out.push_back(list->text(row, 0));
    }
    return out;
  }

  DesktopProvider provider_;
  std::optional<prompt::ScopedProvider> scoped_;
  std::optional<PersonSteps> person_;
  std::unique_ptr<ui::VirtualTime> time_;
  std::string root_;
};

// The suggested name is chosen when the chooser opens: what the person types takes its place
// (the filter's extension still added where the typed name has none), and a name not typed over
// is kept.
TEST_F(ChooserKeysTest, TypingIntoASaveChooserReplacesTheSuggestedName) {
  files({"older.docx"});
  struct Case {
    std::string typed;
    std::string saved;
  };
  const Case cases[] = {
      {"R2.docx", "R2.docx"},
      {"R2", "R2.docx"},
      {"", "r2word.docx"},
  };
  for (const Case& c : cases) {
    prompt::FileRequest request;
    request.save = true;
    request.filter = "Word Documents (*.docx)|*.docx||";
    request.default_extension = "docx";
    request.initial_folder = root_;
    request.initial_name = "r2word.docx";
    person({[&](Handle) {
      type(c.typed);
      key(ui::vk::kReturn);
    }});
    const prompt::FileAnswer answer = provider_.choose_file(request);
    ASSERT_TRUE(answer.confirmed) << c.typed;
    EXPECT_EQ(answer.paths, (std::vector<std::string>{root_ + "/" + c.saved})) << c.typed;
  }
}

// Escape with the file-type list dropped closes the list and leaves the filter as it was; the
// next Escape cancels the chooser.
TEST_F(ChooserKeysTest, EscapeInTheDroppedTypeListClosesOnlyTheList) {
  files({"walk.c3d", "notes.txt"});
  prompt::FileRequest request;
  request.filter = "C3D Files (*.c3d)|*.c3d|All Files (*.*)|*.*||";
  request.initial_folder = root_;
  bool dropped = false, open_after_escape = false, closed_after_escape = false;
  ui::LResult filter_after_escape = -1;
  Handle chooser_window = kNullHandle;
  person({[&](Handle chooser) {
            chooser_window = chooser;
            ui::set_focus(control(chooser, FileChooser::kFilterCombo));
            key(ui::vk::kF1 + 3);  // F4 drops the list
          },
          [&](Handle chooser) {
            Handle combo = control(chooser, FileChooser::kFilterCombo);
            dropped = ui::send_message(combo, ctl::cb::kGetDroppedState, 0, 0) != 0;
            key(ui::vk::kEscape);
          },
          [&](Handle chooser) {
            open_after_escape = chooser == chooser_window && ui::is_window(chooser);
            Handle combo = control(chooser, FileChooser::kFilterCombo);
            closed_after_escape = ui::send_message(combo, ctl::cb::kGetDroppedState, 0, 0) == 0;
            filter_after_escape = ui::send_message(combo, ctl::cb::kGetCurSel, 0, 0);
            key(ui::vk::kEscape);
          }});
  const prompt::FileAnswer answer = provider_.choose_file(request);
  EXPECT_TRUE(dropped);
  EXPECT_TRUE(open_after_escape) << "the first Escape closed the chooser";
  EXPECT_TRUE(closed_after_escape);
  EXPECT_EQ(filter_after_escape, 0);
  EXPECT_FALSE(answer.confirmed);
}

// In a chooser that takes several files, Shift+click chooses the run from the file clicked
// before to the one clicked now; Control+click then adds one more.
TEST_F(ChooserKeysTest, ShiftClickChoosesARunOfFiles) {
  files({"a.c3d", "b.c3d", "c.c3d", "d.c3d", "e.c3d", "f.c3d"});
  prompt::FileRequest request;
  request.filter = "C3D Files (*.c3d)|*.c3d||";
  request.initial_folder = root_;
  request.flags = prompt::kFileMustExist | prompt::kFileAllowMultiSelect;
  std::vector<std::string> run;
  person({[&](Handle chooser) { click_row(chooser, 1); },
          [&](Handle chooser) {
            ui::inject_key_down(ui::vk::kShift);
            click_row(chooser, 3);
            ui::inject_key_up(ui::vk::kShift);
          },
          [&](Handle chooser) {
            run = selected_names(chooser);
            ui::inject_key_down(ui::vk::kControl);
            click_row(chooser, 5);
            ui::inject_key_up(ui::vk::kControl);
          },
          [&](Handle) { key(ui::vk::kReturn); }});
  const prompt::FileAnswer answer = provider_.choose_file(request);
  EXPECT_EQ(run, (std::vector<std::string>{"b.c3d", "c.c3d", "d.c3d"}));
  ASSERT_TRUE(answer.confirmed);
  EXPECT_EQ(answer.paths, (std::vector<std::string>{root_ + "/b.c3d", root_ + "/c.c3d",
                                                    root_ + "/d.c3d", root_ + "/f.c3d"}));
}

// Open Report in the viewer: a folder chooser. A typed path is taken as it is (a few keys
// instead of a walk down from the top), and letters typed in the list pick the entry they start:
// the same letter again goes on to the next one, more letters narrow it.
TEST_F(ChooserKeysTest, OpenReportTakesATypedPathAndPicksAnEntryByItsFirstLetters) {
  files({"Patients/Anna/Session 1/", "Patients/Bert/", "Patients/Berta/", "Patients/Carl/"});
  prompt::FolderRequest request;
  request.caption = "Open Report";
  request.initial_folder = root_;
  person({[&](Handle chooser) {
    EXPECT_EQ(ui::focus_window(), control(chooser, FileChooser::kNameEdit));
    type(root_ + "/Patients/Anna/Session 1");
    key(ui::vk::kReturn);
  }});
  EXPECT_EQ(provider_.choose_folder(request), root_ + "/Patients/Anna/Session 1");

  struct Case {
    std::string typed;
    std::string picked;
  };
  const Case cases[] = {
      {"b", "Bert"}, {"bb", "Berta"}, {"BERTA", "Berta"}, {"c", "Carl"}, {"z", ""},
  };
  request.initial_folder = root_ + "/Patients";
  for (const Case& c : cases) {
    std::vector<std::string> picked;
    person({[&](Handle chooser) {
              ui::set_focus(control(chooser, FileChooser::kEntryList));
              type(c.typed);
            },
            [&](Handle chooser) {
              picked = selected_names(chooser);
              // A click on OK takes the folder picked (Enter in the list would open it).
              const Rect ok = ui::window_rect(control(chooser, dlg::kIdOk));
              ui::inject_click(ui::MouseButton::Left,
                               Point{(ok.left + ok.right) / 2, (ok.top + ok.bottom) / 2});
            }});
    const std::optional<std::string> chosen = provider_.choose_folder(request);
    EXPECT_EQ(picked,
              c.picked.empty() ? std::vector<std::string>{} : std::vector<std::string>{c.picked})
        << c.typed;
    EXPECT_EQ(chosen, root_ + "/Patients" + (c.picked.empty() ? "" : "/" + c.picked)) << c.typed;
  }
}

}  // namespace
}  // namespace plat::present::test
