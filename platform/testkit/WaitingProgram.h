#pragma once
// Another program, in a child process of the test: it runs a step that comes to a point where it
// waits for a person (a dialog up while it holds something), says so, and stays there until the
// test answers for the person. The test meanwhile does what the person does in its own program.
//
// A child never answered gives up after `give_up` and ends with the exit code kNotAnswered, so
// a test whose own program hangs on the child ends, and fails, instead of hanging for ever.

#include <sys/types.h>

#include <chrono>
#include <functional>

namespace plat::testkit {

class WaitingProgram {
 public:
  static constexpr int kNotAnswered = 3;
  // `step` runs in the child; it calls its argument where the person is waited for (true once
  // answered) and returns whether it did its work. The constructor returns once the child waits.
  explicit WaitingProgram(const std::function<bool(const std::function<bool()>&)>& step,
                          std::chrono::seconds give_up = std::chrono::seconds(30));
  ~WaitingProgram();
  WaitingProgram(const WaitingProgram&) = delete;
  WaitingProgram& operator=(const WaitingProgram&) = delete;

  // True when the child came to the point where it waits.
  bool waiting() const { return waiting_; }
  // True while the child has not ended.
  bool running();
  // Answers for the person and waits for the child's end: its exit code (0 when the step did its
  // work), -1 when it did not end normally.
  int answer();

 private:
  pid_t child_ = -1;
  int to_child_ = -1;
  int answer_reader_ = -1;
  bool waiting_ = false;
  int exit_code_ = -1;
};

}  // namespace plat::testkit
