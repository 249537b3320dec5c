/*
 * Gives a report pane its shared behaviour around a tree of visuals: mouse input goes to the root
 * visual, and the bits it returns drive repainting, mouse capture, cursors and the context menu.
 * To learn whether a user's action changed the report, the code writes the view's record to memory
 * before and after the action and marks the report modified when the two differ. Clicks, drags and
 * drops share this comparison, and it is skipped while the report is already marked. The rest
 * handles the property tip, the lock and title commands, and the choice of a view class for a
 * kind.
 */
#include "views/VVisualTarget.h"

#include <iterator>
#include <map>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include "datamodel/VDataModelServices.h"
#include "datamodel/VEventContext.h"
#include "datamodel/VString.h"
#include "datamodel/VVisual.h"
#include "foundation/IStreamDocument.h"
#include "foundation/IStreamView.h"
#include "foundation/VObjectStreamerIOStream.h"
#include "foundation/VStreamError.h"
#include "platform/fw/RuntimeClass.h"
#include "platform/fw/View.h"
#include "platform/fw/Wnd.h"
#include "platform/menu/Menu.h"
#include "platform/menu/MenuFlags.h"
#include "platform/prompt/Requests.h"
#include "platform/res/ResourceModule.h"
#include "platform/ui/Cursor.h"
#include "platform/ui/Focus.h"
#include "platform/ui/Message.h"
#include "platform/ui/MessageQueue.h"
#include "platform/ui/Paint.h"
#include "platform/ui/Window.h"
#include "prefs/dialogs/VDlgEnterText.h"
#include "views/IReportDocument.h"
#include "views/VDlgProperties.h"
#include "views/VMenu.h"
#include "views/VRichEditView.h"

namespace {

// The view classes by kind bit.
struct KindClass {
  int32_t kind;
  // Must equal the name the class is registered under, because GetViewClassByKind looks it up as
  // text; a renamed class needs its entry changed too.
  const char* class_name;
};
constexpr KindClass kKindClasses[] = {
    {VVisualTarget::kKindWorkspace, "VViewWorkspace"},
    {VVisualTarget::kKindGraph, "VViewGraph"},
    {VVisualTarget::kKindTimebar, "VViewTimebar"},
    {VVisualTarget::kKindMovie, "VViewVideo"},
    {VVisualTarget::kKindHtml, "VHtmlView"},
    {VVisualTarget::kKindRichText, "VRichEditView"},
};

// One cursor per cursor bit, shared by every view and kept for the life of the program.
plat::ui::CursorHandle TargetCursor(size_t slot) {
  static plat::ui::CursorHandle cache[std::size(VVisualTarget::kCursorResources)] = {};
  // Zero means not loaded yet, so a cursor that failed to load is tried again on the next call.
  if (cache[slot] == 0) cache[slot] = plat::ui::load_cursor(VVisualTarget::kCursorResources[slot]);
  return cache[slot];
}

plat::Handle WindowOf(VVisualTarget& target) {
  plat::fw::Wnd* window = target.GetWnd();
  return window != nullptr ? window->handle() : plat::kNullHandle;
}

// The report whose layout holds the view; null for a view outside a report.
IReportDocument* ReportOfTarget(VVisualTarget& target) {
  auto* view = dynamic_cast<plat::fw::View*>(target.GetWnd());
  return view != nullptr ? dynamic_cast<IReportDocument*>(view->document()) : nullptr;
}

// The report as an image of a view's record sees it: the record finds the report's data as it
// does when the report is saved, and its file names stay as they are, so that taking the image
// copies nothing into the report folder.
class EditImageDocument : public IStreamDocument {
 public:
  // The report is borrowed, not owned, and has to outlive this object; StoredImage keeps both
  // within one call.
  explicit EditImageDocument(IStreamDocument* report) : report_(report) {}
  void UpdateAllViewsAndTimeBar() override {}
  std::vector<IStreamView*> GetViews() override { return {}; }
  IStreamView* CreateView(const std::string&) override { return nullptr; }
  void DestroyView(IStreamView*) override {}
  VDataBarElement* FindReferencedElement(const std::string& reference) override {
    return report_ != nullptr ? report_->FindReferencedElement(reference) : nullptr;
  }
  VDataBarElement* FindTrialHolding(VDataBarElement* element) override {
    return report_ != nullptr ? report_->FindTrialHolding(element) : nullptr;
  }

