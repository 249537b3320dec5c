#pragma once
// "Select events for Normalization" (dialog 226): the events that start and end a cycle of a
// live trace. The start list offers "<none>" and every event name, the end list every event
// name. The caller fills the names and the start and end events, runs the dialog and after OK
// reads the two events back; the start is empty when it is "<none>" or the end event.
//
// User-interface thread only.

#include <string>
#include <vector>

#include "drawing/IEventSelector.h"
#include "platform/dlg/Dialog.h"

class VDlgSelectEvents : public plat::dlg::Dialog {
 public:
  static constexpr uint32_t kTemplateId = 226;
  static constexpr int32_t kStartList = 1227;
  static constexpr int32_t kEndList = 1228;

  explicit VDlgSelectEvents(plat::Handle parent = plat::kNullHandle);

  std::vector<std::string> events;
  std::string start_event;
  std::string end_event;

 protected:
  bool on_init_dialog() override;
  void on_ok() override;
};

// The live traces' way to the dialog; the program installs it at start-up.
class VEventSelector : public IEventSelector {
 public:
  bool SelectEvents(const std::vector<std::string>& events, std::string& start,
                    std::string& end) override;
};
