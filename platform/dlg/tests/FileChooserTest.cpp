// The file chooser a person browses: a folder's entries with their kinds, into folders and up,
// the request's filters (the chosen one handed back), several files at once, typed paths and
// patterns, and the folder of the last choice remembered.

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "platform/ctl/ListView.h"
#include "platform/dlg/DialogDriver.h"
#include "platform/dlg/FileChooser.h"
#include "platform/testkit/Fixture.h"
#include "platform/ui/Keys.h"

namespace plat::dlg {
namespace {

namespace fs = std::filesystem;

class FileChooserTest : public testkit::Fixture {
 protected:
  void SetUp() override {
    testkit::Fixture::SetUp();
    FileChooser::set_last_folder({});
    root_ = home().path() + "/lab";
    fs::create_directories(root_ + "/trials");
    for (const char* name : {"walk.c3d", "Run.C3D", "notes.txt", ".hidden.c3d", "trials/a.c3d",
                             "trials/b.c3d", "trials/c.txt"}) {
      std::ofstream(root_ + "/" + name) << "x";
    }
  }
  void TearDown() override {
    FileChooser::set_last_folder({});
    testkit::Fixture::TearDown();
  }

  prompt::FileRequest open_request() const {
    prompt::FileRequest r;
    r.filter = "C3D Files (*.c3d)|*.c3d|All Files (*.*)|*.*||";
    r.initial_folder = root_;
    r.flags = prompt::kFileMustExist | prompt::kFileAllowMultiSelect;
    return r;
  }

  // The list's rows as "name|kind".
  static std::vector<std::string> rows(DialogDriver& d) {
    auto* list =
        dynamic_cast<ctl::ListView*>(ctl::Control::from_handle(d.control(FileChooser::kEntryList)));
    std::vector<std::string> out;
    if (!list) return out;
    for (int32_t row = 0; row < list->count(); ++row)
      out.push_back(list->text(row, 0) + "|" + list->text(row, 1));
    return out;
  }

