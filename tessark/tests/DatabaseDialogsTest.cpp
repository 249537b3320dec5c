// The database dialogs as the control's Open Database and Create Database members show them:
// picking a known database, adding one from disk, removing one from the list and making a new
// database from a definition template.
#include <gtest/gtest-spi.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <utility>

#include "platform/ctl/Header.h"
#include "platform/ctl/ListView.h"
#include "platform/dlg/DialogDriver.h"
#include "platform/gfx/DeviceContext.h"
#include "platform/prompt/Prompt.h"
#include "platform/store/AppProfile.h"
#include "platform/store/IniFile.h"
#include "platform/store/Registry.h"
#include "platform/ui/Paint.h"
#include "resources/control/ControlStrings.h"
#include "tessark/VDlgBrowseDB.h"
#include "tessark/tests/ControlFixture.h"

namespace {

namespace ctl = plat::ctl;
namespace ids = resources::control_ids;
using plat::com::Variant;

class DatabaseDialogs : public ControlFixture {
 protected:
  void SetUp() override {
    ControlFixture::SetUp();
    WriteHierarchy();
    other_root_ = Write("other/Clinic.tnf", "[DATABASE]\r\nTNIFILE=Gait.tni\r\n");
    Write("other/Gait.tni", kDefinitions);
    Write("other/Cara/Cara.Patient 1.tnf", "[Node Information]\r\nTYPE=Patient\r\n");
    Write("templates/Standard.tni", kDefinitions);
    VDlgNewDB::SetTemplatesFolder(home().file("templates"));
  }
  void TearDown() override {
    VDlgNewDB::SetTemplatesFolder({});
    ControlFixture::TearDown();
  }
  Variant Call(int32_t id) {
    std::vector<Variant> none;
    Variant result;
    EXPECT_EQ(ctrl().invoke(id, plat::com::dispatch_flags::kMethod, none, &result), plat::kOk);
    return result;
  }
  std::vector<int32_t> EventIds() { return sink_->Ids(); }

