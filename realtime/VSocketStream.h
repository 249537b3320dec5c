#pragma once
// Standard streams over a connected socket. Two streams (one to read, one to write) share one
// socket through a shared pointer; the socket closes when the last of their buffers goes.
//
// Reading: a block read (the stream's read) receives straight from the socket until every byte
// asked for has arrived; when the peer ends the connection first it delivers nothing at all, so
// the stream is at end of file (and failed), and no partial message is ever seen. A socket error
// puts the stream in its bad state. Single-character reads go through a 4096-byte get area.
// Writing collects bytes in a put area (4096 bytes at first, doubled whenever full) that a
// flush sends whole.
//
// Threads: a stream belongs to one thread; the socket may be closed from another, which ends a
// blocked read.

#include <istream>
#include <memory>
#include <ostream>
#include <streambuf>
#include <vector>

class VSocketSimple;

class basic_VSocketBuffer : public std::streambuf {
 public:
  explicit basic_VSocketBuffer(std::shared_ptr<VSocketSimple> socket);
  ~basic_VSocketBuffer() override;

  VSocketSimple& GetSocket() const { return *socket_; }
  const std::shared_ptr<VSocketSimple>& GetSharedSocket() const { return socket_; }

 protected:
  int_type overflow(int_type c) override;
  std::streamsize showmanyc() override;
  int_type underflow() override;
  std::streamsize xsgetn(char_type* s, std::streamsize n) override;
  int sync() override;

 private:
  static constexpr size_t kAreaSize = 4096;

  std::shared_ptr<VSocketSimple> socket_;
  std::vector<char> get_area_;
  std::vector<char> put_area_;
};

// The common base of the two socket streams: the stream's own buffer.
class basic_VSocketStream {
 public:
  explicit basic_VSocketStream(std::shared_ptr<VSocketSimple> socket)
      : buffer_(std::move(socket)) {}
  basic_VSocketBuffer& GetBuffer() { return buffer_; }

 protected:
  basic_VSocketBuffer buffer_;
};

class basic_VSocketInputStream : public basic_VSocketStream, public std::istream {
 public:
  explicit basic_VSocketInputStream(std::shared_ptr<VSocketSimple> socket)
      : basic_VSocketStream(std::move(socket)), std::istream(&buffer_) {}
};

class basic_VSocketOutputStream : public basic_VSocketStream, public std::ostream {
 public:
  explicit basic_VSocketOutputStream(std::shared_ptr<VSocketSimple> socket)
      : basic_VSocketStream(std::move(socket)), std::ostream(&buffer_) {}
};

// One connection: an input and an output stream over one connected socket, owned together.
class TIODataStreamBinary {
 public:
  TIODataStreamBinary(std::unique_ptr<basic_VSocketInputStream> input,
                      std::unique_ptr<basic_VSocketOutputStream> output)
      : input_(std::move(input)), output_(std::move(output)) {}

  basic_VSocketInputStream& GetInputStream() { return *input_; }
  basic_VSocketOutputStream& GetOutputStream() { return *output_; }
  VSocketSimple& GetSocket() { return input_->GetBuffer().GetSocket(); }

 private:
  std::unique_ptr<basic_VSocketInputStream> input_;
  std::unique_ptr<basic_VSocketOutputStream> output_;
};
