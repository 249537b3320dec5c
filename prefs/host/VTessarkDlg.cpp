/*
 * Hosts the control as a child window of a tool dialog and carries traffic both ways: button
 * clicks become calls on the control's wrapper, and events the control fires come back through a
 * sink to virtual handlers. The wrapper is made first, then the dialog window, whose
 * initialisation embeds the control, connects the sink and installs the data model's view; Destroy
 * takes these away before the window goes. A "New" button's caption doubles as its data, since
 * clicks and enabling read the node type back from the window text. Refused calls arrive as
 * exceptions and are caught at the sink, at the command entry and during initialisation.
 */
#include "prefs/host/VTessarkDlg.h"

#include <algorithm>

#include "platform/com/InprocServer.h"
#include "platform/ctl/ControlMessages.h"
#include "platform/ctl/OwnerDraw.h"
#include "platform/ctl/ToolTip.h"
#include "platform/fw/Application.h"
#include "platform/gfx/Bitmap.h"
#include "platform/gfx/DeviceContext.h"
#include "platform/gfx/Edge.h"
#include "platform/gfx/ImageFile.h"
#include "platform/gfx/ImageList.h"
#include "platform/gfx/SystemColors.h"
#include "platform/gfx/TextFormat.h"
#include "platform/res/ResourceModule.h"
#include "platform/store/AppProfile.h"
#include "platform/sys/Process.h"
#include "platform/ui/Focus.h"
#include "platform/ui/MessageQueue.h"
#include "platform/ui/Paint.h"
#include "platform/ui/Styles.h"
#include "platform/ui/Window.h"
#include "prefs/host/VTessark.h"
#include "prefs/host/VTessarkDataManagement.h"
#include "prefs/host/VTessarkDispatchError.h"

namespace {

namespace ui = plat::ui;
using plat::com::Variant;

constexpr int32_t kButtonSize = 20;
constexpr int32_t kButtonStep = 24;
// Room on either side of a button's text.
constexpr int32_t kButtonTextPadding = 8;
constexpr int32_t kButtonTop = 5;
constexpr uint16_t kButtonClicked = 0;

// An argument the event left out, or one without a text form, reads as empty, so handlers can be
// called however few arguments came.
std::string Arg(const std::vector<Variant>& args, size_t i) {
  return i < args.size() ? args[i].to_text().value_or("") : std::string();
}
// A missing argument and a real zero look the same to the handler.
int32_t IntArg(const std::vector<Variant>& args, size_t i) {
  return i < args.size() ? args[i].to_int().value_or(0) : 0;
}

// The folder part of a path: everything up to its last separator.
std::string FolderOf(const std::string& path) {
  // Both separators count and the last one stays in the result: "C:\Data/Set\a.x" gives
  // "C:\Data/Set\", while a bare "a.x" gives an empty string.
  const size_t slash = path.find_last_of("/\\");
  return slash == std::string::npos ? std::string() : path.substr(0, slash + 1);
}

// Null without an application object; loading and storing the dialog's place then do nothing.
plat::store::AppProfile* Profile() {
  plat::fw::Application* app = plat::fw::Application::current();
  return app != nullptr ? app->profile() : nullptr;
}

}  // namespace

// Hands the control's events 1 to 8 to the dialog's handlers; event 9 is not heard.
class VTessarkDlg::EventSink : public plat::com::RefCounted<plat::com::Dispatch> {
 public:
  explicit EventSink(VTessarkDlg& dialog) : dialog_(&dialog) {}
  // The control may hold its reference to the sink longer than the dialog lives, so the raw back
  // pointer has to be cut before the dialog goes. Events after that are answered with kOk and
  // dropped.
  void Detach() { dialog_ = nullptr; }

