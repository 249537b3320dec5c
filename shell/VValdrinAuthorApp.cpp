#include "shell/VValdrinAuthorApp.h"

#include "databar/VTreeDialogbar.h"
#include "fileio/VFileManager.h"
#include "foundation/VObjectStreamer.h"
#include "platform/dlg/Dialog.h"
#include "platform/files/FileSystem.h"
#include "platform/fw/CommandState.h"
#include "platform/fw/FrameWnd.h"
#include "platform/prompt/Prompt.h"
#include "platform/res/ResourceModule.h"
#include "platform/ui/Cursor.h"
#include "prefstore/VPreferences.h"
#include "realtime/VEventManager.h"
#include "realtime/VRTAnalogueLink.h"
#include "realtime/VRTKernwickConnector.h"
#include "realtime/VRTManagerCGStream.h"
#include "realtime/VRTVADProcessor.h"
#include "realtime/VRtFieldMemoryManager.h"
#include "resources/strings/ShellStrings.h"
#include "shell/ShellHelpers.h"
#include "shell/VActiveFrameResource.h"
#include "shell/VDlgRealTime.h"
#include "shell/VMainFrame.h"
#include "shell/VValdrinErrorHandler.h"
#include "shell/VValdrinViewerDoc.h"
#include "views/VValdrinTimeManager.h"

FW_DEFINE_CLASS(VValdrinAuthorApp, VValdrinApp);

VValdrinAuthorApp::VValdrinAuthorApp(std::string_view app_name) : VValdrinApp(app_name) {
  template_resource_id_ = 129;
  xml_platform_.InitialiseXMLPlatform();
  VPreferences::SetRole(VPreferences::Role::kAuthoring);
  on_command(kCmdRealTimeConnect, [this](uint32_t) { OnRealTimeConnect(); });
  on_command(kCmdRealTimeAddress, [this](uint32_t) { OnRealTimeAddress(); });
  on_command(kCmdConnectAnalogue, [this](uint32_t) { OnConnectAnalogue(); });
  on_command(kCmdHardwareAddress, [this](uint32_t) { OnKernwickAddress(); });
  AddAverageCommand();
  // The stream's rate is the server's: the program has none of its own to set.
  on_update(kCmdRealTimeFrequency, [](plat::fw::CommandState& state) { state.enable(false); });
  on_update(kCmdConnectAnalogue,
            [this](plat::fw::CommandState& state) { state.set_check(IsAnalogueConnected()); });
  AddReportCommands();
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
  // The hardware unit's link stops first; its receiver is gone before the connector, the
  // processor and the record buffer go.
  if (analogue_link_) analogue_link_->StopIfRunning();
  analogue_link_.reset();
  hardware_connector_.reset();
  analogue_processor_.reset();
  field_memory_.reset();
  analogue_connected_ = 0;
  Trace("analogue link released");
  event_manager_.reset();
  Trace("event manager released");
  file_manager_.reset();
  Trace("file manager released");
  error_handler_.reset();
  return VValdrinApp::exit_instance();
}

bool VValdrinAuthorApp::on_idle(int32_t count) {
  const bool more = VValdrinApp::on_idle(count);
  if (event_manager_) event_manager_->OnIdle();
  return more;
}

bool VValdrinAuthorApp::on_cmd_msg(uint32_t id, int32_t code, plat::fw::CommandState* state) {
  if (file_manager_ && file_manager_->on_cmd_msg(id, code, state)) return true;
  return VValdrinApp::on_cmd_msg(id, code, state);
}

namespace {

using shell::ActiveClock;

}  // namespace

void VValdrinAuthorApp::NotifyRealTimeFrame() {
  if (VValdrinTimeManager* clock = ActiveClock()) clock->NotifyRealTimeFrame(false);
}

void VValdrinAuthorApp::NotifyRealTimeFramesProcessed() {
  if (VValdrinTimeManager* clock = ActiveClock()) clock->NotifyTimeChanged(true);
}

