#include "platform/media/MoviePlayer.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <condition_variable>
#include <mutex>
#include <thread>

#include "platform/base/Clock.h"
#include "platform/gfx/Bitmap.h"
#include "platform/ui/MessageQueue.h"

namespace plat::media {

namespace {
// How long the destructor waits for a worker that is in the middle of a call (real time).
constexpr auto kEndWait = std::chrono::milliseconds(250);
}  // namespace

// Everything the worker touches; the worker holds it too, so a worker left to end on its own
// never reaches into a player that is gone.
struct MoviePlayer::Shared {
  Handle window = kNullHandle;
  uint32_t message = 0;
  MovieDecoder decoder;  // the worker's alone, but for interrupt()

  mutable std::mutex lock;
  mutable std::condition_variable changed;
  // Requests (owner to worker).
  bool quit = false;
  uint64_t open_serial = 0;  // raised by each open
  std::string open_path;
  uint64_t frame_serial = 0;  // raised by each frame request
  int64_t frame_wanted = -1;
  // Answers (worker to owner).
  uint64_t opened_serial = 0;
  uint64_t shown_serial = 0;
  uint64_t answers = 0;
  bool worker_ended = false;
  Status status = Status::kEmpty;
  MovieInfo info;
  std::string error;
  std::shared_ptr<const gfx::Bitmap> picture;
  int64_t picture_index = -1;

  bool Idle() const { return opened_serial == open_serial && shown_serial == frame_serial; }

  void Report(uintptr_t what) {
    if (window != kNullHandle) ui::post_message(window, message, what, 0);
  }

  void Run() {
    std::unique_lock<std::mutex> guard(lock);
    for (;;) {
      changed.wait(guard, [&] { return quit || !Idle(); });
      if (quit) break;
      if (opened_serial != open_serial) {
        const uint64_t serial = open_serial;
        const std::string path = open_path;
        guard.unlock();
        const bool ok = decoder.open(path);
        guard.lock();
        if (quit) break;
        // A newer open waits: this answer is of no use to anyone.
        if (serial != open_serial) continue;
        opened_serial = serial;
        status = ok ? Status::kReady : Status::kFailed;
        info = ok ? decoder.info() : MovieInfo();
        error = ok ? std::string() : decoder.error();
        picture.reset();
        picture_index = -1;
        ++answers;
        changed.notify_all();
        Report(ok ? kReportOpened : kReportFailed);
        continue;
      }
      const uint64_t serial = frame_serial;
      const int64_t index = frame_wanted;
      if (status != Status::kReady) {
        shown_serial = serial;
        changed.notify_all();
        continue;
      }
      guard.unlock();
      std::shared_ptr<const gfx::Bitmap> decoded = decoder.read_frame(index);
      const int64_t position = decoder.position();
      guard.lock();
      if (quit) break;
      if (open_serial != opened_serial) continue;  // a new movie is wanted
      shown_serial = serial;
      ++answers;
      if (decoded) {
        picture = std::move(decoded);
        picture_index = position;
      } else {
        error = decoder.error();
      }
      changed.notify_all();
      Report(kReportFrame);
    }
    worker_ended = true;
    changed.notify_all();
  }
};

MoviePlayer::MoviePlayer(Handle window, uint32_t message) : shared_(std::make_shared<Shared>()) {
  shared_->window = window;
  shared_->message = message;
  worker_ = std::thread([shared = shared_] { shared->Run(); });
}

MoviePlayer::~MoviePlayer() {
  std::unique_lock<std::mutex> guard(shared_->lock);
  shared_->quit = true;
  shared_->window = kNullHandle;
  shared_->decoder.interrupt();
  shared_->changed.notify_all();
  // A worker inside a call that cannot be interrupted (a read that blocks) is left to end on
  // its own; it holds the shared state alone from then on.
  const bool ended =
      shared_->changed.wait_for(guard, kEndWait, [&] { return shared_->worker_ended; });
  guard.unlock();
  if (ended) {
    worker_.join();
  } else {
    worker_.detach();
  }
}

void MoviePlayer::open(const std::string& path) {
  path_ = path;
  wanted_ = -1;
  std::lock_guard<std::mutex> guard(shared_->lock);
  if (shared_->Idle()) owed_since_ = tick_count();
  shared_->decoder.interrupt();  // the open or read under way is of no use any more
  ++shared_->open_serial;
  shared_->open_path = path;
  shared_->status = Status::kOpening;
  shared_->info = MovieInfo();
  shared_->error.clear();
  shared_->picture.reset();
  shared_->picture_index = -1;
  shared_->changed.notify_all();
}

void MoviePlayer::show_frame(int64_t index) {
  std::lock_guard<std::mutex> guard(shared_->lock);
  if (shared_->status != Status::kReady && shared_->status != Status::kOpening) return;
  if (shared_->info.frame_count > 0)
    index = std::clamp<int64_t>(index, 0, shared_->info.frame_count - 1);
  if (index < 0) index = 0;
  wanted_ = index;
  // The frame shown, or already on its way, is not decoded again.
  if (shared_->Idle() && shared_->picture_index == index && shared_->picture) return;
  if (!shared_->Idle() && shared_->frame_wanted == index) return;
  if (shared_->Idle()) owed_since_ = tick_count();
  ++shared_->frame_serial;
  shared_->frame_wanted = index;
  shared_->changed.notify_all();
}

MoviePlayer::Status MoviePlayer::status() const {
  std::lock_guard<std::mutex> guard(shared_->lock);
  return shared_->status;
}

MovieInfo MoviePlayer::info() const {
  std::lock_guard<std::mutex> guard(shared_->lock);
  return shared_->info;
}

std::string MoviePlayer::error() const {
  std::lock_guard<std::mutex> guard(shared_->lock);
  return shared_->error;
}

int64_t MoviePlayer::frame_at(double seconds) const {
  const MovieInfo movie = info();
  if (movie.frame_count <= 0 || !(seconds > 0.0)) return 0;
  const auto index = static_cast<int64_t>(std::floor(seconds * movie.frame_rate + 1e-6));
  return std::min(index, movie.frame_count - 1);
}

std::shared_ptr<const gfx::Bitmap> MoviePlayer::picture() const {
  std::lock_guard<std::mutex> guard(shared_->lock);
  return shared_->picture;
}

int64_t MoviePlayer::picture_index() const {
  std::lock_guard<std::mutex> guard(shared_->lock);
  return shared_->picture_index;
}

uint32_t MoviePlayer::waiting_ms() {
  const uint32_t now = tick_count();
  std::lock_guard<std::mutex> guard(shared_->lock);
  if (shared_->Idle()) return 0;
  // Any answer shows that the worker moves: the wait counts from there.
  if (shared_->answers != seen_answers_) {
    seen_answers_ = shared_->answers;
    owed_since_ = now;
  }
  return now - owed_since_;
}

bool MoviePlayer::wait_idle(uint32_t timeout_ms) const {
  std::unique_lock<std::mutex> guard(shared_->lock);
  return shared_->changed.wait_for(guard, std::chrono::milliseconds(timeout_ms),
                                   [&] { return shared_->Idle(); });
}

}  // namespace plat::media
