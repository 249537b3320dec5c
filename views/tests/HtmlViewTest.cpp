// The multimedia pane inside the running authoring program: pictures and pages imported through
// the program's file manager are shown in a pane that the report frame makes through the HTML
// visualiser; links are followed only where they may go; the pane is kept with the report, and a
// report whose kept location is hostile opens without following it.

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "databar/VTreeDialogbar.h"
#include "datamodel/VDataHTML.h"
#include "datamodel/VTreeNode.h"
#include "fileio/VFileManager.h"
#include "platform/fw/Application.h"
#include "platform/fw/FrameWnd.h"
#include "platform/gfx/Bitmap.h"
#include "platform/gfx/ImageFile.h"
#include "platform/prompt/Prompt.h"
#include "platform/testkit/TestData.h"
#include "platform/ui/Keys.h"
#include "platform/ui/Message.h"
#include "platform/ui/MessageQueue.h"
#include "platform/ui/Paint.h"
#include "platform/ui/Snapshot.h"
#include "platform/ui/Window.h"
#include "platform/web/HtmlPage.h"
#include "prefstore/VPreferences.h"
#include "resources/strings/HtmlViewStrings.h"
#include "shell/VActiveFrameResource.h"
#include "shell/VMainFrame.h"
#include "shell/VReportFrame.h"
#include "shell/VValdrinAuthorApp.h"
#include "shell/VValdrinViewerDoc.h"
#include "shell/testing/DataBarRows.h"
#include "shell/testing/MenuChoice.h"
#include "shell/testing/ReportAppFixture.h"
#include "views/VHtmlView.h"
#include "views/VViewStreamServices.h"
#include "views/VVisualTarget.h"

namespace {

namespace fs = std::filesystem;
namespace msg = plat::ui::msg;

constexpr uint32_t kInsertMultimedia = 33020;

VDataHTML* FindPage(VTreeNode* folder) {
  for (int32_t i = 0; i < folder->GetDataCount(); ++i) {
    if (auto* page = dynamic_cast<VDataHTML*>(folder->GetData(i))) return page;
  }
  for (int32_t i = 0; i < folder->GetChildCount(); ++i) {
    if (VDataHTML* page = FindPage(folder->GetChild(i))) return page;
  }
  return nullptr;
}

void WriteFile(const std::string& path, const std::string& bytes) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out << bytes;
}

std::string ReadFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

class HtmlViewTest : public ReportAppFixture {
 protected:
  void SetUp() override {
    ReportAppFixture::SetUp();
    VHtmlView::SetWebLinkOpener([this](const std::string& address) { opened_.push_back(address); });
  }
  void TearDown() override {
    VHtmlView::SetWebLinkOpener(nullptr);
    ReportAppFixture::TearDown();
  }

  // Imports a file as a person does (Data > Import File..., the file chosen in its dialog) and
  // shows it with "Insert Multimedia" from the menu a right click on its row of the data bar
  // opens (`before_show` sets up what showing it asks); the pane that shows it.
  VHtmlView* ImportAndShow(VValdrinViewerDoc& report, const std::string& path,
                           const std::function<void()>& before_show = {}) {
    prompts().expect_file_open().pick_files({path});
    if (!Choose(VFileManager::kCommandImportFile)) return nullptr;
    VTreeNode* root = report.GetRoot();
    if (root == nullptr || root->GetChildCount() == 0) return nullptr;
    VDataHTML* page = FindPage(root->GetChild(root->GetChildCount() - 1));
    if (page == nullptr) return nullptr;
    VTreeDialogbar& bar = *app_->GetMainFrame()->GetTreeDialogbar();
    if (!shell::testing::SelectBarRows(Input(), bar, {page})) return nullptr;
    if (before_show) before_show();
    shell::testing::ChooseOnBarSelection(Input(), prompts(), bar, kInsertMultimedia);
    return FindPane(report);
  }

  static VHtmlView* FindPane(VValdrinViewerDoc& report) {
    for (plat::fw::View* view : report.views()) {
      if (auto* pane = dynamic_cast<VHtmlView*>(view)) {
        plat::ui::show_window(pane->handle(), plat::ui::sw::kShow);
        return pane;
      }
    }
    return nullptr;
  }

  // The pane as the screen shows it; kept as a PNG in $KORVATH_PICTURES when that is set.
  static std::shared_ptr<plat::gfx::Bitmap> Picture(VHtmlView& view, const std::string& name) {
    plat::ui::invalidate_rect(view.handle(), nullptr, false);
    plat::ui::update_window(view.handle());
    auto picture = plat::ui::compose_window(view.handle());
    if (const char* keep = std::getenv("KORVATH_PICTURES")) {
      if (picture) plat::gfx::write_png(*picture, std::string(keep) + "/" + name + ".png");
    }
    return picture;
  }

