#include "platform/testkit/WaitingProgram.h"

#include <poll.h>
#include <sys/wait.h>
#include <unistd.h>

namespace plat::testkit {

namespace {
constexpr int kAbnormal = 256;  // no exit code: the child was killed
}  // namespace

WaitingProgram::WaitingProgram(const std::function<bool(const std::function<bool()>&)>& step,
                               std::chrono::seconds give_up) {
  int to_child[2];
  int from_child[2];
  if (::pipe(to_child) != 0) return;
  if (::pipe(from_child) != 0) {
    ::close(to_child[0]);
    ::close(to_child[1]);
    return;
  }
  child_ = ::fork();
  if (child_ == 0) {
    ::close(to_child[1]);
    ::close(from_child[0]);
    const auto wait_for_person = [&]() {
      const char ready = 'w';
      if (::write(from_child[1], &ready, 1) != 1) return false;
      pollfd answer{to_child[0], POLLIN, 0};
      const int ms = static_cast<int>(std::chrono::milliseconds(give_up).count());
      char byte = 0;
      return ::poll(&answer, 1, ms) == 1 && ::read(to_child[0], &byte, 1) == 1;
    };
    bool answered = false;
    const bool done = step([&]() { return answered = wait_for_person(); });
    ::_exit(!answered ? kNotAnswered : done ? 0 : 1);
  }
  // The parent keeps the answer's reading end too, so an answer to a child that ended already
  // meets a pipe with a reader rather than a broken one.
  answer_reader_ = to_child[0];
  ::close(from_child[1]);
  to_child_ = to_child[1];
  if (child_ > 0) {
    char byte = 0;
    waiting_ = ::read(from_child[0], &byte, 1) == 1;
  }
  ::close(from_child[0]);
}

WaitingProgram::~WaitingProgram() {
  if (child_ > 0 && exit_code_ < 0) answer();
  if (to_child_ >= 0) ::close(to_child_);
  if (answer_reader_ >= 0) ::close(answer_reader_);
}

bool WaitingProgram::running() {
  if (child_ <= 0 || exit_code_ >= 0) return false;
  int status = 0;
  const pid_t done = ::waitpid(child_, &status, WNOHANG);
  if (done == 0) return true;
  exit_code_ = done == child_ && WIFEXITED(status) ? WEXITSTATUS(status) : kAbnormal;
  return false;
}

int WaitingProgram::answer() {
  if (child_ <= 0) return -1;
  if (exit_code_ >= 0) return exit_code_ == kAbnormal ? -1 : exit_code_;
  const char byte = 'a';
  if (to_child_ >= 0 && ::write(to_child_, &byte, 1) != 1) {
    // Nothing to do: the child's status says how it ended.
  }
  int status = 0;
  if (::waitpid(child_, &status, 0) != child_ || !WIFEXITED(status)) {
    exit_code_ = kAbnormal;
    return -1;
  }
  exit_code_ = WEXITSTATUS(status);
  return exit_code_;
}

}  // namespace plat::testkit
