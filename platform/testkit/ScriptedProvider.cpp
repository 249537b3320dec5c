/*
 * Answers the program's prompts from a queue of expectations that the test wrote beforehand. Each
 * prompt is recorded, matched with the first unused expectation by take, answered if the scripted
 * answer is possible, and kept in the transcript; when something does not fit, the test fails and
 * the program gets a declining answer, so it can go on. Dialogs are worked through a DialogDriver,
 * and prompts may arrive while one is being worked. Those nested calls come in while the outer one
 * holds mutex_, so the same thread must be able to lock it again.
 */
#include "platform/testkit/ScriptedProvider.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <optional>
#include <string_view>

#include "platform/dlg/DialogDriver.h"
#include "platform/dlg/TemplateDialog.h"
#include "platform/prompt/AnswerRules.h"
#include "platform/prompt/DialogFields.h"
#include "platform/res/DialogTemplate.h"
#include "platform/ui/Focus.h"
#include "platform/ui/Keys.h"

namespace plat::testkit {

using namespace plat::prompt;

namespace {

std::string hex(uint32_t v) {
  // The longest text, 0xFFFFFFFF, needs 11 bytes with its end.
  char buffer[16];
  std::snprintf(buffer, sizeof buffer, "0x%X", v);
  return buffer;
}

std::string join(const std::vector<std::string>& parts, const char* separator) {
  std::string out;
  for (const std::string& p : parts) {
    if (!out.empty()) out += separator;
    out += p;
  }
  return out;
}

std::string kind_text(PromptKind kind, bool save) {
  // Opening and saving share one kind, so the save flag must tell them apart in messages.
  if (kind == PromptKind::kFile) return save ? "file save" : "file open";
  return kind_name(kind);
}

}  // namespace

// ---- Expectation -------------------------------------------------------------------------------

PromptExpectation& PromptExpectation::with_text(std::string part) {
  // Matched as a part of the prompt's text, while a caption must match whole. A condition that is
  // not set is not checked.
  text_ = std::move(part);
  return *this;
}
PromptExpectation& PromptExpectation::with_caption(std::string caption) {
  caption_ = std::move(caption);
  return *this;
}
PromptExpectation& PromptExpectation::with_buttons(Buttons buttons) {
  buttons_ = buttons;
  return *this;
}
PromptExpectation& PromptExpectation::with_default_button(int index) {
  default_button_ = index;
  return *this;
}

PromptExpectation& PromptExpectation::with_icon(Icon icon) {
  icon_ = icon;
  return *this;
}
PromptExpectation& PromptExpectation::with_flags(uint32_t flags) {
  // These bits must be present in the prompt; it may have others as well.
  flags_ = flags;
  return *this;
}
PromptExpectation& PromptExpectation::with_filter(std::string filter) {
  filter_ = std::move(filter);
  return *this;
}
PromptExpectation& PromptExpectation::with_item(uint32_t command) {
  // Asks only that the menu holds the command. Whether it can be chosen is checked for the command
  // given to choose.
  item_ = command;
  return *this;
}

PromptExpectation& PromptExpectation::answer(int button_or_result) {
  // The methods that set answer_ replace one another, so the last one called decides the kind of
  // answer.
  answer_ = Answer::kButton;
  button_ = button_or_result;
  return *this;
}
PromptExpectation& PromptExpectation::choose(uint32_t command) {
  answer_ = Answer::kCommand;
  command_ = command;
  return *this;
}
PromptExpectation& PromptExpectation::pick_file(std::string path) {
  answer_ = Answer::kFiles;
  paths_ = {std::move(path)};
  return *this;
}
PromptExpectation& PromptExpectation::pick_files(std::vector<std::string> paths) {
  answer_ = Answer::kFiles;
  paths_ = std::move(paths);
  return *this;
}
PromptExpectation& PromptExpectation::pick_filter(uint32_t filter_index) {
  // Leaves answer_ as it is: the filter counts only together with pick_file or pick_files.
  filter_index_ = filter_index;
  return *this;
}
PromptExpectation& PromptExpectation::pick_folder(std::string folder) {
  answer_ = Answer::kFolder;
  paths_ = {std::move(folder)};
  return *this;
}
PromptExpectation& PromptExpectation::pick_color(Color color) {
  answer_ = Answer::kColor;
  color_ = color;
  return *this;
}
PromptExpectation& PromptExpectation::pick_font(FontChoice font) {
  answer_ = Answer::kFont;
  font_ = std::move(font);
  return *this;
}
PromptExpectation& PromptExpectation::drive(std::function<void(dlg::DialogDriver&)> steps) {
  // Steps add up and run in the order given, after the fields have been entered, even if set_field
  // is called later.
  steps_.push_back(std::move(steps));
  return *this;
}

PromptExpectation& PromptExpectation::set_field(std::string name, std::string value) {
  fields_.emplace_back(std::move(name), std::move(value));
  return *this;
}
PromptExpectation& PromptExpectation::cancel() {
  // Fields and steps stay scripted: a dialog is still filled and driven before it is cancelled.
  answer_ = Answer::kDecline;
  return *this;
}

std::string PromptExpectation::describe() const {
  std::string s = kind_text(kind_, save_);
  if (id_) {
    // A dialog's template id follows bare, as in " 120"; another prompt's id reads " [string
    // 120]".
    s += kind_ == PromptKind::kDialog ? " " : " [string ";
    s += std::to_string(*id_);
    if (kind_ != PromptKind::kDialog) s += "]";
  }
  if (text_) s += " with \"" + *text_ + "\"";
  if (caption_) s += " captioned \"" + *caption_ + "\"";
  s += " (expected at " + std::string(where_.file_name()) + ":" + std::to_string(where_.line()) +
       ")";
  return s;
}

// ---- Provider ----------------------------------------------------------------------------------

ScriptedProvider::ScriptedProvider() = default;
ScriptedProvider::~ScriptedProvider() = default;

PromptExpectation& ScriptedProvider::add(PromptKind kind, Where where) {
  std::lock_guard lock(mutex_);
  // Each expectation has its own allocation, so the reference returned for chaining stays good
  // while the vector grows. It ends when verify clears the list.
  auto e = std::make_unique<PromptExpectation>();
  e->kind_ = kind;
  e->where_ = where;
  expectations_.push_back(std::move(e));
  return *expectations_.back();
}

PromptExpectation& ScriptedProvider::expect_popup_menu_next(Where where) {
  std::lock_guard lock(mutex_);
  auto e = std::make_unique<PromptExpectation>();
  e->kind_ = PromptKind::kPopupMenu;
  e->where_ = where;
  // Goes in front of the first unused expectation, so that a menu opened now is answered before
  // prompts scripted earlier: with A used and B waiting, the order becomes A, menu, B. Of two such
  // calls in a row, the later one is taken first.
  auto first_unused = std::find_if(expectations_.begin(), expectations_.end(),
                                   [](const auto& candidate) { return !candidate->used_; });
  return **expectations_.insert(first_unused, std::move(e));
}

PromptExpectation& ScriptedProvider::expect_message_box(Where where) {
  return add(PromptKind::kMessageBox, where);
}
PromptExpectation& ScriptedProvider::expect_message_box(uint32_t string_id, Where where) {
  PromptExpectation& e = add(PromptKind::kMessageBox, where);
  e.id_ = string_id;
  return e;
}
PromptExpectation& ScriptedProvider::expect_file_open(Where where) {
  return add(PromptKind::kFile, where);
}
PromptExpectation& ScriptedProvider::expect_file_save(Where where) {
  PromptExpectation& e = add(PromptKind::kFile, where);
  // take compares this flag with the request's, so a save prompt does not satisfy an expected
  // open.
  e.save_ = true;
  return e;
}
PromptExpectation& ScriptedProvider::expect_folder(Where where) {
  return add(PromptKind::kFolder, where);
}
PromptExpectation& ScriptedProvider::expect_color(Where where) {
  return add(PromptKind::kColor, where);
}
PromptExpectation& ScriptedProvider::expect_font(Where where) {
  return add(PromptKind::kFont, where);
}
PromptExpectation& ScriptedProvider::expect_popup_menu(Where where) {
  return add(PromptKind::kPopupMenu, where);
}
PromptExpectation& ScriptedProvider::expect_dialog(uint32_t template_id, Where where) {
  PromptExpectation& e = add(PromptKind::kDialog, where);
  e.id_ = template_id;
  return e;
}

size_t ScriptedProvider::unused() const {
  std::lock_guard lock(mutex_);
  size_t n = 0;
  for (const auto& e : expectations_) n += e->used_ ? 0 : 1;
  return n;
}

// Call it when the script should be used up. It reports the leftovers in one failure and empties
// the list either way, so the next part of a test starts with no old expectations.
bool ScriptedProvider::verify() {
  std::lock_guard lock(mutex_);
  std::vector<std::string> left;
  for (const auto& e : expectations_) {
    if (!e->used_) left.push_back(e->describe());
  }
  // The descriptions were copied out above; references from earlier expect calls are dead from
  // here on.
  expectations_.clear();
  if (left.empty()) return true;
  ADD_FAILURE() << left.size() << " expected prompt(s) never came:\n  " << join(left, "\n  ");
  return false;
}

// Prompts must come in the scripted order: only the first unused expectation is tried, with no
// search for a better match further on. Returns null after failing the test when none is left or
// it does not match, and callers then decline.
PromptExpectation* ScriptedProvider::take(PromptRecord& record) {
  PromptExpectation* e = nullptr;
  for (const auto& candidate : expectations_) {
    if (!candidate->used_) {
      e = candidate.get();
      break;
    }
  }
  if (!e) {
    ADD_FAILURE() << "unexpected prompt: " << record.description;
    return nullptr;
  }
  // Marked before the checks, so a mismatch also uses it up and the next prompt is compared with
  // the next expectation.
  e->used_ = true;
  const auto fail = [&](const std::string& why) {
    // Points the failure at the test line that scripted the expectation, not at this file.
    ADD_FAILURE_AT(e->where_.file_name(), static_cast<int>(e->where_.line()))
        << "expected " << e->describe() << "\n  but the prompt was: " << record.description
        << "\n  " << why;
  };

  const FileRequest* file = record.file();
  // The comparisons below depend on the kind of request, so a wrong kind ends here.
  if (e->kind_ != record.kind || (file && file->save != e->save_)) {
    fail("another kind of prompt");
    return nullptr;
  }

  // Differences are collected first, so one failure names them together.
  std::vector<std::string> mismatches;
  uint32_t flags = 0;
  std::string text, caption;
  if (const MessageBoxRequest* m = record.message_box()) {
    if (e->id_ && *e->id_ != m->string_id) {
      mismatches.push_back("string id " + std::to_string(m->string_id));
    }
    if (e->buttons_ && *e->buttons_ != m->buttons) mismatches.push_back("other buttons");
    if (e->icon_ && *e->icon_ != m->icon) mismatches.push_back("another icon");
    if (e->default_button_ && *e->default_button_ != m->default_button)
      mismatches.push_back("another default button");
    text = m->text;
    caption = m->caption;
  } else if (file) {
    flags = file->flags;
    // A file prompt has just a title, which serves with_text and with_caption alike.
    text = caption = file->title;
    if (e->filter_ && *e->filter_ != file->filter) mismatches.push_back("filter " + file->filter);
  } else if (const FolderRequest* f = record.folder()) {
    flags = f->flags;
    text = f->prompt;
    caption = f->caption;
  } else if (const ColorRequest* c = record.color()) {
    // Colour, font and menu prompts leave text and caption empty, so a non-empty with_text on one
    // of them counts as a mismatch.
    flags = c->flags;
  } else if (const FontRequest* f = record.font()) {
    flags = f->flags;
  } else if (const PopupMenuRequest* p = record.popup_menu()) {
    flags = p->flags;
    if (e->item_ && !p->menu.find(*e->item_)) {
      mismatches.push_back("no command " + std::to_string(*e->item_) + " in the menu");
    }
  } else if (const DialogRequest* d = record.dialog()) {
    if (e->id_ && *e->id_ != d->template_id) {
      mismatches.push_back("template " + std::to_string(d->template_id));
    }
    caption = d->caption;
    // A request without a caption is matched by its template's, which is what the dialog will
    // show.
    if (caption.empty() && d->dialog_template) caption = d->dialog_template->caption;
    text = caption;
  }
  if (e->text_ && text.find(*e->text_) == std::string::npos) mismatches.push_back("other text");
  if (e->caption_ && *e->caption_ != caption) mismatches.push_back("caption \"" + caption + "\"");
  // If 0x6 is expected and the prompt has 0x3, only 0x2 is shared and the message says that 0x3
  // lacks 0x4.
  if (e->flags_ && (flags & *e->flags_) != *e->flags_) {
    mismatches.push_back("flags " + hex(flags) + " lack " + hex(*e->flags_ & ~flags));
  }
  if (!mismatches.empty()) {
    fail("it differs: " + join(mismatches, ", "));
    return nullptr;
  }
  // Stays false in the transcript for a prompt that was unexpected or differed.
  record.expected = true;
  return e;
}

namespace {

// Fails the test when the expectation's answer is not of the kind the prompt needs.
bool answer_kind_fits(const PromptExpectation& e, bool fits, const char* needed) {
  if (fits) return true;
  ADD_FAILURE() << "the answer scripted for " << e.describe() << " is not " << needed;
  return false;
}

}  // namespace

int ScriptedProvider::message_box(const MessageBoxRequest& request) {
  std::lock_guard lock(mutex_);
  PromptRecord record{PromptKind::kMessageBox, describe(request), request, {}, {}, false};
  // The result unless a matching expectation supplies a button that this box has; a scripted
  // cancel also ends here.
  int answer = declining_answer(request.buttons);
  if (PromptExpectation* e = take(record)) {
    if (e->answer_ != PromptExpectation::Answer::kDecline &&
        answer_kind_fits(*e, e->answer_ == PromptExpectation::Answer::kButton, "a button")) {
      if (answer_fits(request, e->button_)) {
        answer = e->button_;
      } else {
        ADD_FAILURE() << "answer " << e->button_
                      << " is not one of the buttons of: " << record.description;
      }
    }
  }
  // Records the answer the program really gets, which after a failure is not the scripted one.
  record.answer = "button " + std::to_string(answer);
  transcript_.push_back(std::move(record));
  return answer;
}

FileAnswer ScriptedProvider::choose_file(const FileRequest& request) {
  std::lock_guard lock(mutex_);
  PromptRecord record{PromptKind::kFile, describe(request), request, {}, {}, false};
  FileAnswer answer;
  if (PromptExpectation* e = take(record)) {
    if (e->answer_ != PromptExpectation::Answer::kDecline &&
        answer_kind_fits(*e, e->answer_ == PromptExpectation::Answer::kFiles, "a file")) {
      FileAnswer given;
      given.confirmed = true;
      given.paths = e->paths_;
      given.filter_index = e->filter_index_;
      // Both the check and the program see the answer as completed() returns it, not as the test
      // wrote it.
      given = completed(request, std::move(given));
      if (auto problem = file_answer_problem(request, given)) {
        ADD_FAILURE_AT(e->where_.file_name(), static_cast<int>(e->where_.line()))
            << "no person could give this answer to " << record.description << ":\n  " << *problem;
      } else {
        answer = std::move(given);
      }
    }
  }
  record.answer = answer.confirmed ? join(answer.paths, ", ") : "cancelled";
  transcript_.push_back(std::move(record));
  return answer;
}

std::optional<std::string> ScriptedProvider::choose_folder(const FolderRequest& request) {
  std::lock_guard lock(mutex_);
  PromptRecord record{PromptKind::kFolder, describe(request), request, {}, {}, false};
  std::optional<std::string> answer;
  if (PromptExpectation* e = take(record)) {
    if (e->answer_ != PromptExpectation::Answer::kDecline &&
        answer_kind_fits(*e, e->answer_ == PromptExpectation::Answer::kFolder, "a folder")) {
      // front() relies on pick_folder, which sets this kind of answer and stores exactly one path.
      if (auto problem = folder_answer_problem(request, e->paths_.front())) {
        ADD_FAILURE_AT(e->where_.file_name(), static_cast<int>(e->where_.line()))
            << "no person could give this answer to " << record.description << ":\n  " << *problem;
      } else {
        answer = e->paths_.front();
      }
    }
  }
  record.answer = answer ? *answer : "cancelled";
  transcript_.push_back(std::move(record));
  return answer;
}

std::optional<Color> ScriptedProvider::choose_color(const ColorRequest& request) {
  std::lock_guard lock(mutex_);
  PromptRecord record{PromptKind::kColor, describe(request), request, {}, {}, false};
  std::optional<Color> answer;
  if (PromptExpectation* e = take(record)) {
    if (e->answer_ != PromptExpectation::Answer::kDecline &&
        answer_kind_fits(*e, e->answer_ == PromptExpectation::Answer::kColor, "a colour")) {
      // The check needs only the colour, not the request, so the failure adds the prompt's
      // description itself.
      if (auto problem = color_answer_problem(e->color_)) {
        ADD_FAILURE() << *problem << ": " << record.description;
      } else {
        answer = e->color_;
      }
    }
  }
  record.answer = answer ? hex(*answer) : "cancelled";
  transcript_.push_back(std::move(record));
  return answer;
}

std::optional<FontChoice> ScriptedProvider::choose_font(const FontRequest& request) {
  std::lock_guard lock(mutex_);
  PromptRecord record{PromptKind::kFont, describe(request), request, {}, {}, false};
  std::optional<FontChoice> answer;
  if (PromptExpectation* e = take(record)) {
    if (e->answer_ != PromptExpectation::Answer::kDecline &&
        answer_kind_fits(*e, e->answer_ == PromptExpectation::Answer::kFont, "a font")) {
      if (auto problem = font_answer_problem(e->font_)) {
        ADD_FAILURE() << *problem << ": " << record.description;
      } else {
        answer = e->font_;
      }
    }
  }
  // The transcript keeps only the face name; the program gets the whole choice.
  record.answer = answer ? answer->face : "cancelled";
  transcript_.push_back(std::move(record));
  return answer;
}

uint32_t ScriptedProvider::track_popup_menu(const PopupMenuRequest& request) {
  std::lock_guard lock(mutex_);
  // On the desktop the menu takes the mouse while it is open and lets it go when it closes, so
  // no window holds the mouse after a menu: a dialog the chosen command opens takes the clicks.
  if (ui::capture_window() != kNullHandle) ui::release_capture();
  PromptRecord record{PromptKind::kPopupMenu, describe(request), request, {}, {}, false};
  // Zero means that nothing was chosen, and it is also returned when the scripted command cannot
  // be.
  uint32_t answer = 0;
  if (PromptExpectation* e = take(record)) {
    if (e->answer_ != PromptExpectation::Answer::kDecline &&
        answer_kind_fits(*e, e->answer_ == PromptExpectation::Answer::kCommand, "a command")) {
      if (auto problem = popup_answer_problem(request, e->command_)) {
        ADD_FAILURE_AT(e->where_.file_name(), static_cast<int>(e->where_.line()))
            << *problem << "\n  menu:\n"
            << request.menu.to_string();
      } else {
        answer = e->command_;
      }
    }
  }
  record.answer = "command " + std::to_string(answer);
  transcript_.push_back(std::move(record));
  return answer;
}

// Takes three routes. A real dialog arrives with a driver and is worked at once. A request known
// only by its template is first shown as a TemplateDialog, whose own call comes back here during
// do_modal and is recognised by opening_. A request with neither is failed and cancelled.
int ScriptedProvider::run_dialog(const DialogRequest& request) {
  std::lock_guard lock(mutex_);
  // Null when the request has no fields or when they are plain values with no dialog behind them.
  auto* driver = dynamic_cast<dlg::DialogDriver*>(request.fields);
  if (driver && opening_) {
    // The dialog made below for a request known by its template: the expectation taken for
    // that request answers it.
    const Opening opening = *opening_;
    // Cleared before the script runs, so a further dialog raised by a step takes its own
    // expectation. It also tells the outer call that its dialog did ask.
    opening_.reset();
    return answer_dialog(opening.expectation, opening.index, *driver);
  }
  PromptRecord record{PromptKind::kDialog, describe(request), request, {}, {}, false};
  // The transcript can outlive the dialog, so the record drops the pointer and keeps copies of the
  // values instead.
  std::get<DialogRequest>(record.request).fields = nullptr;
  if (request.fields) {
    for (const std::string& name : request.fields->names()) {
      record.dialog_fields.emplace_back(name, request.fields->get(name).value_or(""));
    }
  }
  // A real dialog: the script works its controls, and prompts it raises meanwhile (a refused
  // value's message box) come after it in the transcript.
  PromptExpectation* e = take(record);
  // Kept as an index because nested prompts add to transcript_, which may move its records. Adding
  // the record before the script runs puts the dialog ahead of the prompts it raises.
  const size_t index = transcript_.size();
  transcript_.push_back(std::move(record));
  // Goes on even without an expectation, since the open dialog still has to be closed;
  // answer_dialog then cancels it.
  if (driver) return answer_dialog(e, index, *driver);
  const res::DialogTemplate* t = request.dialog_template;
  int answer = kDialogCancel;
  if (t == nullptr) {
    // No person could see this dialog: on a desktop it would be cancelled unseen.
    fail_dialog(e, index,
                "dialog " + std::to_string(request.template_id) +
                    " has no template in the current resources");
  } else {
    // Shown as the desktop shows it: a dialog made from the template and filled with the
    // code's fields, which the script then works as a person would.
    res::DialogTemplate shown = *t;
    if (!request.caption.empty()) shown.caption = request.caption;
    dlg::TemplateDialog dialog(shown, request.fields);
    // Must be set before do_modal, which hands the expectation and the record to the nested call
    // through it.
    opening_ = Opening{e, index};
    const int32_t result = dialog.do_modal();
    // The nested call clears opening_, so if it is still set the dialog never came to ask for its
    // answer.
    const bool asked = !opening_;
    // Without this, a dialog that failed to show would pass its expectation on to the next one.
    opening_.reset();
    for (const std::string& problem : dialog.fill_problems()) {
      fail_dialog(e, index, "the dialog does not show the code's " + problem);
    }
    if (!asked) fail_dialog(e, index, "the dialog could not be shown");
    // A negative result keeps the cancel answer.
    if (result >= 0) answer = result;
  }
  transcript_[index].answer = "result " + std::to_string(answer);
  return answer;
}

void ScriptedProvider::fail_dialog(const PromptExpectation* e, size_t index,
                                   const std::string& why) {
  // Without an expectation there is no test line to name, so the failure points here.
  const std::source_location where = e ? e->where_ : std::source_location::current();
  ADD_FAILURE_AT(where.file_name(), static_cast<int>(where.line()))
      << why << ": " << transcript_[index].description;
}

// Enters the fields, runs the steps, presses the answer and returns what the dialog ended with. A
// null expectation skips straight to cancelling. Problems fail the test without stopping the work,
// so that the dialog still gets closed.
int ScriptedProvider::answer_dialog(PromptExpectation* e, size_t index, dlg::DialogDriver& driver) {
  int answer = kDialogCancel;
  if (e) {
    // Each field is typed or picked as a person would: the control must show, be enabled and
    // take input of that kind (a read-only edit takes none, a list only an item it lists).
    for (const auto& [name, value] : e->fields_) {
      // A field that cannot be entered is reported, and the next one is tried all the same.
      if (std::optional<std::string> problem = driver.enter(name, value)) {
        fail_dialog(
            e, index,
            "no person could enter \"" + value + "\" as field \"" + name + "\": " + *problem);
      }
    }
    // A step may raise prompts, which enter this provider again, or may close the dialog itself.
    for (const auto& step : e->steps_) step(driver);
    if (e->answer_ != PromptExpectation::Answer::kDecline &&
        answer_kind_fits(*e, e->answer_ == PromptExpectation::Answer::kButton, "a result id")) {
      answer = e->button_;
    }
  }
  // If a step has already closed the dialog, the scripted answer is not pressed.
  if (driver.is_open()) {
    // The answer is pressed as a person presses the button (or sends its command).
    if (answer != kDialogCancel && !driver.exists(answer)) {
      // Cancel needs no button of its own, because Escape can stand in for it below.
      fail_dialog(e, index, "the dialog has no button " + std::to_string(answer) + " to press");
    }
    // A button that cannot be clicked is replaced by its key: Escape for cancel, Return for
    // another answer.
    if (driver.is_enabled(answer)) {
      driver.click(answer);
    } else {
      driver.press_key(answer == kDialogCancel ? ui::vk::kEscape : ui::vk::kReturn);
    }
    // The dialog may refuse to close, for example over a value it does not accept; the script was
    // then incomplete.
    if (driver.is_open()) {
      fail_dialog(e, index,
                  "dialog " + std::to_string(driver.template_id()) +
                      " is still open when its script ended");
    }
  }
  // The dialog's own result wins over the script: if 1 was scripted but a step closed it with 2,
  // the program gets 2.
  if (driver.result()) answer = *driver.result();
  transcript_[index].answer = "result " + std::to_string(answer);
  return answer;
}

}  // namespace plat::testkit
