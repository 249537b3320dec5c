#include "shell/VReportFrame.h"

#include <vector>

#include "foundation/VObjectStreamer.h"
#include "foundation/VStreamError.h"
#include "platform/fw/MdiFrame.h"
#include "platform/fw/View.h"
#include "platform/ui/Focus.h"
#include "platform/ui/MessageQueue.h"
#include "platform/ui/Paint.h"
#include "platform/ui/Styles.h"
#include "platform/ui/Window.h"
#include "platform/ui/WindowIcon.h"
#include "shell/VActiveFrameResource.h"
#include "shell/VValdrinApp.h"
#include "shell/VValdrinViewerDoc.h"
#include "views/VPanedWnd.h"
#include "views/VReportServices.h"
#include "views/VSplitPaneView.h"
#include "views/VViewText.h"
#include "views/VVisualTarget.h"

FW_DEFINE_CREATABLE(VPanedWndFrame, plat::fw::MdiChild);

VPanedWndFrame::VPanedWndFrame() {
  on_command(VPanedWnd::kCommandMovePane, [this](uint32_t) {
    if (pane_window_) pane_window_->StartMovePane();
  });
  on_command(VPanedWnd::kCommandRemovePane, [this](uint32_t) {
    if (pane_window_) pane_window_->StartRemovePane();
  });
}

namespace {
// A report whose opening failed goes without having been in front: the report that is still in
// front stays the active one.
void KeepFrontFrameActive(VPanedWndFrame& going) {
  VActiveFrameResource& tracker = GetActiveFrameResource();
  auto* front = going.mdi_frame() != nullptr
                    ? dynamic_cast<VPanedWndFrame*>(going.mdi_frame()->active_child())
                    : nullptr;
  if (tracker.GetActiveFrame() == nullptr && front != nullptr && front != &going) {
    tracker.SetActiveFrame(front);
  }
  // With the last report gone no pane's commands stay in the menu bar.
  if (tracker.GetActiveFrame() == nullptr) VReportServices::Get().SetViewMenu(-1);
}
}  // namespace

VPanedWndFrame::~VPanedWndFrame() {
  // The panes go first: the focus they give back on the way must not make this frame active.
  closing_ = true;
  pane_window_.reset();
  // A frame object that goes without its window having announced it leaves no dangling active
  // frame behind.
  VActiveFrameResource& tracker = GetActiveFrameResource();
  if (tracker.GetActiveFrame() == this) tracker.OnFrameDestroyed(this);
  KeepFrontFrameActive(*this);
}

void VPanedWndFrame::SetDocument(VValdrinViewerDoc* document) {
  document_ = document;
  GetActiveFrameResource().SetActiveFrame(this);
}

void VPanedWndFrame::ForgetDocument(VValdrinViewerDoc* document) {
  if (document_ == document) document_ = nullptr;
}

VValdrinTimeManager* VPanedWndFrame::GetTimeManager() const {
  return document_ != nullptr ? document_->GetTimeManager() : nullptr;
}

plat::fw::Document* VPanedWndFrame::active_document() const { return document_; }

void VPanedWndFrame::activate_frame(int32_t show) {
  // The report's caption shows the program's icon.
  if (VValdrinApp* app = VValdrinApp::GetApp(); app != nullptr && app->GetIcon().is_valid())
    plat::ui::set_window_icon(handle(), &app->GetIcon(), false);
  MdiChild::activate_frame(show == -1 ? plat::ui::sw::kShowMaximized : show);
}

plat::Handle VPanedWndFrame::client_window() const {
  if (pane_window_ && pane_window_->has_window()) return pane_window_->handle();
  return MdiChild::client_window();
}

bool VPanedWndFrame::on_create_client(plat::fw::CreateContext* context) {
  if (context != nullptr) document_ = dynamic_cast<VValdrinViewerDoc*>(context->document);
  pane_window_ = std::make_unique<VPanedWnd>();
  pane_window_->SetLayout("1:");
  if (!pane_window_->Create(handle(), plat::ui::ws::kChild | plat::ui::ws::kVisible,
                            plat::fw::kIdPaneFirst)) {
    pane_window_.reset();
    return true;
  }
  // The report's first view is a rich-text view; a view that cannot be made leaves the pane
  // empty, and the frame is made all the same.
  plat::fw::CreateContext first;
  if (context != nullptr) first = *context;
  first.view_class = &VViewText::kClass;
  if (plat::fw::View* view = CreateView(VViewText::kClass, &first)) {
    pane_window_->SetViewInPane(view, 0);
    set_active_view(view, false);
  }
  return true;
}

plat::fw::View* VPanedWndFrame::CreateView(const plat::fw::RuntimeClass& view_class,
                                           const plat::fw::CreateContext* context) {
  if (!pane_window_ || !pane_window_->has_window()) return nullptr;
  plat::fw::CreateContext made;
  if (context != nullptr) {
    made = *context;
  } else {
    plat::fw::View* active = active_view();
    made.document = active != nullptr ? active->document() : document_;
    if (made.document == nullptr) made.document = document_;
    made.doc_template = made.document != nullptr ? made.document->doc_template() : nullptr;
  }
  made.view_class = &view_class;
  // The view's window is a child of the pane window with id 0; a failed window leaves no view.
  plat::fw::View* view = create_view(made, 0, pane_window_->handle());
  if (view == nullptr) return nullptr;
  if (!CreateViewWindow(view, &made)) {
    destroy_view(view);
    return nullptr;
  }
  if (document_ != nullptr) document_->OnChangedViewList();
  return view;
}

bool VPanedWndFrame::CreateViewWindow(plat::fw::View* view, const plat::fw::CreateContext*) {
  if (view == nullptr || !view->has_window()) return false;
  view->send(plat::fw::fwmsg::kInitialUpdate);
  return true;
}

