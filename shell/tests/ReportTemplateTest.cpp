// Templates through the authoring program's menus: "Save As &Template..." writes a report with
// the trials the person marks as placeholders; "Ne&w... (Template)" makes a new report from it,
// with the template's texts in the new folder. A template whose text names would leave the new
// report's folder is refused, and nothing is written outside it.

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>
#include <vector>

#include "datamodel/VDataRTF.h"
#include "datamodel/VDataTimeSeries.h"
#include "datamodel/VElementType.h"
#include "datamodel/VTreeNode.h"
#include "datamodel/VVisual.h"
#include "drawing/VVisualGraphCache.h"
#include "fileio/VFileManager.h"
#include "fileio/VInterfaceFileDocuments.h"
#include "foundation/IStreamView.h"
#include "foundation/VObjectStreamerIOStream.h"
#include "platform/ctl/ListView.h"
#include "platform/ctl/TreeView.h"
#include "platform/dlg/Dialog.h"
#include "platform/dlg/DialogDriver.h"
#include "platform/fw/Application.h"
#include "platform/fw/FrameWnd.h"
#include "platform/gfx/ImageList.h"
#include "platform/testkit/TestData.h"
#include "platform/ui/Input.h"
#include "platform/ui/MessageQueue.h"
#include "platform/ui/Window.h"
#include "platform/ui/WindowIcon.h"
#include "prefs/templates/VDlgPlaceholder.h"
#include "prefs/templates/VDlgTemplateSetup.h"
#include "prefs/templates/VDlgTessarkRule.h"
#include "prefstore/VPreferences.h"
#include "resources/DataDialogs.h"
#include "resources/ReportExportResources.h"
#include "shell/VActiveFrameResource.h"
#include "shell/VMainFrame.h"
#include "shell/VReportFrame.h"
#include "shell/VValdrinAuthorApp.h"
#include "shell/VValdrinViewerDoc.h"
#include "shell/testing/PlaceholderDialog.h"
#include "shell/tests/ShellTest.h"
#include "views/CRichEditCtrl2.h"
#include "views/VHyperlinkRegister.h"
#include "views/VPanedWnd.h"
#include "views/VSplitPaneView.h"
#include "views/VTextField.h"
#include "views/VViewText.h"
#include "views/VVisualTarget.h"

namespace shell::test {
namespace {

namespace fs = std::filesystem;
namespace ids = resources::ids;

class ReportTemplateTest : public ShellTest {
 protected:
  void SetUp() override {
    ShellTest::SetUp();
    templates_ = home().path() + "/templates";
    fs::create_directories(home().path() + "/reports");
    fs::create_directories(templates_);
    start_app();
    VPreferences::Instance().template_directory = templates_;
  }

  VValdrinViewerDoc* active() { return GetActiveFrameResource().GetActiveDocument(); }

  // The sample walk imported into the active report through Import File, one copy a name, each
  // copy a file of that name.
  void import_trials(const std::vector<std::string>& names) {
    std::vector<std::string> paths;
    for (const std::string& name : names) {
      paths.push_back(home().path() + "/trials/" + name);
      fs::create_directories(fs::path(paths.back()).parent_path());
      fs::copy_file(plat::testkit::test_data_path("c3d/Eb015pi.c3d"), paths.back(),
                    fs::copy_options::overwrite_existing);
    }
    prompts().expect_file_open().pick_files(paths);
    EXPECT_TRUE(choose(VFileManager::kCommandImportFile));
    plat::ui::pump_pending();
  }

  // A report with two imported trials and two texts, each with its file in the report folder.
  VValdrinViewerDoc& make_report(const std::string& folder) {
    expect_folder_dialog(folder, "New Report", true);
    EXPECT_TRUE(choose(plat::fw::cmd::kFileNew));
    VValdrinViewerDoc* report = active();
    EXPECT_NE(report, nullptr);
    import_trials({"Walk 1.c3d", "Walk 2.c3d"});
    VDataRTF* main_text = report->GetReportTextData();
    EXPECT_NE(main_text, nullptr);
    VRef<VDataRTF> notes = MakeRef<VDataRTF>();
    notes->SetName("Notes.rtf");
    report->GetRoot()->FindNodeOfType(element_type::kTextFiles)->AddData(notes.get());
    write_file(folder + "/" + report->GetReportName() + ".rtf", "{\\rtf1 report text}");
    write_file(folder + "/Notes.rtf", "{\\rtf1 notes}");
    return *report;
  }