  std::string other_root_;
};

TEST_F(DatabaseDialogs, OpenDatabaseAddsOneFromDiskAndReloadsTheTree) {
  Open();
  // A node file is no root file: the file dialog opens again.
  prompts().expect_dialog(VDlgBrowseDB::kDialogId).answer(VDlgBrowseDB::kBrowse);
  prompts().expect_file_open().pick_file(folder_ + "Ann/Ann.Patient 1.tnf");
  prompts().expect_message_box(ids::kNotRootFile).answer(plat::prompt::kAnswerOk);
  prompts().expect_file_open().pick_file(other_root_);
  prompts().expect_dialog(VDlgBrowseDB::kDialogId).answer(plat::prompt::kDialogOk);
  sink_->events.clear();
  EXPECT_EQ(Call(VTessarkCtrl::kDispOpenDatabase).to_bool(), true);
  EXPECT_EQ(VTessarkPreferences::Get().CurrentPath(), other_root_);
  EXPECT_EQ(Texts(ctl::tvi::kRoot), (std::vector<std::string>{"", "Cara"}));
  EXPECT_NE(std::find(EventIds().begin(), EventIds().end(), VTessarkCtrl::kEventDataBaseChanged),
            EventIds().end());

  // Back to the first one by its row; Cancel changes nothing.
  prompts().expect_dialog(VDlgBrowseDB::kDialogId).cancel();
  EXPECT_EQ(Call(VTessarkCtrl::kDispOpenDatabase).to_bool(), false);
  prompts()
      .expect_dialog(VDlgBrowseDB::kDialogId)
      .set_field("509", "Gait")
      .answer(plat::prompt::kDialogOk);
  Call(VTessarkCtrl::kDispOpenDatabase);
  EXPECT_EQ(Texts(ctl::tvi::kRoot), (std::vector<std::string>{"", "Ann", "Bob"}));
  EXPECT_EQ(VTessarkPreferences::Get().CurrentPath(), root_file_);

  // A database the list does not show is no answer: the script fails and nothing changes.
  prompts()
      .expect_dialog(VDlgBrowseDB::kDialogId)
      .set_field("509", "Nowhere")
      .answer(plat::prompt::kDialogCancel);
  EXPECT_NONFATAL_FAILURE(Call(VTessarkCtrl::kDispOpenDatabase), "shows no row \"Nowhere\"");
  EXPECT_EQ(VTessarkPreferences::Get().CurrentPath(), root_file_);
}

// Each known database is a row of its name and its root file's path, under the titles "Name"
// and "Path", each column half of the list's width or as wide as its longest text.
TEST_F(DatabaseDialogs, TheListShowsEachDatabasesNameAndPath) {
  VTessarkPreferences::Get().SetCurrentPath(other_root_);
  VTessarkPreferences::Get().SetCurrentPath(root_file_);
  Open();
  VDlgBrowseDB dialog(ctrl().GetWindow(), false);
  prompts()
      .expect_dialog(VDlgBrowseDB::kDialogId)
      .drive([&](plat::dlg::DialogDriver& open) {
        auto* list = dynamic_cast<ctl::ListView*>(ctl::Control::from_handle(open.control(509)));
        ASSERT_NE(list, nullptr) << "the databases are a list view";
        auto* header =
            dynamic_cast<ctl::Header*>(ctl::Control::from_handle(static_cast<plat::Handle>(
                plat::ui::send_message(list->handle(), ctl::lvm::kGetHeader, 0, 0))));
        ASSERT_NE(header, nullptr);
        ASSERT_EQ(header->count(), 2);
        EXPECT_EQ(header->text(0), "Name");
        EXPECT_EQ(header->text(1), "Path");
        const int32_t half = plat::ui::client_rect(list->handle()).width() / 2;
        const auto width_of = [&](int32_t column) {
          return static_cast<int32_t>(plat::ui::send_message(
              list->handle(), ctl::lvm::kGetColumnWidth, static_cast<plat::ui::WParam>(column), 0));
        };
        ASSERT_EQ(list->count(), 2);
        const std::unique_ptr<plat::gfx::DeviceContext> dc = plat::ui::client_dc(list->handle());
        const auto* font = reinterpret_cast<const plat::gfx::Font*>(
            plat::ui::send_message(list->handle(), plat::ui::msg::kGetFont, 0, 0));
        dc->select_font(font != nullptr ? *font : plat::gfx::Font::named("MS Sans Serif", -11));
        std::vector<std::pair<std::string, std::string>> rows;
        for (int32_t row = 0; row < list->count(); ++row) {
          rows.emplace_back(list->text(row, 0), list->text(row, 1));
          // Each cell's whole text fits its column.
          for (int32_t column : {0, 1})
            EXPECT_GT(width_of(column), dc->text_extent(list->text(row, column)).cx);
        }
        for (int32_t column : {0, 1})
          EXPECT_GE(width_of(column), half) << "a column never narrower than its share";
        EXPECT_EQ(width_of(0), half) << "short names keep their share";
        std::sort(rows.begin(), rows.end());
        EXPECT_EQ(rows, (std::vector<std::pair<std::string, std::string>>{{"Clinic", other_root_},
                                                                          {"Gait", root_file_}}));
        EXPECT_EQ(open.get("509"), "Gait") << "the current database's row is chosen";
      })
      .cancel();
  EXPECT_EQ(dialog.DoModal(), plat::prompt::kDialogCancel);
}

TEST_F(DatabaseDialogs, RemoveTakesAnotherDatabaseOffTheListButNeverTheCurrentOne) {
  VTessarkPreferences::Get().SetCurrentPath(other_root_);
  VTessarkPreferences::Get().SetCurrentPath(root_file_);
  Open();
  VDlgBrowseDB dialog(ctrl().GetWindow(), false);
  ASSERT_EQ(dialog.Rows().size(), 2u);
  // Remove is greyed while the current database's row is chosen, and offered for another.
  prompts()
      .expect_dialog(VDlgBrowseDB::kDialogId)
      .drive([&](plat::dlg::DialogDriver& open) {
        EXPECT_EQ(open.get("509").value_or(""), "Gait");
        EXPECT_FALSE(open.is_enabled(VDlgBrowseDB::kRemove));
        EXPECT_TRUE(open.set("509", "Clinic"));
        EXPECT_TRUE(open.is_enabled(VDlgBrowseDB::kRemove));
        EXPECT_TRUE(open.set("509", "Gait"));
        EXPECT_FALSE(open.is_enabled(VDlgBrowseDB::kRemove));
        EXPECT_TRUE(open.set("509", "Clinic"));
      })
      .answer(VDlgBrowseDB::kRemove);
  prompts().expect_message_box(ids::kConfirmRemoveDatabase).answer(plat::prompt::kAnswerYes);
  prompts().expect_dialog(VDlgBrowseDB::kDialogId).cancel();
  dialog.DoModal();
  ASSERT_EQ(dialog.Rows().size(), 1u);
  EXPECT_EQ(dialog.Rows().front().path, root_file_);
  EXPECT_TRUE(Exists(other_root_)) << "no file is touched";
}

TEST_F(DatabaseDialogs, CreateDatabaseMakesTheFolderRootFileAndTemplateCopy) {
  Open();
  prompts()
      .expect_dialog(VDlgNewDB::kDialogId)
      .set_field("511", home().file("data"))
      .set_field("515", "Gait Lab")
      .set_field("516", "Children's gait")
      .answer(plat::prompt::kDialogOk);
  prompts().expect_dialog(VDlgBrowseDB::kDialogId).answer(plat::prompt::kDialogOk);
  std::filesystem::create_directories(home().file("data"));
  EXPECT_EQ(Call(VTessarkCtrl::kDispCreateDatabase).to_bool(), true);
  const std::string root = home().file("data") + "/Gait Lab/Gait Lab.tnf";
  ASSERT_TRUE(Exists(root));
  EXPECT_TRUE(Exists(home().file("data") + "/Gait Lab/Standard.tni"));
  plat::store::IniFile file(root);
  EXPECT_EQ(file.get_string("DATABASE", "TNIFILE", ""), "Standard.tni");
  EXPECT_EQ(file.get_string("DATABASE", "DESCRIPTION", ""), "Children's gait");
  EXPECT_EQ(file.get_string("DATABASE", "DATALINK", ""), "FILEDSN=");
  EXPECT_EQ(VTessarkPreferences::Get().CurrentPath(), root);
  EXPECT_EQ(Texts(ctl::tvi::kRoot), std::vector<std::string>{""}) << "the new database is empty";

  // Without a name the dialog asks again; Cancel then ends the creation, and the call says
  // that nothing was created.
  prompts()
      .expect_dialog(VDlgNewDB::kDialogId)
      .set_field("515", "")
      .answer(plat::prompt::kDialogOk);
  prompts().expect_message_box(ids::kEnterNameAndLocation).answer(plat::prompt::kAnswerOk);
  prompts().expect_dialog(VDlgNewDB::kDialogId).cancel();
  EXPECT_EQ(Call(VTessarkCtrl::kDispCreateDatabase).to_bool(), false);
}

// Two programs of one person: a database made in one is listed for the other at once, and the
// program that ends last keeps it in the list however its own list read at its start was.
TEST_F(DatabaseDialogs, ADatabaseMadeInOneProgramStaysListedWhenAnotherEndsLast) {
  VTessarkPreferences::Get().Save();
  // The other program started before the database was made; its list is the one it read.
  VTessarkPreferences other;
  other.Load();
  const std::vector<std::string> before = other.GetPaths();
  ASSERT_EQ(before, std::vector<std::string>{root_file_});

  Open();
  prompts()
      .expect_dialog(VDlgNewDB::kDialogId)
      .set_field("511", home().file("data"))
      .set_field("515", "Gait Lab")
      .answer(plat::prompt::kDialogOk);
  prompts().expect_dialog(VDlgBrowseDB::kDialogId).answer(plat::prompt::kDialogOk);
  ASSERT_EQ(Call(VTessarkCtrl::kDispCreateDatabase).to_bool(), true);
  const std::string made = home().file("data") + "/Gait Lab/Gait Lab.tnf";
  // On disk at once, before this program ends.
  plat::store::Registry disk(plat::store::Registry::current().folder());
  const std::string hive = ReadBytes(disk.hive_file(plat::store::Hive::CurrentUser));
  EXPECT_NE(hive.find("Gait Lab.tnf"), std::string::npos);

  Close();
  VTessarkPreferences::Release();
  other.Save();  // the other program ends last
  VTessarkPreferences next;
  next.Load();
  EXPECT_EQ(next.GetPaths(), (std::vector<std::string>{root_file_, made}));
  EXPECT_EQ(next.CurrentPath(), made)
      << "the database made is current: the other program never chose another";
}

// Two programs of one person: a database one adds from disk, or takes off the list, is so in
// the other's list the next time that one shows it, and neither drops the other's databases.
TEST_F(DatabaseDialogs, ADatabaseAddedOrRemovedInOneProgramIsSoInTheOthersListAtOnce) {
  VTessarkPreferences::Get().Save();
  // The other program started before; its list is the one it read then.
  VTessarkPreferences other;
  other.Load();
  ASSERT_EQ(other.GetPaths(), std::vector<std::string>{root_file_});

  // This program adds a database with Browse... and keeps its own open: the added one is on
  // the disk at once, where the other program's own store reads it, even while this program
  // holds its settings for one write (as its start does around its first Open Database).
  Open();
  plat::store::Registry others_store(plat::store::Registry::current().folder());
  const plat::store::AppProfile others_profile(VTessarkPreferences::kCompanyKey,
                                               VTessarkPreferences::kProgram, &others_store);
  prompts().expect_dialog(VDlgBrowseDB::kDialogId).answer(VDlgBrowseDB::kBrowse);
  prompts().expect_file_open().pick_file(other_root_);
  prompts()
      .expect_dialog(VDlgBrowseDB::kDialogId)
      .drive([&](plat::dlg::DialogDriver& open) {
        EXPECT_EQ(others_profile.get_string("Preferences", "Tessark Node Path 1"), other_root_);
        EXPECT_TRUE(open.set("509", "Gait"));
      })
      .answer(plat::prompt::kDialogOk);
  {
    plat::store::Registry::Batch held(plat::store::Registry::current());
    EXPECT_EQ(Call(VTessarkCtrl::kDispOpenDatabase).to_bool(), true);
  }
  other.Refresh();
  EXPECT_EQ(other.GetPaths(), (std::vector<std::string>{root_file_, other_root_}));

  // The other program adds one of its own and takes this one's off its list: this program's
  // Open Database shows that the next time it opens.
  const std::string lab = Write("lab/Lab.tnf", "[DATABASE]\r\nTNIFILE=Gait.tni\r\n");
  other.SetCurrentPath(lab);
  prompts().expect_message_box(ids::kConfirmRemoveDatabase).answer(plat::prompt::kAnswerYes);
  ASSERT_TRUE(other.RemovePath(other_root_));
  other.Save();
  const auto rows_shown = [&] {
    std::vector<std::string> rows;
    prompts()
        .expect_dialog(VDlgBrowseDB::kDialogId)
        .drive([&](plat::dlg::DialogDriver& open) {
          auto* list = dynamic_cast<ctl::ListView*>(ctl::Control::from_handle(open.control(509)));
          ASSERT_NE(list, nullptr);
          for (int32_t row = 0; row < list->count(); ++row) rows.push_back(list->text(row, 1));
        })
        .cancel();
    Call(VTessarkCtrl::kDispOpenDatabase);
    return rows;
  };
  EXPECT_EQ(rows_shown(), (std::vector<std::string>{root_file_, lab}));

  // This program ends last: what the other added stays listed.
  Close();
  VTessarkPreferences::Release();
  VTessarkPreferences next;
  next.Load();
  EXPECT_EQ(next.GetPaths(), (std::vector<std::string>{root_file_, lab}));
}

TEST_F(DatabaseDialogs, ANameThatLeadsElsewhereMakesNoFolder) {
  Open();
  prompts()
      .expect_dialog(VDlgNewDB::kDialogId)
      .set_field("511", home().file("data"))
      .set_field("515", "../escape")
      .answer(plat::prompt::kDialogOk);
  prompts().expect_message_box();  // the system's reason
  prompts().expect_message_box(ids::kCreateDatabaseFailed).answer(plat::prompt::kAnswerOk);
  prompts().expect_dialog(VDlgNewDB::kDialogId).cancel();
  EXPECT_EQ(Call(VTessarkCtrl::kDispCreateDatabase).to_bool(), false);
  EXPECT_FALSE(Exists(home().file("escape")));
  EXPECT_FALSE(Exists(home().file("data"))) << "a refused name makes no folder at all";
}

// A location is typed as a person would: "~" for the home folder, or a folder that is not there
// yet; the missing folders are made.
TEST_F(DatabaseDialogs, ATypedLocationIsMadeWhereItPoints) {
  Open();
  const struct {
    std::string typed;
    std::string folder;
  } cases[] = {{"~/GaitData", home().file("GaitData")},
               {"~", home().file("")},
               {home().file("lab/data/reports"), home().file("lab/data/reports")}};
  for (const auto& one : cases) {
    SCOPED_TRACE(one.typed);
    prompts()
        .expect_dialog(VDlgNewDB::kDialogId)
        .set_field("511", one.typed)
        .set_field("515", "Walks")
        .answer(plat::prompt::kDialogOk);
    prompts().expect_dialog(VDlgBrowseDB::kDialogId).answer(plat::prompt::kDialogOk);
    EXPECT_EQ(Call(VTessarkCtrl::kDispCreateDatabase).to_bool(), true);
    const std::string root = (std::filesystem::path(one.folder) / "Walks/Walks.tnf").string();
    EXPECT_TRUE(Exists(root));
    EXPECT_EQ(std::filesystem::path(VTessarkPreferences::Get().CurrentPath()), root);
    std::filesystem::remove_all(std::filesystem::path(one.folder) / "Walks");
  }
  EXPECT_FALSE(Exists(home().file("~"))) << "no folder named after the tilde";
}

// A database that cannot be made shows the New Database dialog again with what was typed.
TEST_F(DatabaseDialogs, AFailedCreationKeepsWhatWasTyped) {
  Open();
  const std::string blocked = Write("plain-file", "not a folder");
  prompts()
      .expect_dialog(VDlgNewDB::kDialogId)
      .set_field("511", blocked + "/below")
      .set_field("515", "Gait Lab")
      .set_field("516", "Children's gait")
      .answer(plat::prompt::kDialogOk);
  prompts().expect_message_box();  // the system's reason
  // The message names the folder that could not be made.
  prompts()
      .expect_message_box(ids::kCreateDatabaseFailed)
      .with_text(blocked + "/below/Gait Lab")
      .answer(plat::prompt::kAnswerOk);
  prompts()
      .expect_dialog(VDlgNewDB::kDialogId)
      .drive([&](plat::dlg::DialogDriver& again) {
        EXPECT_EQ(again.get("511").value_or(""), blocked + "/below");
        EXPECT_EQ(again.get("515").value_or(""), "Gait Lab");
        EXPECT_EQ(again.get("516").value_or(""), "Children's gait");
        EXPECT_TRUE(again.set("511", home().file("data")));
      })
      .answer(plat::prompt::kDialogOk);
  prompts().expect_dialog(VDlgBrowseDB::kDialogId).answer(plat::prompt::kDialogOk);
  EXPECT_EQ(Call(VTessarkCtrl::kDispCreateDatabase).to_bool(), true);
  plat::store::IniFile file(home().file("data") + "/Gait Lab/Gait Lab.tnf");
  EXPECT_EQ(file.get_string("DATABASE", "DESCRIPTION", ""), "Children's gait");
}

}  // namespace
