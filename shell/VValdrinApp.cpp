#include "shell/VValdrinApp.h"

#include <algorithm>
#include <cctype>
#include <charconv>
#include <cstdio>
#include <filesystem>
#include <optional>
#include <sstream>

#include "datamodel/VDataClassRegistry.h"
#include "datamodel/VDataMesh.h"
#include "datamodel/VMesh.h"
#include "datamodel/VTreeNode.h"
#include "datamodel/VTypeRegistry.h"
#include "derived/expr/VExpressionLanguage.h"
#include "fileio/VInterfaceList.h"
#include "foundation/VObjectStreamer.h"
#include "platform/ctl/CommonControls.h"
#include "platform/dlg/Dialog.h"
#include "platform/files/FileSystem.h"
#include "platform/files/FolderListing.h"
#include "platform/files/WholeFile.h"
#include "platform/fw/CommandState.h"
#include "platform/fw/DialogBar.h"
#include "platform/fw/DocTemplate.h"
#include "platform/fw/ProgramFolder.h"
#include "platform/fw/View.h"
#include "platform/gfx/ImageFile.h"
#include "platform/prompt/Prompt.h"
#include "platform/res/AcceleratorTable.h"
#include "platform/res/MessageFormat.h"
#include "platform/res/ResourceModule.h"
#include "platform/richtext/RichFormats.h"
#include "platform/ui/Input.h"
#include "platform/ui/Keys.h"
#include "platform/ui/Message.h"
#include "platform/ui/Paint.h"
#include "platform/ui/Styles.h"
#include "platform/ui/Window.h"
#include "platform/ui/WindowIcon.h"
#include "prefs/dialogs/VPreferencesEdit.h"
#include "prefstore/VPreferences.h"
#include "realtime/RealTimeClasses.h"
#include "realtime/VSocketSimple.h"
#include "resources/ViewMenus.h"
#include "resources/strings/ShellStrings.h"
#include "scene3d/S3dSingleton.h"
#include "scene3d/VMeshReader.h"
#include "scene3d/VSegmentedMesh.h"
#include "shell/VActiveFrameResource.h"
#include "shell/VDlgDirectory.h"
#include "shell/VDlgPrintSetup.h"
#include "shell/VDlgSplashScreen.h"
#include "shell/VMainFrame.h"
#include "shell/VReportFrame.h"
#include "shell/VShellServices.h"
#include "shell/VValdrinViewerDoc.h"
#include "subjectmodel/SubjectModelClasses.h"
#include "units/VUnitManager.h"
#include "views/VViewText.h"
#include "views/VVisualTarget.h"

FW_DEFINE_CLASS(VValdrinApp, plat::fw::Application);

namespace {

// Streams written before this build carry no base block in the application data record.
constexpr uint16_t kFirstBuildWithAppBlock = 90;

bool IsSeparator(char c) { return c == '\\' || c == '/'; }

// The release version of the program: major, minor and patch of the file version.
std::string ReleaseVersionText() {
  const plat::res::VersionInfo* version = plat::res::current_module().version();
  if (version == nullptr) return "0.0.0";
  return std::to_string(version->file_version[0]) + "." + std::to_string(version->file_version[1]) +
         "." + std::to_string(version->file_version[2]);
}

}  // namespace

VValdrinApp::VValdrinApp(std::string_view app_name) : plat::fw::Application(app_name) {
  std::error_code error;
  start_folder_ = std::filesystem::current_path(error).string();
  on_command(plat::fw::cmd::kFileOpen, [this](uint32_t) { OnFileOpen(); });
  on_command(kCmdPrintSetup, [this](uint32_t) { OnFilePrintSetup(); });
  on_command(kCmdAbout, [](uint32_t) {
    ShowAboutWindow(VPreferences::GetRole() == VPreferences::Role::kViewer);
  });
  on_update(kCmdRealTimeConnect,
            [this](plat::fw::CommandState& state) { OnUpdateRealTimeConnect(state); });
  // The preference dialogs; each saves what it changed on OK.
  on_command(VPreferencesEdit::kCmdPreferences,
             [](uint32_t) { VPreferencesEdit::EditPreferences(); });
  on_command(VPreferencesEdit::kCmdVariableRanges,
             [](uint32_t) { VPreferencesEdit::EditVariableRanges(); });
  on_command(VPreferencesEdit::kCmdDefaultParameters,
             [](uint32_t) { VPreferencesEdit::EditDefaultParameters(nullptr, nullptr); });
  on_command(VPreferencesEdit::kCmdNormalisationInfo,
             [](uint32_t) { VPreferencesEdit::EditNormalisationSchemes(); });
}

