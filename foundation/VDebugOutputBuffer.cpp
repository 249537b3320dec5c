/*
 * Collects characters in a fixed area and hands them to a sink as one zero-terminated text, on a
 * flush or when a character finds the area full.
 */
#include "foundation/VDebugOutputBuffer.h"

#include <unistd.h>

#include <cerrno>
#include <cstring>

namespace {

void write_to_stderr(const char* text) {
  size_t left = std::strlen(text);
  while (left > 0) {
    const ssize_t n = ::write(STDERR_FILENO, text, left);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return;  // diagnostics never fail the program
    text += n;
    left -= static_cast<size_t>(n);
  }
}

}  // namespace

VDebugOutputBuffer::VDebugOutputBuffer() : VDebugOutputBuffer(Sink(write_to_stderr)) {}

VDebugOutputBuffer::VDebugOutputBuffer(Sink sink)
    : sink_(std::move(sink)), block_(std::make_unique<char[]>(kAreaSize + 1)) {
  // The area ends one byte before the block does, so sync can write its terminator even after 512
  // characters.
  setp(block_.get(), block_.get() + kAreaSize);
}

VDebugOutputBuffer::~VDebugOutputBuffer() = default;

VDebugOutputBuffer::int_type VDebugOutputBuffer::overflow(int_type c) {
  if (traits_type::eq_int_type(c, traits_type::eof())) return 0;
  // A successful sync has restarted the area, so the character that did not fit becomes its first.
  if (pptr() == epptr() && sync() != 0) return traits_type::eof();
  *pptr() = traits_type::to_char_type(c);
  pbump(1);
  return c;
}

int VDebugOutputBuffer::sync() {
  if (!block_) return -1;
  *pptr() = '\0';
  if (pptr() != pbase() && sink_) sink_(pbase());
  // Without a sink the collected text is discarded here.
  setp(block_.get(), block_.get() + kAreaSize);
  return 0;
}

VDebugOutputBuffer& VDebugOutput() {
  static VDebugOutputBuffer buffer;
  return buffer;
}

std::ostream& VDebugStream() {
  static std::ostream stream(&VDebugOutput());
  return stream;
}
