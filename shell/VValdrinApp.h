#pragma once
// The application object shared by the authoring program and the viewer. It runs the shared
// start step and the shared exit step, owns the process-wide images (logo, icon, script images),
// the list of loaded meshes and the singletons, and is itself a data source: the real-time data
// tree hangs on it.
//
// Shared start step, in order: the registry key "Local AppWizard-Generated Applications" and
// four recent files; "ValdrinLogo.bmp", "ValdrinScriptImages.bmp" and "ValdrinIcon.ico" by bare
// name (a missing file leaves nothing loaded); build number 65151 and the product name; the one
// multi-document template (report document, report frame, rich-text view); the main frame (a
// failure ends the start-up); the title from the first line of "ValdrinAppName.txt", else the
// window text and the version; the main window shown maximised; the singletons (3-D scene
// holder, unit manager, data-class registry with the subject-model and live data classes, type
// registry, importer list); the real-time engine address; the common-controls check; a report
// named on the command line is opened; the sockets started.
//
// Shared exit step, in order: the singletons released, the meshes deleted, the images dropped,
// the framework's exit.
//
// The splash window, COM and the ActiveX hosting of the Windows program have no part here: the
// control is loaded in-process by the platform's component runtime when it is first asked for.
//
// User-interface thread only.

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "datamodel/VDataSource.h"
#include "datamodel/VRef.h"
#include "platform/fw/Application.h"
#include "platform/gfx/Icon.h"
#include "shell/VPrintSettings.h"

namespace plat::fw {
class CommandState;
class RuntimeClass;
}  // namespace plat::fw
namespace plat::gfx {
class Bitmap;
}

class VDataBarElement;
class VEventManager;
class VFileManager;
class VMainFrame;
class VShellServices;
class VTreeNode;

class VValdrinApp : public plat::fw::Application, public VDataSource {
  FW_DECLARE_CLASS()

 public:
  static constexpr uint32_t kCmdAbout = 57664;
  static constexpr uint32_t kCmdPrintSetup = 57606;
  static constexpr uint16_t kBuildNumber = 65151;
  static constexpr uint8_t kRecordVersion = 2;
  static constexpr size_t kRecentFiles = 4;
  static constexpr uint32_t kCmdRealTimeConnect = 33181;
  static constexpr const char* kRegistryKey = "Local AppWizard-Generated Applications";
  static constexpr const char* kLogoFile = "ValdrinLogo.bmp";
  static constexpr const char* kScriptImagesFile = "ValdrinScriptImages.bmp";
  static constexpr const char* kIconFile = "ValdrinIcon.ico";
  static constexpr const char* kTitleFile = "ValdrinAppName.txt";
  // The oldest common controls the program works with.
  static constexpr double kMinimumCommonControls = 4.72;

  explicit VValdrinApp(std::string_view app_name = "Korvath");
  ~VValdrinApp() override;

  // The application of this process when it is one of ours, else null.
  static VValdrinApp* GetApp();

  // --- start and end
  bool init_instance() override;
  int32_t exit_instance() override;
  // The playback timer and mouse moves never start idle processing.
  bool is_idle_message(const plat::ui::Message& m) override;
  // A key typed in a text pane goes to the pane first (VViewText::PreTranslateMessage), then
  // through the frame's accelerators; a text box keeps the keys of Cut, Copy, Paste and Delete.
  bool pre_translate_message(plat::ui::Message& m) override;
  // The raw command line (the arguments after the program's name, joined by blanks).
  void SetCommandLine(std::string text) { command_line_ = std::move(text); }
  const std::string& GetCommandLine() const { return command_line_; }
  // A start-up and shutdown log: each step appends its name while a log is set (tests).
  void SetStartupTrace(std::vector<std::string>* trace) { trace_ = trace; }

  // --- what the other subsystems ask of the application
  virtual VFileManager* GetFileManager() const { return nullptr; }
  // The node path of a data-management report node a new report is being made for; a new
  // report goes into the folder before its last separator without asking. Empty: none.
  virtual std::string GetPendingNewReportPath() const { return {}; }
  // Never set; callers treat it as optional.
  virtual void* GetAuthorService() const { return nullptr; }
  virtual VEventManager* GetEventManager() const { return nullptr; }
  // The application's own data first, then the active report's; null when neither holds it.
  virtual VDataBarElement* FindData(const std::string& path);
  // The base disables the Connect command.
  virtual void OnUpdateRealTimeConnect(plat::fw::CommandState& state);
  // File Open: a report folder chosen in the folder dialog (the authoring program's own, 170;
  // the viewer's the desktop's), starting in the preferences' report folder, is opened.
  void OnFileOpen();
  // Print Setup: the print set-up dialog (1538) over the printers the system knows; OK keeps the
  // choices for what the program prints.
  void OnFilePrintSetup();
  const VPrintSettings& GetPrintSettings() const { return print_settings_; }

