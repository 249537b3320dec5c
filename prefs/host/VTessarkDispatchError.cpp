/*
 * Formats the message once, at the throw, from the decimal member id and the result as eight hex
 * digits, so a result of -1 reads 0xFFFFFFFF.
 */
#include "prefs/host/VTessarkDispatchError.h"

#include <cstdio>

namespace {

std::string Describe(int32_t dispatch_id, int32_t result) {
  char text[96];
  std::snprintf(text, sizeof text, "Tessark call %d failed (0x%08X)", dispatch_id,
                static_cast<uint32_t>(result));
  return text;
}

}  // namespace

VTessarkDispatchError::VTessarkDispatchError(int32_t dispatch_id, int32_t result)
    : VException(Describe(dispatch_id, result)), dispatch_id_(dispatch_id), result_(result) {}

void VTessarkDispatchError::Report() const { ShowWarning(); }