VValdrinApp::~VValdrinApp() = default;

VValdrinApp* VValdrinApp::GetApp() {
  return dynamic_cast<VValdrinApp*>(plat::fw::Application::current());
}

VMainFrame* VValdrinApp::GetMainFrame() const { return dynamic_cast<VMainFrame*>(main_frame()); }

void VValdrinApp::Trace(const char* step) {
  if (trace_ != nullptr) trace_->emplace_back(step);
}

// ---------------------------------------------------------------- the shared start step

bool VValdrinApp::init_instance() {
  // The splash shows while the program starts and closes however the start ends.
  std::shared_ptr<VDlgSplashScreen> splash = ShowSplashWindow();
  Trace("splash");
  services_ = std::make_unique<VShellServices>(*this);
  // Expression values parse their texts from the first report on.
  RegisterExpressionServices();
  Trace("services");

  set_registry_key(kRegistryKey);
  load_std_profile_settings(kRecentFiles);
  Trace("registry");

  LoadImages();
  Trace("images");

  build_number_ = kBuildNumber;
  if (const plat::res::VersionInfo* version = plat::res::current_module().version()) {
    product_name_ = std::string(version->find("ProductName").value_or(""));
  }
  Trace("version");

  add_doc_template(std::make_unique<plat::fw::DocTemplate>(
      template_resource_id_, GetDocumentClass(), VPanedWndFrame::kClass, VViewText::kClass));
  Trace("template");

  std::unique_ptr<VMainFrame> frame = CreateMainFrame();
  if (!frame) return false;
  const uint32_t menu_id =
      plat::res::find_menu(template_resource_id_) != nullptr ? template_resource_id_ : 0;
  if (!frame->load_frame(app_name(), plat::ui::ws::kOverlappedWindow, {0, 0, 1024, 768}, menu_id)) {
    return false;
  }
  set_main_frame(std::move(frame));
  Trace("main frame");

  ReadTitle();
  Trace("title");

  plat::fw::FrameWnd* main = main_frame();
  if (!title_.empty()) {
    main->set_base_title(title_);
    main->set_text(title_);
  }
  // The frame shows the program's icon on the desktop (its caption and the task switcher).
  if (icon_.is_valid()) {
    plat::ui::set_window_icon(main->handle(), &icon_, true);
    plat::ui::set_window_icon(main->handle(), &icon_, false);
  }
  plat::ui::show_window(main->handle(), plat::ui::sw::kShowMaximized);
  plat::ui::update_window(main->handle());
  Trace("show");

  CreateSingletons();

  real_time_address_ = VPreferences::Instance().real_time_ip_address;
  Trace("real-time address");

  CheckCommonControls();
  Trace("common controls");

  OpenStartupReport();
  Trace("command line");

  InitialiseWinsock();
  Trace("sockets");
  splash.reset();
  Trace("splash closed");
  return true;
}

namespace {

// The icon the programs carry among their resources; the largest of its pictures (the desktop
// scales it down for small places).
plat::gfx::Icon ProgramIcon() {
  constexpr uint32_t kIconResource = 128;
  std::vector<plat::gfx::Icon> images =
      plat::gfx::decode_icons(plat::res::load_icon(kIconResource));
  if (images.empty()) return {};
  auto largest = std::max_element(images.begin(), images.end(), [](const auto& a, const auto& b) {
    return a.size().cx < b.size().cx;
  });
  return *largest;
}

}  // namespace

