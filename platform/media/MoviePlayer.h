#pragma once
// A movie decoded on a worker thread of its own, so that the user-interface thread never waits
// for a file or a codec. The owner asks (open a file, show a frame) and goes on; the worker
// answers by posting a message to the owner's window, and the owner then reads what is there:
// the movie's facts or the reason it failed, and the newest picture.
//
// Frame requests do not queue: the worker decodes the newest frame asked for, so a movie
// following a clock that moves faster than the frames decode shows the latest frame it can
// rather than falling behind.
//
// The player never makes its owner wait. waiting_ms() tells how long the worker has owed an
// answer without giving any, so that the owner can give up after a bound of its choice and tell
// the person; destroying the player interrupts the worker, waits for it a short bounded time
// and otherwise leaves it to end on its own (it holds nothing of the owner).
//
// Thread rules: every member is called on the owner's thread, except wait_idle (any thread but
// the worker).

#include <cstdint>
#include <memory>
#include <string>
#include <thread>

#include "platform/base/HandleTable.h"
#include "platform/media/MovieDecoder.h"

namespace plat::gfx {
class Bitmap;
}

namespace plat::media {

class MoviePlayer {
 public:
  enum class Status : uint8_t {
    kEmpty,    // nothing opened
    kOpening,  // the worker is opening the file
    kReady,    // open: info() holds the movie's facts
    kFailed,   // the file is no movie: error() tells why
  };

  // What a posted report's wparam says; its lparam is unused.
  static constexpr uintptr_t kReportOpened = 1;
  static constexpr uintptr_t kReportFailed = 2;
  static constexpr uintptr_t kReportFrame = 3;

  // Reports go to the window as the message; a null window gets none (wait_idle then tells).
  MoviePlayer(Handle window, uint32_t message);
  ~MoviePlayer();
  MoviePlayer(const MoviePlayer&) = delete;
  MoviePlayer& operator=(const MoviePlayer&) = delete;

  // Opens the file on the worker, letting the movie held go.
  void open(const std::string& path);
  // Asks for the frame (taken within the movie); the newest request wins.
  void show_frame(int64_t index);

  Status status() const;
  MovieInfo info() const;
  std::string error() const;
  const std::string& path() const { return path_; }
  // The frame shown at the time (seconds from the movie's start); 0 before the movie is open.
  int64_t frame_at(double seconds) const;
  // The newest decoded picture, of the movie's own size, and its frame; null and -1 before the
  // first.
  std::shared_ptr<const gfx::Bitmap> picture() const;
  int64_t picture_index() const;
  // The frame last asked for; -1 before the first request.
  int64_t wanted_index() const { return wanted_; }

  // How long (ms of the process clock) the worker has owed an answer without answering
  // anything; 0 when nothing is owed.
  uint32_t waiting_ms();
  // Waits, at most the time, until the worker has answered every request; true when it has.
  bool wait_idle(uint32_t timeout_ms) const;

 private:
  struct Shared;
  std::shared_ptr<Shared> shared_;
  std::thread worker_;
  std::string path_;
  int64_t wanted_ = -1;
  uint64_t seen_answers_ = 0;
  uint32_t owed_since_ = 0;
};

}  // namespace plat::media
