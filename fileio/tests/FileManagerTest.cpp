// The file manager: the one import routine, placement into the active report, the import and
// Save Data commands and the settings block.

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <algorithm>
#include <sstream>

#include "datamodel/IDataManagementControl.h"
#include "datamodel/VDataClassRegistry.h"
#include "datamodel/VDataSource.h"
#include "datamodel/VTreeNode.h"
#include "fileio/VDlgDataDestination.h"
#include "fileio/VFileManager.h"
#include "fileio/VInterfaceFileVDF.h"
#include "fileio/VInterfaceList.h"
#include "fileio/tests/ImportDoubles.h"
#include "foundation/VObjectStreamerIOStream.h"
#include "foundation/VStreamError.h"
#include "platform/dlg/DialogDriver.h"
#include "platform/files/FileSystem.h"
#include "platform/testkit/Fixture.h"
#include "prefstore/VPreferences.h"
#include "resources/strings/FileioStrings.h"

namespace ids = resources::ids;

namespace {

// Drives the file manager from finding an importer to placing the result in the active report,
// with dialogs, message boxes and file choosers answered by expectations set beforehand. A trial
// goes to the end of the report or into a placeholder, which is chosen in a dialog, matched
// through the data-management control or handed in directly. FakeControl gives one fixed answer
// and records what it was asked. The report, the services and the selection are set on the
// fixture's doubles, so a test changes those before it calls the manager, and looks at the tree
// and the recorded calls afterwards.
class FakeControl : public IDataManagementControl {
 public:
  std::optional<std::string> GetDiscreteDataFromPath(const std::string& node_file,
                                                     const std::string& section,
                                                     const std::string& field) override {
    // The question is recorded before the answer is given, so one that gets no value counts too.
    // The parts are joined by bars: "node7|TRIAL_INFO|CONDITION".
    asked.push_back(node_file + "|" + section + "|" + field);
    return answer;
  }
  std::string GetTNFNodePath(int32_t node) override { return "node" + std::to_string(node); }

  // Empty unless a test sets it, which stands for a control that finds no value.
  std::optional<std::string> answer;
  std::vector<std::string> asked;
};

// Makes the registries and an empty active report for each test. The selected node is left to the
// tests that save data.
class FileManagerTest : public plat::testkit::Fixture {
 protected:
  void SetUp() override {
    Fixture::SetUp();
    VDataClassRegistry::Instance();
    VInterfaceList::Instance();
    services_.active = &report_;
  }
  void TearDown() override {
    VInterfaceList::DeleteInstance();
    VDataClassRegistry::Release();
    Fixture::TearDown();
  }

  // The content is the same small trial under any name, so tests that import several files tell
  // them apart by name and position.
  std::string WriteTrial(const std::string& name) {
    return home().write_file(name, importtest::SmallTrial().Write());
  }
  VTreeNode& Root() { return *report_.GetRoot(); }
  // A placeholder trial under the root, described by the value that identifies its trial.
  VTreeNode* AddPlaceholder(const std::string& name, const std::string& description) {
    VRef<VTreeNode> placeholder = MakeRef<VTreeNode>(name, 1);
    placeholder->SetDescriptionText(description);
    // Section and field of the question the control is asked when a trial is matched; the
    // description set above is the value its answer is compared with.
    placeholder->SetDatabaseInfo("TRIAL_INFO", "CONDITION");
    Root().AddChild(placeholder.get(), true);
    // Marks the node once it is in the tree. Tests that add a child afterwards mark it again with
    // true, after the child is there.
    placeholder->SetPlaceholder(1, false);
    // The local reference ends here; the pointer stays good because the root holds the node.
    return placeholder.get();
  }