 private:
  IStreamDocument* report_;
};

}  // namespace

VVisualTarget::VVisualTarget(int32_t kind) : tip_(std::make_unique<VDlgProperties>()), kind_(kind) {
  tip_->Create();
}

VVisualTarget::~VVisualTarget() { tip_.reset(); }

int VVisualTarget::Update(int code, VHint*) {
  if (code == kCodeRedraw) {
    Refresh();
  } else if (code == kCodeUpdateNow) {
    const plat::Handle window = WindowOf(*this);
    // While this window holds the mouse capture the forced repaint is skipped; during a drag,
    // ApplyMouseResult repaints when the root visual asks for it.
    if (plat::ui::is_window(window) && plat::ui::capture_window() != window) {
      plat::ui::update_window(window);
    }
  }
  return 0;
}

bool VVisualTarget::CanAcceptDrop(VDataBarElement*, int32_t) { return false; }
void VVisualTarget::DropData(VDataBarElement*) {}
void VVisualTarget::AddTargetMenuItems(plat::menu::Menu&) {}

// The text comes from the root visual, and SetText returns the size the tip needs for it. The tip
// is placed at the cursor, and hidden when its text is empty.
void VVisualTarget::ShowPropertyTip() {
  VVisual* root = GetRootVisual();
  if (root == nullptr || !tip_->has_window()) return;
  VString text;
  root->GetProperty(kPropertyInfoText, text);
  const plat::Size size = tip_->SetText(text.GetText());

  plat::Point at = plat::ui::cursor_pos();
  const plat::Rect desktop = plat::ui::desktop_rect();
  // Shifts the tip left, and below up, so that it ends at the desktop's edge: with the edge at
  // 1920, a tip 200 wide and the cursor at 1800, it starts at 1720.
  if (at.x + size.cx > desktop.right) at.x = desktop.right - size.cx;
  if (at.y + size.cy > desktop.bottom) at.y = desktop.bottom - size.cy;
  plat::ui::set_window_pos(tip_->handle(), plat::kNullHandle,
                           plat::Rect{at.x, at.y, at.x + size.cx, at.y + size.cy},
                           plat::ui::swp::kNoZOrder);
  plat::ui::show_window(tip_->handle(),
                        tip_->GetText().empty() ? plat::ui::sw::kHide : plat::ui::sw::kShow);
}

void VVisualTarget::HidePropertyTip() {
  if (tip_->has_window()) plat::ui::show_window(tip_->handle(), plat::ui::sw::kHide);
}

// Double clicks and the right button's release run whole inside RunEdit. A left press is compared
// across several calls instead: BeginPress before the root sees the press, TrackPress on moves,
// EndPress after the root has handled the release, so that what the release changes is counted.
void VVisualTarget::HandleMouse(int32_t kind, uint32_t key_flags, int32_t x, int32_t y) {
  VVisual* root = GetRootVisual();
  if (root == nullptr) return;
  if (kind == VVisual::kMouseLeftDown || kind == VVisual::kMouseRightDown) {
    ShowEventContextsInTimeBar(*root);
  }
  // A click that only selects is no edit; a drag (a graph, a label, a ruler moved), a double
  // click (a property dialog) and the context menu's commands are.
  switch (kind) {
    case VVisual::kMouseLeftDown:
      BeginPress(x, y);
      break;
    case VVisual::kMouseMove:
      TrackPress(x, y);
      break;
    case VVisual::kMouseLeftDoubleClick:
    case VVisual::kMouseRightDoubleClick:
    case VVisual::kMouseRightUp:
      RunEdit([&] {
        const uint32_t result = root->OnMouse(kind, key_flags, x, y);
        ApplyMouseResult(result);
        // The menu opens when the root visual leaves the release unhandled. It runs inside the
        // edit, so the command chosen there is part of the comparison.
        if (kind == VVisual::kMouseRightUp && (result & VVisual::kMouseHandled) == 0) {
          ShowContextMenu(*root, x, y);
        }
        return true;
      });
      return;
    default:
      break;
  }
  // The root's handler may destroy this view. The weak pointer then expires, and no member may be
  // touched after the call.
  const std::weak_ptr<bool> alive = alive_;
  const uint32_t result = root->OnMouse(kind, key_flags, x, y);
  if (alive.expired()) return;
  ApplyMouseResult(result);
  if (kind == VVisual::kMouseLeftUp) EndPress();
}

