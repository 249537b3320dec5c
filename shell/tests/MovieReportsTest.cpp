// Movies in reports as a person keeps them: a movie imported into a report, shown in a pane, saved
// and opened again in both programs; its file gone when the report opens; two reports showing it
// at once; a template's movie pane; a trial read again from its changed file; a movie beside the
// report and a copy saved elsewhere. The frame a pane shows at a clock time is checked against the
// frame worked out from the movie file's own rate (25 frames a second) and the trial's delay.

#include <gtest/gtest.h>

#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "datamodel/VDataMovie.h"
#include "datamodel/VDouble.h"
#include "datamodel/VTreeNode.h"
#include "fileio/tests/C3DTestWriter.h"
#include "platform/dlg/DialogDriver.h"
#include "platform/testkit/MovieClip.h"
#include "platform/ui/MessageQueue.h"
#include "prefstore/VPreferences.h"
#include "resources/ReportExportResources.h"
#include "resources/strings/FileioStrings.h"
#include "resources/strings/FoundationStrings.h"
#include "resources/strings/MovieStrings.h"
#include "resources/strings/ShellStrings.h"
#include "shell/VValdrinAuthorApp.h"
#include "shell/VValdrinViewerDoc.h"
#include "shell/testing/MoviePane.h"
#include "shell/testing/NewReportAnswers.h"
#include "shell/testing/TemplateAnswers.h"
#include "shell/tests/BothProgramsFixture.h"
#include "units/VUnitManager.h"
#include "views/VValdrinTimeManager.h"
#include "views/VViewVideo.h"
#include "views/tests/MovieTestSupport.h"

namespace {

namespace fs = std::filesystem;

// A walk of one marker over two seconds at 50 frames a second whose camera started `delay`
// seconds into it (the trial's MOVIE_DELAY, its movie named as the trial).
std::string TrialWithMovieDelay(const std::string& trial_name, float delay) {
  c3dtest::C3DTestWriter w;
  w.floatData = true;
  w.AddGroup("POINT");
  w.AddGroup("ANALOG");
  w.AddInts("POINT", "USED", {1});
  w.AddFloats("POINT", "RATE", {50.0f});
  w.AddStrings("POINT", "LABELS", {"LASI"});
  w.AddStrings("POINT", "UNITS", {"mm"});
  w.AddFloats("POINT", "MOVIE_DELAY", {delay}, {1});
  w.AddStrings("POINT", "MOVIE_ID", {trial_name});
  w.AddInts("ANALOG", "USED", {0});
  for (int f = 0; f < 100; ++f) w.AddFrame({{10.0f * static_cast<float>(f), 0, 900, 0}});
  return w.Write();
}

// Two seconds of film at 25 frames a second.
constexpr double kClipRate = 25.0;
bool WriteClip(const std::string& path) {
  plat::testkit::ClipSpec clip;
  clip.width = 80;
  clip.height = 64;
  clip.frames = 50;
  clip.rate = static_cast<int32_t>(kClipRate);
  return plat::testkit::write_movie_clip(path, clip);
}

// A file's bytes; empty when it cannot be read.
std::string ReadFileBytes(const std::string& path) {
  std::ifstream file(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>()};
}

// The movie's frame shown at report time t for a movie starting at `start`.
int64_t FrameAt(double t, double start) {
  return static_cast<int64_t>(std::floor((t - start) * kClipRate + 1e-9));
}

VDouble Seconds(double value) { return VDouble(value, VUnitManager::Instance().FindUnit("s")); }

class MovieReportsTest : public shell::test::BothProgramsFixture {
 protected:
  VValdrinAuthorApp& Author() { return dynamic_cast<VValdrinAuthorApp&>(*app_); }

  static std::vector<VViewVideo*> MoviePanes(VValdrinViewerDoc* report) {
    std::vector<VViewVideo*> panes;
    for (plat::fw::View* view :
         report != nullptr ? report->views() : std::vector<plat::fw::View*>()) {
      if (auto* pane = dynamic_cast<VViewVideo*>(view)) {
        ShowUpwards(pane->handle());
        panes.push_back(pane);
      }
    }
    return panes;
  }