void VValdrinAuthorApp::OnUpdateRealTimeConnect(plat::fw::CommandState& state) {
  state.enable(true);
  state.set_check(real_time_ && real_time_->IsConnected() && real_time_->IsStreaming());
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

std::optional<std::string> VValdrinAuthorApp::AskAddress(const std::string& current) {
  VDlgRealTime dialog(main_frame() != nullptr ? main_frame()->handle() : plat::kNullHandle);
  dialog.m_address = current;
  if (dialog.do_modal() != plat::dlg::kIdOk) return std::nullopt;
  return dialog.m_address;
}

void VValdrinAuthorApp::OnRealTimeAddress() {
  const std::optional<std::string> asked = AskAddress(GetRealTimeAddress());
  if (!asked || *asked == GetRealTimeAddress()) return;
  const std::string& address = *asked;
  VPreferences& preferences = VPreferences::Instance();
  preferences.real_time_ip_address = address;
  preferences.Save(kRealTimeAddressKey);
  SetRealTimeAddress(address);
  if (real_time_ && real_time_->IsConnected()) {
    real_time_->Disconnect();
    OnRealTimeConnect();
  }
}

void VValdrinAuthorApp::OnKernwickAddress() {
  const std::optional<std::string> asked = AskAddress(hardware_address_);
  if (!asked || *asked == hardware_address_) return;
  VPreferences& preferences = VPreferences::Instance();
  preferences.kernwick_ip_address = *asked;
  preferences.Save(kHardwareAddressKey);
  hardware_address_ = *asked;
}

bool VValdrinAuthorApp::IsAnalogueConnected() const {
  // The link ends by itself when the unit goes away or sends what cannot be taken.
  return analogue_connected_ != 0 && analogue_link_ && analogue_link_->IsRunning();
}

void VValdrinAuthorApp::OnConnectAnalogue() {
  if (IsAnalogueConnected()) {
    analogue_link_->Stop();
    analogue_connected_ = 0;
    return;
  }
  // A link that ended by itself is connected again.
  analogue_connected_ = 0;
  plat::prompt::FileRequest request;
  request.filter = plat::res::load_string(resources::ids::kShellCarFileFilter);
  request.flags = plat::prompt::kFileHideReadOnly;
  const plat::prompt::FileAnswer answer = plat::prompt::choose_file(request);
  // Cancelled: the person chose not to connect.
  if (!answer.confirmed) return;
  const std::string car_file = answer.path();
  if (car_file.empty() || !plat::files::file_exists(car_file)) {
    plat::prompt::message_box(resources::ids::kShellCarFileMissing, {car_file});
    return;
  }
  if (!error_handler_) error_handler_ = std::make_unique<VValdrinErrorHandler>();
  if (!field_memory_) field_memory_ = std::make_unique<VRtFieldMemoryManager>(kFieldMemorySize);
  if (!analogue_processor_) {
    analogue_processor_ = std::make_unique<VRTVADProcessor>(*error_handler_);
  }
  if (!hardware_connector_) {
    hardware_connector_ = std::make_unique<VRTKernwickConnector>(
        *field_memory_, *analogue_processor_, hardware_port_);
  }
  if (!analogue_link_) {
    analogue_link_ = std::make_unique<VRTAnalogueLink>(*hardware_connector_, *analogue_processor_,
                                                       *error_handler_);
  }
  // The CAR file only has to exist: the hardware unit describes its own channels.
  plat::ui::WaitCursor wait;
  if (analogue_link_->Start(hardware_address_)) analogue_connected_ = 1;
}

void VValdrinAuthorApp::Write(VObjectStreamer& stream) {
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

void VValdrinAuthorApp::Read(VObjectStreamer& stream) {
  VValdrinApp::Read(stream);
  uint8_t version = 0;
  stream.ReadByte(version);
  if (version != kAuthoringVersion) stream.FailUnknownVersion(version);
  if (file_manager_) {
    file_manager_->ReadState(stream);
  } else {
    VFileManager().ReadState(stream);
  }
  // The stream's state the report was saved with is kept, but an open changes no connection:
  // it asks for no address (a question in the middle of an open lets the other reports' windows
  // act on a report half read), and it neither starts, pauses nor ends a stream that the other
  // reports show. The person connects with File > Real Time.
}

void VValdrinAuthorApp::UpdateRealTimeDataBar() {
  VMainFrame* frame = GetMainFrame();
  VTreeDialogbar* bar = frame != nullptr ? frame->GetTreeDialogbar() : nullptr;
  if (bar != nullptr && bar->has_window()) bar->UpdateSource(this, nullptr, false);
}