  std::string CopyPicture(const std::string& folder, const std::string& name) {
    const std::string path = folder + "/" + name;
    fs::copy_file(plat::testkit::test_data_path("pictures/two-colours.jpg"), path,
                  fs::copy_options::overwrite_existing);
    return path;
  }

  std::vector<std::string> opened_;
};

TEST_F(HtmlViewTest, AnImportedJpegIsShownOnAGeneratedPage) {
  VValdrinViewerDoc* report = NewReport("Photo");
  ASSERT_NE(report, nullptr);
  const std::string picture = CopyPicture(report->GetReportFolder(), "Knee.JPG");
  VHtmlView* view = ImportAndShow(*report, picture);
  ASSERT_NE(view, nullptr);
  ASSERT_NE(view->GetPage(), nullptr);
  EXPECT_EQ(view->GetDocumentKind(), VHtmlView::kDocumentOther);
  EXPECT_NE(view->GetGeneratedPage().find("<img src="), std::string::npos);
  ASSERT_EQ(view->GetPage()->loaded_images().size(), 1u);
  EXPECT_EQ(fs::path(view->GetPage()->loaded_images().front()), fs::path(picture));

  // The picture at its own size (16 by 8) at the left, on the pane's white.
  plat::fw::Wnd* frame = report->GetFrame();
  ASSERT_NE(frame, nullptr);
  auto shot = Picture(*view, "html-picture");
  ASSERT_TRUE(shot);
  ASSERT_GT(shot->width(), 40);
  bool red = false;
  bool blue = false;
  for (int32_t y = 0; y < std::min(shot->height(), 40); ++y) {
    for (int32_t x = 0; x < 40; ++x) {
      const plat::Color c = shot->pixel(x, y);
      red = red || (plat::red_of(c) > 200 && plat::blue_of(c) < 60 && plat::green_of(c) < 60);
      blue = blue || (plat::blue_of(c) > 200 && plat::red_of(c) < 60 && plat::green_of(c) < 60);
    }
  }
  EXPECT_TRUE(red);
  EXPECT_TRUE(blue);
  EXPECT_EQ(shot->pixel(shot->width() - 2, 2), 0xFFFFFFu);

  // A new background colour and "Centre" make a new page in those.
  prompts().expect_color().pick_color(0x00336699);
  shell::testing::ChooseAt(Input(), prompts(), view->handle(), {10, 10},
                           VHtmlView::kCommandBackgroundColour);
  plat::ui::pump_pending();
  shell::testing::ChooseAt(Input(), prompts(), view->handle(), {10, 10}, VHtmlView::kCommandCentre);
  plat::ui::pump_pending();
  EXPECT_TRUE(view->IsCentred());
  EXPECT_NE(view->GetGeneratedPage().find("#996633"), std::string::npos);
  EXPECT_NE(view->GetGeneratedPage().find("<center>"), std::string::npos);
  shot = Picture(*view, "html-picture-centred");
  EXPECT_EQ(shot->pixel(shot->width() - 2, 2), 0x00336699u);
}

TEST_F(HtmlViewTest, PicturesAreKnownByExtensionAndContent) {
  const std::string folder = home().path();
  const std::string real = CopyPicture(folder, "photo.Jpeg");
  const std::string page_named_jpg = folder + "/page.jpg";
  WriteFile(page_named_jpg, "<html><body>not a picture</body></html>");
  const std::string jpg_in_name = CopyPicture(folder, "x.jpg.html");
  EXPECT_TRUE(VHtmlView::IsPictureFile(real));
  EXPECT_FALSE(VHtmlView::IsPictureFile(page_named_jpg));
  EXPECT_FALSE(VHtmlView::IsPictureFile(jpg_in_name));
  EXPECT_FALSE(VHtmlView::IsPictureFile(folder + "/missing.gif"));
}

