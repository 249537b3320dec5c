#pragma once
// Data exchange between a dialog's controls and the values behind them. Filling (saving false)
// writes each value into its control; saving reads each control back and checks it. A value that
// does not parse or is out of range is refused: the person is told through the answer provider,
// the control takes the focus (an edit's text selected) and the exchange stops, so that
// Dialog::update_data returns false and OK leaves the dialog open. Values exchanged before the
// refused one have been stored by then, as the system's dialogs have always done.
//
// The texts told come from the string table (the framework's table holds them) by the ids below.

#include <cstdint>
#include <string>

#include "platform/res/MessageFormat.h"
#include "platform/ui/Message.h"

namespace plat::dlg {

class Dialog;

// Texts of a refused value: "%d" and "%s" take the limits.
constexpr uint32_t kIdParseInt = 0xF110;         // not an integer
constexpr uint32_t kIdParseReal = 0xF111;        // not a number
constexpr uint32_t kIdParseIntRange = 0xF112;    // an integer outside "%d" .. "%d"
constexpr uint32_t kIdParseRealRange = 0xF113;   // a number outside "%s" .. "%s"
constexpr uint32_t kIdParseStringSize = 0xF114;  // more than "%d" characters
constexpr uint32_t kIdParseUint = 0xF117;        // not a positive integer
constexpr uint32_t kIdNoSuchControl = 0xF11A;    // the dialog lacks control "%d"

class DataExchange {
 public:
  // Thrown by fail() to stop the exchange; Dialog::update_data catches it.
  struct Failure {};

  DataExchange(Dialog& dialog, bool save) : dialog_(dialog), save_(save) {}

  Dialog& dialog() const { return dialog_; }
  bool saving() const { return save_; }
  // The control the last exchange touched; a refusal focuses it.
  Handle last_control() const { return last_; }

  // Tells the person (the text of a string id, formatted), focuses the last control and stops
  // the exchange.
  [[noreturn]] void fail(uint32_t string_id, std::initializer_list<res::FormatArg> args = {});

  // Edits (and any control's text).
  void text(int32_t id, std::string& value);
  void number(int32_t id, int32_t& value);
  void number(int32_t id, uint32_t& value);
  void number(int32_t id, double& value);
  // Check boxes: 0, 1 or 2 (indeterminate).
  void check(int32_t id, int32_t& value);
  // A group of radio buttons from the first one's id: the index of the checked one, -1 none.
  void radio(int32_t first_id, int32_t& index);
  // List and combo boxes: the selected index, or the text (a combo box's field; a list box's
  // selected item, selected by prefix when filling).
  void list_index(int32_t id, int32_t& index);
  void list_text(int32_t id, std::string& value);

  // Checks after a saving exchange of the same value.
  void range(int32_t value, int32_t min, int32_t max);
  void range(double value, double min, double max);
  void max_chars(const std::string& value, size_t count);

 private:
  Handle prepare(int32_t id);
  void check_number_text(const std::string& text, const char* kind);

  Dialog& dialog_;
  bool save_;
  Handle last_ = kNullHandle;
};

}  // namespace plat::dlg
