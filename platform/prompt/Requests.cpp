/*
 * Translates requests between their typed form and the compact ones: style words, '|'-separated
 * filter strings and one-line descriptions for the log. The tables for button sets belong
 * together: answers_of lists what a box can return, and declining_answer picks one of those for
 * each named set. A new button set therefore needs a case in both and in buttons_name, and the
 * upper bound in from_style must cover it.
 */
#include "platform/prompt/Requests.h"

#include <cstdio>

#include "platform/res/DialogTemplate.h"

namespace plat::prompt {

namespace {

std::string hex(uint32_t v) {
  // The longest result, "0xFFFFFFFF" with its terminator, takes 11 bytes.
  char buffer[16];
  std::snprintf(buffer, sizeof buffer, "0x%X", v);
  return buffer;
}

std::string quoted(const std::string& s) { return "\"" + s + "\""; }

// ' "text"', appended piece by piece (a one-letter literal joined to a temporary trips g++ 12's
// -Wrestrict).
std::string space_quoted(const std::string& s) {
  std::string out(" ");
  out += quoted(s);
  return out;
}

const char* buttons_name(Buttons b) {
  switch (b) {
    case kOk:
      return "OK";
    case kOkCancel:
      return "OK/Cancel";
    case kAbortRetryIgnore:
      return "Abort/Retry/Ignore";
    case kYesNoCancel:
      return "Yes/No/Cancel";
    case kYesNo:
      return "Yes/No";
    case kRetryCancel:
      return "Retry/Cancel";
    case kCancelTryContinue:
      return "Cancel/Try Again/Continue";
  }
  // Reached only by a value outside the enumeration, which a cast can produce.
  return "?";
}

}  // namespace

MessageBoxRequest MessageBoxRequest::from_style(std::string text, uint32_t style,
                                                std::string caption) {
  MessageBoxRequest r;
  r.text = std::move(text);
  r.caption = std::move(caption);
  // Each hex digit is one part: in 0x123, 3 selects the buttons, 0x20 the icon and 1 the default
  // button. Bits above the low twelve are dropped.
  r.buttons = static_cast<Buttons>(style & 0xF);
  // The four bits can hold more than there are button sets; larger values become a plain OK box,
  // so the switches below meet a known one.
  if (r.buttons > kCancelTryContinue) r.buttons = kOk;
  r.icon = static_cast<Icon>(style & 0xF0);
  if (r.icon > kIconInformation) r.icon = kIconNone;
  r.default_button = static_cast<int>((style & 0xF00) >> 8);
  return r;
}

uint32_t MessageBoxRequest::style() const {
  // The inverse of from_style for values in range. The default button is cut to four bits so that
  // it cannot spill into higher ones: 17 is stored as 1.
  return static_cast<uint32_t>(buttons) | static_cast<uint32_t>(icon) |
         (static_cast<uint32_t>(default_button & 0xF) << 8);
}

std::vector<int> answers_of(Buttons buttons) {
  switch (buttons) {
    case kOk:
      return {kAnswerOk};
    case kOkCancel:
      return {kAnswerOk, kAnswerCancel};
    case kAbortRetryIgnore:
      return {kAnswerAbort, kAnswerRetry, kAnswerIgnore};
    case kYesNoCancel:
      return {kAnswerYes, kAnswerNo, kAnswerCancel};
    case kYesNo:
      return {kAnswerYes, kAnswerNo};
    case kRetryCancel:
      return {kAnswerRetry, kAnswerCancel};
    case kCancelTryContinue:
      return {kAnswerCancel, kAnswerTryAgain, kAnswerContinue};
  }
  return {kAnswerOk};
}

// message_box returns this value without checking it again, so it must be a button the set really
// has.
int declining_answer(Buttons buttons) {
  switch (buttons) {
    case kOk:
      return kAnswerOk;
    case kYesNo:
      return kAnswerNo;
    case kAbortRetryIgnore:
      return kAnswerAbort;
    case kOkCancel:
    case kYesNoCancel:
    case kRetryCancel:
    case kCancelTryContinue:
      return kAnswerCancel;
  }
  return kAnswerCancel;
}

// "Text|*.txt; *.log|All|*.*" splits into four parts and gives two filters, the first with
// patterns "*.txt" and "*.log".
std::vector<FileFilter> parse_file_filter(const std::string& filter) {
  std::vector<std::string> parts;
  size_t start = 0;
  // The test is <= so that a trailing '|' still yields an empty last part. An empty string yields
  // one empty part, which makes no pair and so no filter.
  while (start <= filter.size()) {
    const size_t bar = filter.find('|', start);
    if (bar == std::string::npos) {
      parts.push_back(filter.substr(start));
      break;
    }
    parts.push_back(filter.substr(start, bar - start));
    start = bar + 1;
  }
  std::vector<FileFilter> out;
  // Parts are taken in pairs, and a description left without patterns at the end is ignored.
  // "Text|*.txt||" stops at its second pair, which is empty.
  for (size_t i = 0; i + 1 < parts.size(); i += 2) {
    // "||" ends the list.
    if (parts[i].empty() && parts[i + 1].empty()) break;
    FileFilter f;
    f.description = parts[i];
    size_t p = 0;
    const std::string& patterns = parts[i + 1];
    while (p <= patterns.size()) {
      const size_t semi = patterns.find(';', p);
      std::string one =
          patterns.substr(p, semi == std::string::npos ? std::string::npos : semi - p);
      const size_t b = one.find_first_not_of(' ');
      const size_t e = one.find_last_not_of(' ');
      // Spaces around a pattern are cut, and blank ones are skipped: "*.a;;*.b" gives two
      // patterns.
      if (b != std::string::npos) f.patterns.push_back(one.substr(b, e - b + 1));
      if (semi == std::string::npos) break;
      p = semi + 1;
    }
    // A filter is kept even with no patterns, because answers choose filters by position and
    // dropping one would shift the rest.
    out.push_back(std::move(f));
  }
  return out;
}

const std::string& FileAnswer::path() const {
  // Static, so that the returned reference stays valid for an empty answer. Otherwise it points
  // into paths and lasts only as long as that element.
  static const std::string kEmpty;
  return paths.empty() ? kEmpty : paths.front();
}

const char* kind_name(PromptKind kind) {
  switch (kind) {
    case PromptKind::kMessageBox:
      return "message box";
    case PromptKind::kFile:
      return "file";
    case PromptKind::kFolder:
      return "folder";
    case PromptKind::kColor:
      return "colour";
    case PromptKind::kFont:
      return "font";
    case PromptKind::kPopupMenu:
      return "pop-up menu";
    case PromptKind::kDialog:
      return "dialog";
  }
  return "?";
}

std::string describe(const MessageBoxRequest& r) {
  std::string s = "message box";
  if (!r.caption.empty()) s += space_quoted(r.caption);
  // Id 0 means the text did not come from a string resource, and is left out.
  if (r.string_id) s += " [string " + std::to_string(r.string_id) + "]";
  s += " (" + std::string(buttons_name(r.buttons)) + ", icon " + hex(r.icon) + "): " + r.text;
  return s;
}

std::string describe(const FileRequest& r) {
  std::string s = r.save ? "file save" : "file open";
  if (!r.title.empty()) s += space_quoted(r.title);
  // The filter and flags are printed even when empty or zero; the other fields appear only when
  // filled in.
  s += " filter " + quoted(r.filter);
  if (!r.default_extension.empty()) s += " extension " + quoted(r.default_extension);
  if (!r.initial_folder.empty()) s += " in " + quoted(r.initial_folder);
  if (!r.initial_name.empty()) s += " name " + quoted(r.initial_name);
  s += " flags " + hex(r.flags);
  return s;
}

std::string describe(const FolderRequest& r) {
  std::string s = "folder";
  if (!r.caption.empty()) s += space_quoted(r.caption);
  if (!r.prompt.empty()) s += ": " + r.prompt;
  if (!r.initial_folder.empty()) s += " from " + quoted(r.initial_folder);
  return s;
}

std::string describe(const ColorRequest& r) { return "colour from " + hex(r.initial); }

std::string describe(const FontRequest& r) {
  return "font from " + quoted(r.initial.face) + " height " + std::to_string(r.initial.height) +
         " weight " + std::to_string(r.initial.weight);
}

std::string describe(const PopupMenuRequest& r) {
  std::string s =
      "pop-up menu at (" + std::to_string(r.position.x) + "," + std::to_string(r.position.y) + "):";
  // Gives, for example, pop-up menu at (10,20): "Cut" | "Paste", where the bar is a separator.
  // Only the items of this top list are written.
  for (const menu::MenuSnapshotItem& item : r.menu.items) {
    s += item.is_separator() ? std::string(" |") : space_quoted(item.text);
  }
  return s;
}

std::string describe(const DialogRequest& r) {
  std::string s = "dialog " + std::to_string(r.template_id);
  std::string caption = r.caption;
  // The request's own caption wins; the template's is the fallback, and the template may be null.
  if (caption.empty() && r.dialog_template) caption = r.dialog_template->caption;
  if (!caption.empty()) s += space_quoted(caption);
  return s;
}

}  // namespace plat::prompt