  // Save As Template with the person marking the first trial as a placeholder.
  void save_as_template(const std::string& path) {
    const bool there = std::filesystem::exists(path);
    prompts().expect_file_save().with_filter("Template Files (*.tpl)|*.tpl||").pick_file(path);
    if (there) {
      prompts()
          .expect_message_box()
          .with_text("Do you want to replace it?")
          .answer(plat::prompt::kAnswerYes);
    }
    prompts()
        .expect_dialog(VDlgPlaceholder::kTemplateId)
        .drive([](plat::dlg::DialogDriver& dialog) { click_box(dialog, "Walk 1.c3d (File 1)"); })
        .answer(plat::dlg::kIdOk);
    EXPECT_TRUE(choose(VValdrinViewerDoc::kCmdSaveAsTemplate));
  }

  static uintptr_t find_item(plat::dlg::DialogDriver& dialog, const std::string& text) {
    return testing::FindPlaceholderItem(dialog, text);
  }
  static void click_box(plat::dlg::DialogDriver& dialog, const std::string& text) {
    testing::ClickPlaceholderBox(dialog, text);
  }
  static void select_item(plat::dlg::DialogDriver& dialog, const std::string& text) {
    testing::SelectPlaceholderItem(dialog, text);
  }

  // Writes a template whose text entries carry the names.
  static void write_template(const std::string& path, const std::vector<std::string>& names) {
    VValdrinViewerDoc data;
    data.GetReportTextData();
    std::ofstream file(path, std::ios::binary | std::ios::trunc);
    VObjectStreamerIOStream writer(file, &data, nullptr, 0, std::string());
    writer.WriteInt(static_cast<int32_t>(names.size()));
    for (const std::string& name : names) {
      writer.WriteString(name);
      if (!name.empty()) writer.WriteBuffer({'{', '}'});
    }
    data.GetHyperlinkRegister()->Save(writer);
    data.Write(writer);
    writer.Flush();
  }

  // The data objects of the folder and every folder below it.
  static int32_t count_data(const VTreeNode& folder) {
    int32_t count = folder.GetDataCount();
    for (int32_t i = 0; i < folder.GetChildCount(); ++i) count += count_data(*folder.GetChild(i));
    return count;
  }