void VValdrinApp::LoadImages() {
  // Bare names: they resolve against the program folder (the current folder when the program
  // chose none). A missing file leaves nothing loaded and says nothing.
  logo_ = plat::gfx::load_bmp(plat::fw::in_program_folder(kLogoFile));
  script_images_ = plat::gfx::load_bmp(plat::fw::in_program_folder(kScriptImagesFile));
  icon_ = plat::gfx::load_icon(plat::fw::in_program_folder(kIconFile), {16, 16});
  // Without a file of its own the program shows the icon it carries.
  if (!icon_.is_valid()) icon_ = ProgramIcon();
}

void VValdrinApp::ReadTitle() {
  // The main frame has just set the current folder to the program folder (when it made its
  // script buttons), so the bare name resolves there.
  std::istringstream file(
      plat::files::read_whole_file(kTitleFile, plat::files::whole_file_limit::kSettings)
          .value_or(std::string()));
  std::string line;
  if (file && std::getline(file, line)) {
    if (!line.empty() && line.back() == '\r') line.pop_back();
    title_ = line;
  }
  if (title_.empty()) title_ = main_frame()->text() + " " + ReleaseVersionText();
}

void VValdrinApp::CreateSingletons() {
  S3dSingleton::Instance();
  Trace("scene holder");
  VUnitManager::Instance();
  Trace("unit manager");
  VDataClassRegistry::Instance();
  // The subject model and the live data sit above the data model: they hand in their classes
  // once the registry exists.
  RegisterSubjectModelDataClasses();
  RegisterRealTimeDataClasses();
  Trace("data-class registry");
  VTypeRegistry::Instance();
  Trace("type registry");
  VInterfaceList::Instance();
  Trace("importer list");
}

void VValdrinApp::CheckCommonControls() {
  const std::string version = GetCommonControlsVersion();
  if (!IsCommonControlsVersionTooOld(version, kMinimumCommonControls)) return;
  plat::prompt::message_box(resources::ids::kShellCommonControlsTooOld,
                            {version, kMinimumCommonControls}, plat::prompt::kOk,
                            plat::prompt::kIconWarning);
}

std::string VValdrinApp::GetCommonControlsVersion() const {
  // A library without a version block reads as no version, and so as too old.
  std::string description, product, company, legal, file_version, product_version;
  GetModuleVersionInfo(description, product, company, legal, file_version, product_version,
                       plat::ctl::kCommonControlsFile);
  return file_version;
}

const plat::fw::RuntimeClass& VValdrinApp::GetDocumentClass() const {
  return VValdrinViewerDoc::kClass;
}

std::string VValdrinApp::StartupReportPath() const {
  std::string path = ReportPathFromCommandLine(command_line_, start_folder_);
  if (path.empty()) return path;
  std::replace(path.begin(), path.end(), '\\', '/');
  const std::filesystem::path given(path);
  if (given.is_relative() && !start_folder_.empty()) {
    path = (std::filesystem::path(start_folder_) / given).lexically_normal().string();
    while (path.size() > 1 && path.back() == '/') path.pop_back();
  }
  return path;
}

void VValdrinApp::OpenStartupReport() {
  const std::string path = StartupReportPath();
  if (!path.empty()) {
    open_document_file(path);
  } else if (!command_line_.empty()) {
    ReportNotOpened(command_line_);
  }
}

void VValdrinApp::ReportNotOpened(const std::string& path) {
  const std::string text = plat::res::format_string(resources::ids::kShellNotAReport, {path});
  std::fprintf(stderr, "%s: %s\n", app_name().c_str(), text.c_str());
  plat::prompt::message_box(resources::ids::kShellNotAReport, {path}, plat::prompt::kOk,
                            plat::prompt::kIconWarning);
}

std::unique_ptr<VMainFrame> VValdrinApp::CreateMainFrame() {
  return std::make_unique<VMainFrame>(template_resource_id_);
}

bool VValdrinApp::is_idle_message(const plat::ui::Message& m) {
  switch (m.message) {
    case plat::ui::msg::kNcMouseMove:
    case plat::ui::msg::kTimer:
    case plat::ui::msg::kMouseMove:
      return false;
    default:
      return plat::fw::Application::is_idle_message(m);
  }
}

// ---------------------------------------------------------------- the shared exit step

