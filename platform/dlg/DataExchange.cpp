/*
 * Moves values between a dialog's controls and variables, in the direction fixed when the exchange
 * is made. Each control step first looks its control up through prepare, which remembers it; the
 * checks that follow rely on that memory to focus the right control. A refusal goes through fail,
 * which throws, so code after it may assume a good value and the variable keeps its old one.
 */
#include "platform/dlg/DataExchange.h"

#include <cerrno>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "platform/ctl/ComboBox.h"
#include "platform/ctl/ControlMessages.h"
#include "platform/dlg/Dialog.h"
#include "platform/prompt/Prompt.h"
#include "platform/res/WindowStyles.h"
#include "platform/ui/MessageQueue.h"
#include "platform/ui/Window.h"

namespace plat::dlg {
namespace {

std::string trimmed(const std::string& s) {
  size_t b = s.find_first_not_of(" \t");
  if (b == std::string::npos) return {};
  size_t e = s.find_last_not_of(" \t");
  return s.substr(b, e - b + 1);
}

// Fifteen significant digits hide binary rounding: 0.1 is shown as "0.1", where seventeen digits
// would show 0.10000000000000001.
std::string format_number(double v) {
  char buffer[64];
  std::snprintf(buffer, sizeof buffer, "%.*g", 15, v);
  return buffer;
}

// A handle with no Control behind it gives a null pointer, which the cast passes on, so the answer
// is false.
bool is_combo(Handle h) {
  return dynamic_cast<ctl::ComboBox*>(ctl::Control::from_handle(h)) != nullptr;
}

}  // namespace

// last_ is set even when the lookup fails; it is then null, and fail does not try to focus a
// control that is not there. This refusal also happens while filling.
Handle DataExchange::prepare(int32_t id) {
  last_ = dialog_.item(id);
  if (!last_) fail(kIdNoSuchControl, {id});
  return last_;
}

// The focus moves after the message box has returned, so that the box cannot take it away again.
// The throw ends the whole exchange, so callers need no return after a call.
void DataExchange::fail(uint32_t string_id, std::initializer_list<res::FormatArg> args) {
  prompt::message_box(string_id, args, prompt::kOk, prompt::kIconWarning);
  if (last_) dialog_.goto_item(last_);
  throw Failure{};
}

void DataExchange::text(int32_t id, std::string& value) {
  Handle h = prepare(id);
  if (save_) {
    value = ui::window_text(h);
  } else {
    ui::set_window_text(h, value);
  }
}

void DataExchange::number(int32_t id, int32_t& value) {
  Handle h = prepare(id);
  if (!save_) {
    ui::set_window_text(h, std::to_string(value));
    return;
  }
  std::string t = trimmed(ui::window_text(h));
  char* end = nullptr;
  errno = 0;
  long long v = std::strtoll(t.c_str(), &end, 10);
  // The whole text must be a number: "42x" stops at the x and is refused. The text "3000000000"
  // fits the wide type but not int32_t, hence the explicit limits beside ERANGE.
  if (t.empty() || *end != '\0' || errno == ERANGE || v < INT32_MIN || v > INT32_MAX) {
    fail(kIdParseInt);
  }
  value = static_cast<int32_t>(v);
}

void DataExchange::number(int32_t id, uint32_t& value) {
  Handle h = prepare(id);
  if (!save_) {
    ui::set_window_text(h, std::to_string(value));
    return;
  }
  std::string t = trimmed(ui::window_text(h));
  char* end = nullptr;
  errno = 0;
  unsigned long long v = std::strtoull(t.c_str(), &end, 10);
  // strtoull accepts a minus sign and wraps the value, so "-18446744073709551615" would come out
  // as 1; the sign is therefore refused by itself.
  if (t.empty() || t[0] == '-' || *end != '\0' || errno == ERANGE || v > UINT32_MAX) {
    fail(kIdParseUint);
  }
  value = static_cast<uint32_t>(v);
}

void DataExchange::number(int32_t id, double& value) {
  Handle h = prepare(id);
  if (!save_) {
    ui::set_window_text(h, format_number(value));
    return;
  }
  std::string t = trimmed(ui::window_text(h));
  char* end = nullptr;
  errno = 0;
  double v = std::strtod(t.c_str(), &end);
  // strtod also reads "inf" and "nan" without an error, so the finite test is needed to refuse
  // them.
  if (t.empty() || *end != '\0' || errno == ERANGE || !std::isfinite(v)) fail(kIdParseReal);
  value = v;
}

void DataExchange::check(int32_t id, int32_t& value) {
  Handle h = prepare(id);
  if (save_) {
    value = static_cast<int32_t>(ui::send_message(h, ctl::bm::kGetCheck, 0, 0));
  } else {
    ui::send_message(h, ctl::bm::kSetCheck, static_cast<WParam>(value < 0 || value > 2 ? 0 : value),
                     0);
  }
}

void DataExchange::radio(int32_t first_id, int32_t& index) {
  Handle first = prepare(first_id);
  // The group's radio buttons from the first one up to the next kGroup control.
  std::vector<Handle> children = ui::children_of(ui::parent_of(first));
  // Only radio buttons are collected, so a label between two of them neither ends the group nor
  // shifts the index. The first button is tested before the style, since it may carry kGroup
  // itself.
  std::vector<Handle> group;
  bool in = false;
  for (Handle h : children) {
    if (h == first)
      in = true;
    else if (in && (ui::window_style(h) & res::style::kGroup))
      break;
    if (!in) continue;
    int32_t code = static_cast<int32_t>(ui::send_message(h, ui::msg::kGetDlgCode, 0, 0));
    if (code & ctl::dlgc::kRadioButton) group.push_back(h);
  }
  if (save_) {
    // Stays -1 when no button is checked; if several were, the last one would count.
    index = -1;
    for (size_t i = 0; i < group.size(); ++i) {
      if (ui::send_message(group[i], ctl::bm::kGetCheck, 0, 0) != 0)
        index = static_cast<int32_t>(i);
    }
  } else {
    for (size_t i = 0; i < group.size(); ++i) {
      ui::send_message(group[i], ctl::bm::kSetCheck, static_cast<int32_t>(i) == index ? 1 : 0, 0);
    }
  }
}

void DataExchange::list_index(int32_t id, int32_t& index) {
  Handle h = prepare(id);
  bool combo = is_combo(h);
  if (save_) {
    index = static_cast<int32_t>(
        ui::send_message(h, combo ? ctl::cb::kGetCurSel : ctl::lb::kGetCurSel, 0, 0));
  } else {
    ui::send_message(h, combo ? ctl::cb::kSetCurSel : ctl::lb::kSetCurSel,
                     static_cast<WParam>(index), 0);
  }
}

void DataExchange::list_text(int32_t id, std::string& value) {
  Handle h = prepare(id);
  bool combo = is_combo(h);
  if (combo) {
    if (save_) {
      value = ui::window_text(h);
    } else if (ui::send_message(h, ctl::cb::kSelectString, static_cast<WParam>(-1),
                                reinterpret_cast<LParam>(value.c_str())) < 0) {
      ui::set_window_text(h, value);  // a drop-down keeps text that is not in its list
    }
    return;
  }
  if (save_) {
    auto i = ui::send_message(h, ctl::lb::kGetCurSel, 0, 0);
    // Without a selection the value ends up empty. Otherwise the buffer has one byte more than the
    // text for the terminator, and the copy stops at that terminator.
    value.clear();
    if (i >= 0) {
      std::string buffer(static_cast<size_t>(
                             ui::send_message(h, ctl::lb::kGetTextLen, static_cast<WParam>(i), 0)) +
                             1,
                         '\0');
      ui::send_message(h, ctl::lb::kGetText, static_cast<WParam>(i),
                       reinterpret_cast<LParam>(buffer.data()));
      value = buffer.c_str();
    }
  } else {
    ui::send_message(h, ctl::lb::kSelectString, static_cast<WParam>(-1),
                     reinterpret_cast<LParam>(value.c_str()));
  }
}

void DataExchange::range(int32_t value, int32_t min, int32_t max) {
  if (!save_) return;
  if (value < min || value > max) {
    fail(kIdParseIntRange, {min, max});
  }
}

void DataExchange::range(double value, double min, double max) {
  if (!save_) return;
  if (value < min || value > max) {
    fail(kIdParseRealRange, {format_number(min), format_number(max)});
  }
}

// When filling, the limit goes to the control of the last exchange, so this must directly follow
// the text step for the same control.
void DataExchange::max_chars(const std::string& value, size_t count) {
  if (!save_) {
    if (last_) ui::send_message(last_, ctl::em::kLimitText, count, 0);
    return;
  }
  size_t chars = 0;
  // Counts UTF-8 characters by skipping continuation bytes (10xxxxxx): "é" is the bytes C3 A9 and
  // counts once.
  for (char c : value) chars += (static_cast<unsigned char>(c) & 0xC0) != 0x80 ? 1 : 0;
  if (chars > count) fail(kIdParseStringSize, {count});
}

}  // namespace plat::dlg
