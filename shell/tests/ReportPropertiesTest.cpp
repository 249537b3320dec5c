// The report's properties record in the data file (version 11, and what earlier versions and
// builds carry), the report's stored file names, the frame's layout record and pane messages,
// and the services the shell installs at start-up for the lower layers.

#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "datamodel/ITreeCommandHost.h"
#include "datamodel/VDocumentDataServices.h"
#include "datamodel/VElementType.h"
#include "datamodel/VTreeNode.h"
#include "foundation/VObjectStreamerIOStream.h"
#include "foundation/VStreamError.h"
#include "foundation/VStreamServices.h"
#include "platform/dlg/Dialog.h"
#include "platform/fw/View.h"
#include "platform/prompt/Requests.h"
#include "platform/ui/MessageQueue.h"
#include "platform/ui/Window.h"
#include "prefstore/VPreferences.h"
#include "shell/VActiveFrameResource.h"
#include "shell/VMainFrame.h"
#include "shell/VReportFrame.h"
#include "shell/VValdrinViewerDoc.h"
#include "shell/tests/ShellTest.h"
#include "subjectmodel/VDataMuscle.h"
#include "subjectmodel/VDataWrapObject.h"
#include "views/VDlgInfoPane.h"
#include "views/VHyperlinkRegister.h"
#include "views/VHyperlinkSinglePane.h"
#include "views/VPanedWnd.h"
#include "views/VSplitPaneView.h"
#include "views/VViewStreamServices.h"
#include "views/VViewText.h"

namespace shell::test {
namespace {

namespace fs = std::filesystem;

// The bytes of an object stream: the head (build, byte total), then typed values.
class StreamBytes {
 public:
  // Writes the six-byte head: two bytes of build number, then a four-byte total. The total is left
  // at 0 because nothing is known of the values yet, and no later call goes back to fill it in.
  // The build matters to the reader, since the same record version can be laid out differently
  // before and after a given build.
  explicit StreamBytes(uint16_t build) {
    Raw(&build, 2);
    const uint32_t total = 0;
    Raw(&total, 4);
  }
  StreamBytes& Byte(uint8_t value) { return Raw(&value, 1); }
  StreamBytes& Int(int32_t value) { return Raw(&value, 4); }
  StreamBytes& UInt(uint32_t value) { return Raw(&value, 4); }
  StreamBytes& Double(double value) { return Raw(&value, 8); }
  // A flag is one letter in the stream, 'T' or 'F', not a 0 or 1 byte.
  StreamBytes& Bool(bool value) { return Byte(value ? 'T' : 'F'); }
  // A two-byte length, then the characters with no terminator: "KEY" takes five bytes, an empty
  // text two. The cast cuts the length to 16 bits while all the characters are appended, so a text
  // must stay below 65536 bytes or the values after it no longer line up.
  StreamBytes& String(const std::string& text) {
    const uint16_t size = static_cast<uint16_t>(text.size());
    Raw(&size, 2);
    return Raw(text.data(), text.size());
  }
  const std::string& Get() const { return bytes_; }