TEST_F(HtmlViewTest, AGeneratedPageEscapesThePicturesPathAndStaysPrivate) {
  VValdrinViewerDoc* report = NewReport("Quotes");
  ASSERT_NE(report, nullptr);
  const std::string picture =
      CopyPicture(report->GetReportFolder(), "a\"><img src=x onerror=alert(1)>#x.jpg");
  VHtmlView* view = ImportAndShow(*report, picture);
  ASSERT_NE(view, nullptr);
  const std::string& page = view->GetGeneratedPage();
  EXPECT_EQ(page.find("<img src=x"), std::string::npos) << page;
  EXPECT_EQ(page.find("a\"><"), std::string::npos) << page;
  // Text on a generated page is escaped as well.
  const std::string text = VHtmlView::MakeStubPage(0xFFFFFF, true, "<b>\"&'", false);
  EXPECT_NE(text.find("&lt;b&gt;&quot;&amp;&#39;"), std::string::npos) << text;
  // The escaped name still names the picture.
  ASSERT_NE(view->GetPage(), nullptr);
  ASSERT_EQ(view->GetPage()->loaded_images().size(), 1u);
  EXPECT_EQ(fs::path(view->GetPage()->loaded_images().front()), fs::path(picture));

  // The page lives in a folder of the pane's own, open to this user alone.
  const std::string folder = view->GetPrivateFolder();
  ASSERT_FALSE(folder.empty());
  struct stat info {};
  ASSERT_EQ(::lstat(folder.c_str(), &info), 0);
  EXPECT_TRUE(S_ISDIR(info.st_mode));
  EXPECT_EQ(info.st_mode & 0777, 0700u);
  ASSERT_EQ(::lstat(view->GetGeneratedFile().c_str(), &info), 0);
  EXPECT_TRUE(S_ISREG(info.st_mode));
  EXPECT_EQ(info.st_mode & 0077, 0u);
  EXPECT_EQ(ReadFile(view->GetGeneratedFile()), page);

  // Another pane gets another folder; a closed pane takes its folder with it.
  VHtmlView second;
  second.ShowDocument(picture, true);
  EXPECT_NE(second.GetPrivateFolder(), folder);
  report->OnCloseDocument();
  plat::ui::pump_pending();
  EXPECT_FALSE(fs::exists(folder));
}

TEST_F(HtmlViewTest, APageShowsAndItsLinksGoOnlyWhereTheyMay) {
  VValdrinViewerDoc* report = NewReport("Pages");
  ASSERT_NE(report, nullptr);
  const std::string folder = report->GetReportFolder();
  CopyPicture(folder, "logo.jpg");
  WriteFile(folder + "/next.htm", "<html><head><title>Next</title></head><body>two</body></html>");
  WriteFile(home().path() + "/secret.htm", "<html><head><title>Secret</title></head></html>");
  WriteFile(folder + "/index.htm",
            "<html><head><title>Gait report</title></head><body style='margin:0'>"
            "<img src='logo.jpg'><p>Walking speed</p>"
            "<a href='next.htm'>next</a> <a href='../../secret.htm'>secret</a> "
            "<a href='file:///etc/passwd'>system</a> <a href='javascript:alert(1)'>script</a> "
            "<a href='https://example.invalid/norms'>norms</a></body></html>");
  VHtmlView* view = ImportAndShow(*report, folder + "/index.htm");
  ASSERT_NE(view, nullptr);
  ASSERT_NE(view->GetPage(), nullptr);
  EXPECT_EQ(view->GetPage()->title(), "Gait report");
  EXPECT_EQ(view->GetPage()->loaded_images().size(), 1u);
  ASSERT_TRUE(Picture(*view, "html-page"));

  for (const char* refused : {"../../secret.htm", "file:///etc/passwd", "javascript:alert(1)"}) {
    prompts().expect_message_box(resources::ids::kHtmlCannotShow).answer(plat::prompt::kAnswerOk);
    view->FollowLink(refused);
    EXPECT_EQ(view->GetPage()->title(), "Gait report") << refused;
  }
  EXPECT_TRUE(opened_.empty());
  view->FollowLink("https://example.invalid/norms");
  ASSERT_EQ(opened_.size(), 1u);
  EXPECT_EQ(opened_.front(), "https://example.invalid/norms");
  EXPECT_EQ(view->GetPage()->title(), "Gait report");
  view->FollowLink("next.htm");
  EXPECT_EQ(view->GetPage()->title(), "Next");
}

