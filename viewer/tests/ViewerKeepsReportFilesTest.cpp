// A report made and saved by the authoring program, read in the viewer: whatever the person does
// with the report's text there, the report's folder keeps the files it had, byte for byte.

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <string>

#include "fileio/VDlgLogResult.h"
#include "platform/dlg/DialogDriver.h"
#include "platform/menu/Menu.h"
#include "platform/menu/MenuFlags.h"
#include "platform/ui/Focus.h"
#include "platform/ui/Keys.h"
#include "platform/ui/MessageQueue.h"
#include "platform/ui/Window.h"
#include "resources/OfficeExportResources.h"
#include "resources/strings/ShellStrings.h"
#include "shell/tests/BothProgramsFixture.h"
#include "views/CRichEditCtrl2.h"
#include "views/VPanedWnd.h"
#include "views/VViewText.h"

namespace viewer::test {
namespace {

namespace fs = std::filesystem;

class ViewerKeepsReportFilesTest : public shell::test::BothProgramsFixture {
 protected:
  std::string Folder() const { return home().path() + "/reports/Walk"; }
  static VViewText* TextPane(VValdrinViewerDoc* report) {
    if (report == nullptr) return nullptr;
    for (plat::fw::View* view : report->views()) {
      if (auto* text = dynamic_cast<VViewText*>(view)) return text;
    }
    return nullptr;
  }
  // Every file of the folder with its bytes.
  static std::map<std::string, std::string> FilesOf(const std::string& folder) {
    std::map<std::string, std::string> files;
    for (const fs::directory_entry& entry : fs::directory_iterator(folder)) {
      std::ifstream in(entry.path(), std::ios::binary);
      files[entry.path().filename().string()] =
          std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    }
    return files;
  }
  // The names of the files that differ between the two states of a folder.
  static std::string Changed(const std::map<std::string, std::string>& before,
                             const std::map<std::string, std::string>& after) {
    std::string names;
    for (const auto& [name, bytes] : after) {
      const auto was = before.find(name);
      if (was == before.end() || was->second != bytes) names += " " + name;
    }
    for (const auto& [name, bytes] : before) {
      if (!after.contains(name)) names += " " + name + " (gone)";
    }
    return names;
  }
  // A report with notes in a text pane, made and saved by the authoring program; the files of
  // its folder as the save left them.
  std::map<std::string, std::string> SaveReportWithNotes() {
    StartAuthoring();
    VValdrinViewerDoc* report = OpenReport(Folder());
    EXPECT_NE(report, nullptr);
    if (report == nullptr) return {};
    // The notes in a text pane of their own, as "Add Text Pane" makes it.
    report->NewTextData(true);
    plat::ui::pump_pending();
    VViewText* notes = TextPane(report);
    EXPECT_NE(notes, nullptr);
    if (notes == nullptr) return {};
    TypeInto(*notes, "Knee flexion within normal range");
    EXPECT_TRUE(report->OnSaveDocument(std::string()));
    StopProgram();
    RemoveOpenReportFolder(Folder());
    return FilesOf(Folder());
  }
  // The report opened in the viewer, with words typed into its text pane; the pane, or null.
  VViewText* ViewerTextTypedIn() {
    StartViewer(Folder());
    VViewText* text = TextPane(ActiveReport());
    if (text == nullptr) return nullptr;
    EXPECT_EQ(plat::ui::window_text(text->GetRichEditCtrl2()->handle()),
              "Knee flexion within normal range");
    TypeInto(*text, "typed in the viewer ");
    return text;
  }
  void TypeInto(VViewText& text, const std::string& words) {
    ShowUpwards(text.GetRichEditCtrl2()->handle());
    Input().click(text.GetRichEditCtrl2()->handle(), {5, 5});
    Input().type(words);
    plat::ui::pump_pending();
  }
};

// "Save Text as RTF file" and "Save Text with Link" keep a text in a file of its own in the
// authoring program; in the viewer they are greyed on the Text View menu, and the commands, given
// all the same (twice, there and back), write nothing: words typed in the viewer's text pane stay
// out of the report.
TEST_F(ViewerKeepsReportFilesTest, TheTextPanesSaveCommandsWriteNothingIntoTheReportsFolder) {
  const std::map<std::string, std::string> saved = SaveReportWithNotes();
  VViewText* text = ViewerTextTypedIn();
  ASSERT_NE(text, nullptr);

  VMainFrame& main = *app_->GetMainFrame();
  plat::menu::Menu* bar = plat::ui::window_menu(main.handle());
  ASSERT_NE(bar, nullptr);
  for (const uint32_t id : {VViewText::kCommandSaveAsRtfFile, VViewText::kCommandSaveWithLink}) {
    main.update_menu(*bar);
    const plat::menu::Menu::Location item = bar->find(id);
    ASSERT_TRUE(item) << id;
    EXPECT_NE(item.menu->state(static_cast<uint32_t>(item.position), plat::menu::kByPosition) &
                  plat::menu::kGrayed,
              0u)
        << id;
    for (int n = 0; n < 2; ++n) {
      plat::ui::set_focus(text->GetRichEditCtrl2()->handle());
      main.execute_command(id);
      plat::ui::pump_pending();
    }
    EXPECT_EQ(Changed(saved, FilesOf(Folder())), "") << id;
  }
}

// The text pane removed with the toolbar's "Remove pane" after words were typed in it goes
// without a question and without storing them.
TEST_F(ViewerKeepsReportFilesTest, ATextPaneRemovedStoresNothing) {
  const std::map<std::string, std::string> saved = SaveReportWithNotes();
  VViewText* text = ViewerTextTypedIn();
  ASSERT_NE(text, nullptr);
  ASSERT_TRUE(app_->GetMainFrame()->execute_command(VPanedWnd::kCommandRemovePane));
  Input().click(text->GetRichEditCtrl2()->handle(), {20, 20});
  plat::ui::pump_pending();
  EXPECT_EQ(TextPane(ActiveReport()), nullptr) << "the pane is still there";
  EXPECT_EQ(Changed(saved, FilesOf(Folder())), "");
}

// A text kept in a file of its own whose file was cut short (a copy or a save of it that did not
// end, so that its groups are never closed) shows in both programs the words the file holds, as
// a rich-edit control reads such a text, where the pane stood empty without a word; the words
// typed after them in the authoring program are saved with them, and the report opens with both.
TEST_F(ViewerKeepsReportFilesTest, ATextFileCutShortShowsTheWordsItHolds) {
  const std::map<std::string, std::string> saved = SaveReportWithNotes();
  const std::string file = "Text Pane 1.rtf";
  ASSERT_TRUE(saved.contains(file));
  const std::string whole = saved.at(file);
  const size_t words = whole.find("Knee flexion");
  ASSERT_NE(words, std::string::npos);
  const struct {
    const char* what;
    std::string bytes;
    std::string shown;
  } cuts[] = {
      {"its last brace", whole.substr(0, whole.rfind('}')), "Knee flexion within normal range"},
      {"in its words", whole.substr(0, words + 16), "Knee flexion wit"},
      {"written over as plain text", "Knee flexion within normal range",
       "Knee flexion within normal range"},
  };
  for (const auto& cut : cuts) {
    SCOPED_TRACE(cut.what);
    std::ofstream(Folder() + "/" + file, std::ios::binary | std::ios::trunc) << cut.bytes;
    StartViewer(Folder());
    VViewText* text = TextPane(ActiveReport());
    ASSERT_NE(text, nullptr);
    EXPECT_EQ(plat::ui::window_text(text->GetRichEditCtrl2()->handle()), cut.shown);
    StopProgram();

    StartAuthoring();
    VValdrinViewerDoc* report = OpenReport(Folder());
    ASSERT_NE(report, nullptr);
    text = TextPane(report);
    ASSERT_NE(text, nullptr);
    EXPECT_EQ(plat::ui::window_text(text->GetRichEditCtrl2()->handle()), cut.shown);
    EXPECT_EQ(report->GetModified(), 0);
    Input().click(text->GetRichEditCtrl2()->handle(), {5, 5});
    Input().chord(plat::ui::vk::kControl, plat::ui::vk::kEnd);
    Input().type(" - seen again");
    plat::ui::pump_pending();
    EXPECT_TRUE(report->OnSaveDocument(std::string()));
    StopProgram();

    StartAuthoring();
    report = OpenReport(Folder());
    ASSERT_NE(report, nullptr);
    text = TextPane(report);
    ASSERT_NE(text, nullptr);
    EXPECT_EQ(plat::ui::window_text(text->GetRichEditCtrl2()->handle()),
              cut.shown + " - seen again");
    StopProgram();
    RemoveOpenReportFolder(Folder());
  }
}

// A text kept in a file of its own whose file is damaged inside (it opens as rich text, but no
// reader takes what follows) is said in both programs, naming the file, and "Last Error" gives
// that reason; a save writes nothing over the file while the pane holds nothing typed, and the
// person's typing takes its place only once its bytes are kept beside it. The pane stood empty
// without a word, "Last Error" said the file was not found, and a save after typing wrote over
// the file, so that whatever it held was lost.
TEST_F(ViewerKeepsReportFilesTest, ATextFileDamagedInsideIsSaidAndItsBytesKept) {
  const std::map<std::string, std::string> saved = SaveReportWithNotes();
  const std::string path = Folder() + "/Text Pane 1.rtf";
  const std::string kept = Folder() + "/Text Pane 1 (unreadable).rtf";
  ASSERT_TRUE(saved.contains("Text Pane 1.rtf"));
  std::string garbage;
  for (int i = 0; i < 200; ++i) garbage += std::string("\x00\x7b\xff\x13\x7b\x80", 6);
  const struct {
    const char* what;
    std::string bytes;
  } damages[] = {
      {"groups nested deeper than a reader goes",
       "{\\rtf1\\ansi Knee flexion" + std::string(300, '{') + "x" + std::string(301, '}')},
      {"binary bytes after the header", "{\\rtf1\\ansi\\deff0 " + garbage + "}"},
  };
  for (const auto& damage : damages) {
    SCOPED_TRACE(damage.what);
    std::ofstream(path, std::ios::binary | std::ios::trunc) << damage.bytes;
    const std::map<std::string, std::string> damaged = FilesOf(Folder());

    // The viewer says so and shows the pane empty.
    prompts().expect_message_box(resources::ids::kShellTextFileUnreadable).with_text(path);
    StartViewer(Folder());
    ASSERT_TRUE(prompts().verify());
    VViewText* text = TextPane(ActiveReport());
    ASSERT_NE(text, nullptr);
    EXPECT_EQ(plat::ui::window_text(text->GetRichEditCtrl2()->handle()), "");
    StopProgram();
    EXPECT_EQ(Changed(damaged, FilesOf(Folder())), "");

    // So does the authoring program, and its "Last Error" gives the reason.
    StartAuthoring();
    prompts().expect_message_box(resources::ids::kShellTextFileUnreadable).with_text(path);
    VValdrinViewerDoc* report = OpenReport(Folder());
    ASSERT_NE(report, nullptr);
    ASSERT_TRUE(prompts().verify());
    text = TextPane(report);
    ASSERT_NE(text, nullptr);
    EXPECT_EQ(plat::ui::window_text(text->GetRichEditCtrl2()->handle()), "");
    prompts().expect_dialog(VDlgLogResult::kTemplateId).drive([&](plat::dlg::DialogDriver& log) {
      const std::string reason = log.text(resources::ids::kLogText);
      EXPECT_NE(reason.find(path), std::string::npos) << reason;
      EXPECT_NE(reason.find("no rich text that can be shown"), std::string::npos) << reason;
      EXPECT_EQ(reason.find("not found"), std::string::npos) << reason;
    });
    ASSERT_TRUE(Command(VValdrinViewerDoc::kCommandLastError));
    ASSERT_TRUE(prompts().verify());

    // A save with nothing typed leaves the file as it is.
    ASSERT_TRUE(Command(plat::fw::cmd::kFileSave));
    EXPECT_EQ(FilesOf(Folder()).at("Text Pane 1.rtf"), damage.bytes);
    EXPECT_FALSE(fs::exists(kept));

    // Typing saved takes the file's place; the person is told where its bytes are kept.
    TypeInto(*text, "Seen again");
    prompts().expect_message_box(resources::ids::kShellTextFileKeptAside).with_text(kept);
    ASSERT_TRUE(Command(plat::fw::cmd::kFileSave));
    ASSERT_TRUE(prompts().verify());
    std::map<std::string, std::string> files = FilesOf(Folder());
    ASSERT_TRUE(files.contains("Text Pane 1 (unreadable).rtf"));
    EXPECT_EQ(files.at("Text Pane 1 (unreadable).rtf"), damage.bytes);
    EXPECT_NE(files.at("Text Pane 1.rtf").find("Seen again"), std::string::npos);
    // A second save writes the text again without keeping another copy.
    Input().click(text->GetRichEditCtrl2()->handle(), {5, 5});
    Input().chord(plat::ui::vk::kControl, plat::ui::vk::kEnd);
    Input().type(" and again");
    plat::ui::pump_pending();
    ASSERT_TRUE(Command(plat::fw::cmd::kFileSave));
    files = FilesOf(Folder());
    EXPECT_FALSE(files.contains("Text Pane 1 (unreadable 2).rtf"));
    EXPECT_EQ(files.at("Text Pane 1 (unreadable).rtf"), damage.bytes);
    StopProgram();
    RemoveOpenReportFolder(Folder());

    // The report opens with the typing, and without a word.
    StartAuthoring();
    report = OpenReport(Folder());
    ASSERT_NE(report, nullptr);
    text = TextPane(report);
    ASSERT_NE(text, nullptr);
    EXPECT_EQ(plat::ui::window_text(text->GetRichEditCtrl2()->handle()), "Seen again and again");
    StopProgram();
    RemoveOpenReportFolder(Folder());
    fs::remove(kept);
  }
}

}  // namespace
}  // namespace viewer::test