 private:
  // Appends the value's bytes as they lie in memory, so the order is that of the machine running
  // the test. Callers pass the size by hand; it has to match the field's width in the record.
  // Returning the object lets the typed calls be chained in record order.
  StreamBytes& Raw(const void* data, size_t size) {
    bytes_.append(static_cast<const char*>(data), size);
    return *this;
  }
  std::string bytes_;
};

// Reads only the properties record, without the rest of a data file around it. A VStreamError
// thrown while reading passes through to the caller, which the test of unknown versions depends
// on.
void ReadProperties(VValdrinViewerDoc& document, const std::string& bytes) {
  std::istringstream input(bytes, std::ios::binary);
  VObjectStreamerIOStream reader(input, nullptr, nullptr, std::string(), 0, 1);
  document.ReadProperties(reader);
}

// Fields 4 to 13: header, footer, scale flag, Word template, keyword, four sizes, reserved flag.
StreamBytes& WordFields(StreamBytes& bytes) {
  // The record has no field names or tags, so the order here is what gives each value its meaning.
  // The four sizes differ so that a mix-up shows: the last, 40, is expected back as the graph
  // height. The same object is returned, and the caller appends what its version and build add at
  // the end.
  return bytes.String("Head")
      .String("Foot")
      .Bool(false)
      .String("gait.dot")
      .String("KEY")
      .Int(10)
      .Int(20)
      .Int(30)
      .Int(40)
      .Bool(false);
}

// Version 6 has two layouts, told apart by the build in the head: 100 stands for those before 152
// and 160 for those after.
TEST(ReportPropertiesRecord, VersionSixCarriesTheNamingRuleOnlyBeforeBuild152) {
  VValdrinViewerDoc early;
  StreamBytes old_build(100);
  old_build.Byte(6).String("Patient").String("Session");
  // The naming rule comes directly after the version byte. If the reader skipped it, "Patient"
  // would end up as the header text, so the checks on "Head" and on the final 60 also show that
  // all fields between are lined up.
  WordFields(old_build).UInt(50).UInt(60);
  ReadProperties(early, old_build.Get());
  EXPECT_EQ(early.GetExportSettings().naming_part1, "Patient");
  EXPECT_EQ(early.GetExportSettings().naming_part2, "Session");
  EXPECT_EQ(early.GetExportSettings().header_text, "Head");
  EXPECT_EQ(early.GetExportSettings().graph_height, 40);
  EXPECT_EQ(early.GetExportSettings().graph_scale, 60u);

  // From build 152 on the same version has no naming rule there, and ends with the
  // subject-model files.
  VValdrinViewerDoc later;
  // Set beforehand so that the empty value expected below proves the read clears it, and is not
  // just the default of a new document.
  later.GetExportSettings().naming_part1 = "stale";
  StreamBytes new_build(160);
  new_build.Byte(6);
  // After the two scales comes a count of one entry whose flag is false; no trial path or file
  // names follow such an entry.
  WordFields(new_build).UInt(50).UInt(60).UInt(1).Bool(false);
  ReadProperties(later, new_build.Get());
  EXPECT_EQ(later.GetExportSettings().naming_part1, "");
  EXPECT_EQ(later.GetExportSettings().word_template, "gait.dot");
  // These bytes hold no workspace width, and -1 is what the setting has after the read.
  EXPECT_EQ(later.GetExportSettings().workspace_width, -1);
}

TEST(ReportPropertiesRecord, UnknownVersionsAreRefusedWithTheirNumber) {
  // Version 12 is the first number past the current 11, and 0 lies below it. The bytes stop after
  // the version, so the reader must refuse on that byte alone: an attempt to read fields would run
  // out of data and not give the expected text.
  for (uint8_t version : {uint8_t{0}, uint8_t{12}}) {
    VValdrinViewerDoc document;
    StreamBytes bytes(VValdrinViewerDoc::kAppBuildNumber);
    bytes.Byte(version);
    try {
      ReadProperties(document, bytes.Get());
      // Records the failure without leaving the loop, so the other version is still tried. The
      // version is turned into an int because a uint8_t would print as a character.
      ADD_FAILURE() << "version " << int{version} << " was read";
    } catch (const VStreamError& error) {
      EXPECT_EQ(error.GetText(), "Unknown version number " + std::to_string(version) + " found!");
    }
  }
}

// Writes a document's properties and reads them into a second document, with values that the first
// one was given on purpose.
TEST(ReportPropertiesRecord, CurrentRecordReadsBackWhole) {
  VValdrinViewerDoc written;
  written.SetRootName("Walk");
  VTreeNode* trial = new VTreeNode("Walk 1", element_type::kFile);
  written.GetRoot()->AddChild(trial, true);
  VValdrinViewerDoc::SExportSettings& settings = written.GetExportSettings();
  settings.naming_part1 = "P";
  settings.text_output_keyword = "RESULT";
  settings.thumbnail_scale = 80;
  settings.workspace_height = 300;
  settings.movie_width = 640;
  settings.movie_scale = 50;
  // Only index 3 is set, which leaves 0 to 2 as gaps that the record has to carry too.
  written.SetSubjectModelFile(trial, 3, "third.qsk");
  C3Matrix placement;
  placement.SetIdentity();
  // Row 3 of the matrix is the position; rows 0 to 2 keep the identity's axes, checked below
  // through the 1.0 in the first row.
  placement[3] = C3Vector(1.5, -2.0, 0.25);
  written.SetMeshTransform("pelvis.obj", "Pelvis", placement);

  std::ostringstream output(std::ios::binary);
  {
    // The writer lives in its own block so that it is destroyed before the bytes are taken from
    // the output; whatever it still writes at its end is then included.
    VObjectStreamerIOStream writer(output, nullptr, nullptr, 0, std::string());
    written.WriteProperties(writer);
  }

  // The reader finds the trial in its own tree by the stored path.
  VValdrinViewerDoc read;
  read.SetRootName("Walk");
  VTreeNode* read_trial = new VTreeNode("Walk 1", element_type::kFile);
  read.GetRoot()->AddChild(read_trial, true);
  read.SetMeshTransform("stale.obj", "Old", placement);
  ReadProperties(read, output.str());
  const VValdrinViewerDoc::SExportSettings& back = read.GetExportSettings();
  EXPECT_EQ(back.naming_part1, "P");
  EXPECT_EQ(back.text_output_keyword, "RESULT");
  EXPECT_EQ(back.thumbnail_scale, 80u);
  EXPECT_EQ(back.workspace_height, 300);
  EXPECT_EQ(back.movie_width, 640);
  EXPECT_EQ(back.movie_scale, 50u);
  // Indexes below the one set are there and empty.
  std::string path;
  for (int32_t subject = 0; subject < 3; ++subject) {
    ASSERT_TRUE(read.GetSubjectModelFile(read_trial, subject, path));
    EXPECT_EQ(path, "");
  }
  ASSERT_TRUE(read.GetSubjectModelFile(read_trial, 3, path));
  EXPECT_EQ(path, "third.qsk");
  // One past the last index set gives false, whereas the empty slots below it give true with an
  // empty path. The return value, not the path, tells whether a slot exists.
  EXPECT_FALSE(read.GetSubjectModelFile(read_trial, 4, path));
  C3Matrix back_placement;
  ASSERT_TRUE(read.GetMeshTransform("pelvis.obj", "Pelvis", back_placement));
  EXPECT_DOUBLE_EQ(back_placement[3].x, 1.5);
  EXPECT_DOUBLE_EQ(back_placement[3].z, 0.25);
  EXPECT_DOUBLE_EQ(back_placement[0].x, 1.0);
  // The map is replaced, not merged.
  EXPECT_FALSE(read.GetMeshTransform("stale.obj", "Old", back_placement));
}

// An entry whose trial path finds no node must still be read to its end, file names included.
// Otherwise the mesh placements that follow would be read from the wrong position.
TEST(ReportPropertiesRecord, EntriesOfTrialsNotInTheTreeAreSkipped) {
  VValdrinViewerDoc document;
  StreamBytes bytes(VValdrinViewerDoc::kAppBuildNumber);
  bytes.Byte(8).String("").String("");
  WordFields(bytes).UInt(100).UInt(100);
  // One entry, flagged true: the trial's path, a count of one, and one file name. The document's
  // tree is empty, so the path matches nothing.
  bytes.UInt(1).Bool(true).String("$/9 9").UInt(1).String("lost.qsk");
  // One placement, its key made of the mesh file and the part name joined by a comma; the lookup
  // below passes the two separately.
  bytes.UInt(1).String("leg.obj,Shank");
  // Twelve numbers, 0 to 11, fill four rows of three. Row 3 gets 9, 10 and 11, so its z is 11,
  // which is right only if the lost trial's entry was consumed exactly.
  for (int i = 0; i < 12; ++i) bytes.Double(i);
  ReadProperties(document, bytes.Get());
  C3Matrix placement;
  ASSERT_TRUE(document.GetMeshTransform("leg.obj", "Shank", placement));
  EXPECT_DOUBLE_EQ(placement[3].z, 11.0);
}

// --- stored file names

class ReportFilesTest : public ShellTest {
 protected:
  // The parent folder is made first, as it is also where a test puts a file beside the report.
  void SetUp() override {
    ShellTest::SetUp();
    start_app();
    fs::create_directories(home().path() + "/reports");
    folder_ = home().path() + "/reports/Walk";
    ASSERT_TRUE(document_.SetReportFolder(folder_, false, false));
  }
  // The document is a member and outlives this call, so the report is still open when its folder
  // is removed. The folder goes before the base class takes down the test environment.
  void TearDown() override {
    RemoveOpenReportFolder(folder_);
    ShellTest::TearDown();
  }
  // The content is never looked at, only the file's presence. The folder must exist already,
  // because a stream that cannot open its file fails silently.
  static void Touch(const std::string& path) { std::ofstream(path) << "movie"; }

