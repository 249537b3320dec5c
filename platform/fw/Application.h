#pragma once
// The application object: one per program, on the user-interface thread. It starts the program
// (init_instance), runs the message loop with idle processing (the main frame's bars and title
// are refreshed at idle count 0), and ends it (exit_instance). It holds the profile key, the
// recent-file list (four entries), the document templates and the main frame, and handles File
// New, File Open, the recent files and Exit. It is the last step of the command routing; a
// program's application may override on_cmd_msg to put another component first.

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "platform/fw/CommandTarget.h"
#include "platform/ui/Message.h"

namespace plat::store {
class AppProfile;
class RecentFileList;
}  // namespace plat::store

namespace plat::menu {
class Menu;
}  // namespace plat::menu

namespace plat::fw {

class DocTemplate;
class Document;
class FrameWnd;

// Command ids the framework handles, with the system's numbers.
namespace cmd {
constexpr uint32_t kFileNew = 0xE100;
constexpr uint32_t kFileOpen = 0xE101;
constexpr uint32_t kFileClose = 0xE102;
constexpr uint32_t kFileSave = 0xE103;
constexpr uint32_t kFileSaveAs = 0xE104;
constexpr uint32_t kFileMruFirst = 0xE110;
constexpr uint32_t kFileMruLast = 0xE11F;
constexpr uint32_t kAppExit = 0xE141;
constexpr uint32_t kIndicatorCaps = 0xE701;
constexpr uint32_t kIndicatorNum = 0xE702;
constexpr uint32_t kIndicatorScroll = 0xE703;
}  // namespace cmd

class Application : public CommandTarget {
  FW_DECLARE_CLASS()

 public:
  explicit Application(std::string_view app_name = {});
  ~Application() override;

  // The application of this process (the latest one made and not yet destroyed), or null.
  static Application* current();

  const std::string& app_name() const { return app_name_; }

  // Start and end; run() returns the exit code (exit_instance's result).
  virtual bool init_instance() { return true; }
  virtual int32_t exit_instance();
  int32_t run();
  // The whole life of the program: init_instance, then run() when it succeeded; a failed start
  // ends at once through exit_instance and answers -1.
  int32_t execute();
  // Idle work: count 0 refreshes the main frame's bars and title. True asks for more.
  virtual bool on_idle(int32_t count);
  virtual bool is_idle_message(const ui::Message& m);
  virtual bool pre_translate_message(ui::Message& m);

  // --- profile and recent files ---
  // Settings go to "Software\<company>\<app name>" from here on.
  void set_registry_key(std::string_view company);
  store::AppProfile* profile() const { return profile_.get(); }
  // Reads the recent-file list (max entries) from the profile.
  void load_std_profile_settings(size_t max_recent = 4);
  // Puts the path at the front of the list as the profile holds it now (the person's other
  // programs of this name write the same list) and writes the list at once.
  void add_to_recent_file_list(std::string_view path);
  std::vector<std::string> recent_files() const;
  // Shows the recent files in place of the menu's items of the recent-file range: "&1 <name>"
  // and on, as the profile holds the list now, each named by its path shortened to fit; the
  // first item's own text ("Recent File"), greyed, where the list is empty.
  void update_recent_file_menu(menu::Menu& menu);

  // --- templates and documents ---
  DocTemplate* add_doc_template(std::unique_ptr<DocTemplate> doc_template);
  const std::vector<std::unique_ptr<DocTemplate>>& doc_templates() const { return templates_; }
  // Opens a file: a document already open on that path is activated instead; the template is
  // the one whose extension matches, else the first. Null on failure.
  virtual Document* open_document_file(const std::string& path);
  void on_file_new();
  void on_file_open();
  bool save_all_modified();
  void close_all_documents();

  // --- main frame ---
  FrameWnd* main_frame() const { return main_frame_.get(); }
  void set_main_frame(std::unique_ptr<FrameWnd> frame);
  std::unique_ptr<FrameWnd> take_main_frame();

  // Once the main frame closes, the settings written while the program stops (bars, places)
  // are held and written once, atomically, after exit_instance.
  void hold_settings_until_exit();

 private:
  std::string app_name_;
  Application* previous_ = nullptr;
  std::unique_ptr<store::AppProfile> profile_;
  std::unique_ptr<store::RecentFileList> recent_;
  // The text of the menu's recent-file item, shown greyed while the list is empty.
  std::string recent_placeholder_;
  std::vector<std::unique_ptr<DocTemplate>> templates_;
  std::unique_ptr<FrameWnd> main_frame_;
  std::shared_ptr<void> closing_batch_;  // a store::Registry::Batch while the program stops
};

}  // namespace plat::fw
