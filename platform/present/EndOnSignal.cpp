#include "platform/present/EndOnSignal.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <chrono>
#include <cstdio>
#include <ctime>
#include <iterator>
#include <optional>
#include <thread>

#include "platform/prompt/HeadlessProvider.h"
#include "platform/prompt/Provider.h"
#include "platform/ui/Focus.h"
#include "platform/ui/Keys.h"
#include "platform/ui/Message.h"
#include "platform/ui/MessageQueue.h"
#include "platform/ui/Styles.h"
#include "platform/ui/Timer.h"
#include "platform/ui/Window.h"
#include "platform/ui/WindowClass.h"

namespace plat::present {

namespace {

using Clock = std::chrono::steady_clock;

constexpr int kSignals[] = {SIGTERM, SIGINT};
constexpr const char* kEndRequestClassName = "KorvathEndRequest";
constexpr uintptr_t kStepTimer = 1;
constexpr uint32_t kStepMs = 100;
// How often the main frame is asked to close while it stays.
constexpr auto kCloseAgain = std::chrono::milliseconds(500);
// After this many steps (5 s on a machine that keeps up; longer on a busy one, whose timer
// falls behind as the closing does) the message loop is ended, whatever is still open.
constexpr int kMostClosingSteps = 50;
// After this a program that is still there ends at once, unless it is still working on its
// ending: a busy machine gives it less of the processor, so its work, not the clock, is measured.
constexpr auto kMostEnding = std::chrono::seconds(30);
// How often a program past that time is looked at again, and how much of the processor it must
// have used meanwhile to count as working.
constexpr auto kLookAgain = std::chrono::seconds(5);
constexpr auto kWorking = std::chrono::milliseconds(200);
// The most processor time an ending may take, and the most time of any kind.
constexpr auto kMostWork = std::chrono::seconds(30);
constexpr auto kMostWaiting = std::chrono::minutes(10);
// What the destructor writes into the pipe to stop the thread: no signal has the number 0.
constexpr unsigned char kStop = 0;

// The write end of the pipe, for the signal handler.
std::atomic<int> g_signal_pipe{-1};
EndOnSignal::State* g_state = nullptr;

void on_signal(int number) {
  int saved = errno;
  unsigned char byte = static_cast<unsigned char>(number);
  int fd = g_signal_pipe.load();
  if (fd >= 0) {
    [[maybe_unused]] ssize_t n = ::write(fd, &byte, 1);
  }
  errno = saved;
}

// The processor time the whole program has used.
std::chrono::nanoseconds processor_time() {
  timespec t{};
  ::clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t);
  return std::chrono::seconds(t.tv_sec) + std::chrono::nanoseconds(t.tv_nsec);
}

const char* signal_name(int number) { return number == SIGINT ? "SIGINT" : "SIGTERM"; }

// While the program ends: No where a question offers it, so that nothing is saved unasked;
// otherwise declined as without a display. Each question goes to stderr with its answer.
class EndingProvider final : public prompt::HeadlessProvider {
 public:
  int message_box(const prompt::MessageBoxRequest& request) override {
    for (int answer : prompt::answers_of(request.buttons)) {
      if (answer != prompt::kAnswerNo) continue;
      std::fprintf(stderr, "[prompt] \"%s\" -> answered No: the program ends on request\n",
                   request.text.c_str());
      return prompt::kAnswerNo;
    }
    return HeadlessProvider::message_box(request);
  }
};

}  // namespace

struct EndOnSignal::State {
  std::string program;
  int read_fd = -1, write_fd = -1;
  struct sigaction previous[std::size(kSignals)] = {};
  std::thread thread;
  std::function<Handle()> main_frame_of;
  Handle main_frame = kNullHandle;
  Handle window = kNullHandle;  // hidden; the requests are posted to it
  uint32_t message = 0;
  std::atomic<bool> ending{false};
  // The user-interface thread's.
  bool started = false;
  int steps = 0;
  Clock::time_point asked_to_close;
  bool loop_ended = false;
  EndingProvider provider;
  std::optional<prompt::ScopedProvider> answering;

  void restore_default_handling() {
    struct sigaction plain {};
    plain.sa_handler = SIG_DFL;
    sigemptyset(&plain.sa_mask);
    for (int s : kSignals) ::sigaction(s, &plain, nullptr);
  }

  // The thread: passes the first request on, lets a second signal end the program at once, and
  // ends a program that is deaf to the request.
  void watch() {
    std::optional<Clock::time_point> requested;
    Clock::time_point next_look;
    std::chrono::nanoseconds used_at_request{}, used_at_look{};
    for (;;) {
      int timeout = -1;
      if (requested) {
        auto left = std::chrono::duration_cast<std::chrono::milliseconds>(next_look - Clock::now());
        timeout = static_cast<int>(std::max<int64_t>(left.count(), 0));
      }
      pollfd p{read_fd, POLLIN, 0};
      int ready = ::poll(&p, 1, timeout);
      if (ready < 0 && errno == EINTR) continue;
      if (ready == 0) {
        const auto now = Clock::now();
        const auto used = processor_time();
        if (gets_more_time(now - *requested, used - used_at_request, used - used_at_look)) {
          used_at_look = used;
          next_look = now + kLookAgain;
          continue;
        }
        std::fprintf(
            stderr, "%s: did not end within %lld seconds of the request; ending now\n",
            program.c_str(),
            static_cast<long long>(
                std::chrono::duration_cast<std::chrono::seconds>(now - *requested).count()));
        ::_exit(1);
      }
      unsigned char byte = 0;
      ssize_t n = ::read(read_fd, &byte, 1);
      if (n <= 0) {
        if (n < 0 && (errno == EINTR || errno == EAGAIN)) continue;
        return;
      }
      if (byte == kStop) return;
      if (requested) continue;
      requested = Clock::now();
      next_look = *requested + kMostEnding;
      used_at_request = used_at_look = processor_time();
      // A second signal ends the program as the signal does by default.
      restore_default_handling();
      std::fprintf(stderr, "%s: ending on %s\n", program.c_str(), signal_name(byte));
      ending = true;
      ui::post_message(window, message, byte, 0);
    }
  }

