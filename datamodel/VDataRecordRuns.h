#pragma once
// The heads of data records read as one run of the stream: the version bytes of a data class
// and of its bases, the element record, the data record and the fields of the class that follow
// them (see VData::ReadCurrentHeadWith). For the readers of the classes that use them.

#include <array>
#include <cstddef>
#include <cstdint>
#include <utility>

#include "datamodel/VData.h"
#include "datamodel/VDataBarElement.h"
#include "foundation/VObjectStreamer.h"

template <typename... After>
void VDataBarElement::ReadCurrentRecordWith(VObjectStreamer& stream, After&&... after) {
  stream.Read(description_, element_type_, name_, key_, VObjectStreamer::Flag{ignore_stdev_},
              std::forward<After>(after)...);
  key_read_ = true;
}

template <size_t N, typename... After>
bool VData::ReadCurrentHeadWith(VObjectStreamer& stream, const std::array<uint8_t, N>& lead,
                                After&&... after) {
  const char* at = stream.PeekBuffered(N + 2);
  if (at == nullptr) return false;
  for (size_t i = 0; i < N; ++i) {
    if (static_cast<uint8_t>(at[i]) != lead[i]) return false;
  }
  if (static_cast<uint8_t>(at[N]) != VData::kRecordVersion ||
      static_cast<uint8_t>(at[N + 1]) != VDataBarElement::kRecordVersion) {
    return false;
  }
  stream.ConsumeBuffered(N + 2);
  ReadCurrentRecordWith(stream, population_, context_name_, std::forward<After>(after)...);
  return true;
}