  plat::com::HResult query_interface(const plat::com::Guid& iid, void** out) override {
    if (iid == plat::com::kIidUnknown || iid == plat::com::kIidDispatch) {
      // By COM's rule a pointer handed out carries its own reference, which the receiver releases.
      add_ref();
      *out = static_cast<plat::com::Dispatch*>(this);
      return plat::kOk;
    }
    *out = nullptr;
    return plat::kNoInterface;
  }
  plat::com::HResult get_id_of_name(std::string_view, int32_t&) override {
    return plat::kUnknownName;
  }
  plat::com::HResult invoke(int32_t id, uint16_t, std::vector<Variant>& a, Variant*) override {
    if (dialog_ == nullptr) return plat::kOk;
    // The control fires from inside its own calls, with its own resources current; the
    // program's handlers work with the program's.
    plat::res::ScopedResourceModule resources(plat::res::program_module());
    // A call the handler makes that the control refuses ends the handler, not the control's
    // own work.
    try {
      switch (id) {
        case 1:
          dialog_->OnDataBaseChanging();
          break;
        case 2:
          dialog_->OnDataBaseChanged();
          break;
        case 3:
          dialog_->OnCreatingNode(Arg(a, 0));
          break;
        case 4:
          dialog_->OnEditNode(Arg(a, 0), IntArg(a, 1));
          break;
        case 5:
          dialog_->OnNodeCreated(Arg(a, 0), IntArg(a, 1));
          break;
        case 6:
          dialog_->OnEditData(IntArg(a, 0), Arg(a, 1), Arg(a, 2), Arg(a, 3));
          break;
        case 7:
          dialog_->OnEditFile(Arg(a, 0), IntArg(a, 1), Arg(a, 2));
          break;
        case 8:
          dialog_->OnNewActiveNode(IntArg(a, 0));
          break;
        default:
          // The control learns that this program does not take the event (a protocol's step).
          return plat::kMemberNotFound;
      }
    } catch (const VTessarkDispatchError& error) {
      // The person sees the error, but the control still gets kOk: to it the event counts as
      // taken.
      error.Report();
    }
    return plat::kOk;
  }

 private:
  VTessarkDlg* dialog_;
};

VTessarkDlg::VTessarkDlg() : Dialog(kTemplateId) {
  // The control is not a window class: the dialog makes it itself where the template puts it.
  if (const plat::res::DialogTemplate* from = dialog_template()) {
    // The template is reached through a const pointer, so the control's entry is removed from a
    // copy, which then replaces the template for this dialog.
    plat::res::DialogTemplate copy = *from;
    const auto control = std::find_if(copy.controls.begin(), copy.controls.end(),
                                      [](const auto& c) { return c.id == kControlId; });
    if (control != copy.controls.end()) {
      // Read before the erase, which invalidates the iterator. on_init_dialog later turns these
      // dialog units into pixels.
      control_rect_ = control->rect;
      copy.controls.erase(control);
    }
    set_template(copy);
  }
}

// Runs while this class's overrides are still in force, so the destroy message can reach
// on_message and the place can be stored; in the base destructor it would be too late for that.
VTessarkDlg::~VTessarkDlg() { Destroy(); }

bool VTessarkDlg::Create(plat::Handle parent, bool register_installed) {
  // A second call on a living dialog answers true and changes nothing, even with another parent.
  if (handle() != plat::kNullHandle) return true;
  if (dialog_template() == nullptr) return false;
  control_ = VTessark::Create(register_installed);
  if (!control_) return false;
  set_parent(parent);
  // The control's window is tested separately because on_init_dialog returns false on success as
  // well as on failure and so cannot report a control that would not embed.
  if (!create() || control_->GetWindow() == plat::kNullHandle) {
    Destroy();
    return false;
  }
  // Follows the embedding, so that a size message caused by the stored place finds a control to
  // lay out.
  RestorePosition();
  return true;
}

