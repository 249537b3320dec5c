#include "tessark/VControlDialog.h"

#include <algorithm>
#include <charconv>
#include <string_view>
#include <vector>

#include "platform/base/AsciiCase.h"
#include "platform/ctl/ControlMessages.h"
#include "platform/prompt/DialogFieldNames.h"
#include "platform/prompt/Requests.h"
#include "platform/res/WindowStyles.h"
#include "platform/ui/MessageQueue.h"
#include "platform/ui/Window.h"

namespace tessark {

namespace {

namespace ctl = plat::ctl;
namespace st = plat::res::style;

// "<id>.tabs": the tab stops of a list's entries, in dialog units, separated by ",".
constexpr std::string_view kTabsSuffix = ".tabs";

// The control id a field names, and what follows the digits.
bool ParseFieldName(std::string_view name, int32_t& id, std::string_view& rest) {
  const auto [end, ec] = std::from_chars(name.data(), name.data() + name.size(), id);
  if (ec != std::errc() || end == name.data()) return false;
  rest = name.substr(static_cast<size_t>(end - name.data()));
  return true;
}

std::vector<std::string> Lines(std::string_view text) {
  std::vector<std::string> out;
  size_t start = 0;
  while (start < text.size()) {
    size_t end = text.find('\n', start);
    if (end == std::string_view::npos) end = text.size();
    out.emplace_back(text.substr(start, end - start));
    start = end + 1;
  }
  return out;
}

bool IsClass(const plat::res::DialogControl& c, std::string_view name) {
  return plat::ascii_equal_ignoring_case(c.class_name, name);
}

uint32_t ButtonKind(const plat::res::DialogControl& c) { return c.style & ctl::bs::kTypeMask; }

bool IsPushButton(const plat::res::DialogControl& c) {
  if (!IsClass(c, "Button")) return false;
  const uint32_t kind = ButtonKind(c);
  return kind == ctl::bs::kPushButton || kind == ctl::bs::kDefPushButton ||
         kind == ctl::bs::kOwnerDraw;
}

bool IsCheckOrRadio(const plat::res::DialogControl& c) {
  return IsClass(c, "Button") && !IsPushButton(c) && ButtonKind(c) != ctl::bs::kGroupBox;
}

// The text of a list or combo box entry.
std::string EntryText(plat::Handle control, bool list, intptr_t index) {
  const uint32_t length_message = list ? ctl::lb::kGetTextLen : ctl::cb::kGetLbTextLen;
  const uint32_t text_message = list ? ctl::lb::kGetText : ctl::cb::kGetLbText;
  const intptr_t length =
      plat::ui::send_message(control, length_message, static_cast<plat::ui::WParam>(index), 0);
  if (length < 0) return {};
  std::string text(static_cast<size_t>(length) + 1, '\0');
  plat::ui::send_message(control, text_message, static_cast<plat::ui::WParam>(index),
                         reinterpret_cast<plat::ui::LParam>(text.data()));
  text.resize(static_cast<size_t>(length));
  return text;
}

}  // namespace

int RunControlDialog(uint32_t template_id, plat::prompt::FieldMap& fields,
                     const std::string& caption, OnControlChange on_select) {
  VControlDialog dialog(template_id, fields, caption, std::move(on_select));
  const int32_t result = dialog.do_modal();
  return result < 0 ? plat::prompt::kDialogCancel : result;
}

VControlDialog::VControlDialog(uint32_t template_id, plat::prompt::FieldMap& fields,
                               std::string caption, OnControlChange on_select)
    : Dialog(template_id),
      m_fields(fields),
      m_caption(std::move(caption)),
      m_onSelect(std::move(on_select)) {
  // A caption given replaces the template's before the window is made, and a list given tab
  // stops expands the tabs of its entries.
  if (dialog_template() != nullptr) {
    plat::res::DialogTemplate copy = *dialog_template();
    bool changed = false;
    if (!m_caption.empty()) {
      copy.caption = m_caption;
      changed = true;
    }
    for (plat::res::DialogControl& c : copy.controls) {
      if (IsClass(c, "ListBox") && m_fields.get(std::to_string(c.id) + std::string(kTabsSuffix))) {
        c.style |= ctl::lbs::kUseTabStops;
        changed = true;
      }
    }
    if (changed) set_template(copy);
  }
  if (const plat::res::DialogControl* two = ControlOfId(plat::dlg::kIdCancel);
      two != nullptr && IsPushButton(*two) && two->text != "Cancel")
    m_dismissed = kDismissed;
}

const plat::res::DialogControl* VControlDialog::ControlOfId(int32_t id) const {
  const plat::res::DialogTemplate* t = dialog_template();
  if (t == nullptr) return nullptr;
  for (const plat::res::DialogControl& c : t->controls)
    if (c.id == id) return &c;
  return nullptr;
}

bool VControlDialog::on_init_dialog() {
  Dialog::on_init_dialog();
  Fill();
  return true;
}

void VControlDialog::Fill() {
  // Entries and enabling first, then the values, which may choose among the entries.
  for (const std::string& name : m_fields.names()) {
    int32_t id = 0;
    std::string_view rest;
    if (!ParseFieldName(name, id, rest) || rest.empty()) continue;
    const plat::res::DialogControl* c = ControlOfId(id);
    const plat::Handle window = item(id);
    if (c == nullptr || window == plat::kNullHandle) continue;
    const std::string value = m_fields.get(name).value_or("");
    if (rest == plat::prompt::kFieldItemsSuffix) {
      const bool list = IsClass(*c, "ListBox");
      plat::ui::send_message(window, list ? ctl::lb::kResetContent : ctl::cb::kResetContent, 0, 0);
      for (const std::string& line : Lines(value))
        plat::ui::send_message(window, list ? ctl::lb::kAddString : ctl::cb::kAddString, 0,
                               reinterpret_cast<plat::ui::LParam>(line.c_str()));
    } else if (rest == plat::prompt::kFieldEnabledSuffix) {
      plat::ui::enable_window(window, value != "0");
    } else if (rest == kTabsSuffix && IsClass(*c, "ListBox")) {
      std::vector<int32_t> stops;
      for (std::string_view list = value; !list.empty();) {
        const size_t comma = std::min(list.find(','), list.size());
        int32_t stop = 0;
        const std::string_view number = list.substr(0, comma);
        const auto [end, ec] = std::from_chars(number.data(), number.data() + number.size(), stop);
        if (ec == std::errc() && stop > 0) stops.push_back(stop);
        list.remove_prefix(std::min(comma + 1, list.size()));
      }
      plat::ui::send_message(window, ctl::lb::kSetTabStops,
                             static_cast<plat::ui::WParam>(stops.size()),
                             reinterpret_cast<plat::ui::LParam>(stops.data()));
    }
  }
  for (const std::string& name : m_fields.names()) {
    int32_t id = 0;
    std::string_view rest;
    if (!ParseFieldName(name, id, rest) || !rest.empty()) continue;
    const plat::res::DialogControl* c = ControlOfId(id);
    const plat::Handle window = item(id);
    if (c == nullptr || window == plat::kNullHandle) continue;
    const std::string value = m_fields.get(name).value_or("");
    if (IsCheckOrRadio(*c)) {
      plat::ui::send_message(window, ctl::bm::kSetCheck,
                             value == "1" ? ctl::kChecked : ctl::kUnchecked, 0);
    } else if (IsClass(*c, "ListBox") || IsClass(*c, "ComboBox")) {
      const bool list = IsClass(*c, "ListBox");
      const intptr_t count =
          plat::ui::send_message(window, list ? ctl::lb::kGetCount : ctl::cb::kGetCount, 0, 0);
      intptr_t chosen = -1;
      for (intptr_t i = 0; i < count && chosen < 0; ++i)
        if (EntryText(window, list, i) == value) chosen = i;
      plat::ui::send_message(window, list ? ctl::lb::kSetCurSel : ctl::cb::kSetCurSel,
                             static_cast<plat::ui::WParam>(chosen), 0);
      if (!list && chosen < 0 && (c->style & 0x3u) == st::kComboDropDown)
        plat::ui::set_window_text(window, value);
    } else if (!IsPushButton(*c)) {
      plat::ui::set_window_text(window, value);
    }
  }
}

void VControlDialog::ReadBack() {
  for (const std::string& name : m_fields.names()) {
    int32_t id = 0;
    std::string_view rest;
    if (!ParseFieldName(name, id, rest) || !rest.empty()) continue;
    const plat::res::DialogControl* c = ControlOfId(id);
    const plat::Handle window = item(id);
    if (c == nullptr || window == plat::kNullHandle || IsPushButton(*c)) continue;
    if (IsCheckOrRadio(*c)) {
      m_fields.set(name, plat::ui::send_message(window, ctl::bm::kGetCheck, 0, 0) == ctl::kChecked
                             ? "1"
                             : "0");
    } else if (IsClass(*c, "ListBox")) {
      const intptr_t chosen = plat::ui::send_message(window, ctl::lb::kGetCurSel, 0, 0);
      m_fields.set(name, chosen < 0 ? std::string() : EntryText(window, true, chosen));
    } else {
      m_fields.set(name, plat::ui::window_text(window));
    }
  }
}

bool VControlDialog::on_command(uint32_t id, uint16_t code, plat::Handle control) {
  const plat::res::DialogControl* c = ControlOfId(static_cast<int32_t>(id));
  if (c != nullptr && IsClass(*c, "ListBox") && code == ctl::lbn::kSelChange && m_onSelect) {
    const intptr_t row =
        plat::ui::send_message(item(static_cast<int32_t>(id)), ctl::lb::kGetCurSel, 0, 0);
    m_onSelect(*this, static_cast<int32_t>(id), static_cast<int32_t>(row));
    return true;
  }
  if (c != nullptr && IsClass(*c, "ListBox") && code == ctl::lbn::kDblClk) {
    ReadBack();
    end_dialog(plat::dlg::kIdOk);
    return true;
  }
  if (c != nullptr && IsCheckOrRadio(*c) && code == ctl::bn::kClicked && m_onSelect) {
    const intptr_t state =
        plat::ui::send_message(item(static_cast<int32_t>(id)), ctl::bm::kGetCheck, 0, 0);
    m_onSelect(*this, static_cast<int32_t>(id), static_cast<int32_t>(state));
    return true;
  }
  const bool cancel = id == plat::dlg::kIdCancel && m_dismissed == plat::dlg::kIdCancel;
  if (code == ctl::bn::kClicked && !cancel &&
      (id == plat::dlg::kIdOk || (c != nullptr && IsPushButton(*c)))) {
    ReadBack();
    end_dialog(static_cast<int32_t>(id));
    return true;
  }
  return Dialog::on_command(id, code, control);
}

void VControlDialog::on_cancel() { end_dialog(m_dismissed); }

// ---------------------------------------------------------------------------------------------
// Progress

VProgress::VProgress(plat::Handle parent) : Dialog(kDialogId, parent) {}

VProgress::~VProgress() = default;

bool VProgress::Open() {
  if (!create()) return false;
  plat::ui::show_window(handle(), plat::ui::sw::kShow);
  plat::ui::set_window_text(item(kCounter), "0");
  return true;
}

bool VProgress::Step() {
  ++m_count;
  if (handle() != plat::kNullHandle)
    plat::ui::set_window_text(item(kCounter), std::to_string(m_count));
  plat::ui::pump_pending();
  return !m_cancelled;
}

void VProgress::on_cancel() { m_cancelled = true; }

}  // namespace tessark
