#pragma once
// The fixture of the control's tree tests: a hierarchy on disk (patients with sessions holding
// folderless trials and reports), a parent window, and a control made on its own database with
// an event sink that records what the control tells its host.

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <source_location>
#include <string>
#include <vector>

#include "platform/com/Dispatch.h"
#include "platform/com/Ptr.h"
#include "platform/ctl/Control.h"
#include "platform/ctl/TreeView.h"
#include "platform/gfx/Bitmap.h"
#include "platform/menu/MenuSnapshot.h"
#include "platform/store/WriteBehind.h"
#include "platform/testkit/DesktopInput.h"
#include "platform/testkit/MenuChoice.h"
#include "platform/ui/MessageQueue.h"
#include "platform/ui/Paint.h"
#include "platform/ui/Styles.h"
#include "platform/ui/Window.h"
#include "platform/ui/WindowClass.h"
#include "tessark/SItemInfo.h"
#include "tessark/VHierarchyDatabase.h"
#include "tessark/VTessarkCtrl.h"
#include "tessark/VTessarkPreferences.h"
#include "tessark/tests/TessarkFixture.h"

// What the control fired, in order.
class RecordingSink : public plat::com::RefCounted<plat::com::Dispatch> {
 public:
  struct Event {
    int32_t id;
    std::vector<plat::com::Variant> args;
  };
  plat::com::HResult query_interface(const plat::com::Guid&, void** out) override {
    *out = nullptr;
    return plat::kNoInterface;
  }
  plat::com::HResult get_id_of_name(std::string_view, int32_t&) override {
    return plat::kUnknownName;
  }
  plat::com::HResult invoke(int32_t id, uint16_t, std::vector<plat::com::Variant>& args,
                            plat::com::Variant*) override {
    events.push_back({id, args});
    return std::find(refused.begin(), refused.end(), id) != refused.end() ? plat::kMemberNotFound
                                                                          : plat::kOk;
  }
  std::vector<int32_t> Ids() const {
    std::vector<int32_t> ids;
    for (const Event& e : events) ids.push_back(e.id);
    return ids;
  }
  std::vector<Event> events;
  // Events this host does not take.
  std::vector<int32_t> refused;
};

class ControlFixture : public TessarkFixture {
 protected:
  using Item = VTessarkCtrl::Item;
  static constexpr const char* kDefinitions =
      "[NODE 1]\nTYPE=Patient\nSTEREOTYPE=PATIENT\nCHILDNODES=2\n"
      "[NODE 2]\nTYPE=Session\nSTEREOTYPE=SESSION\nCHILDNODES=3,4\nNODE LOCK ON=True\n"
      "[NODE 3]\nTYPE=Trial\nSTEREOTYPE=TRIAL\nHASFOLDER=False\nFILEIDENTIFIERS=1\n"
      "[NODE 4]\nTYPE=Report\nSTEREOTYPE=REPORT\nHASFOLDER=False\n"
      "[FILE 1]\nTYPE=c3d\nIMAGEINDEX=2\nPOSITIONINDEX=1\n";

  void SetUp() override {
    TessarkFixture::SetUp();
    plat::ctl::register_controls();
    plat::ui::WindowClass window_class;
    window_class.name = "TessarkTestHost";
    plat::ui::register_class(window_class);
    plat::ui::WindowSpec host;
    host.class_name = "TessarkTestHost";
    host.style = plat::ui::ws::kPopup | plat::ui::ws::kVisible;
    host.rect = {0, 0, 400, 600};
    host_ = plat::ui::create_window(std::move(host));
    ASSERT_NE(host_, plat::kNullHandle);
    root_file_ = Write("db/Gait.tnf", "[DATABASE]\r\nTNIFILE=Gait.tni\r\n");
    Write("db/Gait.tni", kDefinitions);
    folder_ = home().file("db") + "/";
    VTessarkPreferences::Get().SetCurrentPath(root_file_);
  }
  void TearDown() override {
    Close();
    input_.reset();
    plat::ui::destroy_window(host_);
    plat::ui::pump_pending();
    db_.reset();
    TessarkFixture::TearDown();
  }

  // Ann has the session Gait1 with two trials and a report; Bob has no session yet.
  void WriteHierarchy() {
    Write("db/Ann/Ann.Patient 1.tnf", "[Node Information]\r\nTYPE=Patient\r\n");
    Write("db/Ann/Gait1/Gait1.Session 1.tnf", "[Node Information]\r\nPARENT=Patient 1\r\n");
    Write("db/Ann/Gait1/Walk1.Trial 1.tnf", "[Node Information]\r\nPARENT=Session 1\r\n");
    Write("db/Ann/Gait1/Walk1.c3d", "c3d");
    Write("db/Ann/Gait1/Walk2.Trial 2.tnf", "[Node Information]\r\nPARENT=Session 1\r\n");
    Write("db/Ann/Gait1/Summary.Report 1.tnf", "[Node Information]\r\nPARENT=Session 1\r\n");
    Write("db/Bob/Bob.Patient 2.tnf", "[Node Information]\r\nTYPE=Patient\r\n");
  }
  // Two patients more, who have no sessions: Cara (not the last) and Dan.
  void WriteChildlessPatients() {
    Write("db/Cara/Cara.Patient 3.tnf", "[Node Information]\r\nTYPE=Patient\r\n");
    Write("db/Dan/Dan.Patient 4.tnf", "[Node Information]\r\nTYPE=Patient\r\n");
  }