void VTessarkDlg::Destroy() {
  // Withdraws the data model's view only if it is still this dialog's own; one installed by
  // somebody else since then stays. This has to come before the reset, or the data model would
  // keep a dangling pointer.
  if (data_management_ && IDataManagementControl::Get() == data_management_.get())
    IDataManagementControl::Install(nullptr);
  data_management_.reset();
  // The sink is cut before the control is shut down, so that events fired during its teardown no
  // longer reach the handlers. Each step tests for its own object, which lets Destroy run on a
  // half-made dialog or a second time.
  if (auto* sink = static_cast<EventSink*>(sink_.get())) sink->Detach();
  if (control_) {
    control_->Advise(nullptr);
    control_->DestroyWindow();
  }
  control_.reset();
  sink_.reset();
  // control_ is already empty here, so a size message during the window's end leaves RecalcLayout
  // at once.
  if (handle() != plat::kNullHandle) ui::destroy_window(handle());
  // The control's library goes when nothing of it is left.
  plat::com::free_unused_libraries();
}

VTessark* VTessarkDlg::GetControl() const {
  return handle() != plat::kNullHandle ? control_.get() : nullptr;
}

bool VTessarkDlg::IsShown() const {
  return handle() != plat::kNullHandle && ui::is_window_visible(handle());
}

void VTessarkDlg::Show(bool show) {
  if (handle() == plat::kNullHandle) return;
  ui::show_window(handle(), show ? ui::sw::kShow : ui::sw::kHide);
}

bool VTessarkDlg::on_init_dialog() {
  Dialog::on_init_dialog();
  if (!control_ || !control_->CreateWindow(handle(), map_dialog_rect(control_rect_),
                                           static_cast<uint32_t>(kControlId))) {
    return false;
  }
  // Connected before Synchronise, so that events fired during that call are already heard.
  sink_ = plat::com::ComPtr<plat::com::Dispatch>(new EventSink(*this));
  control_->Advise(sink_.get());
  // The view keeps references to the wrapper and to opened_node_, not copies: it sees later
  // changes of the number without being told, and must be destroyed before the wrapper.
  data_management_ = std::make_unique<VTessarkDataManagement>(*control_, opened_node_);
  IDataManagementControl::Install(data_management_.get());
  RecalcLayout();
  // A refused call skips only the rest of this set-up; the control, the sink and the data model's
  // view stay in place and the dialog still opens.
  try {
    control_->Synchronise();
    // Must precede UpdateNewButtons: without the symbols GetButtonImage answers -1, and the
    // buttons would be laid out as wide text buttons.
    LoadSymbols();
    // Also before UpdateNewButtons, because SetToolTip does nothing while there is no tip window.
    CreateToolTips();
    UpdateNewButtons();
    const std::string name = GetHostAppName();
    const std::string program = plat::sys::program_path();
    control_->SetHostApp(&name, &program);
    ShowNodeFolder(control_->GetActiveNode());
  } catch (const VTessarkDispatchError& error) {
    error.Report();
  }
  // By the Windows convention for dialog initialisation, false leaves the focus alone; it does not
  // stand for failure.
  return false;
}