// A link to a page that cannot be shown is said and the pane stays on its page; the pages links
// led to are gone back through with Alt+Left, BackSpace or the pane's Back, as a person does.
TEST_F(HtmlViewTest, ALinkThatCannotBeShownKeepsThePageAndBackReturns) {
  VValdrinViewerDoc* report = NewReport("Pages");
  ASSERT_NE(report, nullptr);
  const std::string folder = report->GetReportFolder();
  const auto page = [](const std::string& title, const std::string& links) {
    return "<html><head><title>" + title + "</title></head><body style='margin:0'>" + links +
           "</body></html>";
  };
  WriteFile(folder + "/index.htm",
            page("Gait report",
                 "<p><a href='other.html'>other</a></p><p><a href='next.htm'>"
                 "next</a></p>"));
  WriteFile(folder + "/next.htm", page("Next", "<p><a href='third.htm'>third</a></p>"));
  WriteFile(folder + "/third.htm", page("Third", "<p>end</p>"));
  VHtmlView* view = ImportAndShow(*report, folder + "/index.htm");
  ASSERT_NE(view, nullptr);
  ASSERT_TRUE(report->do_file_save());
  plat::ui::move_window(view->handle(), {0, 0, 300, 200}, true);
  ASSERT_TRUE(Picture(*view, "html-links"));
  // Where the pane draws the link: the first point of it, looked for on the page shown.
  const auto link_point = [view](const std::string& address) -> std::optional<plat::Point> {
    for (int32_t y = 0; y < 120; y += 2) {
      for (int32_t x = 0; x < 200; x += 2) {
        if (view->GetPage()->link_at({x, y}) == address) return plat::Point{x + 1, y + 1};
      }
    }
    return std::nullopt;
  };
  const auto click_link = [&](const std::string& address) {
    const std::optional<plat::Point> at = link_point(address);
    ASSERT_TRUE(at.has_value()) << address;
    Input().click(view->handle(), *at);
    plat::ui::pump_pending();
  };

  prompts()
      .expect_message_box(resources::ids::kHtmlCannotShow)
      .with_text("other.html")
      .answer(plat::prompt::kAnswerOk);
  click_link("other.html");
  EXPECT_EQ(view->GetPage()->title(), "Gait report");
  EXPECT_FALSE(view->CanGoBack());

  click_link("next.htm");
  EXPECT_EQ(view->GetPage()->title(), "Next");
  Input().chord(plat::ui::vk::kMenu, plat::ui::vk::kLeft);
  EXPECT_EQ(view->GetPage()->title(), "Gait report");

  click_link("next.htm");
  click_link("third.htm");
  EXPECT_EQ(view->GetPage()->title(), "Third");
  Input().key(plat::ui::vk::kBack);
  EXPECT_EQ(view->GetPage()->title(), "Next");
  shell::testing::ChooseAt(Input(), prompts(), view->handle(), {150, 150}, VHtmlView::kCommandBack);
  plat::ui::pump_pending();
  EXPECT_EQ(view->GetPage()->title(), "Gait report");
  EXPECT_FALSE(view->CanGoBack());
  EXPECT_EQ(report->GetModified(), 0) << "reading the pages changes nothing of the report";
}

TEST_F(HtmlViewTest, APageTooComplexToLayOutSaysSoInThePane) {
  // Eighteen tables, each in a cell of the one around it (657 bytes): each level laid the next
  // out three times over, and the pane held the program for minutes. A damaged report page of
  // 97 KB, a run with a table cell left open copied 934 times: each copy nests a table four
  // levels deeper, and the styles looked up through its thousands of levels held the program
  // 25 seconds at every open.
  std::string nested = "<html><body>";
  for (int i = 0; i < 18; ++i) nested += "<table><tr><td>1</td><td colspan=2>";
  nested += "<a href='next.htm'>x</a>";
  for (int i = 0; i < 18; ++i) nested += "</td></tr></table>";
  nested += "</body></html>";
  std::string damaged =
      "<!DOCTYPE html><html><head><title>T</title><style>body{font-family:Arial;color:#333} "
      "table td{border:1px solid red;padding:2px}</style></head>\n<body><h1>Gait report</h1>\n";
  for (int i = 0; i < 934; ++i) {
    damaged +=
        "<table><tr><td c#x263A; &eacute;</p>\n<img src=\"pic.png\" width=\"20\" "
        "height=\"10\"><img src=\"missing.gif\">\n";
  }
  damaged += "<ul><li>one<li>two</ul></body></html>\n";
  struct Case {
    const char* report;
    const char* file;
    const std::string& markup;
  };
  for (const Case& c :
       {Case{"Nested", "nested.htm", nested}, Case{"Damaged", "damaged.htm", damaged}}) {
    SCOPED_TRACE(c.file);
    VValdrinViewerDoc* report = NewReport(c.report);
    ASSERT_NE(report, nullptr);
    const std::string folder = report->GetReportFolder();
    WriteFile(folder + "/" + c.file, c.markup);
    VHtmlView* view = ImportAndShow(*report, folder + "/" + c.file);
    ASSERT_NE(view, nullptr);
    const std::string location = view->GetLocation();
    auto picture = Picture(*view, "html-too-complex");
    ASSERT_TRUE(picture);
    // The pane shows why the page is empty, and keeps the page as its location.
    ASSERT_NE(view->GetPage(), nullptr);
    EXPECT_FALSE(view->GetPage()->too_complex());
    EXPECT_NE(view->GetGeneratedPage().find(c.file), std::string::npos);
    EXPECT_NE(view->GetGeneratedPage().find("too complex"), std::string::npos);
    EXPECT_GT(view->GetPage()->size().cy, 10);
    EXPECT_EQ(view->GetLocation(), location);
    int dark = 0;
    for (int32_t y = 0; y < picture->height(); ++y) {
      for (int32_t x = 0; x < picture->width(); ++x) dark += picture->pixel(x, y) == 0 ? 1 : 0;
    }
    EXPECT_GT(dark, 20);
    // Laid out again at another width, it says the same.
    plat::ui::move_window(view->handle(), {0, 0, 300, 200}, true);
    ASSERT_TRUE(Picture(*view, "html-too-complex-narrow"));
    EXPECT_FALSE(view->GetPage()->too_complex());
    EXPECT_NE(view->GetGeneratedPage().find("too complex"), std::string::npos);
  }
}

