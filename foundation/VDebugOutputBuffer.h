#pragma once
// The stream buffer behind the program-wide diagnostic stream: text collects in a 512-character
// area and goes to the debug output in one piece when the area is full or the stream is flushed.
// The debug output is the process's standard error: there is no separate debugger channel on
// Linux, and a debugger that is attached shows the program's standard error itself.
//
// One thread at a time writes to a buffer.

#include <functional>
#include <memory>
#include <ostream>
#include <streambuf>

class VDebugOutputBuffer : public std::streambuf {
 public:
  static constexpr size_t kAreaSize = 512;
  // Receives each collected text, zero-terminated.
  using Sink = std::function<void(const char* text)>;

  // Sends to the standard error.
  VDebugOutputBuffer();
  explicit VDebugOutputBuffer(Sink sink);
  // Text that was not flushed is dropped, not sent.
  ~VDebugOutputBuffer() override;
  VDebugOutputBuffer(const VDebugOutputBuffer&) = delete;
  VDebugOutputBuffer& operator=(const VDebugOutputBuffer&) = delete;

 protected:
  // The end-of-file value writes nothing and returns 0; a character arriving at a full area sends
  // the area first.
  int_type overflow(int_type c) override;
  // Output only.
  int_type underflow() override { return traits_type::eof(); }
  // Sends the collected text and starts the area again; -1 when there is no area.
  int sync() override;

 private:
  Sink sink_;
  std::unique_ptr<char[]> block_;  // the area and one byte for the terminating zero
};

// The program-wide buffer and the stream that writes into it. Flushing the stream (std::flush,
// std::endl) sends the text.
VDebugOutputBuffer& VDebugOutput();
std::ostream& VDebugStream();