void VTessarkDlg::RecalcLayout() {
  // Size messages can come before the control is embedded or after it has gone.
  if (!control_ || control_->GetWindow() == plat::kNullHandle) return;
  const plat::Rect client = ui::client_rect(handle());
  // In a client area of 300 by 200 the control gets 4 to 296 across and 30 to 180 down, and the
  // path text below it gets 182 to 198.
  ui::move_window(control_->GetWindow(),
                  {client.left + kMarginLeft, client.top + kMarginTop, client.right - kMarginRight,
                   client.bottom - kMarginBottom});
  if (plat::Handle path = item(kPathText))
    ui::move_window(path, {client.left + kMarginLeft, client.bottom - kMarginBottom + 2,
                           client.right - kMarginRight, client.bottom - 2});
  // A button with a picture is square; one that shows its type's name is as wide as the name,
  // so that the whole name can be read, and the buttons after it move along.
  plat::gfx::DeviceContext measure;
  // Captions are measured in the dialog's font, as the context's default font would give other
  // widths.
  measure.select_font(font());
  int32_t x = kMarginLeft;
  for (int32_t id = kFirstNewButton; id <= kLastNewButton; ++id) {
    plat::Handle button = item(id);
    if (button == plat::kNullHandle) {
      // A button the template lacks still keeps its 24 pixels, so those after it do not shift.
      x += kButtonStep;
      continue;
    }
    int32_t width = kButtonSize;
    if (GetButtonImage(id) < 0) {
      const int32_t text = measure.text_extent(ui::window_text(button)).cx;
      // A name 30 pixels wide makes a button of 38, and the next one starts 42 further right. A
      // name of 10 needs only 18 and gets the square's 20.
      width = std::max(kButtonSize, text + kButtonTextPadding);
    }
    ui::move_window(button, {x, kButtonTop, x + width, kButtonTop + kButtonSize});
    x += width + (kButtonStep - kButtonSize);
  }
  // Search and Archive are placed from the right edge, independent of the "New" buttons: with
  // right at 296 they start at 248 and 272.
  const int32_t right = client.right - kMarginRight;
  if (plat::Handle search = item(kSearchButton))
    ui::move_window(search,
                    {right - 48, kButtonTop, right - 48 + kButtonSize, kButtonTop + kButtonSize});
  if (plat::Handle archive = item(kArchiveButton))
    ui::move_window(archive,
                    {right - 24, kButtonTop, right - 24 + kButtonSize, kButtonTop + kButtonSize});
}

void VTessarkDlg::LoadSymbols() {
  if (!control_) return;
  // Going through uint32_t keeps a negative number from being sign-extended into a different
  // handle where Handle is wider.
  const auto list = static_cast<plat::Handle>(static_cast<uint32_t>(control_->GetNodeSymbols()));
  // Without a list, or with one that is not found, symbols_ becomes null, and the "New" buttons
  // fall back from pictures to captions.
  symbols_ = list != plat::kNullHandle ? plat::gfx::find_image_list(list) : nullptr;
  // The strip belongs to the program and not to the database, so one load is enough. If decoding
  // fails the pointer stays null and the next call tries again.
  if (!command_images_) {
    if (const auto strip = plat::gfx::decode_bmp(plat::res::load_bitmap(kCommandBitmap))) {
      command_images_ = std::make_unique<plat::gfx::ImageList>(plat::Size{12, 12}, true);
      command_images_->add_masked(*strip, 0x00FFFFFF);
    }
  }
}

void VTessarkDlg::CreateToolTips() {
  if (tool_tip_ != plat::kNullHandle) return;
  plat::ctl::register_controls();
  ui::WindowSpec window_spec;
  window_spec.class_name = "tooltips_class32";
  // kAlwaysTip lets the tips appear even while the dialog is not the active window.
  window_spec.style = ui::ws::kPopup | plat::ctl::tts::kAlwaysTip;
  window_spec.parent = handle();
  tool_tip_ = ui::create_window(std::move(window_spec));
}

void VTessarkDlg::SetToolTip(plat::Handle button, const std::string& text) {
  if (tool_tip_ == plat::kNullHandle || button == plat::kNullHandle) return;
  plat::ctl::ToolInfo tool;
  // With kIdIsHwnd the tool's id is the button's window itself, and kSubclass makes the tip
  // control watch that window's mouse messages, so the dialog need not relay them.
  tool.flags = plat::ctl::ttf::kIdIsHwnd | plat::ctl::ttf::kSubclass;
  tool.window = handle();
  tool.id = static_cast<uintptr_t>(button);
  // The old tool goes first, so a button has at most one tip however often its text changes. For
  // an empty text the removal is the whole job.
  ui::send_message(tool_tip_, plat::ctl::ttm::kDelTool, 0, reinterpret_cast<ui::LParam>(&tool));
  if (text.empty()) return;
  // The tool record wants a pointer to writable characters, which the const text cannot give.
  std::string copy = text;
  tool.text = copy.data();
  ui::send_message(tool_tip_, plat::ctl::ttm::kAddTool, 0, reinterpret_cast<ui::LParam>(&tool));
}