// A page from elsewhere is kept in the report folder with the pictures and style sheets it
// shows from its own folder tree, side by side, so that the reopened report (in either program)
// shows them; nothing the page names outside its folder tree goes with it.
TEST_F(HtmlViewTest, ASavedPageTakesItsLocalPicturesAndStyleSheetsIntoTheReport) {
  const std::string pages = home().path() + "/pages";
  fs::create_directories(pages + "/look/img");
  fs::create_directories(pages + "/deco");
  CopyPicture(pages + "/deco", "border.jpg");
  CopyPicture(pages, "two-colours.jpg");
  CopyPicture(pages + "/look/img", "back.jpg");
  CopyPicture(home().path(), "outside.jpg");
  WriteFile(home().path() + "/secret.css", "p { color: red }");
  WriteFile(pages + "/look/page.css",
            "body { background: url('img/back.jpg') }\n@import url(../../secret.css);\n"
            "div { background: url(\"/etc/hostname\") }");
  fs::create_symlink(home().path() + "/outside.jpg", pages + "/leads-out.jpg");
  WriteFile(pages + "/page.html",
            "<html><head><title>Gait</title><link rel='stylesheet' href='look/page.css'>"
            "<style>p { background: url(two-colours.jpg#x) }</style></head><body>"
            "<img src=\"two-colours.jpg\"><img src='../outside.jpg'><img src='/etc/hostname'>"
            "<img src='file:///etc/passwd'><img src='https://example.invalid/x.jpg'>"
            "<img SRC=leads-out.jpg><img src='deco/border.jpg'><a href='../secret.css'>secret</a>"
            "</body></html>");
  const std::string picture = ReadFile(pages + "/two-colours.jpg");

  VValdrinViewerDoc* report = NewReport("Walk");
  ASSERT_NE(report, nullptr);
  const std::string folder = report->GetReportFolder();
  // A link already in the report folder where the picture would go: it is the person's, and is
  // neither written through nor taken for the report's copy.
  WriteFile(home().path() + "/victim.jpg", "untouched");
  fs::create_symlink(home().path() + "/victim.jpg", folder + "/two-colours.jpg");
  // A folder of the report that is a link takes nothing.
  fs::create_directories(home().path() + "/elsewhere");
  fs::create_directory_symlink(home().path() + "/elsewhere", folder + "/deco");
  VHtmlView* view = ImportAndShow(*report, pages + "/page.html");
  ASSERT_NE(view, nullptr);
  ASSERT_TRUE(report->do_file_save());
  report->OnCloseDocument();
  plat::ui::pump_pending();

  EXPECT_TRUE(fs::is_regular_file(fs::symlink_status(folder + "/page.html")));
  EXPECT_TRUE(fs::is_symlink(fs::symlink_status(folder + "/two-colours.jpg")));
  EXPECT_EQ(ReadFile(home().path() + "/victim.jpg"), "untouched");
  EXPECT_EQ(ReadFile(folder + "/two-colours (2).jpg"), picture);
  EXPECT_EQ(ReadFile(folder + "/back.jpg"), picture);
  EXPECT_EQ(ReadFile(folder + "/border.jpg"), picture);
  // The kept style sheet names its picture where it is now; the rest of it is as it was.
  EXPECT_EQ(ReadFile(folder + "/page.css"),
            "body { background: url('back.jpg') }\n@import url(../../secret.css);\n"
            "div { background: url(\"/etc/hostname\") }");
  for (const char* kept_out : {"secret.css", "outside.jpg", "leads-out.jpg", "hostname", "passwd",
                               "x.jpg", "etc", "look", "look/page.css"}) {
    EXPECT_FALSE(fs::exists(fs::symlink_status(folder + "/" + kept_out))) << kept_out;
  }
  EXPECT_FALSE(fs::exists(home().path() + "/reports/secret.css"));
  EXPECT_TRUE(fs::is_empty(home().path() + "/elsewhere"));

  // The pages' own folder is gone: the reopened report shows the copy with its pictures, each
  // from the report folder.
  fs::remove_all(pages);
  report = OpenReport(folder);
  ASSERT_NE(report, nullptr);
  view = FindPane(*report);
  ASSERT_NE(view, nullptr);
  ASSERT_NE(view->GetPage(), nullptr);
  EXPECT_EQ(view->GetPage()->title(), "Gait");
  const std::vector<std::string> shown = view->GetPage()->loaded_images();
  const auto shows = [&](const std::string& name) {
    return std::find(shown.begin(), shown.end(), folder + "/" + name) != shown.end();
  };
  EXPECT_TRUE(shows("two-colours (2).jpg"));
  EXPECT_TRUE(shows("border.jpg"));
  EXPECT_FALSE(shows("two-colours.jpg"));
}

