#include "viewer/VValdrinViewerApp.h"

#include <algorithm>
#include <filesystem>
#include <optional>
#include <system_error>

#include "fileio/VFileManager.h"
#include "foundation/VObjectStreamer.h"
#include "platform/files/CaseLookup.h"
#include "platform/files/FileStatus.h"
#include "platform/files/FileSystem.h"
#include "platform/files/FolderListing.h"
#include "platform/fw/DocTemplate.h"
#include "platform/fw/MdiChild.h"
#include "prefstore/VPreferences.h"
#include "shell/VDlgSplashScreen.h"
#include "shell/VMainFrame.h"
#include "viewer/VDlgOpenReport.h"
#include "viewer/VViewerReportDoc.h"
#include "viewer/ViewerFileExtensions.h"

FW_DEFINE_CLASS(VValdrinViewerApp, VValdrinApp);

namespace {

// The titles of the plain files in the folder with that extension, in listing order.
std::vector<std::string> TitlesWithExtension(const std::string& folder, const char* extension) {
  std::vector<std::string> titles;
  const std::string extension_text(extension);
  for (const plat::files::FolderEntry& entry :
       plat::files::list_folder(folder + "/*" + extension_text)) {
    if ((entry.attributes & plat::files::kAttrFolder) != 0) continue;
    if (entry.name.size() <= extension_text.size()) continue;
    titles.push_back(entry.name.substr(0, entry.name.size() - extension_text.size()));
  }
  return titles;
}

}  // namespace

std::vector<std::string> FindReportTitles(const std::string& folder) {
  std::vector<std::string> titles = TitlesWithExtension(folder, kPackedExtension);
  if (!titles.empty()) return titles;
  for (const std::string& title : TitlesWithExtension(folder, kLayoutExtension)) {
    // The data file may differ in letter case, as on the file systems reports come from.
    const std::optional<std::string> data =
        plat::files::find_ignoring_case(folder + "/" + title + kDataExtension);
    if (data && plat::files::file_exists(*data)) titles.push_back(title);
  }
  return titles;
}

std::string ChooseReportTitle(const std::vector<std::string>& titles) {
  if (titles.empty()) return {};
  if (titles.size() == 1) return titles.front();
  VDlgOpenReport dialog(titles);
  if (dialog.do_modal() != plat::dlg::kIdOk) return {};
  return dialog.GetChosenTitle();
}

VValdrinViewerApp::VValdrinViewerApp() : VValdrinApp("ValdrinViewer") {
  template_resource_id_ = kTemplateId;
  // The viewer's preferences have none of the authoring program's items.
  VPreferences::SetRole(VPreferences::Role::kViewer);
  on_command(kCmdAbout, [this](uint32_t) { OnAppAbout(); });
}

VValdrinViewerApp::~VValdrinViewerApp() = default;

std::unique_ptr<VMainFrame> VValdrinViewerApp::CreateMainFrame() {
  return std::make_unique<VMainFrame>(template_resource_id_, true);
}

const plat::fw::RuntimeClass& VValdrinViewerApp::GetDocumentClass() const {
  return VViewerReportDoc::kClass;
}

void VValdrinViewerApp::OpenStartupReport() {
  if (!GetCommandLine().empty()) {
    // A command line that names no report is said, as the authoring program says it.
    const std::string path = StartupReportPath();
    if (!path.empty()) {
      open_document_file(path);
    } else {
      ReportNotOpened(GetCommandLine());
    }
    return;
  }
  const std::string& folder = VPreferences::Instance().GetProgramFolder();
  if (folder.empty()) return;
  const std::string title = ChooseReportTitle(FindReportTitles(folder));
  if (!title.empty()) open_document_file(folder + "/" + title);
}

namespace {

// A path as the viewer compares two spellings of it: its own separators, no trailing one.
std::string ComparablePath(const std::string& path) {
  std::string comparable = plat::files::native_path(path);
  while (comparable.size() > 1 && comparable.back() == '/') comparable.pop_back();
  return comparable;
}

// Brings the report's frame to the front.
void BringForward(VViewerReportDoc& report) {
  for (plat::fw::FrameWnd* frame : report.frames()) {
    if (frame->is_kind_of(plat::fw::MdiChild::kClass)) {
      static_cast<plat::fw::MdiChild*>(frame)->activate_frame();
      return;
    }
  }
}

}  // namespace

VViewerReportDoc* VValdrinViewerApp::FindOpenReport(
    const std::function<bool(const VViewerReportDoc&)>& matches) const {
  for (const auto& doc_template : doc_templates()) {
    for (const auto& document : doc_template->documents()) {
      auto* report = dynamic_cast<VViewerReportDoc*>(document.get());
      if (report != nullptr && matches(*report)) return report;
    }
  }
  return nullptr;
}

plat::fw::Document* VValdrinViewerApp::open_document_file(const std::string& path) {
  const std::string folder = ComparablePath(path);
  // A report opened through this very path before (a link followed again, the same report
  // chosen again) comes forward, as any document opened by its path does.
  if (VViewerReportDoc* open = FindOpenReport([&](const VViewerReportDoc& report) {
        return !report.GetOpenedPath().empty() && ComparablePath(report.GetOpenedPath()) == folder;
      })) {
    BringForward(*open);
    return open;
  }
  const std::string own = folder.substr(folder.find_last_of('/') + 1);
  const auto holds = [&](const char* extension) {
    const std::optional<std::string> found =
        plat::files::find_ignoring_case(folder + "/" + own + extension);
    return found && plat::files::file_exists(*found);
  };
  if (folder.empty() || !plat::files::folder_exists(folder) || holds(kPackedExtension) ||
      holds(kLayoutExtension)) {
    return VValdrinApp::open_document_file(path);
  }
  const std::vector<std::string> titles = FindReportTitles(folder);
  if (titles.size() < 2) return VValdrinApp::open_document_file(path);
  const std::string title = ChooseReportTitle(titles);
  if (title.empty()) return nullptr;
  // The report the person picked may be open already: it comes forward.
  const std::string report_folder = std::filesystem::absolute(folder).lexically_normal().string();
  if (VViewerReportDoc* open = FindOpenReport([&](const VViewerReportDoc& report) {
        return report.GetReportFolder() == report_folder && report.GetReportName() == title;
      })) {
    BringForward(*open);
    return open;
  }
  return VValdrinApp::open_document_file(folder + "/" + title);
}

void VValdrinViewerApp::OnAppAbout() { ShowAboutWindow(true); }

void VValdrinViewerApp::Read(VObjectStreamer& stream) {
  VValdrinApp::Read(stream);
  uint8_t version = 0;
  stream.ReadByte(version);
  if (version != kViewerRecordVersion) stream.FailUnknownVersion(version);
  VFileManager().ReadState(stream);
}

void VValdrinViewerApp::Write(VObjectStreamer& /*stream*/) {}
