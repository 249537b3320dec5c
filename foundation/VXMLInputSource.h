#pragma once
// An input source of the parser over a standard input stream (not owned). The parser owns and
// deletes the byte streams it makes.

#include <xercesc/sax/InputSource.hpp>

#include "foundation/VXMLMemInputStream.h"

template <class CharT>
class VXMLInputSource : public xercesc::InputSource {
 public:
  explicit VXMLInputSource(std::basic_istream<CharT>& stream) : stream_(&stream) {}

  xercesc::BinInputStream* makeStream() const override {
    return new (getMemoryManager()) VXMLMemInputStream<CharT>(*stream_);
  }

 private:
  std::basic_istream<CharT>* stream_;
};
