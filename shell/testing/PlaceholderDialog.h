#pragma once
// The placeholder dialog of "Save As Template..." worked as a person works it: the tree's items
// found by the text they show, a click on an item's check box or on its label.

#include <gtest/gtest.h>

#include <cstdint>
#include <string>

#include "platform/ctl/TreeView.h"
#include "platform/dlg/DialogDriver.h"
#include "platform/gfx/ImageList.h"
#include "platform/ui/Input.h"
#include "platform/ui/Message.h"
#include "platform/ui/MessageQueue.h"
#include "platform/ui/Window.h"
#include "prefs/templates/VDlgPlaceholder.h"

namespace shell::testing {

// The tree item of the placeholder dialog showing the text; 0 when none.
inline uintptr_t FindPlaceholderItem(plat::dlg::DialogDriver& dialog, const std::string& text,
                                     uintptr_t from = 0) {
  namespace ctl = plat::ctl;
  const plat::Handle tree = dialog.control(VDlgPlaceholder::kTreeControl);
  auto next = [tree](uint32_t relation, uintptr_t item) {
    return static_cast<uintptr_t>(plat::ui::send_message(tree, ctl::tvm::kGetNextItem, relation,
                                                         static_cast<plat::ui::LParam>(item)));
  };
  for (uintptr_t item = from == 0 ? next(ctl::tvgn::kRoot, 0) : next(ctl::tvgn::kChild, from);
       item != 0; item = next(ctl::tvgn::kNext, item)) {
    std::string shown(256, '\0');
    ctl::TreeItem record;
    record.mask = ctl::tvif::kText;
    record.item = item;
    record.text = shown.data();
    record.text_max = static_cast<int32_t>(shown.size());
    plat::ui::send_message(tree, ctl::tvm::kGetItem, 0,
                           reinterpret_cast<plat::ui::LParam>(&record));
    shown.resize(shown.find('\0'));
    if (shown == text) return item;
    if (const uintptr_t below = FindPlaceholderItem(dialog, text, item)) return below;
  }
  return 0;
}

// The label of the item showing the text, in the tree's client area (empty when none shows it).
inline plat::Rect PlaceholderLabel(plat::dlg::DialogDriver& dialog, const std::string& text) {
  plat::ctl::TreeItemRect label;
  label.item = FindPlaceholderItem(dialog, text);
  if (label.item == 0) return {};
  plat::ui::send_message(dialog.control(VDlgPlaceholder::kTreeControl),
                         plat::ctl::tvm::kGetItemRect, 1,
                         reinterpret_cast<plat::ui::LParam>(&label));
  return label.rect;
}

// A click on the check box of the item showing the text.
inline void ClickPlaceholderBox(plat::dlg::DialogDriver& dialog, const std::string& text) {
  namespace ctl = plat::ctl;
  ASSERT_NE(FindPlaceholderItem(dialog, text), 0u) << text;
  const plat::Handle tree = dialog.control(VDlgPlaceholder::kTreeControl);
  const plat::Rect label = PlaceholderLabel(dialog, text);
  // The box stands just before the label, or before the folder's image when there is one.
  const auto* images = reinterpret_cast<const plat::gfx::ImageList*>(
      plat::ui::send_message(tree, ctl::tvm::kGetImageList, ctl::tvsil::kNormal, 0));
  const int32_t image = images != nullptr ? images->image_size().cx + 1 : 0;
  const plat::Point box{label.left - image - 8, (label.top + label.bottom) / 2};
  plat::ui::inject_click(plat::ui::MouseButton::Left, plat::ui::client_to_screen(tree, box));
  dialog.pump();
}

// Selects the item showing the text, as a click on its label does.
inline void SelectPlaceholderItem(plat::dlg::DialogDriver& dialog, const std::string& text) {
  ASSERT_NE(FindPlaceholderItem(dialog, text), 0u) << text;
  const plat::Handle tree = dialog.control(VDlgPlaceholder::kTreeControl);
  plat::ui::inject_click(plat::ui::MouseButton::Left,
                         plat::ui::client_to_screen(tree, PlaceholderLabel(dialog, text).center()));
  dialog.pump();
}

}  // namespace shell::testing
