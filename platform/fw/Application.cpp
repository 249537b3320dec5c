#include "platform/fw/Application.h"

#include <algorithm>
#include <optional>

#include "platform/dlg/Dialog.h"
#include "platform/fw/DocTemplate.h"
#include "platform/fw/Document.h"
#include "platform/fw/FrameWnd.h"
#include "platform/fw/MdiChild.h"
#include "platform/fw/View.h"
#include "platform/menu/Menu.h"
#include "platform/menu/MenuFlags.h"
#include "platform/prompt/Prompt.h"
#include "platform/store/AppProfile.h"
#include "platform/store/RecentFileList.h"
#include "platform/store/Registry.h"
#include "platform/ui/MessageLoop.h"
#include "platform/ui/MessageQueue.h"
#include "platform/ui/Window.h"

namespace plat::fw {
namespace {

Application* g_current = nullptr;

// The loop hands idle time and message checks to the application.
class AppLoop : public ui::MessageLoop {
 public:
  explicit AppLoop(Application& app) : app_(app) {}
  bool on_idle(int32_t count) override { return app_.on_idle(count); }
  bool is_idle_message(const ui::Message& m) override { return app_.is_idle_message(m); }
  bool pre_translate_message(ui::Message& m) override { return app_.pre_translate_message(m); }