int32_t VValdrinApp::exit_instance() {
  // An About box nobody closed goes with the program.
  CloseAboutWindows();
  ReleaseSingletons();
  Trace("singletons released");
  meshes_.clear();
  Trace("meshes");
  logo_.reset();
  icon_ = {};
  script_images_.reset();
  Trace("images released");
  int32_t result = plat::fw::Application::exit_instance();
  services_.reset();
  Trace("framework exit");
  return result;
}

void VValdrinApp::ReleaseSingletons() {
  S3dSingleton::Release();
  // The registries hold values and data objects that point at units: they go before the units.
  VTypeRegistry::Release();
  VDataClassRegistry::Release();
  VUnitManager::Release();
  VInterfaceList::DeleteInstance();
  VPreferences::DeleteInstance();
}

// ---------------------------------------------------------------- data

VDataBarElement* VValdrinApp::FindData(const std::string& path) {
  if (VDataBarElement* element = VDataSource::FindData(path)) return element;
  VValdrinViewerDoc* document = GetActiveFrameResource().GetActiveDocument();
  return document != nullptr ? document->FindData(path) : nullptr;
}

namespace {

// The pane that holds the window and the table of its keys (the keys its view menu names); no
// view for a window outside the panes that have keys.
struct SPaneKeys {
  plat::fw::View* view = nullptr;
  uint32_t table = 0;
};

SPaneKeys PaneKeysOf(plat::Handle window) {
  for (plat::Handle at = window; at != plat::kNullHandle; at = plat::ui::parent_of(at)) {
    auto* view = dynamic_cast<plat::fw::View*>(plat::fw::Wnd::from_handle(at));
    if (view == nullptr) continue;
    if (dynamic_cast<VViewText*>(view) != nullptr) return {view, resources::ids::kTextPaneKeys};
    const auto* target = dynamic_cast<VVisualTarget*>(view);
    if (target == nullptr) return {};
    switch (target->GetViewKind()) {
      case VVisualTarget::kKindGraph:
        return {view, resources::ids::kGraphPaneKeys};
      case VVisualTarget::kKindWorkspace:
        return {view, resources::ids::kWorkspacePaneKeys};
      case VVisualTarget::kKindHtml:
        return {view, resources::ids::kMultimediaPaneKeys};
      default:
        return {};
    }
  }
  return {};
}

// A key pressed while a pane has the keyboard carries out the pane's command for it, as its view
// menu's item would. A key whose command the pane does not take goes on as typed.
bool RunPaneKey(const plat::ui::Message& m) {
  if (m.message != plat::ui::msg::kKeyDown && m.message != plat::ui::msg::kSysKeyDown) return false;
  const SPaneKeys pane = PaneKeysOf(m.window);
  if (pane.view == nullptr) return false;
  const plat::res::AcceleratorTable* keys = plat::res::find_accelerators(pane.table);
  if (keys == nullptr) return false;
  plat::res::KeyStroke stroke;
  stroke.key = static_cast<uint16_t>(m.wparam);
  stroke.shift = plat::ui::key_state(plat::ui::vk::kShift) < 0;
  stroke.control = plat::ui::key_state(plat::ui::vk::kControl) < 0;
  stroke.alt = plat::ui::key_state(plat::ui::vk::kMenu) < 0;
  const uint16_t command = keys->translate(stroke);
  return command != 0 && pane.view->execute_command(command);
}

// A key the frame gives Cut, Copy, Paste or Delete (Ctrl+X, C or V; Shift+Delete, Ctrl+Insert,
// Shift+Insert; Delete) typed in a text box of a bar, a pane or a dialog: the box keeps it for
// its own text. The text pane's text is not such a box: its keys run the pane's own commands,
// which keep its links in step.
bool TextBoxKeepsKey(const plat::ui::Message& m) {
  if (m.message != plat::ui::msg::kKeyDown || m.window == plat::kNullHandle) return false;
  const std::string kind = plat::ui::window_class_name(m.window);
  if (kind != "Edit" && kind != plat::richtext::kClassName) return false;
  if (VViewText::FromKeyboardWindow(m.window) != nullptr) return false;
  const bool shift = plat::ui::key_state(plat::ui::vk::kShift) < 0;
  const bool control = plat::ui::key_state(plat::ui::vk::kControl) < 0;
  if (plat::ui::key_state(plat::ui::vk::kMenu) < 0) return false;
  switch (m.wparam) {
    case 'X':
    case 'C':
    case 'V':
      return control && !shift;
    case plat::ui::vk::kInsert:
      return control != shift;
    case plat::ui::vk::kDelete:
      return !control;
    default:
      return false;
  }
}

}  // namespace

