#pragma once
// The side of a report view that can be the target of a hyperlink: the text view, the workspace,
// graph, movie, HTML and rich-edit views carry it beside their window class. It lets a view make
// a single-pane hyperlink of itself, write and read its own content into and out of a hyperlink
// snapshot or a report layout, and copy its picture for a Word export. It also knows the six
// view classes that are hyperlink sources, by name, and the context-menu items and command that
// every source view shares.
//
// The timebar view is not a hyperlink source.
//
// User-interface thread only.

#include <cstdint>
#include <string>
#include <string_view>

namespace plat::fw {
class RuntimeClass;
class Wnd;
}  // namespace plat::fw
namespace plat::menu {
class Menu;
}
class VHyperlink;
class VObjectStreamer;

class VHyperlinkSource {
 public:
  static constexpr uint32_t kCommandCreateHyperlink = 32817;
  static constexpr uint32_t kCommandCopyToClipboard = 57634;
  // The name that earlier builds wrote for the text view's class.
  static constexpr std::string_view kOldTextViewName = "VViewTextAuthor";

  // The display name is the text of the string id.
  explicit VHyperlinkSource(uint32_t display_name_id);
  virtual ~VHyperlinkSource() = default;
  VHyperlinkSource(const VHyperlinkSource&) = delete;
  VHyperlinkSource& operator=(const VHyperlinkSource&) = delete;

  // A new single-pane hyperlink of the view, or null. A named link has been taken into the
  // document's hyperlink register by its own naming (IsAdopted); any other is the caller's.
  virtual VHyperlink* CreateHyperlink() = 0;
  // The view's own content in a snapshot or a layout; nothing by default.
  virtual void LoadViewContent(VObjectStreamer& stream);
  virtual void SaveViewContent(VObjectStreamer& stream);
  // Puts the view's picture on the document's export list, sized by the link's export size for
  // the view's kind (the view's own size without a link); nothing by default.
  virtual void CopyForExport(VHyperlink* link);

  const std::string& GetDisplayName() const { return display_name_; }
  // The views' initial updates do their one-time set-up only while this is clear.
  bool IsInitialised() const { return initialised_; }
  void SetInitialised(bool initialised) { initialised_ = initialised; }

  // Inserts at the top of a context menu: "Create Hyperlink", with `with_copy` "Copy to
  // Clipboard", then a separator.
  static void AddHyperlinkMenuItems(plat::menu::Menu& menu, bool with_copy);
  // Command 32817 makes a link of the view (one the register did not take is deleted at once)
  // and answers true; any other command answers false.
  bool OnHyperlinkCommand(uint32_t id);

  // The runtime class of a hyperlink source view by its stored class name, in table order (the
  // older text view name gives the text view); null for any other name, or while that view class
  // is not part of the program.
  static const plat::fw::RuntimeClass* GetViewClassByName(std::string_view name);
  // The window as a hyperlink source when it is one of the six source view classes or derives
  // from one; null otherwise.
  static VHyperlinkSource* IsHyperlinkSource(plat::fw::Wnd* window);

 private:
  std::string display_name_;
  bool initialised_ = false;
};