  // The report and the doubles are declared before the scopes and the manager that use them, and
  // so outlive them at destruction.
  VDataSource report_;
  importtest::ReportServices services_;
  ScopedDataModelServices services_scope_{services_};
  importtest::RecordingImportServices import_services_;
  ScopedImportServices import_scope_{import_services_};
  VFileManager manager_;
};

TEST_F(FileManagerTest, WithoutAnActiveReportNothingIsImported) {
  // Set before the import, since the manager asks for the active report when it is called. The
  // command's state depends on it as well.
  services_.active = nullptr;
  prompts().expect_message_box(ids::kImportNoActiveReport);
  EXPECT_EQ(manager_.ImportFile(WriteTrial("walk01.c3d"), {}, false), nullptr);
  EXPECT_FALSE(manager_.query_state(VFileManager::kCommandImportFile).enabled());
}

TEST_F(FileManagerTest, ATrialIsMergedAtTheEndOfAReportWithoutPlaceholders) {
  // An ordinary trial is no placeholder, so no destination dialog is expected and the new trial
  // goes behind it, to index 1.
  Root().AddChild(MakeRef<VTreeNode>("first.c3d", 1).get(), true);
  VTreeNode* trial = manager_.ImportFile(WriteTrial("walk01.c3d"), {}, false);
  ASSERT_NE(trial, nullptr);
  EXPECT_EQ(trial->GetDisplayName(), "walk01.c3d");
  EXPECT_EQ(trial->GetElementType(), 1u);
  ASSERT_EQ(Root().GetChildCount(), 2);
  EXPECT_EQ(Root().GetChild(1), trial);
  EXPECT_NE(trial->GetFileInterface(), nullptr);
  // Comparing the whole list shows that the reload ran once and for this trial.
  EXPECT_EQ(import_services_.reloaded, (std::vector<VTreeNode*>{trial}));
  EXPECT_EQ(import_services_.text_field_updates, 1);
  EXPECT_EQ(import_services_.progress_texts.size(), 2u) << "one bar for each reading pass";
  EXPECT_TRUE(manager_.query_state(VFileManager::kCommandImportFile).enabled());
}

TEST_F(FileManagerTest, AFileNoImporterTakesIsReportedWithItsPath) {
  const std::string path = home().write_file("notes.txt", "nothing to import");
  prompts().expect_message_box().with_text("File Error!\nIncompatible file format.\n\n" + path);
  EXPECT_EQ(manager_.ImportFile(path, {}, false), nullptr);
  EXPECT_EQ(Root().GetChildCount(), 0);
}

// A C3D file whose parameter section the reader refuses is a failed import with the reader's
// reason, which "Last Error" then shows; no empty trial is left in the report.
TEST_F(FileManagerTest, ATrialWhoseParameterSectionIsRefusedFailsWithTheReadersReason) {
  c3dtest::C3DTestWriter w = importtest::SmallTrial();
  // These two changes to the small trial are what gets its parameter section refused; the same
  // trial unchanged is imported by the other tests.
  w.withoutDescription = "LABELS";
  w.offsetChange = -1;
  const std::string path = home().write_file("walk01.c3d", w.Write());
  prompts()
      .expect_message_box()
      .with_text(
          "The parameter section of the trial walk01.c3d cannot be read: a record is cut "
          "short or malformed.")
      .with_icon(plat::prompt::kIconWarning);
  EXPECT_EQ(manager_.ImportFile(path, {}, false), nullptr);
  EXPECT_EQ(Root().GetChildCount(), 0) << "no empty trial";
  // The reason has to be kept as well as shown, so the stored messages are searched for part of
  // the same sentence.
  EXPECT_NE(import_services_.last_messages.find("walk01.c3d cannot be read"), std::string::npos)
      << import_services_.last_messages;
}

TEST_F(FileManagerTest, AddToEndLeavesThePlaceholdersAndThePreferences) {
  AddPlaceholder("Walk", "fast");
  // Beside the placeholder stands an ordinary trial, which the dialog's list must leave out.
  Root().AddChild(MakeRef<VTreeNode>("plain.c3d", 1).get(), true);
  // Set to 0 so that a switch turned on for a placeholder and not put back would be seen at the
  // end.
  VPreferences::Instance().auto_scale_kinematic_models = 0;
  // Built without being shown, merely to read the entries it would offer for this root.
  VDlgDataDestination dialog(Root());
  EXPECT_EQ(dialog.GetEntries(), (std::vector<std::string>{"Walk"}));

  // Cancel is the dialog's Add To End: the import goes on and returns a trial.
  prompts().expect_dialog(ids::kDialogDataDestination).answer(plat::prompt::kDialogCancel);
  VTreeNode* trial = manager_.ImportFile(WriteTrial("walk01.c3d"), {}, false);
  ASSERT_NE(trial, nullptr);
  // The root now holds Walk, plain.c3d and the new trial, so the last index is 2.
  EXPECT_EQ(Root().GetChild(Root().GetChildCount() - 1), trial);
  EXPECT_TRUE(Root().GetChild(0)->IsPlaceholder());
  EXPECT_EQ(VPreferences::Instance().auto_scale_kinematic_models, 0);

  // Add To End with an entry selected places nothing either.
  prompts()
      .expect_dialog(ids::kDialogDataDestination)
      .drive([](plat::dlg::DialogDriver& dialog) {
        // Selecting a line is not yet a choice; the button that closes the dialog decides.
        EXPECT_TRUE(dialog.select_text(VDlgDataDestination::kListBox, "Walk"));
      })
      .answer(plat::prompt::kDialogCancel);
  EXPECT_NE(manager_.ImportFile(WriteTrial("walk02.c3d"), {}, false), nullptr);
  EXPECT_TRUE(Root().GetChild(0)->IsPlaceholder());
}

TEST_F(FileManagerTest, ATrialAppliedToAPlaceholderFillsItWithTheModelSwitchesOn) {
  VTreeNode* walk = AddPlaceholder("Walk", "fast");
  // The child of type 14 is where the trial's data is expected later; the placeholder is marked
  // again afterwards so that the child is covered too.
  walk->AddChild(MakeRef<VTreeNode>(14).get(), true);
  walk->SetPlaceholder(1, true);
  // Both switches start at 0, so the 1 recorded during the reload can only come from the import
  // itself.
  VPreferences::Instance().auto_scale_kinematic_models = 0;
  VPreferences::Instance().auto_update_kinematic_models = 0;

  // The person sees the placeholders in the dialog's list; Apply To Placeholder waits for one
  // to be selected.
  prompts()
      .expect_dialog(ids::kDialogDataDestination)
      .drive([](plat::dlg::DialogDriver& dialog) {
        // An ASSERT inside the lambda leaves the lambda and not the test, so the dialog is still
        // answered.
        ASSERT_EQ(dialog.item_count(VDlgDataDestination::kListBox), 1);
        EXPECT_FALSE(dialog.is_enabled(plat::dlg::kIdOk));
        EXPECT_TRUE(dialog.select_text(VDlgDataDestination::kListBox, "Walk"));
        EXPECT_TRUE(dialog.is_enabled(plat::dlg::kIdOk));
      })
      .answer(plat::prompt::kDialogOk);
  VTreeNode* trial = manager_.ImportFile(WriteTrial("walk01.c3d"), {}, false);
  ASSERT_NE(trial, nullptr);
  // The count stays 1: the trial was put in the placeholder's place and not added beside it.
  ASSERT_EQ(Root().GetChildCount(), 1) << "the placeholder took the trial";
  EXPECT_EQ(Root().GetChild(0), trial);
  EXPECT_EQ(trial->GetDisplayName(), "walk01.c3d");
  EXPECT_FALSE(trial->IsPlaceholder(true));
  VTreeNode* trajectories = trial->FindNodeOfType(14);
  ASSERT_NE(trajectories, nullptr);
  // Two data objects show that the prepared folder was filled and not merely kept.
  EXPECT_EQ(trajectories->GetDataCount(), 2);
  // One entry means one reload, and its value 1 is the switch as it stood while the reload ran.
  EXPECT_EQ(import_services_.scale_while_reloading, (std::vector<int32_t>{1}));
  EXPECT_EQ(import_services_.update_while_reloading, (std::vector<int32_t>{1}));
  EXPECT_EQ(VPreferences::Instance().auto_scale_kinematic_models, 0) << "put back afterwards";
  EXPECT_EQ(VPreferences::Instance().auto_update_kinematic_models, 0);
}

TEST_F(FileManagerTest, MatchingAsksTheControlAndAddsAtTheEndWhenNothingMatches) {
  AddPlaceholder("Walk", "fast");
  AddPlaceholder("Run", "running");
  FakeControl control;
  ScopedDataManagementControl control_scope(control);
  // "slow" equals neither "fast" nor "running", so both placeholders fail to match.
  control.answer = "slow";
  // The failures are gathered into one box, a line for each placeholder in tree order, then an
  // empty line and the closing sentence.
  prompts().expect_message_box().with_text(
      "Could not match field CONDITION, Tessark value is slow, template value fast\n"
      "Could not match field CONDITION, Tessark value is slow, template value running\n"
      "\nPlaceholder match operation failed!");
  // Node 7 becomes "node7" through the control, and that is the node file named in the questions.
  VTreeNode* trial = manager_.ImportTessarkNode(WriteTrial("walk01.c3d"), 7, true);
  ASSERT_NE(trial, nullptr);
  // Counts equal questions: two placeholders with the same section and field ask the same thing
  // twice.
  EXPECT_EQ(std::count(control.asked.begin(), control.asked.end(), "node7|TRIAL_INFO|CONDITION"), 2)
      << "one question per placeholder, with the trial's node file";
  // A failed match does not lose the trial: it stands at index 2, behind the two placeholders.
  EXPECT_EQ(Root().GetChild(Root().GetChildCount() - 1), trial);
}

// Each kind of file once: the AVI movies a person picks and a trial's movies share one entry.
TEST_F(FileManagerTest, TheImportFilterListsEveryKindOfFileOnce) {
  // Label and pattern alternate, separated by bars, and a double bar ends the list. The order is
  // part of what is checked.
  EXPECT_EQ(VFileManager::BuildImportFilter(),
            "Quelm files (*.c3d)|*.c3d|Valdrin External Data (*.vdx)|*.vdx|"
            "ZQT report files (*.GCD)|*.gcd|3D Mesh files (*.OBJ)|*.obj|"
            "Quelm marker set files (*.MKR)|*.mkr|Quelm movie files (*.MPG)|*.mpg|"
            "Quelm AVI movies (*.AVI)|*.avi|"
            "Rich Text Format files (*.RTF)|*.rtf|"
            "Multimedia Files (*.htm; *.jpg;  *.gif)|*.htm; *.gif; *.jpg|"
            "All files (*.*)|*.*||");
}

TEST_F(FileManagerTest, ImportFilesImportsEveryChosenFileAndRemembersTheFolder) {
  const std::vector<std::string> paths{WriteTrial("a.c3d"), WriteTrial("b.c3d"),
                                       WriteTrial("c.c3d")};
  // The directory the import starts from; after the import the manager's folder is expected to be
  // the same one.
  VPreferences::Instance().import_data_directory = home().path();
  prompts()
      .expect_file_open()
      .with_caption("Import File")
      .with_flags(plat::prompt::kFileAllowMultiSelect)
      .pick_files(paths);
  // The command takes its files from the chooser, so the expectation above has to be in place
  // first.
  EXPECT_TRUE(manager_.execute_command(VFileManager::kCommandImportFile));
  // Three files give three trials, and the last one chosen is the last in the tree.
  ASSERT_EQ(Root().GetChildCount(), 3);
  EXPECT_EQ(Root().GetChild(2)->GetDisplayName(), "c.c3d");
  EXPECT_EQ(manager_.GetImportFolder(), home().path());
  // An empty name says that the queue of chosen files is used up; one left over would turn up in a
  // later import.
  EXPECT_EQ(manager_.NextImportFile(), "");
}

TEST_F(FileManagerTest, ImportingIntoAGivenPlaceholderNeedsAReportAndFillsIt) {
  VTreeNode* walk = AddPlaceholder("Walk", "fast");
  walk->AddChild(MakeRef<VTreeNode>(14).get(), true);
  walk->SetPlaceholder(1, true);
  const std::string path = WriteTrial("walk01.c3d");
  // The report passed in is null while the services still have an active one. The message shows
  // that the argument counts here and that the active report does not stand in for it.
  prompts().expect_message_box(ids::kImportNoActiveReport);
  EXPECT_FALSE(manager_.ImportIntoPlaceholder(path, {}, walk, nullptr));
  // A file no importer takes is said, as Import File says it.
  const std::string text = home().write_file("x.txt", "x");
  prompts().expect_message_box().with_text("Incompatible file format.\n\n" + text);
  EXPECT_FALSE(manager_.ImportIntoPlaceholder(text, {}, walk, &report_));

  // The control has no answer set and serves to show, by its empty list at the end, that it was
  // not asked.
  FakeControl control;
  ScopedDataManagementControl control_scope(control);
  // The two refused calls left the placeholder usable: the same pointer is filled now.
  EXPECT_TRUE(manager_.ImportTessarkNodeIntoPlaceholder(path, 0, walk, &report_));
  ASSERT_EQ(Root().GetChildCount(), 1);
  // The filled placeholder bears the trial's name; its own name becomes its description.
  EXPECT_EQ(Root().GetChild(0)->GetDisplayName(), "walk01.c3d");
  EXPECT_EQ(Root().GetChild(0)->GetDescriptionText(), "Walk");
  EXPECT_FALSE(Root().GetChild(0)->IsPlaceholder(true));
  // The prepared child of type 14 received the trial's two data objects.
  EXPECT_EQ(Root().GetChild(0)->FindNodeOfType(14)->GetDataCount(), 2);
  EXPECT_TRUE(control.asked.empty()) << "node 0 has no node file to ask about";
}

TEST_F(FileManagerTest, ImportWithAPathOffersASingleFileStartingThere) {
  const std::string path = WriteTrial("walk01.c3d");
  // A single file is picked here, where the command without a path offers a multiple choice.
  prompts().expect_file_open().with_caption("Import File").pick_file(path);
  manager_.ImportFiles(path);
  // The last request in the transcript is the chooser, as a successful import asks nothing after
  // it. A request of another kind would give null, which the assertion catches.
  const auto* request = prompts().transcript().back().file();
  ASSERT_NE(request, nullptr);
  EXPECT_FALSE(request->has(plat::prompt::kFileAllowMultiSelect));
  EXPECT_EQ(request->initial_name, path);
  EXPECT_EQ(Root().GetChildCount(), 1);
}

TEST_F(FileManagerTest, SaveDataOffersTheNameWithoutExtensionAndRenamesTheFolder) {
  VRef<VTreeNode> trial = MakeRef<VTreeNode>("Trial01.c3d", 1);
  Root().AddChild(trial.get(), true);
  // Save Data works on the selected node, and the command is enabled once there is one.
  services_.selected = trial.get();
  EXPECT_TRUE(manager_.query_state(VFileManager::kCommandSaveData).enabled());
  const std::string target = home().file("Trial01.vdx");
  prompts()
      .expect_file_save()
      .with_filter("Valdrin External Data (*.vdx)|*.vdx||")
      .pick_file(target);
  EXPECT_TRUE(manager_.execute_command(VFileManager::kCommandSaveData));
  const auto* request = prompts().transcript().back().file();
  ASSERT_NE(request, nullptr);
  // The name offered is the folder's own without its extension: "Trial01.c3d" becomes "Trial01".
  EXPECT_EQ(request->initial_name, "Trial01");
  // The folder takes the name of the file chosen, so .c3d gives way to .vdx.
  EXPECT_EQ(trial->GetDisplayName(), "Trial01.vdx");
  VInterfaceFileVDF reader;
  EXPECT_TRUE(reader.CanRead(target, false));
  // Made as any file the person saves: as readable as the umask lets it be.
  const mode_t mask = ::umask(022);
  ::umask(mask);
  // The word struct is needed because a function named stat hides the type.
  struct stat status {};
  ASSERT_EQ(::stat(target.c_str(), &status), 0);
  // The mask 0777 drops the file-type bits from the mode. With a umask of 022 the result must be
  // 0666 & ~022 = 0644, so a file left at a temporary file's private 0600 would not pass.
  EXPECT_EQ(status.st_mode & 0777, 0666 & ~mask);

  services_.selected = nullptr;
  EXPECT_FALSE(manager_.query_state(VFileManager::kCommandSaveData).enabled());
}

TEST_F(FileManagerTest, SaveDataThatCannotWriteKeepsTheNameAndSaysSo) {
  VRef<VTreeNode> trial = MakeRef<VTreeNode>("Trial01.c3d", 1);
  Root().AddChild(trial.get(), true);
  services_.selected = trial.get();
  // The parent folder does not exist, so the write can't succeed.
  const std::string target = home().file("no such folder/Trial01.vdx");
  prompts().expect_file_save().pick_file(target);
  prompts().expect_message_box(ids::kSaveDataFailed).with_text(target);
  // The command still returns true: that says it was carried out, not that the file was saved.
  EXPECT_TRUE(manager_.execute_command(VFileManager::kCommandSaveData));
  // The folder is renamed after a successful write, so here the old name stands and still tells
  // where the data came from.
  EXPECT_EQ(trial->GetDisplayName(), "Trial01.c3d");
  EXPECT_FALSE(plat::files::file_exists(target));
}

TEST_F(FileManagerTest, AnExternalDataFileComesBackAsATrial) {
  VRef<VTreeNode> trial = MakeRef<VTreeNode>("Trial01.c3d", 1);
  // The child gives the written record a subtree and not just a single node.
  trial->AddChild(MakeRef<VTreeNode>(3).get(), true);
  VInterfaceFileVDF writer;
  writer.SetPath(home().file("Trial01.vdx"));
  ASSERT_TRUE(writer.Write(*trial));
  // No dialog is expected: the report is empty, so there is no placeholder to choose.
  VTreeNode* imported = manager_.ImportFile(writer.GetPath(), {}, false);
  ASSERT_NE(imported, nullptr);
  EXPECT_EQ(imported->GetDisplayName(), "Trial01.c3d") << "the record's name";
  EXPECT_EQ(imported->GetFileInterface(), nullptr) << "the external-data importer does not stay";
}

TEST_F(FileManagerTest, TheSettingsBlockReadsVersionsOneToThree) {
  // Versions 1 to 3 are known; 4 stands for a block from later on, which must be refused.
  for (uint8_t version : {uint8_t{1}, uint8_t{2}, uint8_t{3}, uint8_t{4}}) {
    SCOPED_TRACE(static_cast<int>(version));
    std::ostringstream out;
    {
      VObjectStreamerIOStream writer(out, nullptr, nullptr, 0, "");
      writer.WriteByte(version);
      // Of the versions tried, 2 alone carries more than its version byte: a count and that many
      // strings, here 2, "a" and "b".
      if (version == 2) writer.WriteInt(2).WriteString("a").WriteString("b");
      // A marker behind the block. If ReadState took too few or too many bytes, the next byte read
      // would not be 0x5A.
      writer.WriteByte(0x5A);
      writer.Flush();
    }
    std::istringstream in(out.str());
    VObjectStreamerIOStream reader(in, nullptr, nullptr, "");
    if (version == 4) {
      // An unknown version gives no way to tell where its block ends, so it throws, and the marker
      // is not looked for in this round.
      EXPECT_THROW(manager_.ReadState(reader), VStreamError);
      continue;
    }
    manager_.ReadState(reader);
    uint8_t next = 0;
    // Reads from where ReadState stopped: for version 2 that is after both strings, for 1 and 3
    // directly after the version byte.
    reader.ReadByte(next);
    EXPECT_EQ(next, 0x5A);
  }
}

}  // namespace
