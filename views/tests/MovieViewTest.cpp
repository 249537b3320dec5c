// The movie pane inside the running authoring program: a clip the test writes is imported into a
// report through the program's file manager, shown in a movie pane that the report frame makes,
// and played against the test's clock; the pane waits for the movie's start, follows the clock
// frame by frame, lays the video out as asked, copies its frame, comes back after a save and a
// reopen, and gives up with a message on a damaged file and on a file that never answers.

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>

#include "datamodel/VDataMovie.h"
#include "datamodel/VDouble.h"
#include "datamodel/VRange.h"
#include "datamodel/VTreeNode.h"
#include "drawing/VVisualMovie.h"
#include "fileio/VFileManager.h"
#include "platform/fw/FrameWnd.h"
#include "platform/gfx/Bitmap.h"
#include "platform/gfx/ImageFile.h"
#include "platform/media/MoviePlayer.h"
#include "platform/menu/Menu.h"
#include "platform/menu/MenuFlags.h"
#include "platform/testkit/DesktopInput.h"
#include "platform/testkit/MovieClip.h"
#include "platform/ui/Clipboard.h"
#include "platform/ui/Focus.h"
#include "platform/ui/Message.h"
#include "platform/ui/MessageQueue.h"
#include "platform/ui/Paint.h"
#include "platform/ui/Snapshot.h"
#include "platform/ui/VirtualTime.h"
#include "platform/ui/Window.h"
#include "prefstore/VPreferences.h"
#include "resources/strings/MovieStrings.h"
#include "resources/strings/ViewStrings.h"
#include "shell/VActiveFrameResource.h"
#include "shell/VMainFrame.h"
#include "shell/VReportFrame.h"
#include "shell/VValdrinAuthorApp.h"
#include "shell/VValdrinViewerDoc.h"
#include "shell/testing/MenuChoice.h"
#include "shell/testing/MoviePane.h"
#include "shell/testing/ReportAppFixture.h"
#include "units/VUnitManager.h"
#include "views/VHyperlinkRegister.h"
#include "views/VHyperlinkSinglePane.h"
#include "views/VValdrinTimeManager.h"
#include "views/VViewStreamServices.h"
#include "views/VViewVideo.h"
#include "views/tests/MovieTestSupport.h"

namespace {

namespace fs = std::filesystem;

using movietest::kRealWait;

VDouble Seconds(double value) { return VDouble(value, VUnitManager::Instance().FindUnit("s")); }

class MovieViewTest : public ReportAppFixture {
 protected:
  static VViewVideo* FindMoviePane(VValdrinViewerDoc& report) {
    for (plat::fw::View* view : report.views()) {
      if (auto* movie = dynamic_cast<VViewVideo*>(view)) {
        plat::ui::show_window(movie->handle(), plat::ui::sw::kShow);
        return movie;
      }
    }
    return nullptr;
  }

  std::shared_ptr<plat::gfx::Bitmap> Picture(VViewVideo& view, const std::string& name) {
    plat::ui::invalidate_rect(view.handle(), nullptr, false);
    plat::ui::update_window(view.handle());
    auto picture = plat::ui::compose_window(view.handle());
    if (const char* keep = std::getenv("KORVATH_PICTURES")) {
      if (picture) plat::gfx::write_png(*picture, std::string(keep) + "/" + name + ".png");
    }
    return picture;
  }