// The pages a kept page links to inside its folder tree go with it, with what they show and the
// pages they link to in turn: the report's page leads on to them wherever the report goes. A link
// out of the tree takes nothing along.
TEST_F(HtmlViewTest, ASavedPageTakesThePagesItLinksToIntoTheReport) {
  const std::string pages = home().path() + "/pages";
  fs::create_directories(pages + "/more");
  CopyPicture(pages + "/more", "chart.jpg");
  WriteFile(home().path() + "/outside.htm", "<html><head><title>Outside</title></head></html>");
  WriteFile(pages + "/page.html",
            "<html><head><title>Gait</title></head><body><a href='more/other.html#top'>other</a>"
            " <a href='../outside.htm'>outside</a> <a href='more/chart.jpg'>chart</a></body>"
            "</html>");
  WriteFile(pages + "/more/other.html",
            "<html><head><title>Other</title></head><body><img src='chart.jpg'>"
            "<a href='../page.html'>back</a> <a href='last.htm'>last</a></body></html>");
  WriteFile(pages + "/more/last.htm", "<html><head><title>Last</title></head></html>");

  VValdrinViewerDoc* report = NewReport("Walk");
  ASSERT_NE(report, nullptr);
  const std::string folder = report->GetReportFolder();
  ASSERT_NE(ImportAndShow(*report, pages + "/page.html"), nullptr);
  ASSERT_TRUE(report->do_file_save());
  report->OnCloseDocument();
  plat::ui::pump_pending();

  // Side by side in the report folder, each link written to where its page is now.
  EXPECT_EQ(ReadFile(folder + "/page.html"),
            "<html><head><title>Gait</title></head><body><a href='other.html#top'>other</a>"
            " <a href='../outside.htm'>outside</a> <a href='chart.jpg'>chart</a></body>"
            "</html>");
  EXPECT_EQ(ReadFile(folder + "/other.html"),
            "<html><head><title>Other</title></head><body><img src='chart.jpg'>"
            "<a href='page.html'>back</a> <a href='last.htm'>last</a></body></html>");
  EXPECT_TRUE(fs::is_regular_file(folder + "/chart.jpg"));
  EXPECT_TRUE(fs::is_regular_file(folder + "/last.htm"));
  EXPECT_FALSE(fs::exists(folder + "/more"));
  EXPECT_FALSE(fs::exists(folder + "/outside.htm"));
  EXPECT_FALSE(fs::exists(home().path() + "/reports/outside.htm"));

  fs::remove_all(pages);
  report = OpenReport(folder);
  ASSERT_NE(report, nullptr);
  VHtmlView* view = FindPane(*report);
  ASSERT_NE(view, nullptr);
  view->FollowLink("other.html#top");
  ASSERT_NE(view->GetPage(), nullptr);
  EXPECT_EQ(view->GetPage()->title(), "Other");
  EXPECT_EQ(view->GetPage()->loaded_images(), std::vector<std::string>{folder + "/chart.jpg"});
  view->FollowLink("page.html");
  EXPECT_EQ(view->GetPage()->title(), "Gait");
  EXPECT_TRUE(view->GoBack());
  EXPECT_EQ(view->GetPage()->title(), "Other");
}

