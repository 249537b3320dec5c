#include "shell/VValdrinAuthorApp.h"

#include "databar/VTreeDialogbar.h"
#include "shell/VMainFrame.h"

#include "fileio/VFileManager.h"
#include "foundation/VObjectStreamer.h"
#include "platform/fw/CommandState.h"
#include "platform/fw/FrameWnd.h"
#include "platform/prompt/Prompt.h"
#include "prefs/store/VPreferences.h"
#include "realtime/VEventManager.h"
#include "realtime/VRTManagerCGStream.h"
#include "resources/strings/ShellStrings.h"
#include "shell/VActiveFrameResource.h"
#include "shell/VValdrinTimeManager.h"
#include "shell/VValdrinViewerDoc.h"

FW_DEFINE_CLASS(VValdrinAuthorApp, VValdrinApp);

VValdrinAuthorApp::VValdrinAuthorApp(std::string_view app_name) : VValdrinApp(app_name) {
  template_resource_id_ = 129;
  xml_platform_.InitialiseXMLPlatform();
  VPreferences::SetRole(VPreferences::Role::kAuthoring);
  on_command(kCmdRealTimeConnect, [this](uint32_t) { OnRealTimeConnect(); });
  on_command(kCmdRealTimeAddress, [this](uint32_t) { OnRealTimeAddress(); });
  on_command(kCmdRealTimeFrequency, [](uint32_t) {});
  on_update(kCmdConnectAnalogue,
            [this](plat::fw::CommandState &state) { state.set_check(analogue_connected_ != 0); });
}

VValdrinAuthorApp::~VValdrinAuthorApp() = default;

bool VValdrinAuthorApp::init_instance() {
  file_manager_ = std::make_unique<VFileManager>();
  Trace("file manager");
  const bool started = VValdrinApp::init_instance();
  // Made also after a failed start, so that the exit step finds what it expects.
  plat::Handle main_window = main_frame() != nullptr ? main_frame()->handle() : plat::kNullHandle;
  event_manager_ = std::make_unique<VEventManager>();
  if (main_window != plat::kNullHandle) event_manager_->SetMainWindow(main_window);
  Trace("event manager");
  hardware_address_ = VPreferences::Instance().kernwick_ip_address;
  Trace("hardware address");
  real_time_ = std::make_unique<VRTManagerCGStream>(this);
  Trace("real-time manager");
  return started;
}

int32_t VValdrinAuthorApp::exit_instance() {
  real_time_.reset();
  Trace("real-time manager released");
  event_manager_.reset();
  Trace("event manager released");
  file_manager_.reset();
  Trace("file manager released");
  return VValdrinApp::exit_instance();
}

bool VValdrinAuthorApp::on_idle(int32_t count) {
  const bool more = VValdrinApp::on_idle(count);
  if (event_manager_) event_manager_->OnIdle();
  return more;
}

bool VValdrinAuthorApp::on_cmd_msg(uint32_t id, int32_t code, plat::fw::CommandState *state) {
  if (file_manager_ && file_manager_->on_cmd_msg(id, code, state)) return true;
  return VValdrinApp::on_cmd_msg(id, code, state);
}

namespace {

VValdrinTimeManager *ActiveClock() {
  VValdrinViewerDoc *document = GetActiveFrameResource().GetActiveDocument();
  return document != nullptr ? document->GetTimeManager() : nullptr;
}

}  // namespace

void VValdrinAuthorApp::NotifyRealTimeFrame() {
  if (VValdrinTimeManager *clock = ActiveClock()) clock->NotifyRealTimeFrame(false);
}

void VValdrinAuthorApp::NotifyRealTimeFramesProcessed() {
  if (VValdrinTimeManager *clock = ActiveClock()) clock->NotifyTimeChanged(true);
}

void VValdrinAuthorApp::OnUpdateRealTimeConnect(plat::fw::CommandState &state) {
  state.enable(true);
  state.set_check(real_time_ && real_time_->IsConnected() && real_time_->IsPaused());
}

void VValdrinAuthorApp::OnRealTimeConnect() {
  if (!real_time_) real_time_ = std::make_unique<VRTManagerCGStream>(this);
  if (!real_time_->IsConnected()) {
    real_time_->Connect(GetRealTimeAddress());
    return;
  }
  if (real_time_->IsPaused()) {
    real_time_->ResumeStream();
  } else {
    real_time_->PauseStream();
  }
}

void VValdrinAuthorApp::OnRealTimeAddress() {
  const std::string edit = std::to_string(resources::ids::kRealTimeAddressEditControl);
  plat::prompt::FieldMap fields{{edit, GetRealTimeAddress()}};
  if (plat::prompt::run_dialog(resources::ids::kDialogRealTimeAddress, &fields) !=
      plat::prompt::kDialogOk) {
    return;
  }
  const std::string address = fields.get(edit).value_or(GetRealTimeAddress());
  if (address == GetRealTimeAddress()) return;
  VPreferences &preferences = VPreferences::Instance();
  preferences.real_time_ip_address = address;
  preferences.Save(kRealTimeAddressKey);
  SetRealTimeAddress(address);
  if (real_time_ && real_time_->IsConnected()) {
    real_time_->Disconnect();
    OnRealTimeConnect();
  }
}

void VValdrinAuthorApp::Write(VObjectStreamer &stream) {
  stored_connected_ = real_time_ && real_time_->IsConnected();
  stored_paused_ = real_time_ && real_time_->IsPaused();
  VValdrinApp::Write(stream);
  stream.WriteByte(kAuthoringVersion);
  if (file_manager_) {
    file_manager_->WriteState(stream);
  } else {
    stream.WriteByte(VFileManager::kStateVersion);
  }
}

void VValdrinAuthorApp::Read(VObjectStreamer &stream) {
  VValdrinApp::Read(stream);
  uint8_t version = 0;
  stream.ReadByte(version);
  if (version != kAuthoringVersion) stream.FailUnknownVersion(version);
  if (file_manager_) {
    file_manager_->ReadState(stream);
  } else {
    VFileManager().ReadState(stream);
  }
  // The connection follows the report.
  const bool connected = real_time_ && real_time_->IsConnected();
  if (stored_connected_ != connected) {
    OnRealTimeAddress();
    OnRealTimeConnect();
  }
  if (real_time_ && real_time_->IsConnected() && real_time_->IsPaused() && !stored_paused_) {
    OnRealTimeConnect();
  }
}

void VValdrinAuthorApp::UpdateRealTimeDataBar() {
  VMainFrame *frame = GetMainFrame();
  VTreeDialogbar *bar = frame != nullptr ? frame->GetTreeDialogbar() : nullptr;
  if (bar != nullptr && bar->has_window()) bar->UpdateSource(this, nullptr, false);
}