bool VValdrinApp::pre_translate_message(plat::ui::Message& m) {
  if (VViewText* text = VViewText::FromKeyboardWindow(m.window)) {
    if (text->PreTranslateMessage(m)) return true;
  }
  if (TextBoxKeepsKey(m)) return false;
  if (RunPaneKey(m)) return true;
  // The data bar keeps the keys that move through its trees, lists and boxes: the arrows are
  // also the time bar's keys, which act only while the keyboard is elsewhere.
  if (VMainFrame* main = GetMainFrame(); main != nullptr && main->GetDataBar() != nullptr) {
    const plat::Handle bar = main->GetDataBar()->handle();
    if (bar != plat::kNullHandle && m.window != plat::kNullHandle &&
        (m.window == bar || plat::ui::is_child(bar, m.window)) && DispatchNavigationKey(m))
      return true;
  }
  return plat::fw::Application::pre_translate_message(m);
}

void VValdrinApp::OnUpdateRealTimeConnect(plat::fw::CommandState& state) { state.enable(false); }

void VValdrinApp::OnFileOpen() {
  std::optional<std::string> folder;
  if (VPreferences::GetRole() == VPreferences::Role::kAuthoring) {
    // The authoring program asks in its own folder dialog, from its report folder.
    VMainFrame* main = GetMainFrame();
    VDlgDirectory dialog(false, false, main != nullptr ? main->handle() : plat::kNullHandle);
    dialog.m_path = VPreferences::Instance().report_root_directory;
    dialog.m_title = plat::res::load_string(resources::ids::kShellOpenReportTitle);
    dialog.m_path_label = plat::res::load_string(resources::ids::kShellReportPathPrompt);
    if (dialog.DoModal() == plat::dlg::kIdOk) folder = dialog.m_path;
  } else {
    // The viewer keeps no report folder among its preferences: the chooser opens where a
    // report was last chosen, else at home.
    plat::prompt::FolderRequest request;
    request.caption = plat::res::load_string(resources::ids::kShellOpenReportTitle);
    request.prompt = plat::res::load_string(resources::ids::kShellReportPathPrompt);
    folder = plat::prompt::choose_folder(request);
  }
  if (folder && !folder->empty()) open_document_file(*folder);
}

void VValdrinApp::OnFilePrintSetup() {
  VMainFrame* main = GetMainFrame();
  VDlgPrintSetup dialog(main != nullptr ? main->handle() : plat::kNullHandle);
  dialog.m_printers = VDlgPrintSetup::SystemPrinters();
  dialog.m_settings = print_settings_;
  if (dialog.do_modal() == plat::dlg::kIdOk) print_settings_ = dialog.m_settings;
}

VTreeNode* VValdrinApp::FindMeshNode(const std::string& name) const {
  for (const VRef<VTreeNode>& mesh : meshes_) {
    if (mesh->GetName(false) == name) return mesh.get();
  }
  return nullptr;
}