  std::string templates_;
};

TEST_F(ReportTemplateTest, AReportBecomesATemplateAndANewReportIsMadeFromIt) {
  VValdrinViewerDoc& report = make_report(home().path() + "/reports/Walk");
  // The report's frame shows the program's icon.
  ASSERT_NE(report.GetFrame(), nullptr);
  EXPECT_EQ(plat::ui::window_icon(report.GetFrame()->handle(), false), &app_->GetIcon());
  const std::string path = templates_ + "/Gait.tpl";
  const mode_t mask = ::umask(022);
  save_as_template(path);
  ASSERT_TRUE(fs::exists(path));
  // A new template is readable as the person's other files are (a lab shares its templates); one
  // it replaces keeps its permissions.
  EXPECT_EQ(fs::status(path).permissions(), fs::perms(0644));
  fs::permissions(path, fs::perms(0640));
  save_as_template(path);
  EXPECT_EQ(fs::status(path).permissions(), fs::perms(0640));
  ::umask(mask);
  // The report keeps its names and is saved; the placeholder was the template's only.
  EXPECT_EQ(report.GetRoot()->GetChild(0)->GetName(false), "Walk 1.c3d");
  EXPECT_EQ(report.GetModified(), 0);
  EXPECT_FALSE(report.GetRoot()->GetChild(0)->IsPlaceholder(false));

  // A new report from the template, in a folder of its own.
  prompts().expect_file_open().with_filter("Template Files (*.tpl)|*.tpl||").pick_file(path);
  const std::string folder = home().path() + "/reports/Run";
  expect_folder_dialog(folder, "New Report", true);
  EXPECT_TRUE(choose(VValdrinAuthorApp::kCmdNewFromTemplate));
  VValdrinViewerDoc* made = active();
  ASSERT_NE(made, nullptr);
  ASSERT_NE(made, &report);
  EXPECT_EQ(made->GetReportFolder(), folder);
  // The first text is the new report's own; the others keep their names.
  EXPECT_EQ(read_file(folder + "/Run.rtf"), "{\\rtf1 report text}");
  EXPECT_EQ(read_file(folder + "/Notes.rtf"), "{\\rtf1 notes}");
  VTreeNode* root = made->GetRoot();
  ASSERT_NE(root, nullptr);
  EXPECT_EQ(root->GetName(false), "Run");
  std::vector<VTreeNode*> trials;
  root->CollectNodesOfType(element_type::kFile, trials);
  ASSERT_EQ(trials.size(), 2u);
  EXPECT_TRUE(trials[0]->IsPlaceholder(false));
  EXPECT_FALSE(trials[1]->IsPlaceholder(false));
  VTreeNode* texts = root->FindNodeOfType(element_type::kTextFiles);
  ASSERT_NE(texts, nullptr);
  ASSERT_EQ(texts->GetDataCount(), 2);
  EXPECT_EQ(texts->GetData(0)->GetName(false), "Run.rtf");
}

// The placeholder tree shows each folder with its element type's images from the main frame.
TEST_F(ReportTemplateTest, ThePlaceholderTreeShowsTheFoldersImages) {
  make_report(home().path() + "/reports/Gait");
  prompts()
      .expect_file_save()
      .with_filter("Template Files (*.tpl)|*.tpl||")
      .pick_file(templates_ + "/Gait.tpl");
  const plat::gfx::ImageList* frame_images = app_->GetMainFrame()->GetElementImages();
  ASSERT_NE(frame_images, nullptr);
  prompts()
      .expect_dialog(VDlgPlaceholder::kTemplateId)
      .drive([frame_images](plat::dlg::DialogDriver& dialog) {
        namespace ctl = plat::ctl;
        const plat::Handle tree = dialog.control(VDlgPlaceholder::kTreeControl);
        EXPECT_EQ(reinterpret_cast<const plat::gfx::ImageList*>(plat::ui::send_message(
                      tree, ctl::tvm::kGetImageList, ctl::tvsil::kNormal, 0)),
                  frame_images);
        const uintptr_t trial = find_item(dialog, "Walk 1.c3d (File 1)");
        ASSERT_NE(trial, 0u);
        ctl::TreeItem record;
        record.mask = ctl::tvif::kImage | ctl::tvif::kSelectedImage;
        record.item = trial;
        plat::ui::send_message(tree, ctl::tvm::kGetItem, 0,
                               reinterpret_cast<plat::ui::LParam>(&record));
        EXPECT_EQ(record.image, 2 * static_cast<int32_t>(element_type::kFile));
        EXPECT_EQ(record.selected_image, 2 * static_cast<int32_t>(element_type::kFile) + 1);
      })
      .cancel();
  choose(VValdrinViewerDoc::kCmdSaveAsTemplate);
  EXPECT_FALSE(fs::exists(templates_ + "/Gait.tpl"));
}

TEST_F(ReportTemplateTest, ATextFieldGoesIntoTheTemplateAsItsPlaceholder) {
  VValdrinViewerDoc& report = make_report(home().path() + "/reports/Walk");
  // The text pane shows the report's own text, from its file.
  report.AddTextData(VRef<VDataRTF>(report.GetReportTextData()), true);
  VViewText* pane = report.GetTextView();
  ASSERT_NE(pane, nullptr);
  ASSERT_EQ(pane->GetTextData(), report.GetReportTextData());
  // A field showing the second trial's name at the end of the text.
  VTreeNode* trial = report.GetRoot()->GetChild(1);
  ASSERT_NE(trial, nullptr);
  pane->SetCaretPosition(-1);
  auto field = std::make_unique<VTextField>(&report, trial->GetPath(true, 0));
  ASSERT_TRUE(field->CheckName("trial"));
  (void)field.release();
  const std::string shown = plat::ui::window_text(pane->GetRichEditCtrl2()->handle());
  ASSERT_NE(shown.find("Walk 2.c3d"), std::string::npos) << shown;

  const std::string path = templates_ + "/Fields.tpl";
  save_as_template(path);
  // The report's text shows the field's value again.
  pane = report.GetTextView();
  ASSERT_NE(pane, nullptr);
  EXPECT_EQ(plat::ui::window_text(pane->GetRichEditCtrl2()->handle()).find("<Walk 2.c3d>"),
            std::string::npos);
  EXPECT_FALSE(pane->IsTextModified());

  // The new report's own text holds the placeholder; the other text is copied as it was.
  prompts().expect_file_open().pick_file(path);
  const std::string folder = home().path() + "/reports/Run";
  expect_folder_dialog(folder, "New Report", true);
  EXPECT_TRUE(choose(VValdrinAuthorApp::kCmdNewFromTemplate));
  EXPECT_NE(read_file(folder + "/Run.rtf").find("<Walk 2.c3d>"), std::string::npos);
  EXPECT_EQ(read_file(folder + "/Notes.rtf"), "{\\rtf1 notes}");
  // The new report's text pane shows its own text from its file.
  VValdrinViewerDoc* made = active();
  ASSERT_NE(made, nullptr);
  ASSERT_NE(made->GetTextView(), nullptr);
  EXPECT_EQ(made->GetTextView()->GetTextData()->GetName(false), "Run.rtf");
  EXPECT_NE(
      plat::ui::window_text(made->GetTextView()->GetRichEditCtrl2()->handle()).find("report text"),
      std::string::npos);
}

TEST_F(ReportTemplateTest, PlaceholdersTakeUniqueNamesAndImportRules) {
  VValdrinViewerDoc& report = make_report(home().path() + "/reports/Walk");
  const std::string path = templates_ + "/Named.tpl";
  prompts().expect_file_save().pick_file(path);
  prompts()
      .expect_dialog(VDlgPlaceholder::kTemplateId)
      .drive([](plat::dlg::DialogDriver& dialog) {
        // The report's own text has no box; the other text has.
        click_box(dialog, "Walk 1.c3d (File 1)");
        select_item(dialog, "Walk 1.c3d (File 1)");
        EXPECT_TRUE(dialog.is_enabled(VDlgPlaceholder::kNameEdit));
        EXPECT_TRUE(dialog.is_enabled(VDlgPlaceholder::kAddRule));
        // A name in use is refused and the old one comes back; an empty one too.
        EXPECT_TRUE(dialog.set_text(VDlgPlaceholder::kNameEdit, "Walk 2.c3d"));
        select_item(dialog, "Walk 2.c3d (File 2)");
        select_item(dialog, "Walk 1.c3d (File 1)");
        EXPECT_EQ(dialog.text(VDlgPlaceholder::kNameEdit), "File 1");
        EXPECT_TRUE(dialog.set_text(VDlgPlaceholder::kNameEdit, "Left Walk"));
        EXPECT_TRUE(dialog.click(VDlgPlaceholder::kAddRule));
        EXPECT_EQ(plat::ui::send_message(dialog.control(VDlgPlaceholder::kRulesList),
                                         plat::ctl::lvm::kGetItemCount, 0, 0),
                  1);
        // Unchecked, the item offers nothing to edit.
        select_item(dialog, "Walk 2.c3d (File 2)");
        EXPECT_FALSE(dialog.is_enabled(VDlgPlaceholder::kNameEdit));
        EXPECT_FALSE(dialog.is_enabled(VDlgPlaceholder::kAddRule));
      })
      .answer(plat::dlg::kIdOk);
  prompts()
      .expect_message_box(resources::ids::kPlaceholderNameInUse)
      .with_text("Walk 2.c3d")
      .answer(plat::prompt::kAnswerOk);
  prompts()
      .expect_dialog(VDlgTessarkRule::kTemplateId)
      .with_caption("Add Tessark Rule")
      .drive([](plat::dlg::DialogDriver& dialog) {
        EXPECT_EQ(dialog.text(VDlgTessarkRule::kFieldControl), "DESCRIPTION");
        EXPECT_EQ(dialog.text(VDlgTessarkRule::kValueControl), "Left Walk");
        EXPECT_TRUE(dialog.set_text(VDlgTessarkRule::kValueControl, ""));
        EXPECT_TRUE(dialog.click(plat::dlg::kIdOk));
        EXPECT_TRUE(dialog.is_open());
        EXPECT_TRUE(dialog.set_text(VDlgTessarkRule::kValueControl, "Left;Both"));
        EXPECT_TRUE(dialog.click(plat::dlg::kIdOk));
      });
  prompts().expect_message_box(resources::ids::kTessarkRuleIncomplete);
  EXPECT_TRUE(choose(VValdrinViewerDoc::kCmdSaveAsTemplate));
  ASSERT_TRUE(fs::exists(path));
  VTreeNode* walk = report.GetRoot()->GetChild(0);
  EXPECT_FALSE(walk->IsPlaceholder(false));
  EXPECT_FALSE(report.GetRoot()->GetChild(1)->IsPlaceholder(false));
  // The report keeps its own names; the rule stays with the folder.
  EXPECT_EQ(walk->GetName(false), "Walk 1.c3d");
  ASSERT_EQ(walk->GetInfoAttributes().count("DESCRIPTION"), 1u);
  EXPECT_EQ(walk->GetInfoAttributes().at("DESCRIPTION"), "Left;Both");
}

TEST_F(ReportTemplateTest, AFolderWhoseImporterNeedsItMustBeAPlaceholder) {
  VValdrinViewerDoc& report = make_report(home().path() + "/reports/Walk");
  // The second trial's data came in with a text document: only a new import brings it back.
  report.GetRoot()->GetChild(1)->SetFileInterface(std::make_unique<VInterfaceFileRTF>());
  const std::string path = templates_ + "/Checked.tpl";
  prompts().expect_file_save().pick_file(path);
  prompts().expect_dialog(VDlgPlaceholder::kTemplateId).drive([](plat::dlg::DialogDriver& dialog) {
    click_box(dialog, "Walk 1.c3d (File 1)");
    EXPECT_TRUE(dialog.click(plat::dlg::kIdOk));
    EXPECT_TRUE(dialog.is_open());
    click_box(dialog, "Walk 2.c3d (File 2)");
    EXPECT_TRUE(dialog.click(plat::dlg::kIdOk));
  });
  prompts()
      .expect_message_box()
      .with_text("MUST be placeholders in a template:\r\nWalk 2.c3d")
      .answer(plat::prompt::kAnswerOk);
  EXPECT_TRUE(choose(VValdrinViewerDoc::kCmdSaveAsTemplate));
  EXPECT_TRUE(fs::exists(path));
  EXPECT_FALSE(report.GetRoot()->GetChild(1)->IsPlaceholder(false));
}

// The placeholders the person marks hold for the template only: the report's trial keeps its
// data through the next save and comes back whole. A folder that was a placeholder before (a
// report made from a template, not yet filled) stays one.
TEST_F(ReportTemplateTest, SavingAsATemplateLeavesTheReportsTrialsWhole) {
  const std::string folder = home().path() + "/reports/Walk";
  VValdrinViewerDoc& report = make_report(folder);
  VTreeNode* trial = import_trial(SampleC3D());
  ASSERT_NE(trial, nullptr);
  report.GetRoot()->GetChild(1)->SetPlaceholder(1, true);
  const int32_t folders = trial->GetChildCount();
  const int32_t data = count_data(*trial);
  ASSERT_GT(data, 0);
  const std::string shown = trial->GetDisplayName() + " (" + trial->GetDescriptionText() + ")";
  int32_t at = 0;
  while (at < report.GetRoot()->GetChildCount() && report.GetRoot()->GetChild(at) != trial) ++at;
  ASSERT_TRUE(app_->GetMainFrame()->execute_command(plat::fw::cmd::kFileSave));
  const auto saved_size = fs::file_size(folder + "/Walk.dat");

  prompts().expect_file_save().pick_file(templates_ + "/Walk.tpl");
  prompts()
      .expect_dialog(VDlgPlaceholder::kTemplateId)
      .drive([&shown](plat::dlg::DialogDriver& dialog) { click_box(dialog, shown); })
      .answer(plat::dlg::kIdOk);
  EXPECT_TRUE(choose(VValdrinViewerDoc::kCmdSaveAsTemplate));
  EXPECT_FALSE(trial->IsPlaceholder(true));
  EXPECT_TRUE(report.GetRoot()->GetChild(1)->IsPlaceholder(false));

  // Save again, close and open the report as it is on disk.
  report.SetModified(1);
  ASSERT_TRUE(app_->GetMainFrame()->execute_command(plat::fw::cmd::kFileSave));
  EXPECT_GE(fs::file_size(folder + "/Walk.dat"), saved_size);
  ASSERT_TRUE(app_->GetMainFrame()->execute_command(plat::fw::cmd::kFileClose));
  plat::ui::pump_pending();
  ASSERT_NE(app_->open_document_file(folder), nullptr);
  plat::ui::pump_pending();
  VValdrinViewerDoc* reopened = active();
  ASSERT_NE(reopened, nullptr);
  VTreeNode* root = reopened->GetRoot();
  ASSERT_LT(at, root->GetChildCount());
  VTreeNode* loaded = root->GetChild(at);
  EXPECT_FALSE(loaded->IsPlaceholder(true));
  EXPECT_EQ(loaded->GetChildCount(), folders);
  EXPECT_EQ(count_data(*loaded), data);
  EXPECT_TRUE(root->GetChild(1)->IsPlaceholder(false));
}

TEST_F(ReportTemplateTest, ATemplateThatCannotBeReadIsSaidAndAnotherIsAskedFor) {
  const std::string missing = templates_ + "/Missing.tpl";
  prompts()
      .expect_message_box(ids::kTemplateNotFound)
      .with_text(missing)
      .answer(plat::prompt::kAnswerOk);
  prompts().expect_file_open().cancel();
  app_->NewFromTemplateFile(missing);
  EXPECT_EQ(active(), nullptr);
}

TEST_F(ReportTemplateTest, TextNamesThatLeaveTheReportFolderAreRefused) {
  const std::string outside = home().path() + "/reports";
  const std::string hostile[] = {"../escaped.rtf", "..\\escaped.rtf", outside + "/escaped.rtf",
                                 "sub/escaped.rtf", ".."};
  int n = 0;
  for (const std::string& name : hostile) {
    const std::string path = templates_ + "/Hostile" + std::to_string(n) + ".tpl";
    write_template(path, {"first.rtf", name});
    const std::string folder = outside + "/New" + std::to_string(n++);
    expect_folder_dialog(folder, "New Report", true);
    prompts()
        .expect_message_box(ids::kTemplateTextNameRefused)
        .with_text(name)
        .answer(plat::prompt::kAnswerOk);
    app_->NewFromTemplateFile(path);
    plat::ui::pump_pending();
    // Nothing was written for the template outside the new folder, nor into it.
    EXPECT_FALSE(fs::exists(outside + "/escaped.rtf")) << name;
    EXPECT_FALSE(fs::exists(folder + "/escaped.rtf")) << name;
    EXPECT_FALSE(fs::exists(folder + "/New" + std::to_string(n - 1) + ".rtf")) << name;
  }
  EXPECT_FALSE(fs::exists(home().path() + "/escaped.rtf"));
  // None of the refused reports stays open: their folders are free for another try.
  EXPECT_TRUE(GetOpenReportFolders().empty());

  // A plain name with a shell's characters is only a name, inside the folder.
  const std::string path = templates_ + "/Plain.tpl";
  write_template(path, {"first.rtf", "a $(b);|&.rtf"});
  const std::string folder = outside + "/Plain";
  expect_folder_dialog(folder, "New Report", true);
  app_->NewFromTemplateFile(path);
  plat::ui::pump_pending();
  EXPECT_TRUE(fs::exists(folder + "/Plain.rtf"));
  EXPECT_TRUE(fs::exists(folder + "/a $(b);|&.rtf"));
}

TEST_F(ReportTemplateTest, ATextFileThatIsThereAlreadyIsNotWrittenOver) {
  const std::string path = templates_ + "/Two.tpl";
  write_template(path, {"first.rtf", "Notes.rtf"});
  const std::string folder = home().path() + "/reports/Kept";
  write_file(folder + "/Notes.rtf", "the person's notes");
  expect_folder_dialog(folder, "New Report", true);
  prompts()
      .expect_message_box()
      .with_text("Could not create text pane!")
      .answer(plat::prompt::kAnswerOk);
  app_->NewFromTemplateFile(path);
  plat::ui::pump_pending();
  EXPECT_EQ(read_file(folder + "/Notes.rtf"), "the person's notes");
  // The text file the template had begun to write is gone again.
  EXPECT_FALSE(fs::exists(folder + "/Kept.rtf"));

  // A template cut short leaves no text file behind either.
  const std::string cut = templates_ + "/Cut.tpl";
  std::string bytes = read_file(path);
  bytes.resize(bytes.size() / 2);
  write_file(cut, bytes);
  const std::string other = home().path() + "/reports/Cut";
  expect_folder_dialog(other, "New Report", true);
  prompts().expect_message_box().with_text("Streaming error").answer(plat::prompt::kAnswerOk);
  app_->NewFromTemplateFile(cut);
  plat::ui::pump_pending();
  EXPECT_TRUE(fs::is_empty(other));
  EXPECT_TRUE(GetOpenReportFolders().empty());
}

TEST_F(ReportTemplateTest, TemplateSetupKeepsTheRulesTheDialogEdits) {
  const std::string chosen = templates_ + "/Two trials.tpl";
  write_file(chosen, "");
  prompts()
      .expect_dialog(VDlgTemplateSetup::kTemplateId)
      .drive([](plat::dlg::DialogDriver& dialog) {
        namespace lv = plat::ctl;
        const plat::Handle list = dialog.control(ids::kTemplateSetupList);
        EXPECT_EQ(plat::ui::send_message(list, lv::lvm::kGetItemCount, 0, 0), 0);
        // Remove and Edit without a selected row do nothing.
        EXPECT_TRUE(dialog.click(ids::kTemplateSetupRemove));
        EXPECT_TRUE(dialog.click(ids::kTemplateSetupEdit));
        EXPECT_TRUE(dialog.click(ids::kTemplateSetupAdd));
        EXPECT_TRUE(dialog.click(ids::kTemplateSetupAdd));
        EXPECT_EQ(plat::ui::send_message(list, lv::lvm::kGetItemCount, 0, 0), 2);
        // The person selects the second row.
        lv::ListItemRecord state;
        state.state = lv::lvis::kSelected | lv::lvis::kFocused;
        state.state_mask = lv::lvis::kSelected | lv::lvis::kFocused;
        plat::ui::send_message(list, lv::lvm::kSetItemState, 1,
                               reinterpret_cast<plat::ui::LParam>(&state));
        EXPECT_TRUE(dialog.click(ids::kTemplateSetupEdit));
      })
      .answer(plat::dlg::kIdOk);
  prompts().expect_file_open().with_filter("Template Files (*.tpl)|*.tpl||").pick_file(chosen);
  EXPECT_TRUE(choose(VValdrinAuthorApp::kCmdTemplateSetup));
  EXPECT_EQ(read_file(program_folder() + "/ValdrinAutoTemplateSetup.ini"),
            "1 \n2 " + chosen + "\n");
  EXPECT_EQ(VDlgTemplateSetup::GetTemplateForCount(2), chosen);
  EXPECT_EQ(VDlgTemplateSetup::GetTemplateForCount(1), "");
}

TEST_F(ReportTemplateTest, TheRulesAnswerTheFirstTemplateForANumberOfTrials) {
  EXPECT_EQ(VDlgTemplateSetup::GetTemplateForCount(1), "") << "no rules file";
  write_file(program_folder() + "/ValdrinAutoTemplateSetup.ini",
             "1 /t/one.tpl\n2 /t/two a.tpl\n2 /t/two b.tpl\nnot a rule\n  3 /t/three.tpl\n"
             "99999999999 /t/huge.tpl\n4\t /t/four.tpl\r\n");
  const std::pair<int32_t, std::string> cases[] = {
      {1, "/t/one.tpl"}, {2, "/t/two a.tpl"}, {3, ""}, {4, "/t/four.tpl"}, {5, ""}, {0, ""}};
  for (const auto& [count, path] : cases)
    EXPECT_EQ(VDlgTemplateSetup::GetTemplateForCount(count), path) << count;
  const std::vector<VDlgTemplateSetup::SRule> rules = VDlgTemplateSetup::ReadRules();
  ASSERT_EQ(rules.size(), 4u);
  // Written back, the paths stay whole.
  ASSERT_TRUE(VDlgTemplateSetup::WriteRules(rules));
  EXPECT_EQ(VDlgTemplateSetup::ReadRules(), rules);
  // The person's other program writing the rules at the same moment has its file in the making
  // beside them: this write leaves it alone.
  const std::string others = program_folder() + "/ValdrinAutoTemplateSetup.ini.new";
  write_file(others, "1 /other/one.tpl\n");
  ASSERT_TRUE(VDlgTemplateSetup::WriteRules(rules));
  EXPECT_EQ(VDlgTemplateSetup::ReadRules(), rules);
  EXPECT_EQ(read_file(others), "1 /other/one.tpl\n");
}

// The graphs a tree of visuals holds.
int32_t CountGraphs(VVisual* visual) {
  if (visual == nullptr) return 0;
  int32_t count = dynamic_cast<VVisualGraphCache*>(visual) != nullptr ? 1 : 0;
  for (int32_t i = 0; i < visual->GetChildCount(); ++i) count += CountGraphs(visual->ChildAt(i));
  return count;
}

// What a report's frame shows: per pane its tabs' views, a graph view with its number of graphs.
std::vector<std::string> PanesOf(VValdrinViewerDoc& report) {
  std::vector<std::string> shown;
  VPanedWndFrame* frame = report.GetFrame();
  if (frame == nullptr || frame->GetPaneWindow() == nullptr ||
      frame->GetPaneWindow()->GetRoot() == nullptr)
    return shown;
  std::vector<VSplitPaneBase*> panes;
  frame->GetPaneWindow()->GetRoot()->CollectPanes(panes);
  for (VSplitPaneBase* pane : panes) {
    std::string tabs;
    for (const STabItem& tab : static_cast<VSplitPaneView*>(pane)->GetTabs()) {
      auto* view = dynamic_cast<IStreamView*>(tab.view);
      tabs += view != nullptr ? view->GetRuntimeClassName() : std::string("?");
      if (auto* target = dynamic_cast<VVisualTarget*>(tab.view);
          target != nullptr && target->GetViewKind() == VVisualTarget::kKindGraph)
        tabs += " of " + std::to_string(CountGraphs(target->GetRootVisual())) + " graphs";
      tabs += "; ";
    }
    shown.push_back(tabs);
  }
  return shown;
}

// A report of a text pane and a graph pane of several graphs: a report made from its template
// shows the same panes.
TEST_F(ReportTemplateTest, AReportMadeFromATemplateShowsTheTemplatesPanes) {
  expect_folder_dialog(home().path() + "/reports/Walk", "New Report", true);
  ASSERT_TRUE(choose(plat::fw::cmd::kFileNew));
  VValdrinViewerDoc* report = active();
  ASSERT_NE(report, nullptr);
  // The trial the person makes a placeholder, then the walk.
  import_trials({"Walk 1.c3d", "Eb015pi.c3d"});
  ASSERT_EQ(report->GetRoot()->GetChildCount(), 2);
  VTreeNode* trial = report->GetRoot()->GetChild(1);
  ASSERT_EQ(trial->GetName(false), "Eb015pi.c3d");
  VTreeNode* markers = trial->FindNodeOfType(element_type::kTrajectories);
  ASSERT_NE(markers, nullptr);
  ASSERT_GE(markers->GetDataCount(), 2);
  VPanedWndFrame* frame = report->GetFrame();
  ASSERT_TRUE(frame->VisualiseData(markers->GetData(0), VVisualTarget::kKindGraph));
  ASSERT_TRUE(frame->VisualiseData(markers->GetData(1), VVisualTarget::kKindGraph));
  if (VTreeNode* analogue = trial->FindNodeOfType(element_type::kAnalogueData);
      analogue != nullptr && analogue->GetDataCount() > 0) {
    ASSERT_TRUE(frame->VisualiseData(analogue->GetData(0), VVisualTarget::kKindGraph));
  }
  plat::ui::pump_pending();
  const std::vector<std::string> panes = PanesOf(*report);
  ASSERT_GE(panes.size(), 2u);

  const std::string path = templates_ + "/Walk.tpl";
  save_as_template(path);
  ASSERT_TRUE(fs::exists(path));
  EXPECT_EQ(PanesOf(*report), panes);

  prompts().expect_file_open().with_filter("Template Files (*.tpl)|*.tpl||").pick_file(path);
  expect_folder_dialog(home().path() + "/reports/Run", "New Report", true);
  ASSERT_TRUE(choose(VValdrinAuthorApp::kCmdNewFromTemplate));
  VValdrinViewerDoc* made = active();
  ASSERT_NE(made, nullptr);
  ASSERT_NE(made, report);
  EXPECT_EQ(PanesOf(*made), panes);
  // Its text pane shows its own text.
  VViewText* text = made->GetTextView();
  ASSERT_NE(text, nullptr);
  EXPECT_EQ(text->GetTextData(), made->GetReportTextData());
}

}  // namespace
}  // namespace shell::test
