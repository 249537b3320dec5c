#include "shell/VReportFrame.h"

#include "platform/ui/MessageQueue.h"
#include "platform/ui/Window.h"
#include "shell/VActiveFrameResource.h"
#include "shell/VValdrinViewerDoc.h"

FW_DEFINE_CREATABLE(VPanedWndFrame, plat::fw::MdiChild);

VPanedWndFrame::VPanedWndFrame() = default;

VPanedWndFrame::~VPanedWndFrame() {
  // A frame object that goes without its window having announced it leaves no dangling active
  // frame behind.
  VActiveFrameResource &tracker = GetActiveFrameResource();
  if (tracker.GetActiveFrame() == this) tracker.OnFrameDestroyed(this);
}

void VPanedWndFrame::SetDocument(VValdrinViewerDoc *document) {
  document_ = document;
  GetActiveFrameResource().SetActiveFrame(this);
}

void VPanedWndFrame::ForgetDocument(VValdrinViewerDoc *document) {
  if (document_ == document) document_ = nullptr;
}

plat::fw::Document *VPanedWndFrame::active_document() const { return document_; }

void VPanedWndFrame::activate_frame(int32_t show) {
  MdiChild::activate_frame(show == -1 ? plat::ui::sw::kShowMaximized : show);
}

bool VPanedWndFrame::on_create_client(plat::fw::CreateContext *context) {
  if (context != nullptr) document_ = dynamic_cast<VValdrinViewerDoc *>(context->document);
  // A view that cannot be made leaves the frame without one; the frame is made all the same.
  MdiChild::on_create_client(context);
  return true;
}

plat::ui::LResult VPanedWndFrame::window_proc(uint32_t message, plat::ui::WParam wparam,
                                              plat::ui::LParam lparam) {
  switch (message) {
    case plat::ui::msg::kCreate:
      plat::ui::post_message(handle(), plat::ui::msg::kSetFocus, 0, 0);
      break;
    case plat::ui::msg::kSetFocus:
      GetActiveFrameResource().SetActiveFrame(this);
      break;
    case plat::ui::msg::kDestroy:
      GetActiveFrameResource().OnFrameDestroyed(this);
      break;
    default:
      break;
  }
  return MdiChild::window_proc(message, wparam, lparam);
}