bool VPanedWndFrame::AddView(plat::fw::View* view) {
  if (view == nullptr || !pane_window_) return false;
  if (pane_window_->ContainsView(view)) return true;
  if (VSplitPaneBase* pane =
          pane_window_->GetRoot() != nullptr
              ? pane_window_->GetRoot()->FindPaneByViewClass(view->runtime_class())
              : nullptr) {
    auto* shown = dynamic_cast<VVisualTarget*>(pane->GetView());
    if (shown == nullptr || !shown->IsLocked()) {
      set_active_view(view, true);
      pane->DestroyViews();
      pane->AddView(view);
      ReleaseClosedViews();
      pane->Layout();
      plat::ui::invalidate_rect(pane_window_->handle(), nullptr, false);
      return true;
    }
  }
  auto pane = std::make_unique<VSplitPaneView>();
  pane->AddView(view);
  if (!pane_window_->AddPaneWithView(std::move(pane))) {
    view->destroy();
    ReleaseClosedViews();
    return false;
  }
  if (VSplitPaneBase* root = pane_window_->GetRoot()) root->Layout();
  return true;
}

bool VPanedWndFrame::VisualiseData(VDataBarElement* data, int32_t kind) {
  if (document_ == nullptr) return false;
  for (plat::fw::View* view : std::vector<plat::fw::View*>(document_->views())) {
    auto* target = dynamic_cast<VVisualTarget*>(view);
    if (target == nullptr || !target->CanAcceptDrop(data, kind)) continue;
    target->DropAsEdit(data);
    TakeDataInto(*view);
    return true;
  }
  const plat::fw::RuntimeClass* view_class = VVisualTarget::GetViewClassByKind(kind);
  if (view_class == nullptr) return false;
  plat::fw::View* view = CreateView(*view_class);
  if (view == nullptr || !AddView(view)) return false;
  if (auto* target = dynamic_cast<VVisualTarget*>(view)) target->DropAsEdit(data);
  TakeDataInto(*view);
  return true;
}

void VPanedWndFrame::TakeDataInto(plat::fw::View& view) {
  if (!view.has_window()) return;
  // The pane that shows the data is the one the person works in next: it becomes the frame's
  // active pane, as a click into it makes it, so that the menu bar's commands (its own, and the
  // report's through it) reach it, and it takes the keyboard.
  set_active_view(&view, true);
  plat::ui::set_focus(view.handle());
}

VSplitPaneBase* VPanedWndFrame::FindPaneByViewClass(
    const plat::fw::RuntimeClass& view_class) const {
  if (!pane_window_ || pane_window_->GetRoot() == nullptr) return nullptr;
  return pane_window_->GetRoot()->FindPaneByViewClass(view_class);
}

void VPanedWndFrame::RemoveViewPane(plat::fw::View* view) {
  if (!pane_window_ || view == nullptr || !view->has_window()) return;
  pane_window_->RemoveViewPane(view->handle(), true);
  ReleaseClosedViews();
}

void VPanedWndFrame::ReleaseClosedViews() {
  std::vector<plat::fw::View*> closed;
  for (const auto& view : views()) {
    if (!view->has_window()) closed.push_back(view.get());
  }
  if (closed.empty()) return;
  for (plat::fw::View* view : closed) destroy_view(view);
  if (active_view() == nullptr && !views().empty()) set_active_view(views().front().get(), false);
  if (document_ != nullptr) document_->OnChangedViewList();
}

void VPanedWndFrame::ShowUnplacedViews() {
  if (!pane_window_ || pane_window_->GetRoot() == nullptr) return;
  std::vector<plat::fw::View*> unplaced;
  for (const auto& view : views()) {
    if (view->has_window() && !pane_window_->ContainsView(view.get()))
      unplaced.push_back(view.get());
  }
  for (plat::fw::View* view : unplaced) {
    // An earlier one may have replaced it already.
    if (view->has_window() && !pane_window_->ContainsView(view)) AddView(view);
  }
}

void VPanedWndFrame::WriteLayout(VObjectStreamer& stream) {
  stream.WriteByte(kLayoutVersion);
  if (pane_window_) {
    pane_window_->Write(stream);
  } else {
    VPanedWnd empty;
    empty.Write(stream);
  }
}

void VPanedWndFrame::ReadLayout(VObjectStreamer& stream) {
  uint8_t version = 0;
  stream.ReadByte(version);
  if (version != kLayoutVersion) stream.FailUnknownVersion(version);
  if (pane_window_) {
    pane_window_->Read(stream);
    ReleaseClosedViews();
  } else {
    VPanedWnd scratch;
    scratch.Read(stream);
  }
}

plat::ui::LResult VPanedWndFrame::window_proc(uint32_t message, plat::ui::WParam wparam,
                                              plat::ui::LParam lparam) {
  switch (message) {
    case plat::ui::msg::kCreate:
      plat::ui::post_message(handle(), plat::ui::msg::kSetFocus, 0, 0);
      break;
    case plat::ui::msg::kSetFocus:
      // A frame whose window is going never becomes the active report frame again.
      if (!closing_) GetActiveFrameResource().SetActiveFrame(this);
      break;
    case plat::ui::msg::kDestroy:
      closing_ = true;
      GetActiveFrameResource().OnFrameDestroyed(this);
      KeepFrontFrameActive(*this);
      break;
    case VPanedWnd::kRemoveViewPaneMessage:
      if (pane_window_) {
        pane_window_->RemoveViewPane(static_cast<plat::Handle>(wparam), true);
        ReleaseClosedViews();
      }
      return 0;
    default:
      break;
  }
  return MdiChild::window_proc(message, wparam, lparam);
}