TEST_F(HtmlViewTest, APageNamingAFolderPipeOrDeviceShowsWithoutThem) {
  VValdrinViewerDoc* report = NewReport("Sources");
  ASSERT_NE(report, nullptr);
  const std::string folder = report->GetReportFolder();
  CopyPicture(folder, "logo.jpg");
  ASSERT_EQ(::mkfifo((folder + "/pipe.css").c_str(), 0600), 0);
  WriteFile(folder + "/index.htm",
            "<html><head><title>Odd sources</title><link rel=stylesheet href='/dev/zero'>"
            "<link rel=stylesheet href='pipe.css'></head><body><img src='.'>"
            "<img src='/dev/zero'><img src='pipe.css'><img src='logo.jpg'><p>Cadence</p>"
            "</body></html>");
  VHtmlView* view = ImportAndShow(*report, folder + "/index.htm");
  ASSERT_NE(view, nullptr);
  ASSERT_NE(view->GetPage(), nullptr);
  EXPECT_EQ(view->GetPage()->title(), "Odd sources");
  EXPECT_EQ(view->GetPage()->loaded_images().size(), 1u);
  EXPECT_TRUE(Picture(*view, "html-odd-sources"));
}

TEST_F(HtmlViewTest, OfficeFilesNeedLibreOffice) {
  VValdrinViewerDoc* report = NewReport("Office");
  ASSERT_NE(report, nullptr);
  const std::string folder = report->GetReportFolder();
  // No office suite on the search path.
  const std::string empty = home().path() + "/bin";
  fs::create_directories(empty);
  const std::string saved_path = std::getenv("PATH") ? std::getenv("PATH") : "";
  ::setenv("PATH", empty.c_str(), 1);
  WriteFile(folder + "/notes.docx", "not really a document");
  WriteFile(folder + "/talk.pptx", "not really a presentation");
  VHtmlView* view = ImportAndShow(*report, folder + "/notes.docx", [&] {
    prompts().expect_message_box(resources::ids::kHtmlWordLaunchFailed);
  });
  ASSERT_NE(view, nullptr);
  EXPECT_EQ(view->GetDocumentKind(), VHtmlView::kDocumentWord);
  prompts().expect_message_box(resources::ids::kHtmlPowerPointLaunchFailed);
  view->ShowDocument(folder + "/talk.pptx", true);
  EXPECT_EQ(view->GetDocumentKind(), VHtmlView::kDocumentPowerPoint);
  EXPECT_NE(view->GetGeneratedPage().find("PowerPoint Presentation"), std::string::npos);
  ::setenv("PATH", saved_path.c_str(), 1);
}

// The report's layout with the pane's kept location replaced, padded with blanks to the same
// length (the layout sits inside a snapshot whose size is stored).
std::string ReplaceKeptLocation(const std::string& layout, const std::string& hostile) {
  const size_t at = layout.find("file://");
  if (at == std::string::npos || at < 2) return {};
  const size_t length = static_cast<uint8_t>(layout[at - 2]) |
                        (static_cast<size_t>(static_cast<uint8_t>(layout[at - 1])) << 8);
  if (hostile.size() > length) return {};
  std::string out = layout;
  out.replace(at, length, hostile + std::string(length - hostile.size(), ' '));
  return out;
}