  // The report's one movie pane once its worker has answered: "start end frame", with the clock
  // moved to t first when t is given, or what is missing.
  static std::string PaneAt(VValdrinViewerDoc* report, double t = -1.0) {
    if (report == nullptr) return "no report";
    std::vector<VViewVideo*> panes = MoviePanes(report);
    if (panes.size() != 1) return std::to_string(panes.size()) + " movie panes";
    VViewVideo& pane = *panes[0];
    if (!shell::testing::SettleMoviePane(pane)) return "the worker owes an answer";
    if (!pane.IsMovieOpen()) return "no movie open";
    if (t >= 0.0 && !report->GetTimeManager()->SetTime(Seconds(t)))
      return "the clock refused the time";
    shell::testing::SettleMoviePane(pane);
    char text[96];
    std::snprintf(text, sizeof text, "%.3f %.3f %lld", pane.GetStartTime(), pane.GetEndTime(),
                  static_cast<long long>(pane.GetShownFrame()));
    return text;
  }
  static double Now(VValdrinViewerDoc* report) {
    return report != nullptr ? report->GetTimeManager()->GetCurrentTime().GetValue() : -1.0;
  }

  // Data > Import File... with the trial at the path, then "Show" on its movie's row; the trial,
  // or null after failing the test.
  VTreeNode* ImportAndShowTrialsMovie(const std::string& file) {
    VTreeNode* trial = ImportTrialAt(file);
    if (trial == nullptr) return nullptr;
    VDataMovie* movie = movietest::FindMovie(trial);
    EXPECT_NE(movie, nullptr) << "the trial brought no movie";
    if (movie == nullptr) return nullptr;
    movietest::ShowMovie(Input(), prompts(), Author(), *movie);
    return trial;
  }

