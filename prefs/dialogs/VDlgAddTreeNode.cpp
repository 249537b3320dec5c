/*
 * Runs the dialog that asks for a name and an element type, with a type list it draws itself.
 * Initialisation fills the list in type order, and from then on the row index stands for the type:
 * drawing uses it to pick the image, and OK uses it to set the result. Measure and draw requests
 * for that list are answered in on_message(); the rest goes to the base dialog.
 */
#include "prefs/dialogs/VDlgAddTreeNode.h"

#include "platform/ctl/ControlMessages.h"
#include "platform/ctl/OwnerDraw.h"
#include "platform/gfx/DeviceContext.h"
#include "platform/gfx/ImageList.h"
#include "platform/gfx/SystemColors.h"
#include "platform/gfx/TextFormat.h"
#include "platform/res/ResourceModule.h"
#include "platform/ui/MessageQueue.h"
#include "platform/ui/Window.h"
#include "prefs/dialogs/VPreferenceDialogs.h"

namespace {

constexpr uint32_t kRowHeight = 18;
constexpr int32_t kTextIndent = 20;

}  // namespace

VDlgAddTreeNode::VDlgAddTreeNode(plat::Handle parent) : plat::dlg::Dialog(kTemplateId, parent) {}

bool VDlgAddTreeNode::on_init_dialog() {
  plat::dlg::Dialog::on_init_dialog();
  const plat::Handle list = item(kTypeList);
  // An element type's name is the string of its number.
  for (uint32_t type = 1; type <= kLastType; ++type)
    prefs_dialogs::AddItem(list, plat::res::load_string(type));
  return true;
}

void VDlgAddTreeNode::on_ok() {
  const std::string name = prefs_dialogs::ControlText(item(kNameControl));
  const auto row = plat::ui::send_message(item(kTypeList), plat::ctl::lb::kGetCurSel, 0, 0);
  // A negative row means that nothing is selected. Returning here leaves m_name and m_type as they
  // were.
  if (name.empty() || row < 0) return;
  m_name = name;
  // Rows count from 0 and types from 1: row 0 is type 1, row 54 is type 55.
  m_type = static_cast<uint32_t>(row) + 1;
  end_dialog(plat::dlg::kIdOk);
}

plat::ui::LResult VDlgAddTreeNode::on_message(uint32_t message, plat::ui::WParam wparam,
                                              plat::ui::LParam lparam) {
  namespace ctl = plat::ctl;
  if (message == ctl::msg::kMeasureItem && wparam == static_cast<plat::ui::WParam>(kTypeList)) {
    auto* request = reinterpret_cast<ctl::MeasureItemRequest*>(lparam);
    if (request != nullptr) request->item_height = kRowHeight;
    return 1;
  }
  // When DrawType() declines, the condition fails and the request falls through to the base
  // dialog.
  if (message == ctl::msg::kDrawItem && wparam == static_cast<plat::ui::WParam>(kTypeList) &&
      DrawType(reinterpret_cast<const void*>(lparam))) {
    return 1;
  }
  return plat::dlg::Dialog::on_message(message, wparam, lparam);
}

bool VDlgAddTreeNode::DrawType(const void* draw_item) const {
  namespace gfx = plat::gfx;
  const auto* request = static_cast<const plat::ctl::DrawItemRequest*>(draw_item);
  if (request == nullptr || request->dc == nullptr) return false;
  // The cast turns an id of 0xFFFFFFFF, which stands for no item, into -1, so that the range check
  // below refuses it.
  const auto index = static_cast<int32_t>(request->item_id);
  const plat::Handle list = item(kTypeList);
  if (index < 0 || index >= prefs_dialogs::ItemCount(list)) return false;
  gfx::DeviceContext& dc = *request->dc;
  const bool selected = (request->item_state & plat::ctl::ods::kSelected) != 0;
  // The background goes first, because the image and the text are both drawn transparently over
  // it.
  dc.fill_solid_rect(request->item_rect, gfx::system_color(selected ? gfx::sys_color::Highlight
                                                                    : gfx::sys_color::Window));
  const plat::Rect& row = request->item_rect;
  if (element_images_ != nullptr) {
    // The row of type t (index t - 1) shows image 2t.
    const plat::Size size = element_images_->image_size();
    // The image is centred in the row: a height of 16 in a row of 18 starts 1 pixel down.
    element_images_->draw(dc, 2 * (index + 1),
                          {row.left + 2, row.top + (row.height() - size.cy) / 2},
                          gfx::image_draw::Transparent);
  }
  plat::Rect text = row;
  // Without images the text moves left into the space they would have taken.
  text.left += element_images_ != nullptr ? kTextIndent : 2;
  dc.set_bk_mode(gfx::BkMode::Transparent);
  dc.set_text_color(
      gfx::system_color(selected ? gfx::sys_color::HighlightText : gfx::sys_color::WindowText));
  dc.draw_text(prefs_dialogs::ItemText(list, index), text,
               gfx::draw_text_flag::VCenter | gfx::draw_text_flag::SingleLine);
  return true;
}
