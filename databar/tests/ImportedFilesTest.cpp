// Files a person brings into a report with Data > Import File... that cannot be taken as they
// are: a C3D trial whose file was cut short part-way through its frames, a file under a movie's
// or a picture's extension that holds none, and a marker set with no subject chosen for it. Each
// is refused with a message that says why, and the report's data bar shows nothing of it; a
// whole trial, a real movie and picture, and the marker set under a chosen subject are imported.

#include <gtest/gtest.h>

#include <fstream>
#include <iterator>
#include <string>

#include "databar/VTreeDialogbar.h"
#include "databar/tests/DataBarFixture.h"
#include "datamodel/VDataHTML.h"
#include "datamodel/VDataMovie.h"
#include "datamodel/VDataTreeCtrl.h"
#include "datamodel/VTreeNode.h"
#include "fileio/VFileManager.h"
#include "platform/ctl/ControlMessages.h"
#include "platform/ctl/TreeView.h"
#include "platform/prompt/Prompt.h"
#include "platform/testkit/MovieClip.h"
#include "platform/testkit/TestData.h"
#include "platform/ui/Window.h"
#include "shell/VValdrinViewerDoc.h"

namespace databar::test {
namespace {

namespace ctl = plat::ctl;
namespace ui = plat::ui;

std::string ReadBytes(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

class ImportedFilesTest : public DataBarFixture {
 protected:
  // Data > Import File... with the file picked in its dialog, and the message it brings when one
  // is named.
  void ImportFile(const std::string& path, const std::string& message = {}) {
    prompts().expect_file_open().pick_files({path});
    if (!message.empty()) prompts().expect_message_box().with_text(message);
    Choose(VFileManager::kCommandImportFile);
  }
  // The report's top-level folder of the name, or null.
  static VTreeNode* Folder(VValdrinViewerDoc& report, const std::string& name) {
    VTreeNode* root = report.GetRoot();
    for (int32_t i = 0; root != nullptr && i < root->GetChildCount(); ++i) {
      if (root->GetChild(i)->GetDisplayName() == name) return root->GetChild(i);
    }
    return nullptr;
  }
  // Whether the data bar's tree shows an item for a folder of the name (its text may add the
  // folder's description), at any depth.
  bool TreeShows(const std::string& text) {
    VDataTreeCtrl* tree = Bar()->GetCurrentTree();
    return tree != nullptr && Shows(tree->handle(), ctl::tvgn::kRoot, 0, text);
  }
  static bool Shows(plat::Handle tree, uint32_t relation, ctl::TreeItemHandle from,
                    const std::string& text) {
    auto item = static_cast<ctl::TreeItemHandle>(
        ui::send_message(tree, ctl::tvm::kGetNextItem, relation, static_cast<ui::LParam>(from)));
    for (; item != 0;
         item = static_cast<ctl::TreeItemHandle>(ui::send_message(
             tree, ctl::tvm::kGetNextItem, ctl::tvgn::kNext, static_cast<ui::LParam>(item)))) {
      char buffer[260] = {};
      ctl::TreeItem record;
      record.mask = ctl::tvif::kText;
      record.item = item;
      record.text = buffer;
      record.text_max = sizeof buffer;
      ui::send_message(tree, ctl::tvm::kGetItem, 0, reinterpret_cast<ui::LParam>(&record));
      if (std::string(buffer).rfind(text, 0) == 0) return true;
      if (Shows(tree, ctl::tvgn::kChild, item, text)) return true;
    }
    return false;
  }
};

// The walking samples cut part-way through their frames: the integer one, and the float one
// short of even its integer layout. The file says how many frames it names; the message says how
// many whole ones it holds.
TEST_F(ImportedFilesTest, ATrialCutShortIsRefusedWithHowMuchOfItIsThere) {
  StartAuthoring();
  VValdrinViewerDoc* report = OpenReport(home().path() + "/reports/Gait");
  ASSERT_NE(report, nullptr);
  struct Cut {
    const char* sample;
    size_t data_start;   // bytes before the first frame
    size_t frame_bytes;  // one whole frame as the reader takes it
  };
  const Cut cuts[] = {
      {"Eb015pi.c3d", 5120, 336},  // integer points and analogue samples
      {"Eb015pr.c3d", 5120, 544},  // float points; too short for float analogue samples
  };
  for (const Cut& cut : cuts) {
    SCOPED_TRACE(cut.sample);
    const std::string whole =
        ReadBytes(plat::testkit::test_data_path(std::string("c3d/") + cut.sample));
    ASSERT_GT(whole.size(), cut.data_start + 200 * cut.frame_bytes);
    const std::string name = std::string("Cut") + cut.sample;
    const std::string path = home().write_file(
        name, whole.substr(0, cut.data_start + 120 * cut.frame_bytes + cut.frame_bytes / 2));
    ImportFile(path, name + " is cut short: it holds 120 whole frames of the 450 it names");
    EXPECT_EQ(Folder(*report, name), nullptr);
    EXPECT_FALSE(TreeShows(name));
  }
  // The whole file is a trial.
  ImportFile(plat::testkit::test_data_path("c3d/Eb015pi.c3d"));
  EXPECT_NE(Folder(*report, "Eb015pi.c3d"), nullptr);
  EXPECT_TRUE(TreeShows("Eb015pi.c3d"));
}

// A text file under a movie's or a picture's name is neither: the import says the file's format
// is not one it takes. A real movie and a real picture are imported as what they are.
TEST_F(ImportedFilesTest, AFileThatIsNoMovieOrPictureIsNotImportedAsOne) {
  StartAuthoring();
  VValdrinViewerDoc* report = OpenReport(home().path() + "/reports/Gait");
  ASSERT_NE(report, nullptr);
  for (const char* name : {"Notes.avi", "Notes.mpg", "Notes.jpg", "Notes.gif"}) {
    SCOPED_TRACE(name);
    const std::string path = home().write_file(name, "Walked 10 m in 9 s.\n");
    ImportFile(path, "File Error!\nIncompatible file format.\n\n" + path);
    EXPECT_EQ(Folder(*report, name), nullptr);
    EXPECT_FALSE(TreeShows(name));
    EXPECT_FALSE(TreeShows("Multimedia Files"));
  }
  const std::string clip = home().path() + "/Walk.avi";
  ASSERT_TRUE(plat::testkit::write_movie_clip(clip, {}));
  ImportFile(clip);
  VTreeNode* movie = Folder(*report, "Walk.avi");
  ASSERT_NE(movie, nullptr);
  EXPECT_NE(dynamic_cast<VDataMovie*>(movie->GetData(0)), nullptr);
  EXPECT_TRUE(TreeShows("Walk.avi"));
  const std::string picture = plat::testkit::test_data_path("pictures/two-colours.jpg");
  ImportFile(picture);
  VTreeNode* media = Folder(*report, "Multimedia Files");
  ASSERT_NE(media, nullptr);
  EXPECT_NE(dynamic_cast<VDataHTML*>(media->FindData(picture, false, false)), nullptr);
}

// A marker set goes below the subject chosen in the data bar. Without one chosen the person is
// asked to choose one, and told nothing against the file, which is sound; with the walker's
// subject chosen it is imported there.
TEST_F(ImportedFilesTest, AMarkerSetWithoutAChosenSubjectAsksForOneAndNothingElse) {
  StartAuthoring();
  VValdrinViewerDoc* report = OpenReport(home().path() + "/reports/Gait");
  ASSERT_NE(report, nullptr);
  const std::string markers = plat::testkit::test_data_path("model/Jane.mkr");
  ImportFile(markers, "No Subject Node selected!\nPlease highlight one in the data bar.");
  EXPECT_EQ(report->GetRoot()->GetChildCount(), 0);

  ImportFile(plat::testkit::test_data_path("model/Walk.c3d"));
  VTreeNode* walk = Folder(*report, "Walk.c3d");
  ASSERT_NE(walk, nullptr);
  VTreeNode* jane = walk->FindNode("Jane", true);
  ASSERT_NE(jane, nullptr);
  VTreeNode* sets = jane->FindNode("Display Sets", true);
  const int32_t held = sets != nullptr ? sets->GetDataCount() : 0;
  ASSERT_TRUE(ClickFolder(jane));
  ImportFile(markers);
  int32_t display_sets = 0;
  for (int32_t i = 0; i < jane->GetChildCount(); ++i) {
    if (jane->GetChild(i)->GetDisplayName() == "Display Sets") {
      display_sets += jane->GetChild(i)->GetDataCount();
    }
  }
  EXPECT_EQ(display_sets, held + 2) << "the sets \"Jane\" and \"Bones\"";
}

}  // namespace
}  // namespace databar::test
