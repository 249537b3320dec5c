#include "shell/VActiveFrameResource.h"

#include <algorithm>
#include <filesystem>
#include <string>
#include <system_error>

#include "datamodel/VDataBarElement.h"
#include "datamodel/VHint.h"
#include "datamodel/VHintWindow.h"
#include "platform/files/FileSystem.h"
#include "prefstore/VPreferences.h"
#include "shell/VReportFrame.h"
#include "shell/VShellReportServices.h"
#include "shell/VValdrinViewerDoc.h"

namespace {

// Both built before the program starts and kept for the whole run.
VActiveFrameResource g_active_frame_resource;
std::vector<std::string> g_open_report_folders;

// The report views ask the shell (this tracker, the application's main frame) from the start of
// the run: this file is part of every program and test that links the shell.
VShellReportServices g_report_services;
const ScopedReportServices g_report_services_scope(g_report_services);

// The folder without one trailing separator ('\' as stored records and users write it, or '/').
std::string WithoutTrailingSeparator(const std::string& folder) {
  if (!folder.empty() && (folder.back() == '\\' || folder.back() == '/')) {
    return folder.substr(0, folder.size() - 1);
  }
  return folder;
}

// The preferences' presentation flag, which the graphs read as they are made and drawn, follows
// the active report: presentation mode is that report's own.
void FollowPresentationMode(const VValdrinViewerDoc* document) {
  VPreferences::Instance().presentation_mode =
      document != nullptr && document->IsPresentationMode() ? 1 : 0;
}

}  // namespace

VActiveFrameResource::VActiveFrameResource() = default;

VActiveFrameResource::~VActiveFrameResource() {
  if (selected_ != nullptr) StopObserving(selected_);
}

VValdrinViewerDoc* VActiveFrameResource::GetActiveDocument() const {
  return active_frame_ != nullptr ? active_frame_->GetDocument() : nullptr;
}

VOperationStack* VActiveFrameResource::GetActiveOperationStack() const {
  VValdrinViewerDoc* document = GetActiveDocument();
  return document != nullptr ? document->GetOperationStack() : nullptr;
}

void VActiveFrameResource::SetActiveFrame(VPanedWndFrame* frame) {
  if (frame == active_frame_) return;
  active_frame_ = frame;
  FollowPresentationMode(GetActiveDocument());
  VHintWindow hint(frame, this);
  Notify(kCodeActiveFrameChanged, &hint);
  if (pending_node_id_ != 0 && frame != nullptr && frame->GetDocument() != nullptr) {
    frame->GetDocument()->SetTessarkNodeId(pending_node_id_);
    pending_node_id_ = 0;
  }
}

int VActiveFrameResource::OnFrameDestroyed(VPanedWndFrame* frame) {
  VHintWindow hint(frame, this);
  int result = Notify(kCodeFrameClosing, &hint);
  if (frame == active_frame_) {
    active_frame_ = nullptr;
    FollowPresentationMode(nullptr);
  }
  return result;
}

void VActiveFrameResource::SetActiveDataModified() {
  VValdrinViewerDoc* document = GetActiveDocument();
  if (document != nullptr) document->VDataSource::SetModified(1);
}

void VActiveFrameResource::SetSelectedData(VDataBarElement* data) {
  if (selected_ != nullptr) {
    StopObserving(selected_);
    selected_ = nullptr;
  }
  if (data == nullptr) return;
  Observe(data);
  selected_ = data;
}

int VActiveFrameResource::Update(int code, VHint* hint) {
  if (code == kCodeDestroyed && hint != nullptr && selected_ != nullptr &&
      hint->GetSender() == static_cast<VObservationNode*>(selected_)) {
    // The dying node unlinks itself from every list; only the pointer is left to clear.
    selected_ = nullptr;
    return 0;
  }
  return VObservationNode::Update(code, hint);
}

VActiveFrameResource& GetActiveFrameResource() { return g_active_frame_resource; }

std::string OpenReportFolderSpelling(const std::string& folder) {
  std::string path = plat::files::native_path(folder);
  if (path.empty()) return path;
  std::error_code error;
  const std::filesystem::path full = std::filesystem::absolute(path, error);
  if (!error) path = full.lexically_normal().string();
  if (path.size() > 1 && path.back() == '/') path.pop_back();
  return path;
}

bool AddOpenReportFolder(const std::string& folder) {
  std::string key = WithoutTrailingSeparator(folder);
  if (std::find(g_open_report_folders.begin(), g_open_report_folders.end(), key) !=
      g_open_report_folders.end()) {
    return false;
  }
  g_open_report_folders.push_back(key);
  return true;
}

bool RemoveOpenReportFolder(const std::string& folder) {
  if (folder.empty()) return false;
  std::string key = WithoutTrailingSeparator(folder);
  auto it = std::find(g_open_report_folders.begin(), g_open_report_folders.end(), key);
  if (it == g_open_report_folders.end()) return false;
  g_open_report_folders.erase(it);
  return true;
}

const std::vector<std::string>& GetOpenReportFolders() { return g_open_report_folders; }

void TimerProc(plat::Handle /*window*/, uint32_t /*message*/, uintptr_t /*id*/, uint32_t /*time*/) {
  VPanedWndFrame* frame = GetActiveFrameResource().GetActiveFrame();
  if (frame == nullptr) return;
  VValdrinViewerDoc* document = frame->GetDocument();
  if (document != nullptr) document->OnPlaybackTimer();
}