  // The saved report at the folder opened in the authoring program, then in the viewer: each
  // shows `shown` in its movie pane at time t (the failures named `which` and the program).
  void ExpectShownInBothPrograms(const std::string& folder, double t, const std::string& shown,
                                 const std::string& which = "") {
    StartAuthoring();
    EXPECT_EQ(PaneAt(OpenReport(folder), t), shown) << which << "korvath";
    StopProgram();
    RemoveOpenReportFolder(folder);
    StartViewer(folder);
    EXPECT_EQ(PaneAt(ActiveReport(), t), shown) << which << "valdrinviewer";
  }
};

// A trial's movie starts where the trial's delay puts it, and so once the report is saved and
// opened again in either program.
TEST_F(MovieReportsTest, ATrialsMovieKeepsItsDelayThroughASaveInBothPrograms) {
  const std::string folder = home().path() + "/reports/Walk";
  fs::create_directories(home().path() + "/trials");
  const std::string trial_file =
      home().write_file("trials/Walk01.c3d", TrialWithMovieDelay("Walk01", 0.5f));
  ASSERT_TRUE(WriteClip(home().path() + "/trials/Walk01.avi"));
  StartAuthoring();
  VValdrinViewerDoc* report = OpenReport(folder);
  ASSERT_NE(report, nullptr);
  ASSERT_NE(ImportAndShowTrialsMovie(trial_file), nullptr);
  const std::string expected = "0.500 2.500 " + std::to_string(FrameAt(1.2, 0.5));
  ASSERT_EQ(PaneAt(report, 1.2), expected);
  ASSERT_TRUE(report->OnSaveDocument(std::string()));
  StopProgram();
  RemoveOpenReportFolder(folder);

  ExpectShownInBothPrograms(folder, 1.2, expected);
}

// A movie whose file is gone when its report opens: the report says which file, its pane keeps
// the movie through a save, and once the file is back the pane shows it again, in both programs.
TEST_F(MovieReportsTest, AMovieWhoseFileIsGoneKeepsItsPaneThroughASave) {
  const std::string folder = home().path() + "/reports/Walk";
  const std::string media = home().path() + "/media";
  fs::create_directories(media);
  ASSERT_TRUE(WriteClip(media + "/Side.avi"));
  StartAuthoring();
  VValdrinViewerDoc* report = OpenReport(folder);
  ASSERT_NE(report, nullptr);
  ASSERT_NE(
      movietest::ImportAndShowMovie(Input(), prompts(), Author(), *report, media + "/Side.avi"),
      nullptr);
  const std::string shown = "0.000 2.000 " + std::to_string(FrameAt(0.8, 0.0));
  ASSERT_EQ(PaneAt(report, 0.8), shown);
  ASSERT_TRUE(report->OnSaveDocument(std::string()));
  ASSERT_TRUE(fs::exists(folder + "/Side.avi")) << "the save takes the movie into the report";
  StopProgram();
  RemoveOpenReportFolder(folder);

  // Gone from the report's folder and from where it came from.
  const std::string away = home().path() + "/Side.avi";
  fs::rename(folder + "/Side.avi", away);
  fs::remove(media + "/Side.avi");
  StartAuthoring();
  prompts().expect_message_box(resources::ids::kCouldNotLocateFile).with_text("Side.avi");
  prompts().expect_message_box(resources::ids::kMovieCannotBeShown).with_text("Side.avi");
  report = OpenReport(folder);
  ASSERT_NE(report, nullptr);
  EXPECT_EQ(PaneAt(report), "no movie open");
  EXPECT_TRUE(prompts().verify());
  report->set_modified(true);
  ASSERT_TRUE(report->OnSaveDocument(std::string()));
  StopProgram();
  RemoveOpenReportFolder(folder);

  // Back in place: both programs show it again.
  fs::rename(away, folder + "/Side.avi");
  ExpectShownInBothPrograms(folder, 0.8, shown);
}

// Two reports open at once, each showing the same movie in a pane whose span is the report's
// only time: each pane shows the frame of its own report's time, whatever the other report's
// clock does, and each report opens again at the time it was saved at, in both programs (the
// movie's span is on the clock before the report's time is read back).
TEST_F(MovieReportsTest, TwoReportsShowOneMovieEachAtItsOwnTime) {
  const std::string media = home().path() + "/media";
  const std::string walk_folder = home().path() + "/reports/Walk";
  const std::string run_folder = home().path() + "/reports/Run";
  fs::create_directories(media);
  ASSERT_TRUE(WriteClip(media + "/Side.avi"));
  StartAuthoring();
  VValdrinViewerDoc* walk = OpenReport(walk_folder);
  ASSERT_NE(walk, nullptr);
  ASSERT_NE(movietest::ImportAndShowMovie(Input(), prompts(), Author(), *walk, media + "/Side.avi"),
            nullptr);
  VValdrinViewerDoc* run = OpenReport(run_folder);
  ASSERT_NE(run, nullptr);
  ASSERT_NE(run, walk);
  ASSERT_NE(movietest::ImportAndShowMovie(Input(), prompts(), Author(), *run, media + "/Side.avi"),
            nullptr);
  const std::string walk_shown = "0.000 2.000 " + std::to_string(FrameAt(0.4, 0.0));
  ASSERT_EQ(PaneAt(walk, 0.4), walk_shown);
  ASSERT_EQ(PaneAt(run, 1.2), "0.000 2.000 " + std::to_string(FrameAt(1.2, 0.0)));
  EXPECT_EQ(PaneAt(walk), walk_shown) << "the other report's time reached this pane";

  // The active report plays; the other stays where it is.
  ASSERT_EQ(ActiveReport(), run);
  run->GetTimeManager()->PlayForward();
  for (int tick = 0; tick < 10; ++tick) {
    time_->advance(40);
    plat::ui::pump_pending();
  }
  run->GetTimeManager()->Stop();
  const double t = Now(run);
  EXPECT_GT(t, 1.2);
  const std::string run_shown = "0.000 2.000 " + std::to_string(FrameAt(t, 0.0));
  EXPECT_EQ(PaneAt(run), run_shown);
  EXPECT_EQ(PaneAt(walk), walk_shown);

  ASSERT_TRUE(walk->OnSaveDocument(std::string()));
  ASSERT_TRUE(run->OnSaveDocument(std::string()));
  StopProgram();
  StartAuthoring();
  walk = OpenReport(walk_folder);
  run = OpenReport(run_folder);
  EXPECT_NEAR(Now(walk), 0.4, 1e-9);
  EXPECT_NEAR(Now(run), t, 1e-9);
  EXPECT_EQ(PaneAt(walk), walk_shown) << "korvath";
  EXPECT_EQ(PaneAt(run), run_shown) << "korvath";
  StopProgram();
  RemoveOpenReportFolder(walk_folder);
  RemoveOpenReportFolder(run_folder);
  StartViewer(run_folder);
  EXPECT_NEAR(Now(ActiveReport()), t, 1e-9);
  EXPECT_EQ(PaneAt(ActiveReport()), run_shown) << "valdrinviewer";
}

// A template whose pane shows its trial's movie: a report made from it keeps the pane's movie,
// awaited, through a save while its placeholder is empty, and shows the movie of the trial
// applied to the placeholder, also after a save and in the viewer.
TEST_F(MovieReportsTest, ATemplatesMoviePaneShowsTheMovieOfTheTrialAppliedToItsPlaceholder) {
  const std::string templates = home().path() + "/templates";
  fs::create_directories(templates);
  fs::create_directories(home().path() + "/trials");
  const std::string walk =
      home().write_file("trials/Walk01.c3d", TrialWithMovieDelay("Walk01", 0.5f));
  ASSERT_TRUE(WriteClip(home().path() + "/trials/Walk01.avi"));
  const std::string run = home().write_file("trials/Run01.c3d", TrialWithMovieDelay("Run01", 0.2f));
  ASSERT_TRUE(WriteClip(home().path() + "/trials/Run01.avi"));
  StartAuthoring();
  VPreferences::Instance().template_directory = templates;
  VPreferences::Instance().report_root_directory = home().path() + "/reports";
  shell::testing::AnswerNewReport(prompts(), "Walk");
  ASSERT_TRUE(Command(plat::fw::cmd::kFileNew));
  VValdrinViewerDoc* report = ActiveReport();
  ASSERT_NE(report, nullptr);
  ShowUpwards(report->GetFrame()->handle());
  VTreeNode* trial = ImportAndShowTrialsMovie(walk);
  ASSERT_NE(trial, nullptr);
  ASSERT_EQ(PaneAt(report, 1.2), "0.500 2.500 " + std::to_string(FrameAt(1.2, 0.5)));

  // "Save As Template..." with the walk as its placeholder.
  const std::string path = templates + "/Walk.tpl";
  shell::testing::AnswerSaveAsTemplate(prompts(), path, *trial);
  ASSERT_TRUE(Command(VValdrinViewerDoc::kCmdSaveAsTemplate));
  ASSERT_TRUE(fs::exists(path));

  // "New (Template)...", saved and opened again with its placeholder empty, then the run
  // applied to the placeholder.
  const std::string folder = home().path() + "/reports/Run";
  shell::testing::AnswerNewFromTemplate(prompts(), path, "Run");
  ASSERT_TRUE(Command(VValdrinAuthorApp::kCmdNewFromTemplate));
  VValdrinViewerDoc* made = ActiveReport();
  ASSERT_NE(made, nullptr);
  ASSERT_NE(made, report);
  ASSERT_EQ(PaneAt(made), "no movie open");
  ASSERT_TRUE(Command(plat::fw::cmd::kFileSave));
  StopProgram();
  StartAuthoring();
  made = OpenReport(folder);
  ASSERT_NE(made, nullptr);
  const std::string placeholder = made->GetRoot()->GetChild(0)->GetDisplayName();
  shell::testing::AnswerImportToPlaceholder(prompts(), run, placeholder);
  ASSERT_TRUE(Command(VFileManager::kCommandImportFile));
  plat::ui::pump_pending();
  const std::string shown = "0.200 2.200 " + std::to_string(FrameAt(1.2, 0.2));
  EXPECT_EQ(PaneAt(made, 1.2), shown);
  ASSERT_TRUE(made->OnSaveDocument(std::string()));
  StopProgram();
  RemoveOpenReportFolder(folder);
  StartViewer(folder);
  EXPECT_EQ(PaneAt(ActiveReport(), 1.2), shown) << "valdrinviewer";
}

// A trial read again from its changed file, as its report opens, keeps its movie in the pane with
// the file's new delay, in both programs; the movie, imported again with the trial, is not said
// to be lost.
TEST_F(MovieReportsTest, ATrialReadAgainFromItsChangedFileKeepsItsMovieWithTheNewDelay) {
  const std::string folder = home().path() + "/reports/Walk";
  fs::create_directories(home().path() + "/trials");
  const std::string trial_file =
      home().write_file("trials/Walk01.c3d", TrialWithMovieDelay("Walk01", 0.5f));
  ASSERT_TRUE(WriteClip(home().path() + "/trials/Walk01.avi"));
  StartAuthoring();
  VValdrinViewerDoc* report = OpenReport(folder);
  ASSERT_NE(report, nullptr);
  ASSERT_NE(ImportAndShowTrialsMovie(trial_file), nullptr);
  ASSERT_EQ(PaneAt(report, 1.2), "0.500 2.500 " + std::to_string(FrameAt(1.2, 0.5)));
  ASSERT_TRUE(report->OnSaveDocument(std::string()));
  StopProgram();
  RemoveOpenReportFolder(folder);
  home().write_file("trials/Walk01.c3d", TrialWithMovieDelay("Walk01", 0.3f));
  fs::last_write_time(trial_file, fs::file_time_type::clock::now() + std::chrono::hours(1));
  StartAuthoring();
  prompts()
      .expect_message_box(resources::ids::kImportFileModified)
      .answer(plat::prompt::kAnswerYes);
  report = OpenReport(folder);
  EXPECT_TRUE(prompts().verify());
  EXPECT_EQ(PaneAt(report, 1.2), "0.300 2.300 " + std::to_string(FrameAt(1.2, 0.3)));
  ASSERT_TRUE(report->OnSaveDocument(std::string()));
  StopProgram();
  RemoveOpenReportFolder(folder);
  StartViewer(folder);
  EXPECT_EQ(PaneAt(ActiveReport(), 1.2), "0.300 2.300 " + std::to_string(FrameAt(1.2, 0.3)));
}

// A movie kept beside its report's folder: the save names it from the report's folder ("..\\"),
// and the movie still shows when it is shown again after the save, when the report opens again,
// and from the copy that Save As makes elsewhere (which takes the movie in), in both programs.
TEST_F(MovieReportsTest, AMovieBesideItsReportShowsAfterASaveAndFromACopyElsewhere) {
  const std::string folder = home().path() + "/reports/Walk";
  const std::string beside = home().path() + "/reports/Side.avi";
  const std::string copy = home().path() + "/elsewhere/Clinic/Gait";
  fs::create_directories(fs::path(copy).parent_path());
  ASSERT_TRUE(WriteClip(beside));
  StartAuthoring();
  VValdrinViewerDoc* report = OpenReport(folder);
  ASSERT_NE(report, nullptr);
  VDataMovie* movie = movietest::ImportAndShowMovie(Input(), prompts(), Author(), *report, beside);
  ASSERT_NE(movie, nullptr);
  const std::string shown = "0.000 2.000 " + std::to_string(FrameAt(0.8, 0.0));
  ASSERT_EQ(PaneAt(report, 0.8), shown);
  ASSERT_TRUE(report->OnSaveDocument(std::string()));
  EXPECT_FALSE(fs::exists(folder + "/Side.avi")) << "a movie beside the report stays there";
  // "Show" on the movie's row again.
  movietest::ShowMovie(Input(), prompts(), Author(), *movie);
  EXPECT_EQ(PaneAt(report, 0.8), shown) << "shown again after the save";
  StopProgram();
  RemoveOpenReportFolder(folder);

  StartAuthoring();
  report = OpenReport(folder);
  EXPECT_EQ(PaneAt(report, 0.8), shown) << "opened again";
  VPreferences::Instance().report_root_directory = fs::path(copy).parent_path().string();
  shell::testing::AnswerSaveAsNewFolder(prompts(), "Gait");
  ASSERT_TRUE(Command(plat::fw::cmd::kFileSaveAs));
  ASSERT_EQ(report->GetReportFolder(), copy);
  EXPECT_TRUE(fs::exists(copy + "/Side.avi"));
  StopProgram();

  fs::remove(beside);
  ExpectShownInBothPrograms(copy, 0.8, shown, "the copy, ");
}

// A session folder as a lab keeps it: the trial and its movie side by side, the report in a
// folder beside them, so that the report names the movie from its own folder ("..\\"). The
// compressed export takes the movie along as the export into a folder does, and the report
// unpacked elsewhere, with the session out of reach, shows it in the viewer.
TEST_F(MovieReportsTest, AMovieBesideTheReportGoesWithTheCompressedExport) {
  if (std::system("command -v zip >/dev/null && command -v unzip >/dev/null") != 0)
    GTEST_SKIP() << "zip or unzip is not installed (scripts/setup installs them)";
  const std::string session = home().path() + "/Gait Lab/Session 1";
  const std::string folder = session + "/Walk";
  const std::string exports = home().path() + "/exports";
  fs::create_directories(exports);
  const std::string trial_file =
      home().write_file("Gait Lab/Session 1/Walk01.c3d", TrialWithMovieDelay("Walk01", 0.5f));
  ASSERT_TRUE(WriteClip(session + "/Walk01.avi"));
  StartAuthoring();
  VValdrinViewerDoc* report = OpenReport(folder);
  ASSERT_NE(report, nullptr);
  ASSERT_NE(ImportAndShowTrialsMovie(trial_file), nullptr);
  const std::string shown = "0.500 2.500 " + std::to_string(FrameAt(1.2, 0.5));
  ASSERT_EQ(PaneAt(report, 1.2), shown);

  VPreferences::Instance().default_import_folder = exports;
  EXPECT_EQ(VPreferences::Instance().compression_tool, VPreferences::kDefaultCompressionTool);
  prompts().expect_file_save().pick_file(exports + "/Walk.zip");
  // No viewer beside this program: the report goes alone.
  prompts()
      .expect_message_box(resources::ids::kExportViewerMissing)
      .answer(plat::prompt::kAnswerNo);
  prompts().expect_message_box(resources::ids::kExportSucceeded).answer(plat::prompt::kAnswerOk);
  ASSERT_TRUE(Command(VValdrinViewerDoc::kCmdExportCompressed));
  ASSERT_TRUE(prompts().verify());
  StopProgram();
  RemoveOpenReportFolder(folder);

  const std::string unpacked = home().path() + "/received";
  const std::string unzip = "unzip -q '" + exports + "/Walk.zip' -d '" + unpacked + "'";
  ASSERT_EQ(std::system(unzip.c_str()), 0) << unzip;
  EXPECT_TRUE(ReadFileBytes(unpacked + "/Walk01.avi") == ReadFileBytes(session + "/Walk01.avi"))
      << "the archive holds the movie";
  fs::rename(home().path() + "/Gait Lab", home().path() + "/Gait Lab away");
  StartViewer(unpacked + "/Walk.vrf");
  EXPECT_TRUE(prompts().verify()) << "nothing is missing";
  EXPECT_EQ(PaneAt(ActiveReport(), 1.2), shown);
}

// Movies named in the person's language ("Chód Łukasz.avi"): the report's records keep names in
// Windows-1252, which has no Ł. Imported from elsewhere or kept beside the report's folder, the
// movie is kept in the report's folder under a name the records hold, and shows after the save
// in both programs; the person's file stays as it was, where it was.
TEST_F(MovieReportsTest, AMovieNamedOutsideTheRecordsCodePageShowsAfterASave) {
  const struct {
    const char* report;
    std::string movie;
  } cases[] = {{"Walk", home().path() + "/media/Chód Łukasz.avi"},
               {"Run", home().path() + "/reports/Bieg Łukasz.avi"}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.report);
    const std::string folder = home().path() + "/reports/" + c.report;
    fs::create_directories(fs::path(c.movie).parent_path());
    ASSERT_TRUE(WriteClip(c.movie));
    const std::string bytes = ReadFileBytes(c.movie);
    StartAuthoring();
    VValdrinViewerDoc* report = OpenReport(folder);
    ASSERT_NE(report, nullptr);
    ASSERT_NE(movietest::ImportAndShowMovie(Input(), prompts(), Author(), *report, c.movie),
              nullptr);
    const std::string shown = "0.000 2.000 " + std::to_string(FrameAt(0.8, 0.0));
    ASSERT_EQ(PaneAt(report, 0.8), shown);
    ASSERT_TRUE(report->OnSaveDocument(std::string()));
    StopProgram();
    RemoveOpenReportFolder(folder);
    EXPECT_TRUE(ReadFileBytes(c.movie) == bytes) << "the person's file stays";
    ExpectShownInBothPrograms(folder, 0.8, shown);
    StopProgram();
    RemoveOpenReportFolder(folder);
  }
}

}  // namespace
