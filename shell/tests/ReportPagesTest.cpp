// Web pages kept in a report: every page shows its own pictures once the report is saved and
// opened again, in the authoring program and in the viewer, whatever the pictures' names and the
// pages' own names; the exports, into a folder and compressed, carry everything the report
// folder holds for its pages, and a file that cannot be copied is said.

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "datamodel/VDataHTML.h"
#include "fileio/VFileManager.h"
#include "platform/base/Color.h"
#include "platform/dlg/Dialog.h"
#include "platform/files/FileSystem.h"
#include "platform/gfx/Bitmap.h"
#include "platform/gfx/ImageFile.h"
#include "platform/web/HtmlPage.h"
#include "prefstore/VPreferences.h"
#include "resources/ReportExportResources.h"
#include "resources/strings/ShellStrings.h"
#include "shell/VDlgDirectory.h"
#include "shell/testing/DataBarRows.h"
#include "shell/tests/BothProgramsFixture.h"
#include "views/VHtmlPageFiles.h"
#include "views/VHtmlView.h"

namespace shell::test {
namespace {

namespace fs = std::filesystem;
namespace ids = resources::ids;

constexpr uint32_t kInsertMultimedia = 33020;

std::string ReadBytes(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

void WriteText(const std::string& path, const std::string& text) {
  fs::create_directories(fs::path(path).parent_path());
  std::ofstream(path, std::ios::binary | std::ios::trunc) << text;
}

// A picture of one colour, as a PNG; its bytes.
std::string WritePicture(const std::string& path, plat::Color colour) {
  fs::create_directories(fs::path(path).parent_path());
  auto bitmap = plat::gfx::Bitmap::create_filled({6, 4}, colour);
  EXPECT_TRUE(plat::gfx::write_png(*bitmap, path)) << path;
  return ReadBytes(path);
}

void CollectPages(VTreeNode* folder, std::vector<VDataHTML*>& pages) {
  for (int32_t i = 0; folder != nullptr && i < folder->GetDataCount(); ++i) {
    if (auto* page = dynamic_cast<VDataHTML*>(folder->GetData(i))) pages.push_back(page);
  }
  for (int32_t i = 0; folder != nullptr && i < folder->GetChildCount(); ++i)
    CollectPages(folder->GetChild(i), pages);
}

// What a page shows: its title, and the bytes of each picture it drew, with where they came from.
struct Shown {
  std::string title;
  std::multiset<std::string> pictures;
  std::vector<std::string> files;
};

Shown ShownBy(const VHtmlView& pane) {
  Shown shown;
  plat::web::HtmlPage* page = pane.GetPage();
  if (page == nullptr) return shown;
  page->layout(400);
  shown.title = page->title();
  for (const std::string& file : page->loaded_images()) {
    shown.pictures.insert(ReadBytes(file));
    shown.files.push_back(file);
  }
  return shown;
}

class ReportPagesTest : public BothProgramsFixture {
 protected:
  void SetUp() override {
    BothProgramsFixture::SetUp();
    pages_ = home().path() + "/pages";
    folder_ = home().path() + "/reports/Walk";
    exports_ = home().path() + "/exports";
    fs::create_directories(exports_);
    // The viewer beside the authoring program, which the exports take along.
    WriteText(home().path() + "/program/valdrinviewer", "viewer program");
  }

  // Export Report > Uncompressed... into the exports folder: the report's folder there.
  std::string ExportUncompressed() {
    VPreferences::Instance().default_import_folder = exports_;
    prompts()
        .expect_dialog(VDlgDirectory::kTemplateId)
        .with_caption("Export Report to Directory")
        .answer(plat::dlg::kIdOk);
    prompts().expect_message_box(ids::kExportSucceeded).answer(plat::prompt::kAnswerOk);
    EXPECT_TRUE(Command(VValdrinViewerDoc::kCmdExportUncompressed));
    return exports_ + "/Walk";
  }

  // Data > Import File... with the page picked in its dialog.
  void ImportPage(const std::string& path) {
    prompts().expect_file_open().pick_files({path});
    ASSERT_TRUE(Command(VFileManager::kCommandImportFile));
  }

  // Each page of the active report shown as a person shows it (its row chosen in the data bar,
  // then Insert Multimedia from the menu a right click on it opens), by title: what it showed.
  std::map<std::string, Shown> ShowEachPage() {
    std::map<std::string, Shown> seen;
    VValdrinViewerDoc* report = ActiveReport();
    if (report == nullptr) return seen;
    std::vector<VDataHTML*> pages;
    CollectPages(report->GetRoot(), pages);
    // The viewer starts with its data bar hidden: the person shows it from the View menu.
    ShowUpwards(report->GetFrame()->handle());
    if (!plat::ui::is_window_visible(Bar()->GetCurrentTree()->handle()) &&
        !Command(VMainFrame::kCmdToggleDataBar))
      return seen;
    for (VDataHTML* page : pages) {
      if (!testing::SelectBarRows(Input(), *Bar(), {page})) continue;
      testing::ChooseOnBarSelection(Input(), prompts(), *Bar(), kInsertMultimedia);
      VHtmlView* pane = Pane(*report);
      if (pane == nullptr) continue;
      Shown shown = ShownBy(*pane);
      seen[shown.title] = shown;
      // The pages it links to, followed as a click follows them, by the addresses its markup
      // writes.
      if (follow_links_from_.count(shown.title) == 0) continue;
      const std::string markup = ReadBytes(plat::web::local_file_of(pane->GetLocation(), ""));
      for (const std::string& link : VHtmlPageFiles::LinksInPage(markup)) {
        pane->FollowLink(link);
        Shown linked = ShownBy(*pane);
        seen[linked.title] = linked;
        pane->GoBack();
      }
    }
    return seen;
  }

  static VHtmlView* Pane(VValdrinViewerDoc& report) {
    for (plat::fw::View* view : report.views()) {
      if (auto* pane = dynamic_cast<VHtmlView*>(view)) return pane;
    }
    return nullptr;
  }

  // Every page shows the pictures it showed where it came from, each from the folder (or a
  // folder in it).
  void ExpectEachPageShowsItsOwn(const std::map<std::string, Shown>& seen,
                                 const std::string& folder, const std::string& where) {
    for (const auto& [title, pictures] : expected_) {
      const auto found = seen.find(title);
      ASSERT_NE(found, seen.end()) << where << ": the page " << title << " was not shown";
      EXPECT_TRUE(found->second.pictures == pictures)
          << where << ": the page " << title << " shows other pictures";
      for (const std::string& file : found->second.files) {
        EXPECT_TRUE(file.starts_with(folder + "/")) << where << ": " << title << " shows " << file;
      }
    }
  }

  // The pages of the kind: pictures of one name ("pic.png") in each page's own folder,
  // pages of one name ("page.htm", "main.html") in several folders, pictures in folders of the
  // pages and named by a style sheet, and a page linked to. Imported in turn.
  void MakeAndImportPages() {
    const std::string red = WritePicture(pages_ + "/pic.png", plat::rgb(255, 0, 0));
    WriteText(pages_ + "/main.html",
              "<html><head><title>Main</title></head><body><img src=\"pic.png\"></body></html>");
    const std::string green = WritePicture(pages_ + "/a/pic.png", plat::rgb(0, 255, 0));
    WriteText(pages_ + "/a/page.htm",
              "<html><head><title>A</title></head><body><img src='pic.png'></body></html>");
    const std::string blue = WritePicture(pages_ + "/b/pic.png", plat::rgb(0, 0, 255));
    WriteText(pages_ + "/b/page.htm",
              "<html><head><title>B</title></head><body><img src=pic.png></body></html>");
    const std::string yellow = WritePicture(pages_ + "/c/img/pic.png", plat::rgb(255, 255, 0));
    const std::string cyan = WritePicture(pages_ + "/c/pic.png", plat::rgb(0, 255, 255));
    WriteText(pages_ + "/c/look/pic.css", "body { background: url(\"../pic.png\") }");
    WriteText(pages_ + "/c/main.html",
              "<html><head><title>C</title><link rel=stylesheet href='look/pic.css'></head>"
              "<body><img src='img/pic.png'><a href='page.htm#top'>on</a></body></html>");
    WriteText(pages_ + "/c/page.htm",
              "<html><head><title>C on</title></head><body><img src='img/pic.png'></body></html>");
    expected_ = {
        {"Main", {red}}, {"A", {green}}, {"B", {blue}}, {"C", {yellow, cyan}}, {"C on", {yellow}}};
    for (const char* page : {"main.html", "a/page.htm", "b/page.htm", "c/main.html"})
      ImportPage(pages_ + "/" + page);
  }

  std::string pages_;
  std::string folder_;
  std::string exports_;
  std::map<std::string, std::multiset<std::string>> expected_;
  // The titles of the pages whose links are followed.
  std::set<std::string> follow_links_from_{"C"};
};

TEST_F(ReportPagesTest, EachPageShowsItsOwnPicturesAfterSaveAndReopenInBothPrograms) {
  StartAuthoring();
  VValdrinViewerDoc* report = OpenReport(folder_);
  ASSERT_NE(report, nullptr);
  ASSERT_NO_FATAL_FAILURE(MakeAndImportPages());
  // As they came: each page shows its own.
  const std::map<std::string, Shown> before = ShowEachPage();
  for (const auto& [title, pictures] : expected_) {
    if (title == "C on") continue;
    ASSERT_EQ(before.count(title), 1u) << title;
    EXPECT_TRUE(before.at(title).pictures == pictures) << title;
  }
  ASSERT_TRUE(Command(plat::fw::cmd::kFileSave));
  // The report no longer needs the pages' own folders.
  fs::remove_all(pages_);
  StopProgram();

  // Pages of one name are kept under names of their own, numbered after the first; each once.
  for (const char* name :
       {"main.html", "main (2).html", "page.htm", "page (2).htm", "page (3).htm"})
    EXPECT_TRUE(fs::is_regular_file(folder_ + "/" + name)) << name;
  for (const char* name : {"main (3).html", "page (4).htm"})
    EXPECT_FALSE(fs::exists(folder_ + "/" + name)) << name;

  StartAuthoring();
  ASSERT_NE(OpenReport(folder_), nullptr);
  ExpectEachPageShowsItsOwn(ShowEachPage(), folder_, "authoring program");
  StopProgram();
  StartViewer(folder_ + "/Walk.vrf");
  ASSERT_NE(ActiveReport(), nullptr);
  ExpectEachPageShowsItsOwn(ShowEachPage(), folder_, "viewer");
}

// Whether the program is on the search path.
bool Installed(const std::string& program) {
  const char* path = std::getenv("PATH");
  std::string rest = path != nullptr ? path : "";
  while (!rest.empty()) {
    const size_t colon = rest.find(':');
    if (fs::exists(fs::path(rest.substr(0, colon)) / program)) return true;
    rest = colon == std::string::npos ? std::string() : rest.substr(colon + 1);
  }
  return false;
}

// Names in a folder, its own files aside.
std::set<std::string> NamesIn(const std::string& folder) {
  std::set<std::string> names;
  for (const auto& entry : fs::directory_iterator(folder)) {
    const std::string name = entry.path().filename().string();
    if (!name.starts_with(".")) names.insert(name);
  }
  return names;
}

// A page brought into the report again, from where it came, after the report kept it: its copy
// and its pictures' copies are there with the same bytes (the page's references written to
// the pictures' numbered names), and the save adds none.
TEST_F(ReportPagesTest, APageImportedAgainIsTheCopyTheReportKeptAlready) {
  StartAuthoring();
  ASSERT_NE(OpenReport(folder_), nullptr);
  ASSERT_NO_FATAL_FAILURE(MakeAndImportPages());
  ShowEachPage();
  ASSERT_TRUE(Command(plat::fw::cmd::kFileSave));
  const std::set<std::string> kept = NamesIn(folder_);
  StopProgram();

  StartAuthoring();
  ASSERT_NE(OpenReport(folder_), nullptr);
  for (const char* page : {"b/page.htm", "c/main.html"}) ImportPage(pages_ + "/" + page);
  ShowEachPage();
  ASSERT_TRUE(Command(plat::fw::cmd::kFileSave));
  EXPECT_EQ(NamesIn(folder_), kept);
  fs::remove_all(pages_);
  StopProgram();
  StartViewer(folder_ + "/Walk.vrf");
  ASSERT_NE(ActiveReport(), nullptr);
  ExpectEachPageShowsItsOwn(ShowEachPage(), folder_, "viewer");
}

// The exports carry every file the report folder holds for its pages: the exported report,
// opened in the viewer with the report's own folder out of reach, shows each page with its own
// pictures and leads on to the page it links to.
TEST_F(ReportPagesTest, TheExportedReportShowsEachPageWithItsOwnPictures) {
  StartAuthoring();
  ASSERT_NE(OpenReport(folder_), nullptr);
  ASSERT_NO_FATAL_FAILURE(MakeAndImportPages());
  // Looked at in a pane, which routes the report's commands.
  ShowEachPage();
  ASSERT_TRUE(Command(plat::fw::cmd::kFileSave));
  fs::remove_all(pages_);
  const std::string exported = ExportUncompressed();
  const bool zip = Installed("zip") && Installed("unzip");
  const std::string unpacked = exports_ + "/unpacked";
  if (zip) {
    // Export Report > Compressed... with the program's own archiver, unpacked as a receiver does.
    EXPECT_EQ(VPreferences::Instance().compression_tool, VPreferences::kDefaultCompressionTool);
    prompts().expect_file_save().pick_file(exports_ + "/Walk.zip");
    prompts().expect_message_box(ids::kExportSucceeded).answer(plat::prompt::kAnswerOk);
    EXPECT_TRUE(Command(VValdrinViewerDoc::kCmdExportCompressed));
    const std::string unzip = "unzip -q '" + exports_ + "/Walk.zip' -d '" + unpacked + "'";
    ASSERT_EQ(std::system(unzip.c_str()), 0) << unzip;
  }
  StopProgram();
  fs::rename(folder_, folder_ + " away");

  StartViewer(exported + "/Walk.vrf");
  ASSERT_NE(ActiveReport(), nullptr);
  ExpectEachPageShowsItsOwn(ShowEachPage(), exported, "exported into a folder");
  if (!zip) GTEST_SKIP() << "zip or unzip is not installed (scripts/setup installs them)";
  StopProgram();
  StartViewer(unpacked + "/Walk.vrf");
  ASSERT_NE(ActiveReport(), nullptr);
  ExpectEachPageShowsItsOwn(ShowEachPage(), unpacked, "exported compressed");
}

// A report whose page lies in its own folder, with its pictures and the page it links to in
// folders of the report (as reports kept them before their pages' files lay side by side):
// it opens and shows them, and its export keeps them in their places.
TEST_F(ReportPagesTest, APageWhoseFilesLieInFoldersOfTheReportOpensAndExportsWhole) {
  StartAuthoring();
  ASSERT_NE(OpenReport(folder_), nullptr);
  const std::string magenta = WritePicture(folder_ + "/look/img/back.png", plat::rgb(255, 0, 255));
  const std::string grey = WritePicture(folder_ + "/more/pic.png", plat::rgb(128, 128, 128));
  const std::string page =
      "<html><head><title>Kept</title><style>body { background: url(look/img/back.png) }"
      "</style></head><body><a href='more/other.html'>other</a></body></html>";
  WriteText(folder_ + "/page.html", page);
  WriteText(folder_ + "/more/other.html",
            "<html><head><title>Kept other</title></head><body><img src='pic.png'></body></html>");
  expected_ = {{"Kept", {magenta}}, {"Kept other", {grey}}};
  follow_links_from_ = {"Kept"};
  ImportPage(folder_ + "/page.html");
  ShowEachPage();
  ASSERT_TRUE(Command(plat::fw::cmd::kFileSave));
  EXPECT_EQ(ReadBytes(folder_ + "/page.html"), page) << "the report's page stays as it is";
  EXPECT_FALSE(fs::exists(folder_ + "/back.png"));
  StopProgram();

  StartAuthoring();
  ASSERT_NE(OpenReport(folder_), nullptr);
  ExpectEachPageShowsItsOwn(ShowEachPage(), folder_, "authoring program");
  const std::string exported = ExportUncompressed();
  EXPECT_EQ(ReadBytes(exported + "/look/img/back.png"), magenta);
  StopProgram();
  fs::rename(folder_, folder_ + " away");
  StartViewer(exported + "/Walk.vrf");
  ASSERT_NE(ActiveReport(), nullptr);
  ExpectEachPageShowsItsOwn(ShowEachPage(), exported, "exported into a folder");
}

// A page kept beside the report's folder, as a session folder keeps a lab's page beside the
// report, showing a picture beside it: the report shows it with its picture, and so does its
// export, opened in the viewer with the report's own folder and the page out of reach. The save
// named the page from the report's folder ("..\\") and listed the page alone, so that the export
// carried the page without its picture.
TEST_F(ReportPagesTest, APageBesideTheReportGoesWithItsPicturesIntoTheExport) {
  StartAuthoring();
  ASSERT_NE(OpenReport(folder_), nullptr);
  const std::string beside = fs::path(folder_).parent_path().string();
  const std::string red = WritePicture(beside + "/lab.png", plat::rgb(255, 0, 0));
  WriteText(beside + "/lab.html",
            "<html><head><title>Lab</title></head><body><img src='lab.png'></body></html>");
  expected_ = {{"Lab", {red}}};
  ImportPage(beside + "/lab.html");
  ShowEachPage();
  ASSERT_TRUE(Command(plat::fw::cmd::kFileSave));
  const std::map<std::string, Shown> saved = ShowEachPage();
  ASSERT_EQ(saved.count("Lab"), 1u);
  EXPECT_TRUE(saved.at("Lab").pictures == expected_.at("Lab")) << "saved";
  const std::string exported = ExportUncompressed();
  StopProgram();
  RemoveOpenReportFolder(folder_);
  fs::rename(beside, beside + " away");
  StartViewer(exported + "/Walk.vrf");
  ASSERT_NE(ActiveReport(), nullptr);
  ExpectEachPageShowsItsOwn(ShowEachPage(), exported, "exported into a folder");
}

// A picture beside the report's folder and a page from elsewhere showing a picture of the same
// name: the export, opened in the viewer with the report's folder, the picture and the page
// out of reach, shows each picture. The report named the first from its folder ("..\\") and
// kept the page's in the folder under the same name, so that the export, which lays the
// report's files side by side, held one of them.
TEST_F(ReportPagesTest, APictureBesideTheReportAndAPagesPictureOfItsNameGoWithTheExport) {
  StartAuthoring();
  ASSERT_NE(OpenReport(folder_), nullptr);
  const std::string beside = fs::path(folder_).parent_path().string();
  const std::string red = WritePicture(beside + "/photo.png", plat::rgb(255, 0, 0));
  const std::string green = WritePicture(pages_ + "/photo.png", plat::rgb(0, 255, 0));
  WriteText(pages_ + "/main.html",
            "<html><head><title>Main</title></head><body><img src='photo.png'></body></html>");
  expected_ = {{"Main", {green}}};
  ImportPage(pages_ + "/main.html");
  ImportPage(beside + "/photo.png");
  // Each shown in turn: the pane shows the picture at the save.
  ShowEachPage();
  ASSERT_TRUE(Command(plat::fw::cmd::kFileSave));
  std::vector<std::string> exported = {ExportUncompressed()};
  if (Installed("zip") && Installed("unzip")) {
    prompts().expect_file_save().pick_file(exports_ + "/Walk.zip");
    prompts().expect_message_box(ids::kExportSucceeded).answer(plat::prompt::kAnswerOk);
    EXPECT_TRUE(Command(VValdrinViewerDoc::kCmdExportCompressed));
    exported.push_back(exports_ + "/unpacked");
    const std::string unzip = "unzip -q '" + exports_ + "/Walk.zip' -d '" + exported[1] + "'";
    EXPECT_EQ(std::system(unzip.c_str()), 0) << unzip;
  }
  StopProgram();
  RemoveOpenReportFolder(folder_);
  fs::rename(beside, beside + " away");
  fs::remove_all(pages_);
  for (const std::string& copy : exported) {
    StartViewer(copy + "/Walk.vrf");
    ASSERT_NE(ActiveReport(), nullptr);
    ExpectEachPageShowsItsOwn(ShowEachPage(), copy, copy);
    std::vector<VDataHTML*> pictures;
    CollectPages(ActiveReport()->GetRoot(), pictures);
    ASSERT_EQ(pictures.size(), 2u);
    EXPECT_TRUE(ReadBytes(plat::files::native_path(pictures[1]->GetDisplayName())) == red)
        << copy << ": the picture beside the report shows " << pictures[1]->GetDisplayName();
    StopProgram();
  }
}

// A file a page shows that cannot be copied is said: into the report folder at the save (the
// disk full), where the page keeps showing from its own folder and the next save keeps it
// whole; into the export folder at the export (a folder of the person's stands at its place),
// which is then not called a success.
TEST_F(ReportPagesTest, APageFileThatCannotBeCopiedIsSaid) {
  StartAuthoring();
  VValdrinViewerDoc* report = OpenReport(folder_);
  ASSERT_NE(report, nullptr);
  const std::string red = WritePicture(pages_ + "/pic.png", plat::rgb(255, 0, 0));
  WriteText(pages_ + "/main.html",
            "<html><head><title>Main</title></head><body><img src='pic.png'></body></html>");
  expected_ = {{"Main", {red}}};
  ImportPage(pages_ + "/main.html");
  ShowEachPage();
  {
    plat::files::DiskFullSeam full(0);
    prompts()
        .expect_message_box(ids::kShellPageFilesNotCopied)
        .with_text(pages_ + "/main.html")
        .with_text(pages_ + "/pic.png")
        .answer(plat::prompt::kAnswerOk);
    ASSERT_TRUE(Command(plat::fw::cmd::kFileSave));
    ASSERT_TRUE(prompts().verify());
    EXPECT_TRUE(full.fired());
  }
  EXPECT_FALSE(fs::exists(folder_ + "/pic.png"));
  StopProgram();
  StartAuthoring();
  ASSERT_NE(OpenReport(folder_), nullptr);
  ExpectEachPageShowsItsOwn(ShowEachPage(), pages_, "from its own folder");
  // The disk has room again: the save keeps the page whole.
  ASSERT_TRUE(Command(plat::fw::cmd::kFileSave));
  EXPECT_EQ(ReadBytes(folder_ + "/pic.png"), red);
  fs::remove_all(pages_);

  fs::create_directories(exports_ + "/Walk/pic.png");
  VPreferences::Instance().default_import_folder = exports_;
  prompts().expect_dialog(VDlgDirectory::kTemplateId).answer(plat::dlg::kIdOk);
  prompts()
      .expect_message_box(ids::kExportCopyFailed)
      .with_text("pic.png")
      .answer(plat::prompt::kAnswerOk);
  prompts().expect_message_box(ids::kExportIncomplete).answer(plat::prompt::kAnswerOk);
  EXPECT_TRUE(Command(VValdrinViewerDoc::kCmdExportUncompressed));
  EXPECT_TRUE(fs::is_directory(exports_ + "/Walk/pic.png"));
  EXPECT_TRUE(fs::is_regular_file(exports_ + "/Walk/main.html"));
}

}  // namespace

// A page named in the person's language ("Raport Łukasz.html"), showing a picture named so too:
// the report's records keep the page's name in Windows-1252, which has no Ł. The report keeps
// the page under a name they hold, and it shows its picture after the save, in the viewer and
// from the report's export, with the pages' own folder gone.
TEST_F(ReportPagesTest, APageNamedOutsideTheRecordsCodePageShowsAfterASaveAndExport) {
  StartAuthoring();
  ASSERT_NE(OpenReport(folder_), nullptr);
  const std::string red = WritePicture(pages_ + "/Zdjęcie Łukasz.png", plat::rgb(255, 0, 0));
  const std::string page =
      "<html><head><title>Łukasz</title></head><body>"
      "<img src=\"Zdjęcie Łukasz.png\"></body></html>";
  WriteText(pages_ + "/Raport Łukasz.html", page);
  expected_ = {{"Łukasz", {red}}};
  ImportPage(pages_ + "/Raport Łukasz.html");
  ShowEachPage();
  ASSERT_TRUE(Command(plat::fw::cmd::kFileSave));
  fs::remove_all(pages_);
  const std::string exported = ExportUncompressed();
  StopProgram();
  StartViewer(folder_);
  ASSERT_NE(ActiveReport(), nullptr);
  ExpectEachPageShowsItsOwn(ShowEachPage(), folder_, "the report");
  StopProgram();
  RemoveOpenReportFolder(folder_);
  fs::rename(folder_, folder_ + " away");
  StartViewer(exported + "/Walk.vrf");
  ASSERT_NE(ActiveReport(), nullptr);
  ExpectEachPageShowsItsOwn(ShowEachPage(), exported, "exported into a folder");
}

}  // namespace shell::test