int32_t VTessarkDlg::GetButtonImage(int32_t id) const {
  // The two ids follow each other, so the difference gives image 0 for Search (1220) and 1 for
  // Archive (1221).
  if (id == kSearchButton || id == kArchiveButton) return command_images_ ? id - kSearchButton : -1;
  // For an id below the first button this wraps to a huge number; the test below rejects such an
  // id before the index is used.
  const auto index = static_cast<size_t>(id - kFirstNewButton);
  if (id < kFirstNewButton || index >= new_button_images_.size() || !symbols_) return -1;
  // The stored index can outlive the list it was taken for; one beyond the present list counts as
  // no picture.
  return new_button_images_[index] < symbols_->count() ? new_button_images_[index] : -1;
}

bool VTessarkDlg::DrawButton(intptr_t draw_item) {
  if (draw_item == 0) return false;
  const auto* request = reinterpret_cast<const plat::ctl::DrawItemRequest*>(draw_item);
  const auto id = static_cast<int32_t>(request->control_id);
  // False hands the item back to on_message, which passes it to the base dialog.
  if (request->dc == nullptr || id < kFirstNewButton || id > kArchiveButton) return false;
  plat::gfx::DeviceContext& dc = *request->dc;
  plat::Rect face = request->item_rect;
  const bool pressed = (request->item_state & plat::ctl::ods::kSelected) != 0;
  dc.fill_solid_rect(face, plat::gfx::system_color(plat::gfx::sys_color::BtnFace));
  // Adjust shrinks face to the area inside the edge, so the picture or text below is centred
  // within the border.
  dc.draw_edge(face, pressed ? plat::gfx::edge::Sunken : plat::gfx::edge::Raised,
               plat::gfx::edge_side::Rect | plat::gfx::edge_side::Adjust);
  const int32_t image = GetButtonImage(id);
  const plat::gfx::ImageList* list = id >= kSearchButton ? command_images_.get() : symbols_.get();
  if (image >= 0 && list != nullptr) {
    const plat::Size size = list->image_size();
    // With 16 pixels left inside the edge and a 12-pixel image the margin is 2, or 3 while
    // pressed, which moves the picture right and down with the button.
    const plat::Point at{face.left + (face.width() - size.cx) / 2 + (pressed ? 1 : 0),
                         face.top + (face.height() - size.cy) / 2 + (pressed ? 1 : 0)};
    list->draw(dc, image, at, plat::gfx::image_draw::Transparent);
    return true;
  }
  // Without a picture the button shows its text.
  dc.set_bk_mode(plat::gfx::BkMode::Transparent);
  dc.set_text_color(plat::gfx::system_color((request->item_state & plat::ctl::ods::kDisabled) != 0
                                                ? plat::gfx::sys_color::GrayText
                                                : plat::gfx::sys_color::BtnText));
  dc.draw_text(ui::window_text(request->item_window), face,
               plat::gfx::draw_text_flag::Center | plat::gfx::draw_text_flag::VCenter |
                   plat::gfx::draw_text_flag::SingleLine);
  return true;
}

