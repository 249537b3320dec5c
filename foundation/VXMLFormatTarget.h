#pragma once
// The serialiser's output into a standard output stream: the bytes go to the stream as they come.

#include <iosfwd>
#include <xercesc/framework/XMLFormatter.hpp>

class VXMLFormatTarget : public xercesc::XMLFormatTarget {
 public:
  explicit VXMLFormatTarget(std::ostream& stream) : stream_(stream) {}

  void writeChars(const XMLByte* const bytes, const XMLSize_t count,
                  xercesc::XMLFormatter* const formatter) override;

 private:
  std::ostream& stream_;
};
