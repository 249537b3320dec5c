#pragma once
// A call to the data-management control that the control refused (an unknown member, arguments
// it cannot take): raised by the control's wrapper at the caller instead of an empty answer, so
// that a failure is never taken for "no data". The message names the member and the control's
// result code.
//
// The places where the program's work meets the control catch it: the dialog that hosts the
// control shows it and abandons the event or button; the data model's view of the control
// answers "nothing" for it, as its interface promises; commands show it and end.

#include <cstdint>
#include <string>

#include "foundation/VException.h"

class VTessarkDispatchError : public VException {
 public:
  VTessarkDispatchError(int32_t dispatch_id, int32_t result);

  int32_t GetDispatchId() const { return dispatch_id_; }
  int32_t GetResult() const { return result_; }
  // Shows the message in a warning box, whatever the preferences say.
  void Report() const override;

 private:
  int32_t dispatch_id_;
  int32_t result_;
};
