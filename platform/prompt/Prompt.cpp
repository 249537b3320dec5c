/*
 * Carries each question from the program to the current answer provider and back. The public
 * functions fill in a request and call the provider; all but run_dialog then check the answer with
 * AnswerRules, log a refused one and return the declining result in its place. The provider is a
 * single atomic pointer shared by the whole process, which ScopedProvider swaps and restores.
 * choose_file can ask a second question, and that one takes the same path through message_box.
 */
#include "platform/prompt/Prompt.h"

#include <atomic>
#include <cstdio>
#include <filesystem>
#include <system_error>

#include "platform/menu/Menu.h"
#include "platform/prompt/AnswerRules.h"
#include "platform/res/ResourceModule.h"

namespace plat::prompt {

namespace {
HeadlessProvider g_headless;
// Starts at the headless provider, and ScopedProvider takes a reference, so provider() has no null
// case to handle.
std::atomic<Provider*> g_provider{&g_headless};

// What the file dialogs themselves ask before they accept a name.
constexpr const char* kReplaceQuestion = "%s already exists.\nDo you want to replace it?";
constexpr const char* kCreateQuestion = "%s\nThis file does not exist.\nDo you want to create it?";
constexpr const char* kSaveAsTitle = "Save As";
constexpr const char* kOpenTitle = "Open";

void log_line(const std::string& text) { std::fprintf(stderr, "[prompt] %s\n", text.c_str()); }

// Gives lines such as "[prompt] folder: answer refused, the answer names an empty folder".
void log_refused(const std::string& what, const std::string& problem) {
  log_line(what + ": answer refused, " + problem);
}

// A path that cannot be examined counts as missing, so it raises no replace question but does
// raise a create question.
bool file_exists(const std::string& path) {
  std::error_code ec;
  return std::filesystem::exists(path, ec);
}
}  // namespace

// ---- Provider ----------------------------------------------------------------------------------

FileAnswer Provider::choose_file(const FileRequest&) { return FileAnswer::cancelled(); }
// These defaults decline, so a provider has to implement message_box alone and can override the
// others as it needs them.
std::optional<std::string> Provider::choose_folder(const FolderRequest&) { return std::nullopt; }
std::optional<Color> Provider::choose_color(const ColorRequest&) { return std::nullopt; }
std::optional<FontChoice> Provider::choose_font(const FontRequest&) { return std::nullopt; }
uint32_t Provider::track_popup_menu(const PopupMenuRequest&) { return 0; }
int Provider::run_dialog(const DialogRequest&) { return kDialogCancel; }

// The pointer is read anew on each call, so a newly installed provider gets the next question; a
// reference kept from earlier still names the old one.
Provider& provider() { return *g_provider.load(); }

// The exchange installs the new provider and fetches the old one in a single step, so no other
// install can slip in between and be lost.
ScopedProvider::ScopedProvider(Provider& p) : previous_(g_provider.exchange(&p)) {}
// Scopes must end in the reverse order of their creation. If an outer one ended first, the inner
// one would later put back a pointer to the outer one's provider, which may be gone by then.
ScopedProvider::~ScopedProvider() { g_provider.store(previous_); }

// ---- Headless ----------------------------------------------------------------------------------

int HeadlessProvider::message_box(const MessageBoxRequest& request) {
  // For each named button set this is one of the box's own buttons, so message_box accepts it
  // without logging a refusal.
  const int answer = declining_answer(request.buttons);
  log_line(describe(request) + " -> answered " + std::to_string(answer));
  return answer;
}

FileAnswer HeadlessProvider::choose_file(const FileRequest& request) {
  log_line(describe(request) + " -> cancelled");
  return FileAnswer::cancelled();
}

std::optional<std::string> HeadlessProvider::choose_folder(const FolderRequest& request) {
  log_line(describe(request) + " -> cancelled");
  return std::nullopt;
}

std::optional<Color> HeadlessProvider::choose_color(const ColorRequest& request) {
  log_line(describe(request) + " -> cancelled");
  return std::nullopt;
}

std::optional<FontChoice> HeadlessProvider::choose_font(const FontRequest& request) {
  log_line(describe(request) + " -> cancelled");
  return std::nullopt;
}

uint32_t HeadlessProvider::track_popup_menu(const PopupMenuRequest& request) {
  log_line(describe(request) + " -> dismissed");
  return 0;
}

int HeadlessProvider::run_dialog(const DialogRequest& request) {
  // Both paths cancel; only the log line tells a missing template from a dialog that was merely
  // declined.
  if (request.dialog_template == nullptr) {
    // A fault of the program: no person could ever see or answer this dialog.
    log_line(describe(request) + " has no template in the current resources -> cancelled");
    return kDialogCancel;
  }
  log_line(describe(request) + " -> cancelled");
  return kDialogCancel;
}

// ---- Message boxes -----------------------------------------------------------------------------

int message_box(const MessageBoxRequest& request) {
  const int answer = provider().message_box(request);
  if (!answer_fits(request, answer)) {
    log_refused(describe(request), "the box has no button " + std::to_string(answer));
    // An answer of Cancel to a Yes/No box, for example, comes back as kAnswerNo.
    return declining_answer(request.buttons);
  }
  return answer;
}

int message_box(const std::string& text, Buttons buttons, Icon icon, const std::string& caption) {
  MessageBoxRequest r;
  r.text = text;
  r.caption = caption;
  r.buttons = buttons;
  r.icon = icon;
  return message_box(r);
}

int message_box(uint32_t string_id, Buttons buttons, Icon icon) {
  MessageBoxRequest r;
  r.text = res::load_string(string_id);
  // The id travels beside the loaded text, so that a provider or the log can identify the message
  // without comparing its wording.
  r.string_id = string_id;
  r.buttons = buttons;
  r.icon = icon;
  return message_box(r);
}

int message_box(uint32_t string_id, std::initializer_list<res::FormatArg> args, Buttons buttons,
                Icon icon, const std::string& caption) {
  MessageBoxRequest r;
  r.text = res::format_string(string_id, args);
  r.string_id = string_id;
  r.caption = caption;
  r.buttons = buttons;
  r.icon = icon;
  return message_box(r);
}

int message_box_styled(const std::string& text, uint32_t style, const std::string& caption) {
  return message_box(MessageBoxRequest::from_style(text, style, caption));
}

int ask_yes_no(const std::string& text, const std::string& caption) {
  // The caller gets kAnswerYes or kAnswerNo and nothing else, since other values are turned into
  // No on the way.
  return message_box(text, kYesNo, kIconQuestion, caption);
}

int ask_yes_no_cancel(const std::string& text, const std::string& caption) {
  return message_box(text, kYesNoCancel, kIconQuestion, caption);
}

// ---- Choosers ----------------------------------------------------------------------------------

FileAnswer choose_file(const FileRequest& request) {
  FileAnswer answer = provider().choose_file(request);
  // A fresh cancelled answer is returned, so paths the provider left in a declined one do not
  // reach the caller.
  if (!answer.confirmed) return FileAnswer::cancelled();
  // Completion must come before the checks and the questions below: "notes" may exist only as
  // "notes.txt" in the initial folder, and that is the file that would be opened or overwritten.
  answer = completed(request, std::move(answer));
  if (auto problem = file_answer_problem(request, answer)) {
    log_refused(describe(request), *problem);
    return FileAnswer::cancelled();
  }
  if (request.save && request.has(kFileOverwritePrompt)) {
    for (const std::string& path : answer.paths) {
      if (!file_exists(path)) continue;
      const std::string title = request.title.empty() ? kSaveAsTitle : request.title;
      // This goes to the provider as a separate message box after its choose_file call has
      // returned, so a scripted provider has to expect both.
      if (message_box(res::format_message(kReplaceQuestion, {path}), kYesNo, kIconWarning, title) !=
          kAnswerYes) {
        // One answer other than Yes gives up the whole choice, including files already confirmed.
        return FileAnswer::cancelled();
      }
    }
  }
  // With kFileMustExist set, missing files were refused above, so this question arises only for
  // requests without that flag.
  if (!request.save && request.has(kFileCreatePrompt)) {
    for (const std::string& path : answer.paths) {
      if (file_exists(path)) continue;
      const std::string title = request.title.empty() ? kOpenTitle : request.title;
      if (message_box(res::format_message(kCreateQuestion, {path}), kYesNo, kIconQuestion, title) !=
          kAnswerYes) {
        return FileAnswer::cancelled();
      }
    }
  }
  return answer;
}

std::optional<std::string> choose_folder(const FolderRequest& request) {
  std::optional<std::string> folder = provider().choose_folder(request);
  if (!folder) return std::nullopt;
  if (auto problem = folder_answer_problem(request, *folder)) {
    log_refused(describe(request), *problem);
    return std::nullopt;
  }
  // The folder is returned just as the provider wrote it; the check does not rewrite separators.
  return folder;
}

std::optional<Color> choose_color(const ColorRequest& request) {
  std::optional<Color> color = provider().choose_color(request);
  if (!color) return std::nullopt;
  if (auto problem = color_answer_problem(*color)) {
    log_refused(describe(request), *problem);
    return std::nullopt;
  }
  return color;
}

std::optional<FontChoice> choose_font(const FontRequest& request) {
  std::optional<FontChoice> font = provider().choose_font(request);
  if (!font) return std::nullopt;
  if (auto problem = font_answer_problem(*font)) {
    log_refused(describe(request), *problem);
    return std::nullopt;
  }
  return font;
}

uint32_t track_popup_menu(const menu::Menu& menu, uint32_t flags, Point position) {
  PopupMenuRequest request;
  // The answer is checked against the same snapshot the provider was shown, so a change to the
  // live menu in the meantime cannot alter the verdict.
  request.menu = menu.snapshot();
  request.flags = flags;
  request.position = position;
  const uint32_t command = provider().track_popup_menu(request);
  if (auto problem = popup_answer_problem(request, command)) {
    log_refused(describe(request), *problem);
    return 0;
  }
  return command;
}

int run_dialog(uint32_t template_id, DialogFields* fields, const std::string& caption) {
  DialogRequest request;
  request.template_id = template_id;
  // The template may be null when the id is unknown; the request is still sent, and the provider
  // must handle that as well as null fields.
  request.dialog_template = res::find_dialog(template_id);
  request.caption = caption;
  request.fields = fields;
  // The result is not checked, because a dialog may end with an id of its own.
  return provider().run_dialog(request);
}

}  // namespace plat::prompt
