#include "platform/present/DesktopProvider.h"

#include <algorithm>
#include <charconv>
#include <filesystem>
#include <string>
#include <vector>

#include "platform/dlg/Dialog.h"
#include "platform/dlg/DialogDriver.h"
#include "platform/fw/Application.h"
#include "platform/fw/FrameWnd.h"
#include "platform/present/PopupMenuWindow.h"
#include "platform/res/DialogTemplate.h"
#include "platform/res/WindowStyles.h"
#include "platform/ui/Focus.h"
#include "platform/ui/MessageQueue.h"
#include "platform/ui/Window.h"

namespace plat::present {

namespace {

namespace st = res::style;

constexpr int32_t kFileNameEdit = 1152;
constexpr int32_t kFileNameLabel = 1090;
constexpr uint32_t kDialogFrameStyle =
    st::kPopup | st::kCaption | st::kSysMenu | st::kDialogModalFrame | st::kDialogSetFont;

// The window that owns what is asked: the active one, else the program's main frame.
Handle owner_window() {
  if (Handle active = ui::active_window()) return active;
  if (fw::Application* app = fw::Application::current(); app && app->main_frame())
    return app->main_frame()->handle();
  return kNullHandle;
}

std::string program_name() {
  fw::Application* app = fw::Application::current();
  return app ? app->app_name() : std::string();
}

const char* button_text(int answer) {
  switch (answer) {
    case prompt::kAnswerOk:
      return "OK";
    case prompt::kAnswerCancel:
      return "Cancel";
    case prompt::kAnswerAbort:
      return "&Abort";
    case prompt::kAnswerRetry:
      return "&Retry";
    case prompt::kAnswerIgnore:
      return "&Ignore";
    case prompt::kAnswerYes:
      return "&Yes";
    case prompt::kAnswerNo:
      return "&No";
    case prompt::kAnswerTryAgain:
      return "&Try Again";
    case prompt::kAnswerContinue:
      return "&Continue";
    default:
      return "";
  }
}

res::DialogControl control(const char* class_name, std::string text, int32_t id, uint32_t style,
                           Rect units) {
  res::DialogControl c;
  c.class_name = class_name;
  c.text = std::move(text);
  c.id = id;
  c.style = style | st::kChild | st::kVisible;
  c.rect = units;
  return c;
}

res::DialogTemplate frame_template(std::string caption, Size units) {
  res::DialogTemplate t;
  t.style = kDialogFrameStyle;
  t.rect = Rect{0, 0, units.cx, units.cy};
  t.caption = std::move(caption);
  t.font.point_size = 8;
  t.font.face = "MS Sans Serif";
  return t;
}

// Lines of at most `width` characters, broken at spaces where it can.
int32_t wrapped_lines(const std::string& text, size_t width) {
  int32_t lines = 0;
  size_t start = 0;
  while (start <= text.size()) {
    size_t end = text.find('\n', start);
    if (end == std::string::npos) end = text.size();
    size_t length = end - start;
    lines += static_cast<int32_t>(std::max<size_t>(1, (length + width - 1) / width));
    start = end + 1;
  }
  return lines;
}

// A dialog whose controls start from the fields a caller hands in (by control id).
void fill_controls(dlg::DialogDriver& driver, const prompt::DialogFields& fields) {
  for (const std::string& name : fields.names()) {
    int32_t id = 0;
    auto [end, ec] = std::from_chars(name.data(), name.data() + name.size(), id);
    if (ec != std::errc() || end != name.data() + name.size() || !driver.exists(id)) continue;
    if (auto value = fields.get(name)) driver.set(name, *value);
  }
}

void read_controls(const dlg::DialogDriver& driver, prompt::DialogFields& fields) {
  for (const std::string& name : fields.names()) {
    int32_t id = 0;
    auto [end, ec] = std::from_chars(name.data(), name.data() + name.size(), id);
    if (ec != std::errc() || end != name.data() + name.size() || !driver.exists(id)) continue;
    if (auto value = driver.get(name)) fields.set(name, *value);
  }
}

}  // namespace

int DesktopProvider::message_box(const prompt::MessageBoxRequest& request) {
  std::vector<int> answers = prompt::answers_of(request.buttons);
  constexpr size_t kLineChars = 64;
  size_t longest = 0;
  for (size_t start = 0; start <= request.text.size();) {
    size_t end = request.text.find('\n', start);
    if (end == std::string::npos) end = request.text.size();
    longest = std::max(longest, end - start);
    start = end + 1;
  }
  int32_t text_width = static_cast<int32_t>(std::min(longest, kLineChars)) * 4 + 8;
  int32_t buttons_width = static_cast<int32_t>(answers.size()) * 56;
  int32_t width = std::max({text_width + 20, buttons_width + 14, 120});
  int32_t text_height = wrapped_lines(request.text, kLineChars) * 9;
  int32_t height = 10 + text_height + 10 + 14 + 8;
  std::string caption = request.caption.empty() ? program_name() : request.caption;
  res::DialogTemplate t = frame_template(caption, {width, height});
  t.controls.push_back(control("Static", request.text, -1, st::kStaticLeft,
                               {10, 10, 10 + width - 20, 10 + text_height}));
  int32_t x = (width - buttons_width) / 2 + 3;
  for (size_t i = 0; i < answers.size(); ++i) {
    bool is_default = static_cast<int>(i) == request.default_button;
    uint32_t style = st::kTabStop | (is_default ? st::kDefPushButton : st::kPushButton) |
                     (i == 0 ? st::kGroup : 0);
    int32_t top = height - 8 - 14;
    t.controls.push_back(
        control("Button", button_text(answers[i]), answers[i], style, {x, top, x + 50, top + 14}));
    x += 56;
  }
  dlg::Dialog box(t, owner_window());
  int32_t answer = box.do_modal();
  if (std::find(answers.begin(), answers.end(), answer) == answers.end())
    return prompt::declining_answer(request.buttons);
  return answer;
}

std::optional<std::string> DesktopProvider::ask_path(const std::string& title,
                                                     const std::string& label,
                                                     const std::string& initial) {
  res::DialogTemplate t = frame_template(title, {240, 62});
  t.controls.push_back(control("Static", label, kFileNameLabel, st::kStaticLeft, {7, 8, 233, 17}));
  t.controls.push_back(control("Edit", initial, kFileNameEdit,
                               st::kTabStop | st::kBorder | st::kEditAutoHScroll,
                               {7, 19, 233, 31}));
  t.controls.push_back(control("Button", "OK", dlg::kIdOk,
                               st::kTabStop | st::kDefPushButton | st::kGroup, {124, 40, 174, 54}));
  t.controls.push_back(control("Button", "Cancel", dlg::kIdCancel, st::kTabStop | st::kPushButton,
                               {180, 40, 230, 54}));
  prompt::FieldMap fields{{std::to_string(kFileNameEdit), initial}};
  prompt::DialogFields* outer = template_fields_;
  template_fields_ = &fields;
  dlg::Dialog dialog(t, owner_window());
  int32_t result = dialog.do_modal();
  template_fields_ = outer;
  if (result != dlg::kIdOk) return std::nullopt;
  std::string path = fields.get(std::to_string(kFileNameEdit)).value_or("");
  if (path.empty()) return std::nullopt;
  std::replace(path.begin(), path.end(), '\\', '/');
  return path;
}

std::optional<std::string> DesktopProvider::choose_folder(const prompt::FolderRequest& request) {
  std::string title = request.caption.empty() ? program_name() : request.caption;
  std::string label = request.prompt.empty() ? "&Folder:" : request.prompt;
  std::optional<std::string> typed = ask_path(title, label, request.initial_folder);
  if (!typed) return std::nullopt;
  std::filesystem::path path(*typed);
  if (path.is_relative()) path = std::filesystem::current_path() / path;
  return path.lexically_normal().string();
}

prompt::FileAnswer DesktopProvider::choose_file(const prompt::FileRequest& request) {
  std::string title = !request.title.empty() ? request.title : request.save ? "Save As" : "Open";
  std::optional<std::string> typed = ask_path(title, "File &name:", request.initial_name);
  if (!typed) return prompt::FileAnswer::cancelled();
  std::string name = *typed;
  std::filesystem::path path(name);
  if (path.is_relative()) {
    std::filesystem::path folder = request.initial_folder.empty()
                                       ? std::filesystem::current_path()
                                       : std::filesystem::path(request.initial_folder);
    path = folder / path;
  }
  if (path.extension().empty() && !request.default_extension.empty() && request.save) {
    std::string ext = request.default_extension;
    if (ext.front() == '.') ext.erase(0, 1);
    path += "." + ext;
  }
  prompt::FileAnswer answer;
  answer.confirmed = true;
  answer.paths.push_back(path.lexically_normal().string());
  answer.filter_index = request.filter_index;
  return answer;
}

uint32_t DesktopProvider::track_popup_menu(const prompt::PopupMenuRequest& request) {
  return track_popup_menu_window(request.menu, request.position, owner_window());
}

int DesktopProvider::run_dialog(const prompt::DialogRequest& request) {
  auto* driver = dynamic_cast<dlg::DialogDriver*>(request.fields);
  if (driver == nullptr) {
    // A dialog known only by its template: made here, with the fields in its controls.
    if (request.dialog_template == nullptr) return HeadlessProvider::run_dialog(request);
    res::DialogTemplate t = *request.dialog_template;
    if (!request.caption.empty()) t.caption = request.caption;
    prompt::DialogFields* outer = template_fields_;
    template_fields_ = request.fields;
    dlg::Dialog dialog(t, owner_window());
    int32_t result = dialog.do_modal();
    template_fields_ = outer;
    return result < 0 ? prompt::kDialogCancel : result;
  }
  prompt::DialogFields* fields = template_fields_;
  template_fields_ = nullptr;
  if (fields) fill_controls(*driver, *fields);
  Handle window = driver->dialog_window();
  dlg::Dialog* dialog = dlg::Dialog::from_handle(window);
  // The dialog's own modal loop: the dialog manager sees keys for the dialog first.
  ui::Message m;
  while (driver->is_open()) {
    int32_t r = ui::get_message(m);
    if (r == 0) {
      ui::post_quit_message(static_cast<int32_t>(m.wparam));
      break;
    }
    if (r < 0) break;
    bool key = m.message >= ui::msg::kKeyFirst && m.message <= ui::msg::kKeyLast;
    if (key && dialog && (m.window == window || ui::is_child(window, m.window)) &&
        dialog->dialog_message(m))
      continue;
    ui::translate_message(m);
    ui::dispatch_message(m);
  }
  std::optional<int32_t> result = driver->result();
  if (fields && result == dlg::kIdOk) read_controls(*driver, *fields);
  return result.value_or(prompt::kDialogCancel);
}

}  // namespace plat::present
