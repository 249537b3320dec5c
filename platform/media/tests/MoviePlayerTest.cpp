// The movie player: the worker opens and decodes while its owner goes on, the newest frame
// asked for wins, and a worker stuck in a file is noticed by its owner and does not hold up the
// player's end.

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <string>

#include "platform/gfx/Bitmap.h"
#include "platform/media/MoviePlayer.h"
#include "platform/testkit/Fixture.h"
#include "platform/testkit/MovieClip.h"

namespace {

using plat::media::MoviePlayer;

constexpr uint32_t kWait = 20000;  // real ms; a healthy worker answers in a few

class MoviePlayerTest : public plat::testkit::Fixture {};

TEST_F(MoviePlayerTest, OpensAndShowsTheNewestFrameAskedFor) {
  const std::string path = home().path() + "/walk.avi";
  ASSERT_TRUE(plat::testkit::write_movie_clip(path, {}));
  MoviePlayer player(plat::kNullHandle, 0);
  EXPECT_EQ(player.status(), MoviePlayer::Status::kEmpty);
  player.open(path);
  ASSERT_TRUE(player.wait_idle(kWait));
  ASSERT_EQ(player.status(), MoviePlayer::Status::kReady) << player.error();
  EXPECT_EQ(player.info().frame_count, 25);
  EXPECT_EQ(player.frame_at(0.5), 12);
  EXPECT_FALSE(player.picture());

  for (int64_t index : {3, 17, 9, 21}) player.show_frame(index);
  EXPECT_EQ(player.wanted_index(), 21);
  ASSERT_TRUE(player.wait_idle(kWait));
  ASSERT_TRUE(player.picture());
  EXPECT_EQ(player.picture_index(), 21);
  EXPECT_EQ(plat::testkit::clip_frame_number(*player.picture()), 21);
  EXPECT_EQ(player.waiting_ms(), 0u);

  // Beyond the movie: its last frame.
  player.show_frame(400);
  ASSERT_TRUE(player.wait_idle(kWait));
  EXPECT_EQ(player.picture_index(), 24);
}

TEST_F(MoviePlayerTest, ADamagedFileFailsWithAReason) {
  const std::string path = home().path() + "/damaged.mpg";
  {
    const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    ASSERT_GE(fd, 0);
    const char bytes[] = "\x00\x00\x01\xBA this is no movie at all";
    ASSERT_GT(::write(fd, bytes, sizeof bytes), 0);
    ::close(fd);
  }
  MoviePlayer player(plat::kNullHandle, 0);
  player.open(path);
  ASSERT_TRUE(player.wait_idle(kWait));
  EXPECT_EQ(player.status(), MoviePlayer::Status::kFailed);
  EXPECT_FALSE(player.error().empty());
  player.show_frame(0);
  ASSERT_TRUE(player.wait_idle(kWait));
  EXPECT_FALSE(player.picture());
}

TEST_F(MoviePlayerTest, AWorkerStuckInAFileIsSeenWaitingAndLetsThePlayerGo) {
  // A named pipe with no writer: opening it blocks the worker, as a stalled drive would.
  const std::string path = home().path() + "/stalled.avi";
  ASSERT_EQ(::mkfifo(path.c_str(), 0600), 0);
  {
    MoviePlayer player(plat::kNullHandle, 0);
    player.open(path);
    EXPECT_EQ(player.status(), MoviePlayer::Status::kOpening);
    EXPECT_EQ(player.waiting_ms(), 0u);
    clock().advance(4000);
    EXPECT_EQ(player.waiting_ms(), 4000u);
    EXPECT_FALSE(player.wait_idle(50));
    // The drive answers at last, with nothing: the open fails and the wait is over.
    int writer = -1;
    for (int attempt = 0; attempt < 500 && writer < 0; ++attempt) {
      writer = ::open(path.c_str(), O_WRONLY | O_NONBLOCK);
      if (writer < 0) ::usleep(10000);  // the worker has not reached the pipe yet
    }
    ASSERT_GE(writer, 0);
    ::close(writer);
    ASSERT_TRUE(player.wait_idle(kWait));
    EXPECT_EQ(player.status(), MoviePlayer::Status::kFailed);
    EXPECT_EQ(player.waiting_ms(), 0u);
  }
}

}  // namespace