  std::string folder_;
  VValdrinViewerDoc document_;
};

// A file in the report's parent folder is named one level up with a Windows separator, whatever
// the platform. It enters the file list under that same name.
TEST_F(ReportFilesTest, FileBesideTheReportIsStoredRelativeAndNotCopied) {
  Touch(home().path() + "/reports/side.avi");
  EXPECT_EQ(document_.MakeStoredFilePath(home().path() + "/reports/side.avi"), "..\\side.avi");
  EXPECT_FALSE(fs::exists(folder_ + "/side.avi"));
  EXPECT_EQ(document_.GetReportFileList(), std::vector<std::string>{"..\\side.avi"});
}

TEST_F(ReportFilesTest, FileElsewhereIsCopiedIntoTheReportOnce) {
  fs::create_directories(home().path() + "/capture");
  Touch(home().path() + "/capture/walk.avi");
  EXPECT_EQ(document_.MakeStoredFilePath(home().path() + "/capture/walk.avi"), "walk.avi");
  EXPECT_TRUE(fs::exists(folder_ + "/walk.avi"));
  // The copy inside the folder is stored by its name, and listed once.
  EXPECT_EQ(document_.MakeStoredFilePath(folder_ + "/walk.avi"), "walk.avi");
  EXPECT_EQ(document_.GetReportFileList(), std::vector<std::string>{"walk.avi"});
  EXPECT_EQ(document_.GetStoredFileFolder(), folder_);
}

// A path with no file behind it comes back unchanged, and is neither reported as an error nor
// added to the list.
TEST_F(ReportFilesTest, MissingFileIsStoredAsGiven) {
  EXPECT_EQ(document_.MakeStoredFilePath("/nowhere/gone.avi"), "/nowhere/gone.avi");
  EXPECT_TRUE(document_.GetReportFileList().empty());
}

// A report read the way the viewer reads an exported report.
class ExportedReader : public VValdrinViewerDoc {
 public:
  // The three parts are read in the order they lie in the file: layout, report data, then the
  // ranges, which go into the shared preferences. The stream is read straight through, so another
  // order would take one part's bytes for another's.
  void ReadExported(const std::string& path) {
    std::ifstream input(path, std::ios::binary);
    {
      VObjectStreamerIOStream reader(input, nullptr, nullptr, std::string(), 0, 1);
      ReadLayoutRecords(reader);
      Read(reader);
      VPreferences::Instance().ReadReportRanges(reader);
    }
    // Looked at once the reader is gone: it is true only if the three parts used up the file, so
    // bytes left over by any of them fail the test.
    at_end = input.peek() == std::char_traits<char>::eof();
  }
  bool at_end = false;
};

TEST_F(ReportFilesTest, ExportedReportIsOneFileWithLayoutDataAndRanges) {
  // Must be set before the save, which then writes a single .vd file named after the report's
  // folder in place of the .vrf and .dat pair.
  document_.SetExportedMode(true);
  document_.GetExportSettings().footer_text = "Exported";
  ASSERT_TRUE(document_.OnSaveDocument(folder_));
  EXPECT_TRUE(fs::exists(folder_ + "/Walk.vd"));
  EXPECT_FALSE(fs::exists(folder_ + "/Walk.vrf"));
  EXPECT_FALSE(fs::exists(folder_ + "/Walk.dat"));
  ASSERT_FALSE(document_.GetReportFileList().empty());
  EXPECT_EQ(document_.GetReportFileList().front(), "Walk.vd");

  ExportedReader read;
  read.ReadExported(folder_ + "/Walk.vd");
  EXPECT_TRUE(read.at_end);
  EXPECT_EQ(read.GetExportSettings().footer_text, "Exported");
}

// --- the frame's layout record and pane messages, and the installed services

class ReportFrameTest : public ShellTest {
 protected:
  // The stream services are put in place before the program starts, so that they are there for any
  // view it creates. The folder dialog's answer is queued before the command that opens it, and
  // pending messages are handled before the report and its frame are fetched. Both pointers are
  // borrowed: the program owns the objects.
  void SetUp() override {
    ShellTest::SetUp();
    view_scope_ = std::make_unique<ScopedStreamServices>(view_services_);
    start_app();
    const std::string folder = home().path() + "/reports/Run";
    fs::create_directories(folder);
    expect_folder_dialog(folder, "New Report", true);
    app_->on_file_new();
    plat::ui::pump_pending();
    report_ = GetActiveFrameResource().GetActiveDocument();
    ASSERT_NE(report_, nullptr);
    frame_ = report_->GetFrame();
    ASSERT_NE(frame_, nullptr);
  }

