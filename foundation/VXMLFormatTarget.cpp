/*
 * Passes the serialiser's bytes on unchanged; a failed write shows in the stream's state, which
 * the caller must check.
 */
#include "foundation/VXMLFormatTarget.h"

#include <ostream>

void VXMLFormatTarget::writeChars(const XMLByte* const bytes, const XMLSize_t count,
                                  xercesc::XMLFormatter* const) {
  stream_.write(reinterpret_cast<const char*>(bytes), static_cast<std::streamsize>(count));
}