  // The command chosen in the menu a right click on the pane opens, as the desktop delivers it.
  void Command(plat::Handle window, uint32_t id) {
    shell::testing::ChooseAt(Input(), prompts(), window, {10, 10}, id);
    plat::ui::pump_pending();
  }
};

TEST_F(MovieViewTest, ATrialsMoviePlaysInStepWithTheReportClock) {
  VValdrinViewerDoc* report = NewReport("Walk");
  ASSERT_NE(report, nullptr);
  // Two seconds of film at 25 frames a second, beside the report.
  const std::string clip = report->GetReportFolder() + "/Walk01.avi";
  plat::testkit::ClipSpec format;
  format.width = 80;
  format.height = 64;
  format.frames = 50;
  ASSERT_TRUE(plat::testkit::write_movie_clip(clip, format));
  VDataMovie* movie = movietest::ImportMovie(Input(), prompts(), *app_, *report, clip);
  ASSERT_NE(movie, nullptr);
  // The camera started 0.4 s into the trial, which spans three seconds.
  movie->SetTimeOffset(0.4);
  VValdrinTimeManager* clock = report->GetTimeManager();
  const int trial = 0;
  clock->AddTimeAllocation(VRange(0.0, 3.0, nullptr), &trial);

  // "Show" on the movie's row of the data bar.
  movietest::ShowMovie(Input(), prompts(), *app_, *movie);
  VViewVideo* view = FindMoviePane(*report);
  ASSERT_NE(view, nullptr);
  ASSERT_NE(view->GetMovieVisual(), nullptr);
  EXPECT_EQ(view->GetMovieVisual()->GetMovie(), movie);
  shell::testing::SettleMoviePane(*view);
  ASSERT_TRUE(view->IsMovieOpen());
  EXPECT_EQ(view->GetVideoWidth(), 80);
  EXPECT_EQ(view->GetVideoHeight(), 64);
  EXPECT_DOUBLE_EQ(view->GetStartTime(), 0.4);
  EXPECT_NEAR(view->GetEndTime(), 2.4, 1e-9);
  // The clock knows the movie's span, counted in its frames.
  bool found_span = false;
  for (const auto& allocation : clock->GetTimeAllocations()) {
    if (allocation->owner != static_cast<VVisualTarget*>(view)) continue;
    found_span = true;
    EXPECT_DOUBLE_EQ(allocation->range.GetMinimum(), 0.4);
    EXPECT_NEAR(allocation->range.GetMaximum(), 2.4, 1e-9);
  }
  EXPECT_TRUE(found_span);
  EXPECT_NEAR(clock->GetTimeStep(), 0.04, 1e-12);

  // The clock stands at 0, before the movie: its first frame is shown, paused.
  EXPECT_EQ(view->GetPlaybackState(), VViewVideo::kStatePaused);
  EXPECT_EQ(view->GetShownFrame(), 0);
  auto picture = Picture(*view, "movie-first");
  ASSERT_TRUE(picture);
  const plat::Rect video = view->GetVideoRect();
  ASSERT_FALSE(video.is_empty());
  EXPECT_EQ(plat::testkit::clip_frame_number(*picture->cropped(video)), 0);

  // Playing from 0: the movie waits for its start, then runs with the clock.
  clock->PlayForward();
  plat::ui::pump_pending();
  EXPECT_EQ(view->GetPlaybackState(), VViewVideo::kStateWaiting);
  time_->advance(200);
  shell::testing::SettleMoviePane(*view);
  EXPECT_EQ(view->GetPlaybackState(), VViewVideo::kStateWaiting);
  EXPECT_EQ(view->GetShownFrame(), 0);
  time_->advance(400);
  shell::testing::SettleMoviePane(*view);
  EXPECT_EQ(view->GetPlaybackState(), VViewVideo::kStateRunning);
  for (int step = 0; step < 5; ++step) {
    time_->advance(160);
    shell::testing::SettleMoviePane(*view);
    const double t = clock->GetCurrentTime().GetValue();
    const auto expected = static_cast<int64_t>(std::floor((t - 0.4) * 25.0 + 1e-6));
    EXPECT_EQ(view->GetShownFrame(), expected) << "at " << t;
    picture = Picture(*view, "movie-playing");
    EXPECT_EQ(plat::testkit::clip_frame_number(*picture->cropped(view->GetVideoRect())), expected);
  }

  // Stopped, the pane follows the clock's moves; past the movie's end it keeps the last frame.
  clock->Stop();
  plat::ui::pump_pending();
  EXPECT_EQ(view->GetPlaybackState(), VViewVideo::kStatePaused);
  ASSERT_TRUE(clock->SetTime(Seconds(1.0)));
  shell::testing::SettleMoviePane(*view);
  EXPECT_EQ(view->GetShownFrame(), 15);
  clock->StepForward(Seconds(0.0));
  shell::testing::SettleMoviePane(*view);
  EXPECT_EQ(view->GetShownFrame(), 16) << "one step of the clock is one frame";
  ASSERT_TRUE(clock->SetTime(Seconds(2.9)));
  shell::testing::SettleMoviePane(*view);
  EXPECT_EQ(view->GetShownFrame(), 49);

  // The speed reaches the pane; backward play of a movie that cannot play backwards changes
  // nothing of its state.
  clock->SetSpeed(0.5);
  EXPECT_DOUBLE_EQ(view->GetRate(), 0.5);
  EXPECT_FALSE(view->CanPlayBackwards());
  ASSERT_TRUE(clock->SetTime(Seconds(1.0)));
  shell::testing::SettleMoviePane(*view);
  const int32_t before = view->GetPlaybackState();
  view->Update(VValdrinTimeManager::kCodePlayingBackward, nullptr);
  EXPECT_EQ(view->GetPlaybackState(), before);
}

TEST_F(MovieViewTest, TheVideoIsLaidOutCopiedAndKeptWithTheReport) {
  VValdrinViewerDoc* report = NewReport("Layout");
  ASSERT_NE(report, nullptr);
  const std::string clip = report->GetReportFolder() + "/Side.avi";
  plat::testkit::ClipSpec format;
  format.width = 80;
  format.height = 64;
  format.codec = "mjpeg";
  ASSERT_TRUE(plat::testkit::write_movie_clip(clip, format));
  VDataMovie* movie = movietest::ImportAndShowMovie(Input(), prompts(), *app_, *report, clip);
  ASSERT_NE(movie, nullptr);
  VViewVideo* view = FindMoviePane(*report);
  ASSERT_NE(view, nullptr);
  shell::testing::SettleMoviePane(*view);
  ASSERT_TRUE(view->IsMovieOpen());
  EXPECT_TRUE(view->CanPlayBackwards());

  // Layouts of an 80 by 64 video.
  struct Case {
    bool fill;
    bool keep;
    int32_t cx, cy;
    plat::Rect expected;
  } cases[] = {
      {false, false, 200, 100, {60, 18, 140, 82}},  // native size, centred
      {false, false, 60, 40, {0, 0, 60, 40}},       // clipped by a smaller pane
      {false, true, 60, 40, {5, 0, 55, 40}},        // clipped, then kept in shape
      {true, false, 200, 100, {0, 0, 200, 100}},    // filling the pane
      {true, true, 200, 100, {38, 0, 163, 100}},    // filling, pillar-boxed
      {true, true, 100, 200, {0, 60, 100, 140}},    // filling, letter-boxed
  };
  for (const Case& c : cases) {
    if (view->IsFillView() != c.fill) Command(view->handle(), VViewVideo::kCommandFillView);
    if (view->IsKeepAspectRatio() != c.keep)
      Command(view->handle(), VViewVideo::kCommandKeepAspectRatio);
    EXPECT_EQ(view->PlaceVideo(c.cx, c.cy), c.expected) << c.fill << c.keep << c.cx << c.cy;
  }

  // The pane's commands are on its context menu and, while it has the focus, in the main
  // frame's view menu.
  prompts()
      .expect_popup_menu()
      .with_item(VViewVideo::kCommandBackgroundColour)
      .with_item(VViewVideo::kCommandKeepAspectRatio)
      .with_item(VViewVideo::kCommandCopy)
      .with_item(VVisualTarget::kCommandLockView)
      .choose(VViewVideo::kCommandFillView);
  plat::testkit::DesktopInput(clock()).click(view->handle(), {10, 10},
                                             plat::ui::MouseButton::Right);
  EXPECT_FALSE(view->IsFillView());
  auto* main = dynamic_cast<VMainFrame*>(app_->main_frame());
  ASSERT_NE(main, nullptr);
  // A click into the pane gives it the keyboard, and the menu bar its "Movie View" pop-up.
  Input().click(view->handle(), {10, 10});
  plat::ui::pump_pending();
  EXPECT_EQ(plat::ui::focus_window(), view->handle());
  EXPECT_EQ(main->GetViewMenuIndex(), VViewVideo::kViewMenuIndex);
  plat::menu::Menu* bar = plat::ui::window_menu(main->handle());
  ASSERT_NE(bar, nullptr);
  const int position = bar->count() > 7 ? 6 : 5;
  EXPECT_EQ(bar->text(static_cast<uint32_t>(position), plat::menu::kByPosition), "&Movie View");
  ASSERT_NE(bar->sub_menu(position), nullptr);
  EXPECT_TRUE(bar->sub_menu(position)->text(VViewVideo::kCommandFillView, plat::menu::kByCommand));
  prompts().expect_color().pick_color(0x00336699);
  Command(view->handle(), VViewVideo::kCommandBackgroundColour);
  EXPECT_EQ(view->GetBackgroundColour(), 0x00336699u);

  // Copy to Clipboard: the frame at the size it has in the pane.
  ASSERT_TRUE(plat::ui::set_window_pos(view->handle(), plat::kNullHandle, {0, 0, 240, 120},
                                       plat::ui::swp::kNoZOrder));
  ASSERT_TRUE(report->GetTimeManager()->SetTime(Seconds(0.5)));
  shell::testing::SettleMoviePane(*view);
  EXPECT_EQ(view->GetShownFrame(), 12);
  auto picture = Picture(*view, "movie-kept-aspect");
  ASSERT_TRUE(picture);
  EXPECT_EQ(picture->pixel(1, 1), 0x00336699u) << "the band around the video";
  Command(view->handle(), VViewVideo::kCommandCopy);
  const plat::Rect placed = view->GetVideoRect();
  ASSERT_TRUE(plat::ui::open_clipboard(view->handle()));
  plat::ui::ClipboardData data = plat::ui::get_clipboard_data(plat::ui::cf::kBitmap);
  plat::ui::close_clipboard();
  auto* copied = std::get_if<std::shared_ptr<plat::gfx::Bitmap>>(&data);
  ASSERT_TRUE(copied && *copied);
  EXPECT_EQ((*copied)->size(), placed.size());
  EXPECT_EQ(plat::testkit::clip_frame_number(**copied), 12);

  // A link to the pane keeps its choices: following it brings them back.
  auto link = std::make_unique<VHyperlinkSinglePane>(report, view, false, "", false);
  link->SetAnchorText("Side camera");
  const uint32_t link_id = report->GetHyperlinkRegister()->AddToText(std::move(link), true);
  Command(view->handle(), VViewVideo::kCommandFillView);
  EXPECT_TRUE(view->IsFillView());
  report->GetHyperlinkRegister()->FollowById(link_id);
  plat::ui::pump_pending();
  view = FindMoviePane(*report);
  ASSERT_NE(view, nullptr);
  shell::testing::SettleMoviePane(*view);
  EXPECT_FALSE(view->IsFillView());
  EXPECT_TRUE(view->IsMovieOpen());

  // Saved and opened again: the pane, its movie and its choices come back.
  const std::string folder = report->GetReportFolder();
  // No text marks the link: the save offers to drop it, and Yes drops it.
  prompts()
      .expect_message_box(resources::ids::kRemoveUnmappedLink)
      .answer(plat::prompt::kAnswerYes);
  ASSERT_TRUE(report->do_file_save());
  report->OnCloseDocument();
  plat::ui::pump_pending();
  report = OpenReport(folder);
  ASSERT_NE(report, nullptr);
  view = FindMoviePane(*report);
  ASSERT_NE(view, nullptr);
  shell::testing::SettleMoviePane(*view);
  ASSERT_NE(view->GetMovieVisual(), nullptr);
  ASSERT_NE(view->GetPlayer(), nullptr);
  ASSERT_TRUE(view->IsMovieOpen())
      << view->GetPlayer()->path() << ": " << view->GetPlayer()->error() << " "
      << (int)view->GetPlayer()->status();
  ASSERT_NE(view->GetMovieVisual()->GetMovie(), nullptr);
  EXPECT_EQ(view->GetBackgroundColour(), 0x00336699u);
  EXPECT_FALSE(view->IsFillView());
  EXPECT_TRUE(view->IsKeepAspectRatio());
  EXPECT_GE(view->GetShownFrame(), 0);

  // A movie of key frames alone plays backwards with the clock.
  VValdrinTimeManager* clock = report->GetTimeManager();
  ASSERT_TRUE(clock->SetTime(Seconds(0.8)));
  shell::testing::SettleMoviePane(*view);
  EXPECT_EQ(view->GetShownFrame(), 20);
  clock->PlayBackward();
  plat::ui::pump_pending();
  EXPECT_EQ(view->GetPlaybackState(), VViewVideo::kStateRunning);
  EXPECT_DOUBLE_EQ(view->GetRate(), -1.0);
  time_->advance(200);
  shell::testing::SettleMoviePane(*view);
  const double t = clock->GetCurrentTime().GetValue();
  EXPECT_LT(t, 0.8);
  EXPECT_EQ(view->GetShownFrame(), static_cast<int64_t>(std::floor(t * 25.0 + 1e-6)));
  clock->Stop();
  plat::ui::pump_pending();
  EXPECT_EQ(view->GetPlaybackState(), VViewVideo::kStatePaused);
}

TEST_F(MovieViewTest, AMovieThatCannotBeShownIsGivenUpWithAMessage) {
  VValdrinViewerDoc* report = NewReport("Broken");
  ASSERT_NE(report, nullptr);
  // A movie whose file was damaged after it was imported (no file that is no movie is imported).
  const std::string damaged = report->GetReportFolder() + "/Damaged.avi";
  ASSERT_TRUE(plat::testkit::write_movie_clip(damaged, {}));
  VDataMovie* movie = movietest::ImportMovie(Input(), prompts(), *app_, *report, damaged);
  ASSERT_NE(movie, nullptr);
  {
    const int fd = ::open(damaged.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    ASSERT_GE(fd, 0);
    const char bytes[] =
        "RIFF\x10\x00\x00\x00"
        "AVI LIST this is a damaged movie";
    ASSERT_GT(::write(fd, bytes, sizeof bytes), 0);
    ::close(fd);
  }
  prompts().expect_message_box(resources::ids::kMovieCannotBeShown).with_text("Damaged.avi");
  movietest::ShowMovie(Input(), prompts(), *app_, *movie);
  VTreeNode* imported = movie->GetOwner(0);
  ASSERT_NE(imported, nullptr);
  VViewVideo* view = FindMoviePane(*report);
  ASSERT_NE(view, nullptr);
  shell::testing::SettleMoviePane(*view);
  EXPECT_FALSE(view->IsMovieOpen());
  EXPECT_EQ(view->GetPlaybackState(), VViewVideo::kStateStopped);
  EXPECT_TRUE(report->GetTimeManager()->GetTimeAllocations().empty());
  auto picture = Picture(*view, "movie-damaged");
  ASSERT_TRUE(picture);
  EXPECT_EQ(picture->pixel(picture->width() / 2, picture->height() / 2), 0xFFFFFFu);
  // Without a picture size nothing is divided by it: the layout, the export size and the copy.
  EXPECT_EQ(view->GetVideoWidth(), 0);
  Command(view->handle(), VViewVideo::kCommandFillView);
  Command(view->handle(), VViewVideo::kCommandKeepAspectRatio);
  EXPECT_EQ(view->PlaceVideo(200, 100), (plat::Rect{0, 0, 200, 100}));
  const plat::Size export_size = view->GetExportSize(nullptr);
  EXPECT_GE(export_size.cx, 0);
  EXPECT_GE(export_size.cy, 0);
  EXPECT_EQ(view->GrabFrame(200, 100), nullptr);
  Command(view->handle(), VViewVideo::kCommandCopy);

  // A movie on a drive that never answers (a pipe nobody writes): the pane goes on, and after
  // its bound it gives the movie up and says so.
  const std::string stalled = report->GetReportFolder() + "/Stalled.avi";
  ASSERT_EQ(::mkfifo(stalled.c_str(), 0600), 0);
  VRef<VDataMovie> waiting = MakeRef<VDataMovie>(stalled, 0.0);
  waiting->SetName("Stalled.avi");
  imported->AddData(waiting.get());
  ASSERT_TRUE(report->GetFrame()->VisualiseData(waiting.get(), VVisualTarget::kKindMovie));
  VViewVideo* second = nullptr;
  for (plat::fw::View* candidate : report->views()) {
    auto* pane = dynamic_cast<VViewVideo*>(candidate);
    if (pane && pane != view) second = pane;
  }
  ASSERT_NE(second, nullptr);
  time_->advance(VViewVideo::kAnswerLimitMs - 500);
  EXPECT_FALSE(second->IsMovieOpen());
  prompts().expect_message_box(resources::ids::kMovieGaveNoAnswer).with_text("Stalled.avi");
  time_->advance(1000);
  plat::ui::pump_pending();
  EXPECT_FALSE(second->IsMovieOpen());
  // The drive answers at last; the pane no longer listens.
  int writer = -1;
  for (int attempt = 0; attempt < 500 && writer < 0; ++attempt) {
    writer = ::open(stalled.c_str(), O_WRONLY | O_NONBLOCK);
    if (writer < 0) ::usleep(10000);
  }
  ASSERT_GE(writer, 0);
  ::close(writer);
  ASSERT_TRUE(second->GetPlayer()->wait_idle(kRealWait));
  plat::ui::pump_pending();
  EXPECT_FALSE(second->IsMovieOpen());
}

}  // namespace
