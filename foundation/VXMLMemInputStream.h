#pragma once
// The parser's byte source over a standard input stream (not owned).

#include <cstdint>
#include <istream>
#include <xercesc/util/BinInputStream.hpp>

template <class CharT>
class VXMLMemInputStream : public xercesc::BinInputStream {
 public:
  explicit VXMLMemInputStream(std::basic_istream<CharT>& stream) : stream_(&stream) {}

  XMLFilePos curPos() const override { return delivered_; }

  // Up to `max` bytes; 0 (end of input) once the stream is no longer good.
  XMLSize_t readBytes(XMLByte* const buffer, const XMLSize_t max) override {
    if (!stream_->good()) return 0;
    stream_->read(reinterpret_cast<CharT*>(buffer),
                  static_cast<std::streamsize>(max / sizeof(CharT)));
    const XMLSize_t n = static_cast<XMLSize_t>(stream_->gcount()) * sizeof(CharT);
    delivered_ += n;
    return n;
  }

  const XMLCh* getContentType() const override { return nullptr; }

 private:
  std::basic_istream<CharT>* stream_;
  uint64_t delivered_ = 0;
};
