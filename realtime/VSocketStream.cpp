/*
 * Turns the stream library's buffer calls into socket sends and receives. Written characters
 * gather in the put area until sync sends them, so nothing leaves without a flush. Block reads go
 * through xsgetn, which empties the get area and then bypasses it, while underflow refills that
 * area for single characters. Socket errors on reading are thrown, and the istream's read
 * functions turn them into the bad state.
 */
#include "realtime/VSocketStream.h"

#include <cstring>
#include <ios>

#include "realtime/VSocketSimple.h"

basic_VSocketBuffer::basic_VSocketBuffer(std::shared_ptr<VSocketSimple> socket)
    : socket_(std::move(socket)), put_area_(kAreaSize) {
  setp(put_area_.data(), put_area_.data() + put_area_.size());
}

// Does not flush: bytes collected since the last flush are dropped with the put area.
basic_VSocketBuffer::~basic_VSocketBuffer() = default;

basic_VSocketBuffer::int_type basic_VSocketBuffer::overflow(int_type c) {
  if (traits_type::eq_int_type(c, traits_type::eof())) return traits_type::not_eof(c);
  // The put area doubles: the collected bytes stay until a flush sends them.
  const std::ptrdiff_t used = pptr() - pbase();
  // Resizing may move the storage and setp returns to its start, hence the saved count. At 4096
  // full bytes the area becomes 8192 and c lands at index 4096.
  put_area_.resize(put_area_.size() * 2);
  setp(put_area_.data(), put_area_.data() + put_area_.size());
  pbump(static_cast<int>(used));
  *pptr() = traits_type::to_char_type(c);
  pbump(1);
  return c;
}

std::streamsize basic_VSocketBuffer::showmanyc() {
  const int readable = socket_->IsReadable();
  if (readable == kSocketError) throw std::ios_base::failure("Socket Error");
  return readable == 1 ? 1 : 0;
}

basic_VSocketBuffer::int_type basic_VSocketBuffer::underflow() {
  if (gptr() < egptr()) return traits_type::to_int_type(*gptr());
  if (get_area_.empty()) get_area_.resize(kAreaSize);
  const int received = socket_->Receive(get_area_.data(), get_area_.size(), 0);
  if (received == kSocketError) throw std::ios_base::failure("Socket Error");
  if (received <= 0) return traits_type::eof();
  setg(get_area_.data(), get_area_.data(), get_area_.data() + received);
  return traits_type::to_int_type(*gptr());
}

std::streamsize basic_VSocketBuffer::xsgetn(char_type* s, std::streamsize n) {
  if (n <= 0) return 0;
  std::streamsize done = 0;
  // Bytes already in the get area come first.
  const std::streamsize buffered = std::min<std::streamsize>(egptr() - gptr(), n);
  if (buffered > 0) {
    std::memcpy(s, gptr(), static_cast<size_t>(buffered));
    gbump(static_cast<int>(buffered));
    done = buffered;
  }
  while (done < n) {
    // Asks only for what is still missing, so bytes of a following message stay in the socket.
    // With 10 bytes buffered and n 100, the first call asks for 90.
    const int received = socket_->Receive(s + done, static_cast<size_t>(n - done), 0);
    if (received == kSocketError) throw std::ios_base::failure("Socket Error");
    // The peer ended the connection inside the message: nothing of it is delivered.
    if (received == 0) return 0;
    done += received;
  }
  return done;
}

int basic_VSocketBuffer::sync() {
  const char* next = pbase();
  const char* end = pptr();
  while (next < end) {
    const int sent = socket_->Send(next, static_cast<size_t>(end - next), 0);
    if (sent <= 0) {
      // The unsent rest is discarded too, so a later flush cannot send the tail of a broken
      // message.
      setp(put_area_.data(), put_area_.data() + put_area_.size());
      return -1;
    }
    next += sent;
  }
  setp(put_area_.data(), put_area_.data() + put_area_.size());
  return 0;
}