TEST_F(HtmlViewTest, AReportWithAHostileKeptLocationOpensWithoutFollowingIt) {
  VValdrinViewerDoc* report = NewReport("Hostile");
  ASSERT_NE(report, nullptr);
  const std::string folder = report->GetReportFolder();
  const std::string picture = CopyPicture(folder, "Foot.jpg");
  VHtmlView* view = ImportAndShow(*report, picture);
  ASSERT_NE(view, nullptr);
  ASSERT_TRUE(report->do_file_save());
  const std::string layout_file = folder + "/Hostile.vrf";
  const std::string layout = ReadFile(layout_file);
  report->OnCloseDocument();
  plat::ui::pump_pending();

  // A kept page comes back with its picture.
  report = OpenReport(folder);
  ASSERT_NE(report, nullptr);
  view = FindPane(*report);
  ASSERT_NE(view, nullptr);
  ASSERT_NE(view->GetData(), nullptr);
  ASSERT_NE(view->GetPage(), nullptr);
  EXPECT_EQ(view->GetPage()->loaded_images().size(), 1u);
  report->OnCloseDocument();
  plat::ui::pump_pending();

  const std::string hostile[] = {"javascript:alert(document.cookie)", "/etc/passwd",
                                 "\\\\attacker\\share\\page.htm", "data:text/html,<b>x</b>"};
  for (const std::string& location : hostile) {
    const std::string changed = ReplaceKeptLocation(layout, location);
    ASSERT_FALSE(changed.empty());
    WriteFile(layout_file, changed);
    report = OpenReport(folder);
    ASSERT_NE(report, nullptr) << location;
    view = FindPane(*report);
    ASSERT_NE(view, nullptr) << location;
    // The location was not shown: the pane shows its node's picture.
    EXPECT_EQ(view->GetLocation().find(location), std::string::npos) << view->GetLocation();
    ASSERT_NE(view->GetPage(), nullptr) << location;
    EXPECT_EQ(view->GetPage()->loaded_images().size(), 1u) << location;
    EXPECT_TRUE(opened_.empty());
    report->OnCloseDocument();
    plat::ui::pump_pending();
  }

  // A kept web address is shown as a link for the person to open, never fetched.
  WriteFile(layout_file, ReplaceKeptLocation(layout, "https://example.invalid/x\"><b>"));
  report = OpenReport(folder);
  ASSERT_NE(report, nullptr);
  view = FindPane(*report);
  ASSERT_NE(view, nullptr);
  EXPECT_NE(view->GetGeneratedPage().find("https://example.invalid/x&quot;&gt;&lt;b&gt;"),
            std::string::npos)
      << view->GetGeneratedPage();
  EXPECT_TRUE(opened_.empty());
}

// Data > Insert Web Page... takes what its dialog asks for, an address: a "file:" address shows
// the page it names, a web address shows the address for the person to open (nothing is
// fetched), and the page is there again when the report is opened again.
TEST_F(HtmlViewTest, AWebPageInsertedByItsAddressShowsAndIsKept) {
  const std::string pages = home().path() + "/pages";
  fs::create_directories(pages);
  CopyPicture(pages, "foot.jpg");
  WriteFile(pages + "/notes page.html",
            "<html><head><title>Gait notes</title></head><body><img src='foot.jpg'>"
            "<p>Cadence</p></body></html>");
  VValdrinViewerDoc* report = NewReport("Web");
  ASSERT_NE(report, nullptr);
  const std::string folder = report->GetReportFolder();
  auto insert = [&](const std::string& address) -> VHtmlView* {
    prompts()
        .expect_dialog(VVisualTarget::kEnterTextDialog)
        .with_caption("Enter Web Page URL")
        .set_field("1026", address)
        .answer(plat::prompt::kDialogOk);
    if (!Choose(33144)) return nullptr;
    return FindPane(*report);
  };

  VHtmlView* view = insert("https://example.invalid/norms.html");
  ASSERT_NE(view, nullptr);
  Picture(*view, "html-web-address");
  EXPECT_EQ(view->GetGeneratedPage().find("cannot be shown"), std::string::npos)
      << view->GetGeneratedPage();
  EXPECT_NE(view->GetGeneratedPage().find("href=\"https://example.invalid/norms.html\""),
            std::string::npos)
      << view->GetGeneratedPage();
  EXPECT_TRUE(opened_.empty()) << "nothing is opened before the person asks";

  view = insert("file://" + pages + "/notes%20page.html");
  ASSERT_NE(view, nullptr);
  Picture(*view, "html-file-address");
  ASSERT_NE(view->GetPage(), nullptr);
  EXPECT_EQ(view->GetPage()->title(), "Gait notes");
  EXPECT_EQ(view->GetPage()->loaded_images().size(), 1u);

  // File > Save, then File > Close, and the report opened again: the page shows from the
  // report's own copy.
  ASSERT_TRUE(Choose(plat::fw::cmd::kFileSave));
  ASSERT_TRUE(Choose(plat::fw::cmd::kFileClose));
  fs::remove_all(pages);
  report = OpenReport(folder);
  ASSERT_NE(report, nullptr);
  view = FindPane(*report);
  ASSERT_NE(view, nullptr);
  ASSERT_NE(view->GetPage(), nullptr);
  EXPECT_EQ(view->GetPage()->title(), "Gait notes");
  EXPECT_EQ(view->GetPage()->loaded_images().size(), 1u);
}

}  // namespace