void VVisualTarget::BeginPress(int32_t x, int32_t y) {
  press_image_.reset();
  // Taken before the root visual sees the press, so changes made by the press itself show up if a
  // drag follows. A null image means there is nothing to compare, and the later steps do nothing.
  if (NeedsEditImage()) press_image_ = std::make_unique<std::string>(StoredImage());
  press_point_ = {x, y};
  dragged_ = false;
}

void VVisualTarget::TrackPress(int32_t x, int32_t y) {
  if (press_image_ == nullptr) return;
  const int32_t dx = x - press_point_.x;
  const int32_t dy = y - press_point_.y;
  // Compares squared distances, which saves a root: a move of 3 by 4 gives 25. Once set, the flag
  // stays for the whole press, even if the mouse returns to where it started.
  if (dx * dx + dy * dy >= kDragDistance) dragged_ = true;
}

void VVisualTarget::EndPress() {
  // Moving the image out ends the press, so later moves without a button return early in
  // TrackPress.
  const std::unique_ptr<std::string> before = std::move(press_image_);
  if (before != nullptr && dragged_) MarkReportIfChanged(*before);
  dragged_ = false;
}

// Runs the edit and marks the report if the view's record changed. The edit's own result is passed
// back and plays no part in that decision. The edit may destroy the view, hence the check before
// the second image.
bool VVisualTarget::RunEdit(const std::function<bool()>& edit) {
  if (!NeedsEditImage()) return edit();
  const std::string before = StoredImage();
  const std::weak_ptr<bool> alive = alive_;
  const bool result = edit();
  if (!alive.expired()) MarkReportIfChanged(before);
  return result;
}

void VVisualTarget::DropAsEdit(VDataBarElement* data) {
  RunEdit([&] {
    DropData(data);
    return true;
  });
}

std::string VVisualTarget::StoredImage() {
  auto* stored = dynamic_cast<IStreamView*>(this);
  IReportDocument* report = ReportOfTarget(*this);
  // Without a stored view or a report the image is empty both times, so the comparison finds no
  // change.
  if (stored == nullptr || report == nullptr) return {};
  EditImageDocument document(report);
  std::ostringstream out;
  try {
    VObjectStreamerIOStream writer(out, &document, nullptr, 0, std::string());
    writer.WriteString(stored->GetWindowTitle());
    // Title and lock state are written beside the view's own record, so changing either of them
    // counts as an edit.
    writer.WriteBool(stored->IsViewLocked());
    if (IViewStreaming* own = stored->GetStreaming()) own->Write(writer);
    writer.Flush();
  } catch (const VStreamError&) {
    // A record that cannot be written now is compared as far as it went.
  }
  return out.str();
}

bool VVisualTarget::NeedsEditImage() {
  IReportDocument* report = ReportOfTarget(*this);
  // An unmodified report is the one case where the images matter; once it is marked, their cost is
  // saved.
  return report != nullptr && report->GetModified() == 0;
}

void VVisualTarget::MarkReportIfChanged(const std::string& before) {
  IReportDocument* report = ReportOfTarget(*this);
  // Checked again because the edit itself may have marked the report. The flag is set here but not
  // cleared, even if an edit restores an earlier state.
  if (report == nullptr || report->GetModified() != 0) return;
  if (StoredImage() != before) report->SetModified(1);
}

void VVisualTarget::ShowEventContextsInTimeBar(VVisual& root) {
  std::vector<std::string> names;
  root.CollectProperties(kPropertyEventContexts, names);
  for (const std::string& name : names) {
    VDataBarElement* found = VDataModelServices::Get().FindApplicationData(name);
    // Names that find nothing, or find an element of another type, are skipped.
    if (auto* context = dynamic_cast<VEventContext*>(found)) context->ShowInTimeBar();
  }
}

void VVisualTarget::ApplyMouseResult(uint32_t result) {
  const plat::Handle window = WindowOf(*this);
  if ((result & VVisual::kMouseUpdateNow) != 0 && window != plat::kNullHandle) {
    plat::ui::update_window(window);
  }
  if ((result & VVisual::kMouseCapture) != 0 && window != plat::kNullHandle) {
    plat::ui::set_capture(window);
  }
  // Comes after the capture step, so a result with both bits set ends with the capture released.
  if ((result & VVisual::kMouseReleaseCapture) != 0) plat::ui::release_capture();
  // Each cursor bit in turn; the last one set stays.
  for (size_t slot = 0; slot < std::size(kCursorBits); ++slot) {
    if ((result & kCursorBits[slot]) == 0) continue;
    if (const plat::ui::CursorHandle cursor = TargetCursor(slot)) plat::ui::set_cursor(cursor);
  }
}

