/*
 * Lets a person pick the start and end event of a cycle from two combo boxes. SelectEvents copies
 * the caller's names and current choice into the dialog; on_init_dialog fills the lists and
 * selects the matching entries, and on_ok turns the selections back into text. The caller's
 * strings change only after OK.
 */
#include "views/VDlgSelectEvents.h"

#include "platform/ctl/ControlMessages.h"
#include "platform/res/ResourceModule.h"
#include "platform/ui/MessageQueue.h"
#include "resources/AppearanceSheetResources.h"

namespace ctl = plat::ctl;

namespace {

// A null control yields -1, the value combo boxes also give for an error or no selection, so
// SelectedText then returns an empty text.
intptr_t Send(plat::Handle control, uint32_t message, plat::ui::WParam wparam = 0,
              plat::ui::LParam lparam = 0) {
  if (control == plat::kNullHandle) return -1;
  return plat::ui::send_message(control, message, wparam, lparam);
}

void Add(plat::Handle combo, const std::string& text) {
  Send(combo, ctl::cb::kAddString, 0, reinterpret_cast<plat::ui::LParam>(text.c_str()));
}

// The index of the item that is exactly the text; -1 when none.
int32_t Find(const std::vector<std::string>& items, const std::string& text) {
  for (size_t i = 0; i < items.size(); ++i) {
    if (items[i] == text) return static_cast<int32_t>(i);
  }
  return -1;
}

std::string SelectedText(plat::Handle combo) {
  const auto index = Send(combo, ctl::cb::kGetCurSel);
  if (index < 0) return {};
  const auto length = Send(combo, ctl::cb::kGetLbTextLen, static_cast<plat::ui::WParam>(index));
  if (length < 0) return {};
  // One byte more than the length, because the control writes a terminator; resize drops it again.
  std::string text(static_cast<size_t>(length) + 1, '\0');
  Send(combo, ctl::cb::kGetLbText, static_cast<plat::ui::WParam>(index),
       reinterpret_cast<plat::ui::LParam>(text.data()));
  text.resize(static_cast<size_t>(length));
  return text;
}

}  // namespace

VDlgSelectEvents::VDlgSelectEvents(plat::Handle parent) : plat::dlg::Dialog(kTemplateId, parent) {}

bool VDlgSelectEvents::on_init_dialog() {
  plat::dlg::Dialog::on_init_dialog();
  const std::string none = plat::res::load_string(resources::ids::kNoEventText);
  std::vector<std::string> starts{none};
  starts.insert(starts.end(), events.begin(), events.end());
  const plat::Handle start_list = item(kStartList);
  const plat::Handle end_list = item(kEndList);
  for (const std::string& name : starts) Add(start_list, name);
  for (const std::string& name : events) Add(end_list, name);
  // Find's index serves as the list position, so the lists must keep the order of adding. With
  // events A and B, start B is entry 2 here, behind the none text, but entry 1 in the end list. An
  // unknown name falls back to entry 0.
  const int32_t start = Find(starts, start_event);
  Send(start_list, ctl::cb::kSetCurSel, static_cast<plat::ui::WParam>(start >= 0 ? start : 0));
  const int32_t end = Find(events, end_event);
  Send(end_list, ctl::cb::kSetCurSel, static_cast<plat::ui::WParam>(end >= 0 ? end : 0));
  return true;
}

void VDlgSelectEvents::on_ok() {
  start_event = SelectedText(item(kStartList));
  end_event = SelectedText(item(kEndList));
  // The none entry is recognised by its text, not by its position.
  if (start_event == end_event ||
      start_event == plat::res::load_string(resources::ids::kNoEventText)) {
    start_event.clear();
  }
  end_dialog(plat::dlg::kIdOk);
}

bool VEventSelector::SelectEvents(const std::vector<std::string>& events, std::string& start,
                                  std::string& end) {
  VDlgSelectEvents dialog;
  dialog.events = events;
  dialog.start_event = start;
  dialog.end_event = end;
  if (dialog.do_modal() != plat::dlg::kIdOk) return false;
  start = dialog.start_event;
  end = dialog.end_event;
  return true;
}