  // The reverse of the set-up: the base class ends the program first, and only then are the stream
  // services withdrawn, so views being closed can still reach them.
  void TearDown() override {
    ShellTest::TearDown();
    view_scope_.reset();
  }

  VViewStreamServices view_services_;
  std::unique_ptr<ScopedStreamServices> view_scope_;
  VValdrinViewerDoc* report_ = nullptr;
  VPanedWndFrame* frame_ = nullptr;
};

// The record is only a head and a version byte. The refusal has to come before the frame gives up
// anything, hence the counts checked after the exception.
TEST_F(ReportFrameTest, LayoutRecordOfAnotherVersionIsRefused) {
  StreamBytes bytes(VValdrinViewerDoc::kAppBuildNumber);
  bytes.Byte(2);
  std::istringstream input(bytes.Get(), std::ios::binary);
  VObjectStreamerIOStream reader(input, nullptr, nullptr, std::string(), 0, 1);
  try {
    frame_->ReadLayout(reader);
    ADD_FAILURE() << "version 2 was read";
  } catch (const VStreamError& error) {
    EXPECT_EQ(error.GetText(), "Unknown version number 2 found!");
  }
  // The frame keeps its pane and view.
  EXPECT_EQ(frame_->GetPaneWindow()->GetPanes().size(), 1u);
  EXPECT_EQ(report_->views().size(), 1u);
}

TEST_F(ReportFrameTest, PaneWindowMessageRemovesTheViewsPaneAndReleasesTheView) {
  plat::fw::View* second = frame_->CreateView(VViewText::kClass);
  ASSERT_NE(second, nullptr);
  // A second view of a class already shown replaces the first one in its pane.
  ASSERT_TRUE(frame_->AddView(second));
  EXPECT_EQ(report_->views().size(), 1u);
  EXPECT_EQ(report_->views().front(), second);
  EXPECT_EQ(frame_->GetPaneWindow()->GetPanes().size(), 1u);
  EXPECT_NE(frame_->FindPaneByViewClass(VViewText::kClass), nullptr);

  plat::fw::View* third = frame_->CreateView(VViewText::kClass);
  ASSERT_NE(third, nullptr);
  // The third view gets a pane of its own, added directly to the pane window. Going through the
  // frame's AddView would have replaced the second view, as above, and left one pane.
  auto pane = std::make_unique<VSplitPaneView>();
  pane->AddView(third);
  ASSERT_TRUE(frame_->GetPaneWindow()->AddPaneWithView(std::move(pane)));
  ASSERT_EQ(frame_->GetPaneWindow()->GetPanes().size(), 2u);
  // The view is named by its window handle. Sending, unlike posting, returns only after the
  // message is handled, so the counts can be checked at once; both the report and the frame must
  // have let go of the view.
  plat::ui::send_message(frame_->handle(), VPanedWnd::kRemoveViewPaneMessage, third->handle(), 0);
  EXPECT_EQ(frame_->GetPaneWindow()->GetPanes().size(), 1u);
  EXPECT_EQ(report_->views().size(), 1u);
  EXPECT_EQ(frame_->views().size(), 1u);
}

// The command itself removes nothing: it puts the pane window into a mode in which the next click
// picks the pane.
TEST_F(ReportFrameTest, MoveAndRemoveCommandsStartPickingAPane) {
  ASSERT_TRUE(choose(VPanedWnd::kCommandRemovePane));
  EXPECT_EQ(frame_->GetPaneWindow()->GetMode(), VPanedWnd::kRemovePane);
}

// Remove... on a report's only pane: the pane stays, and the person is told why in a warning
// box, not in the picking prompt that the click has already hidden.
TEST_F(ReportFrameTest, RemovingTheOnlyPaneIsRefusedWithAWarning) {
  VPanedWnd* paned = frame_->GetPaneWindow();
  ASSERT_EQ(paned->GetPanes().size(), 1u);
  // Kept to compare after the refusal: the pane must still hold this very view, with its window
  // alive, not a new one in its place.
  plat::fw::View* view = paned->GetPanes().front()->GetView();
  ASSERT_NE(view, nullptr);
  ASSERT_TRUE(choose(VPanedWnd::kCommandRemovePane));
  ASSERT_TRUE(paned->GetPrompt().IsShown());
  const plat::Rect client = plat::ui::client_rect(paned->handle());
  ASSERT_FALSE(client.is_empty());
  // Expected before the click, because the box opens while the click is being handled.
  prompts()
      .expect_message_box()
      .with_text("Could not remove pane! Try another or cancel.")
      .with_icon(plat::prompt::kIconWarning);
  // With a single pane, the middle of the window is sure to fall inside it.
  input().click(paned->handle(), {client.width() / 2, client.height() / 2});
  plat::ui::pump_pending();
  EXPECT_EQ(paned->GetMode(), VPanedWnd::kIdle);
  EXPECT_FALSE(paned->GetPrompt().IsShown());
  ASSERT_EQ(paned->GetPanes().size(), 1u);
  EXPECT_EQ(paned->GetPanes().front()->GetView(), view);
  EXPECT_TRUE(view->has_window());
  EXPECT_EQ(report_->views().size(), 1u);
}

// Calls the interfaces the lower layers use and checks that the effects reach the report opened in
// the set-up. An element type that is not a muscle or wrap object yields null.
TEST_F(ReportFrameTest, LowerLayersReachTheActiveReport) {
  ITreeCommandHost& host = ITreeCommandHost::Get();
  EXPECT_NE(dynamic_cast<VDataMuscle*>(host.CreateMuscleObject(element_type::kMuscles).get()),
            nullptr);
  EXPECT_NE(
      dynamic_cast<VDataWrapObject*>(host.CreateMuscleObject(element_type::kWrapObjects).get()),
      nullptr);
  EXPECT_EQ(host.CreateMuscleObject(element_type::kFile).get(), nullptr);
  // A measurement without a legal range asks for one; declined, it is made all the same.
  prompts().expect_dialog(174).with_caption("Variable Properties").answer(plat::dlg::kIdCancel);
  EXPECT_NE(host.CreateSubjectMeasurement("LegLength", 0.9).get(), nullptr);
  EXPECT_FALSE(host.ActiveReportHasGraph());

  C3Matrix placement;
  placement.SetIdentity();
  // Stored through the service, then read both from the report itself and through the service,
  // which shows that the two share one set of placements.
  VDocumentDataServices::Get().SetMeshTransform("foot.obj", "Foot", placement);
  C3Matrix stored;
  EXPECT_TRUE(report_->GetMeshTransform("foot.obj", "Foot", stored));
  EXPECT_TRUE(VDocumentDataServices::Get().GetMeshTransform("foot.obj", "Foot", stored));
}

TEST_F(ReportFrameTest, HyperlinkIsCopiedAndPastedUnderANewId) {
  auto link = std::make_unique<VHyperlinkSinglePane>();
  link->SetAnchorText("Hip angles");
  // The register takes ownership of the link and gives back its id, the only handle the test
  // keeps.
  const uint32_t id = report_->GetHyperlinkRegister()->AddToText(std::move(link), true);
  // Copying leaves just the link's id with the main frame; the link is looked up again when it is
  // pasted.
  report_->CopyHyperlink(id);
  EXPECT_EQ(app_->GetMainFrame()->GetClipboardHyperlinkId(), id);
  // Only the link on the clipboard can be pasted.
  EXPECT_EQ(report_->PasteHyperlink(id + 7), 0u);
  const uint32_t pasted = report_->PasteHyperlink(id);
  ASSERT_NE(pasted, 0u);
  EXPECT_NE(pasted, id);
  auto* copy =
      dynamic_cast<VHyperlinkSinglePane*>(report_->GetHyperlinkRegister()->FindById(pasted));
  ASSERT_NE(copy, nullptr);
  EXPECT_EQ(copy->GetAnchorText(), "Hip angles");
  EXPECT_EQ(copy->GetDocument(), report_);
  EXPECT_EQ(report_->GetModified(), 1);

  // Copying id 0 empties the clipboard, so the id that could be pasted a moment ago is now
  // refused, although its link is still in the register.
  report_->CopyHyperlink(0);
  EXPECT_EQ(app_->GetMainFrame()->GetClipboardHyperlinkId(), 0u);
  EXPECT_EQ(report_->PasteHyperlink(id), 0u);
}

}  // namespace
}  // namespace shell::test