 private:
  Application& app_;
};

// Paths name the same file when they match with "\" and "/" taken alike.
bool same_path(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (size_t i = 0; i < a.size(); ++i) {
    char x = a[i] == '\\' ? '/' : a[i];
    char y = b[i] == '\\' ? '/' : b[i];
    if (x != y) return false;
  }
  return true;
}

}  // namespace

FW_DEFINE_CLASS(Application, CommandTarget);

Application::Application(std::string_view app_name) : app_name_(app_name) {
  previous_ = g_current;
  g_current = this;
  on_command(cmd::kFileNew, [this](uint32_t) { on_file_new(); });
  on_command(cmd::kFileOpen, [this](uint32_t) { on_file_open(); });
  on_command(cmd::kAppExit, [this](uint32_t) {
    if (main_frame_ && main_frame_->has_window()) main_frame_->send(ui::msg::kClose);
  });
  on_command_range(cmd::kFileMruFirst, cmd::kFileMruLast, [this](uint32_t id) {
    size_t index = id - cmd::kFileMruFirst;
    if (!recent_ || index >= recent_->paths().size()) return;
    std::string path = recent_->paths()[index];
    // A file that can no longer be opened leaves the list, as the profile holds it now.
    if (open_document_file(path) == nullptr) {
      recent_->read();
      const std::vector<std::string>& paths = recent_->paths();
      for (size_t i = 0; i < paths.size(); ++i) {
        if (same_path(paths[i], path)) {
          recent_->remove(i);
          break;
        }
      }
      recent_->write();
    }
  });
  on_update_range(cmd::kFileMruFirst, cmd::kFileMruLast, [this](CommandState& state) {
    size_t index = state.id() - cmd::kFileMruFirst;
    state.enable(recent_ && index < recent_->paths().size());
  });
}

Application::~Application() {
  // Documents go before the frames that show them, and frames before the templates' classes.
  for (auto& t : templates_) t->close_all_documents();
  main_frame_.reset();
  templates_.clear();
  if (g_current == this) g_current = previous_;
}

Application* Application::current() { return g_current; }

int32_t Application::exit_instance() {
  // The recent-file list was written at each change; written again here, it would take off what
  // the person's other programs of this name put on it since.
  return 0;
}

int32_t Application::run() {
  AppLoop loop(*this);
  int32_t code = loop.run();
  int32_t exit_code = exit_instance();
  closing_batch_.reset();
  return code != 0 ? code : exit_code;
}

void Application::hold_settings_until_exit() {
  if (!closing_batch_)
    closing_batch_ = std::make_shared<store::Registry::Batch>(store::Registry::current());
}

int32_t Application::execute() {
  if (!init_instance()) {
    exit_instance();
    return -1;
  }
  return run();
}

bool Application::on_idle(int32_t count) {
  if (count == 0) {
    if (main_frame_ && main_frame_->has_window()) main_frame_->on_idle_update();
    return true;
  }
  return false;
}

bool Application::is_idle_message(const ui::Message& m) {
  ui::MessageLoop defaults;
  return defaults.is_idle_message(m);
}

bool Application::pre_translate_message(ui::Message& m) {
  if (m.window == kNullHandle) return false;
  // Keys typed in a modeless dialog go through its dialog manager first, as in a modal one:
  // Tab moves between its controls, Enter presses its default button, Escape cancels.
  if (m.message == ui::msg::kKeyDown) {
    if (dlg::Dialog* dialog = dlg::Dialog::from_handle(ui::top_level_of(m.window));
        dialog != nullptr && dialog->dialog_message(m)) {
      return true;
    }
  }
  // Keys typed anywhere in the main frame go through its accelerators first.
  if (!main_frame_ || !main_frame_->has_window()) return false;
  Handle frame = main_frame_->handle();
  if (m.window != frame && !ui::is_child(frame, m.window)) return false;
  return main_frame_->translate_accelerator(m);
}

void Application::set_registry_key(std::string_view company) {
  profile_ = std::make_unique<store::AppProfile>(std::string(company), app_name_);
  recent_.reset();
}

void Application::load_std_profile_settings(size_t max_recent) {
  if (!profile_) return;
  recent_ = std::make_unique<store::RecentFileList>(*profile_, max_recent);
  recent_->read();
}

void Application::add_to_recent_file_list(std::string_view path) {
  if (!recent_ || path.empty()) return;
  // The person's other programs of this name keep the same list: it is read again first, so
  // that the files they opened stay on it.
  recent_->read();
  recent_->add(path);
  recent_->write();
}

std::vector<std::string> Application::recent_files() const {
  return recent_ ? recent_->paths() : std::vector<std::string>{};
}

namespace {

// The mark of a menu item that shows a recent file.
constexpr uint64_t kRecentFileEntry = 0x52454346;  // "RECF"
// The most characters of a recent file's name in the menu.
constexpr size_t kRecentNameLength = 30;

// A recent file's name in the menu: its path, or, where that is longer than the menu shows, the
// first folder, "..." and as many of the last parts as fit (the file's own name at the least);
// an '&' doubled, so that it is shown and marks no key.
std::string RecentFileName(const std::string& path) {
  std::string name = path;
  if (name.size() > kRecentNameLength) {
    const size_t last = name.find_last_of('/');
    std::string tail = last == std::string::npos ? name : name.substr(last);
    const std::string head = name[0] == '/' ? "/..." : "...";
    size_t from = last;
    while (from != std::string::npos && from > 0) {
      const size_t before = name.find_last_of('/', from - 1);
      if (before == std::string::npos || before == 0) break;
      const std::string longer = name.substr(before, from - before) + tail;
      if (head.size() + longer.size() > kRecentNameLength) break;
      tail = longer;
      from = before;
    }
    name = last == std::string::npos ? tail : head + tail;
  }
  std::string shown;
  for (char c : name) {
    if (c == '&') shown += '&';
    shown += c;
  }
  return shown;
}

}  // namespace

void Application::update_recent_file_menu(menu::Menu& menu) {
  int first = -1;
  for (int i = 0; i < menu.count();) {
    const uint32_t id = menu.item_id(i);
    if (id < cmd::kFileMruFirst || id > cmd::kFileMruLast) {
      ++i;
      continue;
    }
    std::optional<menu::MenuItem> item = menu.take(static_cast<uint32_t>(i), menu::kByPosition);
    if (first < 0) first = i;
    // The menu's own item (not one of the files put in its place) names the empty list.
    if (item && item->item_data != kRecentFileEntry) recent_placeholder_ = item->text;
  }
  if (first < 0) return;
  // The person's other programs of this name keep the same list.
  if (recent_) recent_->read();
  const std::vector<std::string> paths = recent_files();
  const size_t shown = std::min<size_t>(paths.size(), cmd::kFileMruLast - cmd::kFileMruFirst + 1);
  if (shown == 0) {
    menu.insert(static_cast<uint32_t>(first), menu::kByPosition | menu::kString | menu::kGrayed,
                cmd::kFileMruFirst, recent_placeholder_);
    return;
  }
  for (size_t k = 0; k < shown; ++k) {
    menu.insert(static_cast<uint32_t>(first) + static_cast<uint32_t>(k),
                menu::kByPosition | menu::kString, cmd::kFileMruFirst + static_cast<uint32_t>(k),
                "&" + std::to_string(k + 1) + " " + RecentFileName(paths[k]));
    menu.set_item_data(static_cast<uint32_t>(first) + static_cast<uint32_t>(k), menu::kByPosition,
                       kRecentFileEntry);
  }
}

DocTemplate* Application::add_doc_template(std::unique_ptr<DocTemplate> doc_template) {
  templates_.push_back(std::move(doc_template));
  return templates_.back().get();
}

Document* Application::open_document_file(const std::string& path) {
  if (templates_.empty()) return nullptr;
  for (const auto& t : templates_) {
    for (const auto& document : t->documents()) {
      if (path.empty() || !same_path(document->path_name(), path)) continue;
      // Already open: its frame comes forward.
      for (FrameWnd* frame : document->frames()) {
        if (frame->is_kind_of(MdiChild::kClass)) {
          static_cast<MdiChild*>(frame)->activate_frame();
          break;
        }
      }
      return document.get();
    }
  }
  DocTemplate* chosen = templates_.front().get();
  for (const auto& t : templates_) {
    if (t->matches(path)) {
      chosen = t.get();
      break;
    }
  }
  return chosen->open_document_file(path);
}

void Application::on_file_new() {
  if (!templates_.empty()) templates_.front()->open_document_file({});
}

void Application::on_file_open() {
  prompt::FileRequest request;
  request.flags = prompt::kFileMustExist | prompt::kFileHideReadOnly;
  for (const auto& t : templates_) {
    if (t->extension().empty()) continue;
    request.filter += t->filter_name() + "|*." + t->extension() + "|";
  }
  if (!request.filter.empty()) request.filter += "|";
  prompt::FileAnswer answer = prompt::choose_file(request);
  if (!answer.confirmed || answer.path().empty()) return;
  open_document_file(answer.path());
}

bool Application::save_all_modified() {
  for (const auto& t : templates_) {
    if (!t->save_all_modified()) return false;
  }
  return true;
}

void Application::close_all_documents() {
  for (const auto& t : templates_) t->close_all_documents();
}

void Application::set_main_frame(std::unique_ptr<FrameWnd> frame) {
  main_frame_ = std::move(frame);
}

std::unique_ptr<FrameWnd> Application::take_main_frame() { return std::move(main_frame_); }

}  // namespace plat::fw
