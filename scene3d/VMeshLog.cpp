/*
 * Collects import messages in fixed arrays and turns them into the lines of an error dialog. The
 * warning and error flags are set apart from the storing, so they hold even when the arrays are
 * full.
 */
#include "scene3d/VMeshLog.h"

namespace {
const char* const kLevelWords[] = {"Debug\t", "Info\t", "Warning\t", "Error\t"};
}

VMeshLog::VMeshLog(const std::string& prefix) {
  // A prefix that is empty or all blanks finds nothing and becomes a single blank.
  const size_t end = prefix.find_last_not_of(' ');
  prefix_ = (end == std::string::npos ? std::string() : prefix.substr(0, end + 1)) + " ";
}

VMeshLog::~VMeshLog() = default;

void VMeshLog::AddDebug(const std::string& text) { Add(kDebug, text); }
void VMeshLog::AddInfo(const std::string& text) { Add(kInfo, text); }

void VMeshLog::AddWarning(const std::string& text) {
  no_warnings_ = false;
  Add(kWarning, text);
}

void VMeshLog::AddError(const std::string& text) {
  no_errors_ = false;
  Add(kError, text);
}

void VMeshLog::Add(Level level, const std::string& text) {
  // count_ is also the next free slot, so this check keeps the index below 20.
  if (count_ >= kMaxMessages) return;
  messages_[static_cast<size_t>(count_)] = text;
  levels_[static_cast<size_t>(count_)] = level;
  ++count_;
}

const std::string& VMeshLog::GetMessage(int32_t index) const {
  // Static because a reference to it is returned and must outlive the call.
  static const std::string kNone;
  return index >= 0 && index < count_ ? messages_[static_cast<size_t>(index)] : kNone;
}

int32_t VMeshLog::GetLevel(int32_t index) const {
  return index >= 0 && index < count_ ? levels_[static_cast<size_t>(index)] : -1;
}

void VMeshLog::FillErrorDialog(VDlgError& dialog) {
  dialog.SetTitle(prefix_);
  for (int32_t i = 0; i < count_; ++i) {
    const std::string& message = messages_[static_cast<size_t>(i)];
    const int32_t level = levels_[static_cast<size_t>(i)];
    // A level outside 0 to 3 is shown as an error. Without a line break find returns npos and
    // substr keeps the whole message.
    dialog.AddString(kLevelWords[level < 0 || level > 3 ? 3 : level] +
                     message.substr(0, message.find('\n')));
  }
}

int VMeshLog::ShowDialog() {
  VDlgError dialog(this);
  return dialog.DoModal();
}