  std::string root_;
};

TEST_F(FileChooserTest, BrowsesIntoFoldersAndUpAndHandsBackTheChosenFilter) {
  prompts()
      .expect_dialog(FileChooser::kTemplateId)
      .drive([&](DialogDriver& d) {
        EXPECT_EQ(d.text(FileChooser::kFolderEdit), root_);
        // Folders first, then the files the filter lets through, case ignored; hidden ones left
        // out.
        EXPECT_EQ(rows(d), (std::vector<std::string>{"trials|Folder", "Run.C3D|C3D File",
                                                     "walk.c3d|C3D File"}));
        EXPECT_EQ(d.item_count(FileChooser::kFilterCombo), 2);
        EXPECT_EQ(d.selection(FileChooser::kFilterCombo), 0);
        ASSERT_TRUE(d.select(FileChooser::kFilterCombo, 1));
        EXPECT_EQ(rows(d).size(), 4u);
        EXPECT_EQ(rows(d)[1], "notes.txt|TXT File");
        // Into the folder by a double click, and up again.
        ASSERT_TRUE(d.double_click_item(FileChooser::kEntryList, 0));
        EXPECT_EQ(d.text(FileChooser::kFolderEdit), root_ + "/trials");
        EXPECT_EQ(rows(d),
                  (std::vector<std::string>{"a.c3d|C3D File", "b.c3d|C3D File", "c.txt|TXT File"}));
        ASSERT_TRUE(d.click(FileChooser::kUpButton));
        EXPECT_EQ(d.text(FileChooser::kFolderEdit), root_);
        ASSERT_TRUE(d.double_click_item(FileChooser::kEntryList, 0));
        // A file picked in the list goes into the name box.
        ASSERT_TRUE(d.select(FileChooser::kEntryList, 1));
        EXPECT_EQ(d.text(FileChooser::kNameEdit), "b.c3d");
      })
      .answer(kIdOk);
  FileChooser chooser(open_request(), kNullHandle);
  EXPECT_EQ(chooser.do_modal(), kIdOk);
  ASSERT_TRUE(chooser.answer().confirmed);
  EXPECT_EQ(chooser.answer().paths, (std::vector<std::string>{root_ + "/trials/b.c3d"}));
  EXPECT_EQ(chooser.answer().filter_index, 2u);
  // The next chooser that names no folder starts where this one ended.
  EXPECT_EQ(FileChooser::last_folder(), root_ + "/trials");
  prompt::FileRequest next;
  next.filter = "All Files (*.*)|*.*||";
  prompts()
      .expect_dialog(FileChooser::kTemplateId)
      .drive(
          [&](DialogDriver& d) { EXPECT_EQ(d.text(FileChooser::kFolderEdit), root_ + "/trials"); })
      .answer(kIdCancel);
  FileChooser again(next, kNullHandle);
  EXPECT_EQ(again.do_modal(), kIdCancel);
  EXPECT_FALSE(again.answer().confirmed);
}

// Where a chooser opens, in the order a person meets them: with no folder named and none used
// yet, at home (not in the folder the program runs in); in a named folder; after a choice, a
// chooser that names no folder, or one that is gone, opens where that choice was made.
TEST_F(FileChooserTest, OpensInTheNamedFolderTheLastUsedOneOrHome) {
  fs::create_directories(root_ + "/other");
  const fs::path running_in = fs::current_path();
  fs::current_path(root_ + "/other");
  struct Step {
    std::string named;
    std::string opens_in;
    std::string chosen;  // a file picked and confirmed there; empty: cancelled
  };
  const Step steps[] = {
      {"", home().path(), ""},
      {root_, root_, root_ + "/trials/a.c3d"},
      {root_ + "/other", root_ + "/other", ""},
      {"", root_ + "/trials", ""},
      {root_ + "/missing", root_ + "/trials", ""},
  };
  for (const Step& step : steps) {
    prompt::FileRequest request = open_request();
    request.initial_folder = step.named;
    std::string shown;
    prompts()
        .expect_dialog(FileChooser::kTemplateId)
        .drive([&](DialogDriver& d) {
          shown = d.text(FileChooser::kFolderEdit);
          if (!step.chosen.empty()) d.set_text(FileChooser::kNameEdit, step.chosen);
        })
        .answer(step.chosen.empty() ? kIdCancel : kIdOk);
    FileChooser chooser(request, kNullHandle);
    chooser.do_modal();
    EXPECT_EQ(shown, step.opens_in) << "named " << step.named;
  }
  fs::current_path(running_in);
}

TEST_F(FileChooserTest, SeveralFilesAreChosenAtOnceWhereTheRequestAllowsIt) {
  prompts()
      .expect_dialog(FileChooser::kTemplateId)
      .drive([&](DialogDriver& d) {
        ASSERT_TRUE(d.double_click_item(FileChooser::kEntryList, 0));
        auto* list = dynamic_cast<ctl::ListView*>(
            ctl::Control::from_handle(d.control(FileChooser::kEntryList)));
        ASSERT_NE(list, nullptr);
        list->set_state(0, ctl::lvis::kSelected, ctl::lvis::kSelected);
        list->set_state(1, ctl::lvis::kSelected, ctl::lvis::kSelected);
        EXPECT_EQ(d.text(FileChooser::kNameEdit), "\"a.c3d\" \"b.c3d\"");
      })
      .answer(kIdOk);
  FileChooser chooser(open_request(), kNullHandle);
  ASSERT_EQ(chooser.do_modal(), kIdOk);
  EXPECT_EQ(chooser.answer().paths,
            (std::vector<std::string>{root_ + "/trials/a.c3d", root_ + "/trials/b.c3d"}));
}

TEST_F(FileChooserTest, TypedFoldersPatternsAndPathsWork) {
  prompts()
      .expect_dialog(FileChooser::kTemplateId)
      .drive([&](DialogDriver& d) {
        // A folder typed: the chooser goes there.
        d.set_text(FileChooser::kNameEdit, "trials");
        d.press_key(ui::vk::kReturn);
        EXPECT_EQ(d.text(FileChooser::kFolderEdit), root_ + "/trials");
        EXPECT_TRUE(d.is_open());
        // A pattern: the list shows what it matches.
        d.set_text(FileChooser::kNameEdit, "*.txt");
        d.press_key(ui::vk::kReturn);
        EXPECT_EQ(rows(d), (std::vector<std::string>{"c.txt|TXT File"}));
        // A missing file the request needs: said so, and the chooser stays.
        d.set_text(FileChooser::kNameEdit, root_ + "/nothing.c3d");
        d.press_key(ui::vk::kReturn);
        EXPECT_TRUE(d.is_open());
        // A whole path.
        d.set_text(FileChooser::kNameEdit, root_ + "/walk.c3d");
      })
      .answer(kIdOk);
  prompts().expect_message_box().with_text("nothing.c3d").answer(prompt::kAnswerOk);
  FileChooser chooser(open_request(), kNullHandle);
  ASSERT_EQ(chooser.do_modal(), kIdOk);
  EXPECT_EQ(chooser.answer().paths, (std::vector<std::string>{root_ + "/walk.c3d"}));
  EXPECT_EQ(chooser.answer().filter_index, 1u);
}

TEST_F(FileChooserTest, ASavedNameTakesTheChosenFiltersExtension) {
  prompt::FileRequest save;
  save.save = true;
  save.filter = "Reports (*.vrf)|*.vrf|Models (*.mdl)|*.mdl||";
  save.default_extension = "vrf";
  save.initial_folder = root_;
  save.initial_name = "gait";
  for (uint32_t filter : {1u, 2u}) {
    prompts()
        .expect_dialog(FileChooser::kTemplateId)
        .drive([&](DialogDriver& d) {
          EXPECT_EQ(d.text(FileChooser::kNameEdit), "gait");
          ASSERT_TRUE(d.select(FileChooser::kFilterCombo, static_cast<int32_t>(filter - 1)));
          d.set_text(FileChooser::kNameEdit, "model");
        })
        .answer(kIdOk);
    FileChooser chooser(save, kNullHandle);
    ASSERT_EQ(chooser.do_modal(), kIdOk);
    EXPECT_EQ(chooser.answer().filter_index, filter);
    EXPECT_EQ(chooser.answer().path(), root_ + (filter == 1 ? "/model.vrf" : "/model.mdl"));
  }
}

TEST_F(FileChooserTest, AFolderIsChosenAmongFoldersOnly) {
  prompt::FolderRequest request;
  request.caption = "Where are the trials?";
  request.initial_folder = root_;
  prompts()
      .expect_dialog(FileChooser::kTemplateId)
      .drive([&](DialogDriver& d) {
        EXPECT_EQ(rows(d), (std::vector<std::string>{"trials|Folder"}));
        EXPECT_FALSE(d.is_visible(FileChooser::kFilterCombo));
        // A folder picked in the list is the one OK takes.
        ASSERT_TRUE(d.select(FileChooser::kEntryList, 0));
      })
      .answer(kIdOk);
  FileChooser chooser(request, kNullHandle);
  ASSERT_EQ(chooser.do_modal(), kIdOk);
  EXPECT_EQ(chooser.chosen_folder(), root_ + "/trials");

  // A typed folder that does not exist is said so; the one shown is taken without a pick.
  prompts()
      .expect_dialog(FileChooser::kTemplateId)
      .drive([&](DialogDriver& d) {
        d.set_text(FileChooser::kNameEdit, "missing");
        d.press_key(ui::vk::kReturn);
        EXPECT_TRUE(d.is_open());
        d.set_text(FileChooser::kNameEdit, "");
      })
      .answer(kIdOk);
  prompts().expect_message_box().with_text("missing").answer(prompt::kAnswerOk);
  FileChooser again(request, kNullHandle);
  ASSERT_EQ(again.do_modal(), kIdOk);
  EXPECT_EQ(again.chosen_folder(), root_);
}

TEST(FileChooserNames, PatternsMatchIgnoringCase) {
  struct Case {
    const char* name;
    std::vector<std::string> patterns;
    bool matches;
  };
  const Case cases[] = {
      {"walk.C3D", {"*.c3d"}, true},
      {"walk.c3d", {"*.txt", "*.c3d"}, true},
      {"walk.c3d", {"*.txt"}, false},
      {"README", {"*.*"}, true},
      {"trial01.c3d", {"trial??.*"}, true},
      {"trial1.c3d", {"trial??.*"}, false},
      {"anything", {}, true},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(FileChooser::name_matches(c.name, c.patterns), c.matches) << c.name;
  }
}

}  // namespace
}  // namespace plat::dlg