void VTessarkDlg::UpdateNewButtons() {
  if (!control_) return;
  tool_tips_.clear();
  new_button_images_.clear();
  // The types come as one string with NUL between them. "A", NUL, "BC", NUL, NUL yields "A", "BC"
  // and an empty piece, which is skipped; a last name without a NUL ends at the string's end.
  std::string types = control_->GetNodeTypes();
  int32_t next = kFirstNewButton;
  size_t start = 0;
  while (start < types.size()) {
    size_t end = types.find('\0', start);
    if (end == std::string::npos) end = types.size();
    const std::string type = types.substr(start, end - start);
    start = end + 1;
    if (type.empty()) continue;
    const int32_t image = control_->GetImageIndex(&type);
    const std::string attribute_name = "TYPE";
    const Variant name = control_->GetDiscreteDataAttribute(&type, nullptr, &attribute_name);
    // Stays empty when the control gives no name as text; SetToolTip then leaves the button
    // without a tip.
    std::string tip;
    if (name.type == plat::com::VarType::Bstr) {
      tip = plat::res::load_string(kNewPrefix) + name.text;
    }
    // Types without a symbol get no button, and once the last button is used further types are
    // passed over. next advances only with a button really filled, which keeps both vectors in
    // step with the ids: entry 0 belongs to 1210, entry 1 to 1211.
    if (image >= 0 && next <= kLastNewButton) {
      if (plat::Handle button = item(next)) {
        ui::set_window_text(button, type);
        ui::show_window(button, ui::sw::kShow);
        tool_tips_.push_back(tip);
        new_button_images_.push_back(image);
        SetToolTip(button, tip);
        ui::invalidate_rect(button, nullptr, true);
        ++next;
      }
    }
  }
  // Buttons left over go out of sight (another database may need them).
  for (int32_t id = next; id <= kLastNewButton; ++id) {
    if (plat::Handle button = item(id)) {
      // The caption is cleared as well because RecalcLayout measures hidden buttons too, and a
      // leftover name would widen the empty place.
      ui::set_window_text(button, "");
      ui::show_window(button, ui::sw::kHide);
      SetToolTip(button, std::string());
    }
  }
  for (int32_t id : {kSearchButton, kArchiveButton}) {
    if (plat::Handle button = item(id)) {
      // The button's id is also the id of its string, so the two must be renumbered together.
      const std::string text = plat::res::load_string(static_cast<uint32_t>(id));
      ui::set_window_text(button, text);
      SetToolTip(button, text);
    }
  }
  // The buttons' widths follow their new captions.
  RecalcLayout();
  UpdateButtonStates();
}

void VTessarkDlg::UpdateButtonStates() {
  if (!control_) return;
  for (int32_t id = kFirstNewButton; id <= kLastNewButton; ++id) {
    plat::Handle button = item(id);
    if (button == plat::kNullHandle || !ui::is_window_visible(button)) continue;
    const std::string type = ui::window_text(button);
    const bool always = id >= kLastNewButton - 1;
    // Zero from CanCreateNode counts as yes.
    ui::enable_window(button, always || control_->CanCreateNode(&type) == 0);
  }
}

void VTessarkDlg::ShowNodeFolder(int32_t node) {
  if (!control_) return;
  if (plat::Handle path = item(kPathText))
    ui::set_window_text(path, FolderOf(control_->GetNodePath(node)));
}

void VTessarkDlg::OnDataBaseChanged() {
  // Another database brings its own symbols.
  LoadSymbols();
  UpdateNewButtons();
  if (control_) ShowNodeFolder(control_->GetActiveNode());
}

// A click on a "New" button and the control's event 3 both end here, so an override changes both.
void VTessarkDlg::OnCreatingNode(const std::string& type) {
  if (control_) control_->CreateNode(control_->GetActiveNode(), &type, nullptr, true);
}

void VTessarkDlg::OnEditNode(const std::string&, int32_t node) {
  if (control_) control_->OpenNode(node);
}

void VTessarkDlg::OnEditData(int32_t node, const std::string& type, const std::string& set,
                             const std::string& variable) {
  if (control_) control_->EditDiscreteData(node, &type, &set, &variable);
}

void VTessarkDlg::OnNewActiveNode(int32_t node) {
  ShowNodeFolder(node);
  UpdateButtonStates();
}

void VTessarkDlg::OnSearch() {
  if (control_) control_->Search();
}

void VTessarkDlg::OnArchive() {
  if (control_) control_->Archive();
}

bool VTessarkDlg::on_command(uint32_t id, uint16_t code, plat::Handle control) {
  try {
    return OnButton(id, code, control);
  } catch (const VTessarkDispatchError& error) {
    error.Report();
    // The refused command still counts as handled and does not go on to the base dialog.
    return true;
  }
}