  // The first loaded mesh of that name (case-sensitive), or null.
  VTreeNode* FindMeshNode(const std::string& name) const;
  // The loaded mesh of that name, loading it on first use from the preferences' mesh folder (a
  // folder of the file's meshes, named after the file); null when it cannot be read. Without a
  // name the folder's first readable ".obj" file is loaded, named in lower case.
  VTreeNode* GetMeshNode(const std::string& name);
  void AddMeshNode(VRef<VTreeNode> mesh);
  size_t GetMeshCount() const { return meshes_.size(); }

  uint16_t GetBuildNumber() const { return build_number_; }
  const std::string& GetProductName() const { return product_name_; }
  const std::string& GetTitle() const { return title_; }
  const std::string& GetRealTimeAddress() const { return real_time_address_; }
  void SetRealTimeAddress(std::string address) { real_time_address_ = std::move(address); }
  uint32_t GetTemplateResourceId() const { return template_resource_id_; }
  const std::shared_ptr<plat::gfx::Bitmap>& GetLogo() const { return logo_; }
  const std::shared_ptr<plat::gfx::Bitmap>& GetScriptImages() const { return script_images_; }
  const plat::gfx::Icon& GetIcon() const { return icon_; }
  VMainFrame* GetMainFrame() const;

  // The template the next File New builds its report from; null when none. Set only for the
  // duration of one File New.
  const std::string* GetPendingTemplatePath() const { return pending_template_path_.get(); }
  void SetPendingTemplatePath(const std::string* path) {
    pending_template_path_ = path != nullptr ? std::make_unique<std::string>(*path) : nullptr;
  }

  // The base block of the application data record: version byte 2 and the stored connected and
  // paused flags (version 1 has no paused flag). Streams of builds before 90 carry no block.
  void Read(VObjectStreamer& stream) override;
  void Write(VObjectStreamer& stream) override;
  bool GetStoredConnected() const { return stored_connected_; }
  bool GetStoredPaused() const { return stored_paused_; }

 protected:
  // The main frame of the start step; null or a frame that cannot be loaded ends the start-up.
  virtual std::unique_ptr<VMainFrame> CreateMainFrame();
  // The report document class of the program's one document template.
  virtual const plat::fw::RuntimeClass& GetDocumentClass() const;
  // The start step's report: the one the command line names, when it names one; a command
  // line that names none is reported (ReportNotOpened).
  virtual void OpenStartupReport();
  // Says that the path (a file given to the program) is no report and was not opened: one line
  // on stderr, and the same in a message box.
  void ReportNotOpened(const std::string& path);
  // The report the command line names (ReportPathFromCommandLine), a relative one taken from
  // the folder the program was started in, whatever folder is current by then; empty for none.
  std::string StartupReportPath() const;
  void Trace(const char* step);

  uint32_t template_resource_id_ = 128;
  bool stored_connected_ = false;
  bool stored_paused_ = false;

 private:
  void LoadImages();
  void ReadTitle();
  void CreateSingletons();
  // The FileVersion text of the common controls' version block, read as any module's.
  std::string GetCommonControlsVersion() const;
  void CheckCommonControls();
  void ReleaseSingletons();

  std::unique_ptr<std::string> pending_template_path_;
  std::string real_time_address_;
  VPrintSettings print_settings_;
  std::vector<VRef<VTreeNode>> meshes_;
  uint16_t build_number_ = 0;
  std::string product_name_;
  std::string title_;
  plat::gfx::Icon icon_;
  std::shared_ptr<plat::gfx::Bitmap> logo_;
  std::shared_ptr<plat::gfx::Bitmap> script_images_;
  std::string command_line_;
  // The current folder when the program started, against which the command line's relative
  // paths are read.
  std::string start_folder_;
  std::vector<std::string>* trace_ = nullptr;
  std::unique_ptr<VShellServices> services_;
};

// The report a command line names: a text holding a '.' and a separator after its first
// character is cut to the folder before its last separator when it names a ".vrf" file, kept
// when it names an existing folder (a dot in a folder's name; a relative path is looked for in
// the start folder when one is given, else in the current one), else cut to nothing; any other
// text is kept as it is. Empty: no report.
std::string ReportPathFromCommandLine(const std::string& command_line,
                                      const std::string& start_folder = std::string());
// Whether a common-controls version text ("4.71.1712.3") is older than the minimum.
bool IsCommonControlsVersionTooOld(const std::string& version_text, double minimum);