  // Makes the control and its window, which loads the database.
  void Open() {
    if (!db_) db_ = std::make_unique<VHierarchyDatabase>();
    ctrl_ = plat::com::ComPtr<VTessarkCtrl>(new VTessarkCtrl(*db_));
    sink_ = plat::com::ComPtr<RecordingSink>(new RecordingSink);
    ctrl_->Advise(sink_.get());
    ASSERT_TRUE(ctrl_->CreateControlWindow(host_, {0, 0, 380, 580}, 1170));
  }
  // Closes the control. What the close handed to the writer is in place before the test looks
  // at the files, as it is for the program's next load of a database.
  void Close() {
    if (!ctrl_) return;
    ctrl_->Unadvise();
    ctrl_->DestroyControlWindow();
    ctrl_.reset();
    plat::store::wait_until_written();
  }

  VTessarkCtrl& ctrl() { return *ctrl_; }
  plat::ctl::TreeView& tree() { return *ctrl_->Tree(); }
  std::vector<Item> Children(Item item) {
    std::vector<Item> out;
    for (Item c = tree().next(item, plat::ctl::tvgn::kChild); c != 0;
         c = tree().next(c, plat::ctl::tvgn::kNext)) {
      out.push_back(c);
    }
    return out;
  }
  std::vector<std::string> Texts(Item item) {
    std::vector<std::string> out;
    for (Item c : Children(item)) out.push_back(tree().text(c));
    return out;
  }
  // The child of an item with that text; 0 when none.
  Item Child(Item item, const std::string& text) {
    for (Item c : Children(item)) {
      if (tree().text(c) == text) return c;
    }
    return 0;
  }
  // Opens the path of texts from the tree's top level down and returns the last item.
  Item Open(std::initializer_list<const char*> texts) {
    Item item = plat::ctl::tvi::kRoot;
    for (const char* text : texts) {
      if (item != plat::ctl::tvi::kRoot) ctrl().ExpandItem(item);
      item = Child(item, text);
      if (item == 0) return 0;
    }
    return item;
  }
  uint32_t Id(Item item) { return ctrl().NodeIdOfItem(item); }
  // The item's row as the control draws it now, left of its name: the tree's lines, the expand
  // box and the node's symbol (below the grid's line between rows).
  std::vector<plat::Color> RowMargin(Item item) {
    plat::ui::update_window(ctrl().GetWindow());
    const std::shared_ptr<plat::gfx::Bitmap> surface = plat::ui::window_surface(ctrl().GetWindow());
    const plat::Rect label = tree().item_rect(item, true);
    std::vector<plat::Color> pixels;
    for (int32_t y = label.top + 1; y < label.bottom; ++y) {
      for (int32_t x = 0; x < label.left; ++x) pixels.push_back(surface->pixel(x, y));
    }
    return pixels;
  }
  // Whether the item's row is drawn filled as the active node's: its tree column, right of
  // its name.
  bool DrawnActive(Item item) {
    plat::ui::update_window(ctrl().GetWindow());
    const std::shared_ptr<plat::gfx::Bitmap> surface = plat::ui::window_surface(ctrl().GetWindow());
    const plat::Rect label = tree().item_rect(item, true);
    const plat::Color at =
        surface->pixel(db().GetColumnWidth(0) - 4, label.top + label.height() / 2);
    return at == plat::rgb(192, 192, 192) || at == plat::rgb(0, 0, 128);
  }
  VHierarchyDatabase& db() { return *db_; }

  // A person's mouse and keys, entered where the desktop's enter.
  plat::testkit::DesktopInput& Input() {
    if (!input_) input_ = std::make_unique<plat::testkit::DesktopInput>(clock());
    return *input_;
  }
  // Right-clicks the item's name in the tree of the control's window, as the desktop delivers
  // the click, and chooses the command in the shortcut menu that opens (an item of a submenu
  // too). The click selects the item; a right click on the last item of a selection of several
  // keeps them all.
  void ChooseOn(plat::Handle tree, Item item, uint32_t command,
                std::source_location where = std::source_location::current()) {
    if (const auto at = plat::testkit::TreeItemPoint(tree, item)) {
      plat::testkit::ChooseAt(Input(), prompts(), tree, *at, command, where);
      return;
    }
    ADD_FAILURE_AT(where.file_name(), static_cast<int>(where.line()))
        << "no item shown to right-click for command " << command;
  }
  void Choose(Item item, uint32_t command,
              std::source_location where = std::source_location::current()) {
    ChooseOn(ctrl().GetWindow(), item, command, where);
  }
  // The shortcut menu a right click on the item's name opens, as it shows, closed again without
  // a choice.
  plat::menu::MenuSnapshot MenuOn(Item item,
                                  std::source_location where = std::source_location::current()) {
    if (const auto at = plat::testkit::TreeItemPoint(ctrl().GetWindow(), item))
      return plat::testkit::MenuAt(Input(), prompts(), ctrl().GetWindow(), *at, where);
    ADD_FAILURE_AT(where.file_name(), static_cast<int>(where.line()))
        << "no item shown to right-click";
    return {};
  }

  plat::Handle host_ = plat::kNullHandle;
  std::string root_file_;
  std::string folder_;
  std::unique_ptr<VHierarchyDatabase> db_;
  plat::com::ComPtr<VTessarkCtrl> ctrl_;
  plat::com::ComPtr<RecordingSink> sink_;
  std::unique_ptr<plat::testkit::DesktopInput> input_;
};