bool VTessarkDlg::OnButton(uint32_t id, uint16_t code, plat::Handle control) {
  const auto button = static_cast<int32_t>(id);
  if (code == kButtonClicked && button >= kFirstNewButton && button <= kLastNewButton) {
    // The caption goes to the control as the type's name, just as UpdateNewButtons set it; a
    // translated or shortened caption would ask for a different type.
    if (plat::Handle h = item(button)) OnCreatingNode(ui::window_text(h));
    return true;
  }
  if (code == kButtonClicked && button == kSearchButton) {
    OnSearch();
    return true;
  }
  if (code == kButtonClicked && button == kArchiveButton) {
    OnArchive();
    return true;
  }
  return Dialog::on_command(id, code, control);
}

plat::ui::LResult VTessarkDlg::on_message(uint32_t message, plat::ui::WParam wparam,
                                          plat::ui::LParam lparam) {
  // The place has to be read now, while the window still has a rectangle.
  if (message == ui::msg::kDestroy && save_position_) SavePosition();
  if (message == plat::ctl::msg::kDrawItem && DrawButton(lparam)) return 1;
  if (message == ui::msg::kSize) {
    // The base handles the new size first; the layout then starts from its result.
    const plat::ui::LResult result = Dialog::on_message(message, wparam, lparam);
    RecalcLayout();
    return result;
  }
  return Dialog::on_message(message, wparam, lparam);
}

bool VTessarkDlg::PreTranslateMessage(const plat::ui::Message& m) {
  if (handle() == plat::kNullHandle) return false;
  // Messages for windows outside this dialog are left to the caller's message loop.
  if (m.window != handle() && !ui::is_child(handle(), m.window)) return false;
  if (m.message == ui::msg::kSysKeyDown) {
    // Only the focus moves; false leaves the message itself to the caller's normal handling.
    if (plat::Handle owner = ui::owner_of(handle())) ui::set_focus(owner);
    return false;
  }
  if (m.message != ui::msg::kKeyDown) return false;
  if (m.wparam == GetHideKey()) {
    Show(false);
    return true;
  }
  // Other keys go to their window at once, without the dialog's navigation.
  ui::translate_message(m);
  // Translation comes first because it produces the character message for the key. True then tells
  // the caller that the key has been delivered; dispatching it again would enter it twice.
  ui::dispatch_message(m);
  return true;
}

void VTessarkDlg::RestorePosition() {
  plat::store::AppProfile* profile = Profile();
  if (profile == nullptr || handle() == plat::kNullHandle) return;
  // Missing entries read as 0, so a profile that has never held a place gives an empty rectangle
  // and the window is not moved.
  const plat::Rect stored{profile->get_int(kPositionSection, "Left", 0),
                          profile->get_int(kPositionSection, "Top", 0),
                          profile->get_int(kPositionSection, "Right", 0),
                          profile->get_int(kPositionSection, "Bottom", 0)};
  if (stored.width() > 0 && stored.height() > 0) ui::move_window(handle(), stored);
  // Read back from the window instead of copied from stored, because the window may have been left
  // where it was or adjusted, and SavePosition compares against the real place.
  position_as_stored_ = ui::window_rect(handle());
}

void VTessarkDlg::SavePosition() {
  plat::store::AppProfile* profile = Profile();
  if (profile == nullptr || handle() == plat::kNullHandle) return;
  const plat::Rect placed = ui::window_rect(handle());
  // Not moved here: the place stored now (the person's other program may have stored another)
  // stays.
  if (position_as_stored_ == placed) return;
  // Remembered so that another save of the same place writes nothing.
  position_as_stored_ = placed;
  profile->write_int(kPositionSection, "Left", placed.left);
  profile->write_int(kPositionSection, "Right", placed.right);
  profile->write_int(kPositionSection, "Top", placed.top);
  profile->write_int(kPositionSection, "Bottom", placed.bottom);
}