  // The user-interface thread, on the request and then every step.
  void step() {
    if (!started) {
      started = true;
      answering.emplace(provider);
      ui::set_timer(window, kStepTimer, kStepMs);
    }
    if (loop_ended) {
      ui::kill_timer(window, kStepTimer);
      return;
    }
    // The frame the program has now; none while it is still starting.
    if (Handle named = main_frame_of(); named != kNullHandle) main_frame = named;
    if (main_frame != kNullHandle && !ui::is_window(main_frame)) {
      // The frame closed: the program is ending its own way.
      ui::kill_timer(window, kStepTimer);
      return;
    }
    const auto now = Clock::now();
    if (++steps > kMostClosingSteps) {
      // Something keeps the frame open: the loop ends, and the exit steps run.
      std::fprintf(stderr, "%s: the main frame stayed open; ending its message loop\n",
                   program.c_str());
      loop_ended = true;
      ui::kill_timer(window, kStepTimer);
      ui::post_quit_message(0);
      return;
    }
    // A menu tracking the mouse goes as with Escape.
    Handle capture = ui::capture_window();
    if (capture != kNullHandle && capture != main_frame &&
        (main_frame == kNullHandle || !ui::is_child(main_frame, capture))) {
      ui::post_message(capture, ui::msg::kKeyDown, ui::vk::kEscape, 0);
      return;
    }
    // A modal dialog or message box over the frame, or one shown while the program starts, is
    // cancelled as with its close box.
    if (main_frame == kNullHandle || !ui::is_window_enabled(main_frame)) {
      for (Handle h : ui::top_level_windows()) {
        if (h == main_frame || h == window || !ui::is_window_visible(h) ||
            !ui::is_window_enabled(h))
          continue;
        ui::post_message(h, ui::msg::kSysCommand, ui::kScClose, 0);
      }
      return;
    }
    if (asked_to_close != Clock::time_point{} && now - asked_to_close < kCloseAgain) return;
    asked_to_close = now;
    ui::post_message(main_frame, ui::msg::kClose, 0, 0);
  }
};

namespace {

ui::LResult request_proc(Handle h, uint32_t message, ui::WParam wparam, ui::LParam lparam) {
  if (g_state != nullptr && h == g_state->window &&
      (message == g_state->message || (message == ui::msg::kTimer && wparam == kStepTimer))) {
    g_state->step();
    return 0;
  }
  return ui::default_window_proc(h, message, wparam, lparam);
}

}  // namespace

bool gets_more_time(std::chrono::nanoseconds waited, std::chrono::nanoseconds used,
                    std::chrono::nanoseconds used_lately) {
  return used_lately >= kWorking && used < kMostWork && waited < kMostWaiting;
}

EndOnSignal::EndOnSignal(std::string program) : state_(std::make_unique<State>()) {
  state_->program = std::move(program);
  int fds[2];
  if (::pipe2(fds, O_CLOEXEC) != 0) {
    std::fprintf(stderr, "%s: signals end the program at once: no pipe\n", state_->program.c_str());
    return;
  }
  state_->read_fd = fds[0];
  state_->write_fd = fds[1];
  // A full pipe loses a signal, never blocks the handler.
  ::fcntl(state_->write_fd, F_SETFL, O_NONBLOCK);
  g_signal_pipe.store(state_->write_fd);
  g_state = state_.get();
  struct sigaction catching {};
  catching.sa_handler = &on_signal;
  sigemptyset(&catching.sa_mask);
  catching.sa_flags = SA_RESTART;
  for (size_t i = 0; i < std::size(kSignals); ++i)
    ::sigaction(kSignals[i], &catching, &state_->previous[i]);
}

EndOnSignal::~EndOnSignal() {
  if (state_->read_fd < 0) return;
  for (size_t i = 0; i < std::size(kSignals); ++i)
    ::sigaction(kSignals[i], &state_->previous[i], nullptr);
  g_signal_pipe.store(-1);
  if (state_->thread.joinable()) {
    [[maybe_unused]] ssize_t n = ::write(state_->write_fd, &kStop, 1);
    state_->thread.join();
  }
  state_->answering.reset();
  if (state_->window != kNullHandle && ui::is_window(state_->window))
    ui::destroy_window(state_->window);
  g_state = nullptr;
  ::close(state_->read_fd);
  ::close(state_->write_fd);
}

void EndOnSignal::watch(Handle main_frame) {
  watch([main_frame] { return main_frame; });
}

void EndOnSignal::watch(std::function<Handle()> main_frame) {
  if (state_->read_fd < 0 || state_->thread.joinable()) return;
  static const bool registered = [] {
    ui::WindowClass c;
    c.name = kEndRequestClassName;
    c.proc = &request_proc;
    ui::register_class(c);
    return true;
  }();
  (void)registered;
  state_->main_frame_of = std::move(main_frame);
  state_->message = ui::register_window_message(kEndRequestClassName);
  ui::WindowSpec window_spec;
  window_spec.class_name = kEndRequestClassName;
  window_spec.style = ui::ws::kPopup;
  state_->window = ui::create_window(std::move(window_spec));
  if (state_->window == kNullHandle) return;
  State* state = state_.get();
  state_->thread = std::thread([state] { state->watch(); });
}

bool EndOnSignal::ending() const { return state_->ending.load(); }

}  // namespace plat::present
