#include "realtime/VRTManagerCGStream.h"

#include <string>

#include "platform/prompt/Prompt.h"
#include "platform/ui/Cursor.h"
#include "realtime/IRealTimeApplication.h"
#include "realtime/RealTimeEvents.h"
#include "realtime/VCGStreamClient.h"
#include "realtime/VEventManager.h"
#include "realtime/VRTTreeBuilder.h"
#include "resources/strings/RealtimeStrings.h"

namespace {

// Stream info, subject info, frame info, labelled reconstructions, global segments.
QuelmCGStream::VObjectEnums RequestedKinds() { return QuelmCGStream::VObjectEnums{1, 2, 5, 6, 9}; }

}  // namespace

VRTManagerCGStream::VRTEventHandler::VRTEventHandler(VRTManagerCGStream& owner,
                                                     VEventManager& events)
    : owner_(owner) {
  events.Register(this, VConnectionEvent());
  events.Register(this, VStaticObjectsEvent());
  events.Register(this, VDynamicObjectsEvent());
}

VRTManagerCGStream::VRTEventHandler::~VRTEventHandler() {
  if (GetManager() != nullptr) GetManager()->Unregister(this);
}

void VRTManagerCGStream::VRTEventHandler::HandleEvent(IEvent& event) {
  if (auto* connection = dynamic_cast<VConnectionEvent*>(&event)) {
    owner_.SetConnected(connection->IsConnected());
  } else if (dynamic_cast<VStaticObjectsEvent*>(&event) != nullptr) {
    owner_.OnStaticObjects();
  } else if (dynamic_cast<VDynamicObjectsEvent*>(&event) != nullptr) {
    owner_.OnDynamicObjects();
  }
}

VRTManagerCGStream::VRTManagerCGStream(IRealTimeApplication* application)
    : application_(application) {
  events_ = application_ != nullptr ? application_->GetEventManager() : nullptr;
  if (events_ == nullptr) return;
  client_ = std::make_unique<VCGStreamClient>(*events_, kMaxQueuedFrames, RequestedKinds());
  handler_ = std::make_unique<VRTEventHandler>(*this, *events_);
}

VRTManagerCGStream::~VRTManagerCGStream() {
  if (client_) client_->Stop();
  handler_.reset();
  tree_builder_.reset();
  client_.reset();
}

void VRTManagerCGStream::Connect(const std::string& host) {
  address_ = host;
  requested_ = true;
  plat::ui::WaitCursor wait;
  if (!client_) return;
  // A connection still being made, or up, ends at the person's request: its end says nothing.
  const VCGStreamClient::EStatus status = client_->GetStatus();
  if (status == VCGStreamClient::EStatus::kConnecting ||
      status == VCGStreamClient::EStatus::kStreaming) {
    disconnect_requested_ = true;
  }
  client_->SetHostAndStart(host);
}

void VRTManagerCGStream::Disconnect() {
  requested_ = false;
  plat::ui::WaitCursor wait;
  if (!client_) return;
  disconnect_requested_ = true;
  client_->Stop();
  // The client's worker has ended: the connection is down now, not only once its event is
  // handled, so that a Connect right after this one connects instead of pausing.
  connected_ = false;
  streaming_ = false;
}

void VRTManagerCGStream::PauseStream() {
  if (client_) client_->SetPaused(true);
  streaming_ = false;
}

void VRTManagerCGStream::ResumeStream() {
  if (client_) client_->SetPaused(false);
  streaming_ = true;
}

void VRTManagerCGStream::SetConnected(bool connected) {
  if (!connected) {
    if (disconnect_requested_) {
      disconnect_requested_ = false;
    } else if (client_ && client_->GetStatus() == VCGStreamClient::EStatus::kConnectFailed) {
      // Never connected: the person is told where the program tried to connect.
      plat::prompt::message_box(resources::ids::kRealTimeCannotConnect,
                                {address_, std::to_string(client_->GetPort())}, plat::prompt::kOk,
                                plat::prompt::kIconWarning);
    } else {
      plat::prompt::message_box(resources::ids::kRealTimeConnectionLost, plat::prompt::kOk);
    }
  }
  connected_ = connected;
  streaming_ = connected;
}

void VRTManagerCGStream::OnStaticObjects() {
  if (!client_ || !client_->HasStaticObjects()) return;
  std::shared_ptr<VCGStaticObjects> description = client_->PopStaticObjects();
  if (!description) return;
  // Frames that came before the new description belong to the old tree.
  client_->ClearDynamicObjects();
  auto builder = std::make_unique<VRTTreeBuilder>(*application_, *description);
  tree_builder_ = std::move(builder);
  application_->LockDataBarDrawing(true);
  application_->UpdateRealTimeDataBar();
  application_->LockDataBarDrawing(false);
  // Releasing the description hands its objects back to the client's pool.
}

void VRTManagerCGStream::OnDynamicObjects() {
  if (!client_) return;
  if (!tree_builder_) {
    // No live objects to write into yet.
    client_->ClearDynamicObjects();
    return;
  }
  for (int i = 0; i < kFramesPerEvent && client_->HasDynamicObjects(); ++i) {
    std::shared_ptr<VCGDynamicObjects> frame = client_->PopDynamicObjects();
    if (!frame) break;
    tree_builder_->BeginFrame();
    tree_builder_->ApplyFrame(*frame);
    application_->NotifyRealTimeFrame();
  }
  application_->NotifyRealTimeFramesProcessed();
}
