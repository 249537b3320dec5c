/*
 * Supplies a log stream that swallows its text and the failure routine that writes to it before
 * aborting.
 */
#include "foundation/tnl/tnl_assert.h"

#include <cstdlib>
#include <streambuf>

namespace {

class DiscardBuffer : public std::streambuf {
 protected:
  // Anything but eof means success, so the stream never enters a failed state.
  int_type overflow(int_type c) override { return traits_type::not_eof(c); }
  std::streamsize xsputn(const char*, std::streamsize n) override { return n; }
};

}  // namespace

std::ostream& tnl_log() {
  // Declared before the stream, so it outlives the stream that points to it.
  static DiscardBuffer buffer;
  static std::ostream stream(&buffer);
  return stream;
}

void tnl_assertion_failure(int line, const char* file, const char* message) {
  tnl_log() << (file ? file : "") << ":" << line << ": " << (message ? message : "") << std::endl;
  tnl_log().flush();
  std::abort();
}