void VVisualTarget::ShowContextMenu(VVisual& root, int32_t x, int32_t y) {
  std::unique_ptr<plat::menu::Menu> menu;
  const int32_t index = GetContextMenuIndex();
  if (index >= 0) {
    // The view's submenu, detached from the loaded resource.
    if (std::unique_ptr<plat::menu::Menu> loaded = plat::menu::Menu::load(kContextMenuResource)) {
      if (std::optional<plat::menu::MenuItem> item =
              loaded->take(static_cast<uint32_t>(index), plat::menu::kByPosition)) {
        menu = std::move(item->sub_menu);
      }
    }
  }
  // An empty menu stands in when the view has no menu index or the resource gives no submenu, so
  // the root's and the view's own items still have a place to go.
  if (!menu) menu = std::make_unique<plat::menu::Menu>();

  root.AddContextMenuItems(*menu, x, y);
  AddTargetMenuItems(*menu);

  const plat::Handle window = WindowOf(*this);
  const plat::Point screen = window != plat::kNullHandle
                                 ? plat::ui::client_to_screen(window, plat::Point{x, y})
                                 : plat::Point{x, y};
  const uint32_t command =
      VMenu(*menu).TrackPopupMenu(plat::prompt::kPopupRightButton, screen.x, screen.y);
  // The chosen command goes through the view's own command routing.
  if (command != 0 && plat::ui::is_window(window)) {
    // Sent rather than posted: the command finishes before this returns, inside the RunEdit that
    // HandleMouse started, so its changes are in the second image.
    plat::ui::send_message(window, plat::ui::msg::kCommand, plat::ui::make_wparam(command, 0), 0);
  }
}

void VVisualTarget::AddLockViewMenuItem(plat::menu::Menu& menu) {
  const uint32_t flags = plat::menu::kString | (locked_ ? plat::menu::kChecked : 0u);
  VMenu(menu).AppendMenu(flags, kCommandLockView, plat::res::load_string(kCommandLockView));
}

bool VVisualTarget::OnLockViewCommand(uint32_t id) {
  // False tells the caller that the command is not this one and can be tried elsewhere.
  if (id != kCommandLockView) return false;
  locked_ = !locked_;
  return true;
}

bool VVisualTarget::OnSetViewTitle() {
  VVisual* root = GetRootVisual();
  if (root == nullptr) return false;
  VDlgEnterText dialog(kEnterTextDialog);
  dialog.m_prompt = plat::res::load_string(kCommandSetViewTitle);
  dialog.m_text = root->GetName();
  // Any result but 1 leaves the name as it was and returns false.
  if (dialog.DoModal() != 1) return false;
  root->SetName(dialog.m_text);
  root->Refresh();
  return true;
}

namespace {
std::map<int32_t, const plat::fw::RuntimeClass*>& kind_overrides() {
  // Built on first use, so an override can be set even while other files' static objects are being
  // constructed. The map does not own the classes it points to.
  static std::map<int32_t, const plat::fw::RuntimeClass*> overrides;
  return overrides;
}
}  // namespace

void VVisualTarget::SetViewClassForKind(int32_t kind, const plat::fw::RuntimeClass* view_class) {
  // Null removes the override, and the kind falls back to its built-in class.
  if (view_class == nullptr) {
    kind_overrides().erase(kind);
  } else {
    kind_overrides()[kind] = view_class;
  }
}

const plat::fw::RuntimeClass* VVisualTarget::GetViewClassByKind(int32_t kind) {
  // Overrides come first, so they can replace the rich-text view as well.
  if (const auto found = kind_overrides().find(kind); found != kind_overrides().end()) {
    return found->second;
  }
  // The rich-text kind's view lives in this library: named here, it is part of every program.
  if (kind == kKindRichText) return &VRichEditView::kClass;
  for (const KindClass& entry : kKindClasses) {
    // Looked up by name, so this file needs no link to the other view classes. The kind must match
    // an entry exactly; anything else gives null.
    if (entry.kind == kind) return plat::fw::RuntimeClass::find(entry.class_name);
  }
  return nullptr;
}