namespace {

// Whether the mesh reader can take the file: a readable ".obj" file.
bool CanReadMesh(const std::string& path) {
  std::string extension = std::filesystem::path(path).extension().string();
  std::transform(extension.begin(), extension.end(), extension.begin(),
                 [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
  if (extension != ".obj" || !plat::files::file_exists(path)) return false;
  return plat::files::is_readable_plain_file(path);
}

// The meshes of the file as the data objects of a new folder; null when the file cannot be read.
VRef<VTreeNode> ReadMeshFile(const std::string& path) {
  VSegmentedMesh meshes;
  if (!S3dImportMeshFile(path, nullptr, meshes)) return nullptr;
  VRef<VTreeNode> node = MakeRef<VTreeNode>();
  while (std::unique_ptr<VMesh> mesh = meshes.TakeFirstMesh()) {
    VRef<VDataMesh> data = MakeRef<VDataMesh>(std::move(mesh));
    node->AddData(data.get());
  }
  return node;
}

}  // namespace

VTreeNode* VValdrinApp::GetMeshNode(const std::string& name) {
  if (VTreeNode* loaded = FindMeshNode(name)) return loaded;
  const std::string folder = plat::files::native_path(VPreferences::Instance().mesh_directory);
  // A named mesh is tried at its own path only; without a name the mesh folder's ".obj" files
  // are tried in name order until one can be read.
  std::vector<std::pair<std::string, std::string>> candidates;
  if (!name.empty()) {
    candidates.emplace_back(folder.empty() ? name : folder + "/" + name, name);
  } else {
    const std::string pattern = folder.empty() ? std::string("*.obj") : folder + "/*.obj";
    for (const std::string& file : plat::files::list_names(pattern)) {
      std::string lower = file;
      std::transform(lower.begin(), lower.end(), lower.begin(),
                     [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
      candidates.emplace_back(folder.empty() ? file : folder + "/" + file, lower);
    }
  }
  for (const auto& [path, mesh_name] : candidates) {
    if (!CanReadMesh(path)) continue;
    if (VTreeNode* loaded = FindMeshNode(mesh_name)) return loaded;
    VRef<VTreeNode> node = ReadMeshFile(path);
    if (!node) return nullptr;
    node->SetName(mesh_name);
    VTreeNode* made = node.get();
    meshes_.push_back(std::move(node));
    return made;
  }
  return nullptr;
}

void VValdrinApp::AddMeshNode(VRef<VTreeNode> mesh) {
  if (mesh) meshes_.push_back(std::move(mesh));
}

void VValdrinApp::Read(VObjectStreamer& stream) {
  if (stream.GetBuildNumber() < kFirstBuildWithAppBlock) return;
  uint8_t version = 0;
  stream.ReadByte(version);
  if (version < 1 || version > kRecordVersion) stream.FailUnknownVersion(version);
  stream.ReadBool(stored_connected_);
  if (version >= 2) stream.ReadBool(stored_paused_);
}

void VValdrinApp::Write(VObjectStreamer& stream) {
  stream.WriteByte(kRecordVersion);
  stream.WriteBool(stored_connected_);
  stream.WriteBool(stored_paused_);
}

// ---------------------------------------------------------------- helpers

std::string ReportPathFromCommandLine(const std::string& command_line,
                                      const std::string& start_folder) {
  if (command_line.size() < 2) return command_line;
  const std::string rest = command_line.substr(1);
  const bool has_dot = rest.find('.') != std::string::npos;
  const bool has_separator = rest.find_first_of("\\/") != std::string::npos;
  if (!has_dot || !has_separator) return command_line;
  std::string given = command_line;
  std::replace(given.begin(), given.end(), '\\', '/');
  if (!start_folder.empty() && std::filesystem::path(given).is_relative())
    given = start_folder + "/" + given;
  // A folder is a report folder, whatever dots its path holds ("/data/lab.2024/gait1") and
  // whatever its name ends with (a report named "Run.vrf" in File > New).
  if (plat::files::folder_exists(given)) return command_line;
  if (rest.find(".vrf") == std::string::npos) {
    // A report's data file stands for its report when the report's layout lies beside it.
    std::string extension = std::filesystem::path(given).extension().string();
    std::transform(extension.begin(), extension.end(), extension.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    if (extension == ".dat" &&
        plat::files::file_exists(std::filesystem::path(given).replace_extension(".vrf").string())) {
      size_t cut = command_line.size();
      while (cut > 0 && !IsSeparator(command_line[cut - 1])) --cut;
      return cut > 0 ? command_line.substr(0, cut - 1) : std::string();
    }
    return std::string();
  }
  size_t last = command_line.size();
  while (last > 0 && !IsSeparator(command_line[last - 1])) --last;
  return last > 0 ? command_line.substr(0, last - 1) : std::string();
}

bool IsCommonControlsVersionTooOld(const std::string& version_text, double minimum) {
  // The leading part of the text as a number, whatever the locale: "4.71.1712.3" reads 4.71.
  double version = 0.0;
  std::from_chars(version_text.data(), version_text.data() + version_text.size(), version);
  return version < minimum;
}
