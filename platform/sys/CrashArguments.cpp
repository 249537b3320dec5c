/*
 * Builds a null-terminated argument array in buffers allocated once by the constructor, so that
 * add() needs no allocation. Arguments are packed one after another in text_, pointers_ holds
 * their starts, and truncated_ stays set until clear().
 */
#include "platform/sys/CrashArguments.h"

#include <cstdarg>

#include "platform/sys/SignalSafeFormat.h"

namespace plat::sys {

CrashArguments::CrashArguments(size_t text_capacity, size_t max_arguments)
    : text_(std::make_unique<char[]>(text_capacity + 1)),
      pointers_(std::make_unique<char*[]>(max_arguments + 1)),
      text_capacity_(text_capacity),
      max_arguments_(max_arguments) {
  clear();
}

void CrashArguments::clear() {
  used_ = 0;
  count_ = 0;
  truncated_ = false;
  pointers_[0] = nullptr;
}

// Records the argument just written at text_ + used_ (length characters and its terminator).
bool CrashArguments::append(size_t length) {
  pointers_[count_++] = text_.get() + used_;
  // Ends the array after every argument; the constructor's one extra slot leaves room for this at
  // the maximum count.
  pointers_[count_] = nullptr;
  used_ += length + 1;
  return !truncated_;
}

bool CrashArguments::add(const char* text) {
  if (count_ >= max_arguments_ || used_ >= text_capacity_) {
    truncated_ = true;
    return false;
  }
  char* out = text_.get() + used_;
  // One byte is kept for the terminator: with 10 left, at most 9 characters are copied.
  const size_t room = text_capacity_ - used_ - 1;
  size_t n = 0;
  for (; text[n] != '\0' && n < room; ++n) out[n] = text[n];
  if (text[n] != '\0') truncated_ = true;
  out[n] = '\0';
  return append(n);
}

bool CrashArguments::add_format(const char* format, ...) {
  if (count_ >= max_arguments_ || used_ >= text_capacity_) {
    truncated_ = true;
    return false;
  }
  va_list arguments;
  va_start(arguments, format);
  const size_t room = text_capacity_ - used_;
  const size_t n = vformat_signal_safe(text_.get() + used_, room, format, arguments);
  va_end(arguments);
  if (n + 1 >= room) truncated_ = true;  // possibly cut; the text filled every byte
  return append(n);
}

}  // namespace plat::sys
