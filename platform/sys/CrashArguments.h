#pragma once
// The argument list of the crash reporter, filled at crash time. Its memory is taken when the
// crash handler is installed; adding arguments afterwards allocates nothing and is safe inside a
// signal handler. What does not fit is cut (an argument) or left out (whole arguments beyond the
// count), and truncated() then says so.

#include <cstddef>
#include <memory>

namespace plat::sys {

class CrashArguments {
 public:
  // text_capacity: bytes for all arguments, each one's terminator included.
  CrashArguments(size_t text_capacity, size_t max_arguments);
  CrashArguments(const CrashArguments&) = delete;
  CrashArguments& operator=(const CrashArguments&) = delete;

  // Forgets every argument.
  void clear();
  // Adds one argument, copied.
  bool add(const char* text);
  // Adds one argument formatted as format_signal_safe() does.
  bool add_format(const char* format, ...) __attribute__((format(printf, 2, 3)));

  size_t count() const { return count_; }
  const char* at(size_t index) const { return index < count_ ? pointers_[index] : nullptr; }
  // The arguments followed by a null pointer, as a program's argument vector.
  char* const* argv() const { return pointers_.get(); }
  bool truncated() const { return truncated_; }

 private:
  bool append(size_t length);

  std::unique_ptr<char[]> text_;
  std::unique_ptr<char*[]> pointers_;
  size_t text_capacity_;
  size_t max_arguments_;
  size_t used_ = 0;
  size_t count_ = 0;
  bool truncated_ = false;
};

}  // namespace plat::sys
