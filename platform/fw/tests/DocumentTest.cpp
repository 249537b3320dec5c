// Documents in child frames: opening, activation and the main frame's title, closing with the
// save-changes question, views made by class name with their initial update.

#include <stdexcept>
#include <string>
#include <vector>

#include "platform/fw/tests/FwTest.h"
#include "platform/gfx/Bitmap.h"
#include "platform/gfx/Brush.h"
#include "platform/gfx/DeviceContext.h"
#include "platform/menu/Menu.h"
#include "platform/menu/MenuFlags.h"
#include "platform/prompt/Requests.h"
#include "platform/ui/MessageQueue.h"
#include "platform/ui/Paint.h"
#include "platform/ui/Window.h"

namespace plat::fw::test {
namespace {

class FwDocumentTest : public FwTest {};

TEST_F(FwDocumentTest, TwoDocumentsGetTwoChildFramesAndTheActiveOneNamesTheMainFrame) {
  start_app();
  Document* first = app_->open_document_file(home().path() + "/walk.vrf");
  Document* second = app_->open_document_file(home().path() + "/run.vrf");
  ASSERT_NE(first, nullptr);
  ASSERT_NE(second, nullptr);
  ASSERT_EQ(main().children().size(), 2u);
  EXPECT_EQ(static_cast<TestDocument*>(first)->opened.size(), 1u);

  MdiChild* first_frame = main().children()[0].get();
  MdiChild* second_frame = main().children()[1].get();
  EXPECT_EQ(ui::parent_of(first_frame->handle()), main().mdi_client());
  EXPECT_EQ(first_frame->document(), first);
  EXPECT_EQ(ui::window_text(first_frame->handle()), "walk.vrf");

  // The last one opened is active.
  EXPECT_EQ(main().active_document(), second);
  EXPECT_EQ(ui::window_text(main().handle()), "Korvath - run.vrf");

  first_frame->activate_frame();
  EXPECT_EQ(main().active_child(), first_frame);
  EXPECT_EQ(main().active_document(), first);
  EXPECT_EQ(ui::window_text(main().handle()), "Korvath - walk.vrf");

  // A click in the other child activates it as well.
  ui::send_message(second_frame->handle(), ui::msg::kMouseActivate, main().handle(), 0);
  EXPECT_EQ(main().active_document(), second);
  EXPECT_EQ(ui::window_text(main().handle()), "Korvath - run.vrf");

  // Opening a file that is open brings its frame forward instead of a second copy.
  EXPECT_EQ(app_->open_document_file(home().path() + "/walk.vrf"), first);
  EXPECT_EQ(main().children().size(), 2u);
  EXPECT_EQ(main().active_document(), first);

  // A renamed document renames its frame at once and, while active, the main frame in idle time.
  first->set_title("Gait 1");
  EXPECT_EQ(ui::window_text(first_frame->handle()), "Gait 1");
  EXPECT_EQ(ui::window_text(main().handle()), "Korvath - walk.vrf");
  EXPECT_TRUE(app_->on_idle(0));
  EXPECT_FALSE(app_->on_idle(1));
  EXPECT_EQ(ui::window_text(main().handle()), "Korvath - Gait 1");

  // Closing the active one hands activation to the other; closing both leaves the bare title.
  first->on_close_document();
  EXPECT_EQ(main().active_document(), second);
  second->on_close_document();
  EXPECT_EQ(main().active_child(), nullptr);
  EXPECT_EQ(ui::window_text(main().handle()), "Korvath");
  EXPECT_TRUE(reports().documents().empty());
}

// The window menu lists the open documents' frames at its end, the active one checked, each
// time it opens; choosing one brings it forward. A menu without the arrange commands is left
// as it is.
TEST_F(FwDocumentTest, TheWindowMenuListsTheOpenFramesAndBringsOneForward) {
  start_app();
  Document* first = app_->open_document_file(home().path() + "/walk.vrf");
  Document* second = app_->open_document_file(home().path() + "/a&b.vrf");
  ASSERT_NE(first, nullptr);
  ASSERT_NE(second, nullptr);
  menu::Menu window;
  window.append(menu::kString, MdiFrame::kCommandCascade, "&Cascade");
  window.append(menu::kString, 32775, "Move...");
  menu::Menu other;
  other.append(menu::kString, 32775, "Move...");
  auto open = [&](menu::Menu& popup) {
    ui::send_message(main().handle(), ui::msg::kInitMenuPopup, reinterpret_cast<ui::WParam>(&popup),
                     0);
  };
  auto items = [](const menu::Menu& popup) {
    std::vector<std::string> texts;
    for (int i = 0; i < popup.count(); ++i) {
      const menu::MenuItem* item = popup.item_at(i);
      texts.push_back(item->is_separator() ? "-" : item->text);
      if ((popup.state(static_cast<uint32_t>(i), menu::kByPosition) & menu::kChecked) != 0)
        texts.back() += " (checked)";
    }
    return texts;
  };
  for (int twice = 0; twice < 2; ++twice) {
    open(window);
    EXPECT_EQ(items(window), (std::vector<std::string>{"&Cascade", "Move...", "-", "&1 walk.vrf",
                                                       "&2 a&&b.vrf (checked)"}));
  }
  open(other);
  EXPECT_EQ(other.count(), 1);

  menu_command(main().handle(), MdiFrame::kFirstChildCommand);
  EXPECT_EQ(main().active_document(), first);
  open(window);
  EXPECT_EQ(items(window).back(), "&2 a&&b.vrf");

  first->on_close_document();
  second->on_close_document();
  open(window);
  EXPECT_EQ(items(window), (std::vector<std::string>{"&Cascade", "Move..."}));
}

TEST_F(FwDocumentTest, ClosingAModifiedDocumentAsksAndCancelKeepsItOpen) {
  start_app();
  Document* doc = app_->open_document_file(home().path() + "/walk.vrf");
  ASSERT_NE(doc, nullptr);
  doc->set_modified();
  Handle child = main().active_child()->handle();

  prompts().expect_message_box(kIdAskToSave).with_text("walk.vrf").answer(prompt::kAnswerCancel);
  ui::send_message(child, ui::msg::kClose, 0, 0);
  ASSERT_EQ(reports().documents().size(), 1u);
  EXPECT_TRUE(ui::is_window(child));
  EXPECT_TRUE(doc->is_modified());

  // Yes saves to the document's own path and closes.
  prompts().expect_message_box(kIdAskToSave).answer(prompt::kAnswerYes);
  ui::send_message(child, ui::msg::kClose, 0, 0);
  EXPECT_FALSE(ui::is_window(child));
  EXPECT_TRUE(reports().documents().empty());
}

TEST_F(FwDocumentTest, YesOnAnUntitledDocumentAsksForANameAndCancellingThatKeepsItOpen) {
  start_app();
  app_->on_file_new();
  ASSERT_EQ(reports().documents().size(), 1u);
  auto* doc = static_cast<TestDocument*>(reports().documents().front().get());
  EXPECT_EQ(doc->title(), "Untitled1");
  doc->set_modified();
  Handle child = main().active_child()->handle();

  prompts().expect_message_box(kIdAskToSave).answer(prompt::kAnswerYes);
  prompts().expect_file_save();  // declined
  ui::send_message(child, ui::msg::kClose, 0, 0);
  EXPECT_TRUE(ui::is_window(child));
  EXPECT_TRUE(doc->saved.empty());

  std::string path = home().path() + "/saved.vrf";
  prompts().expect_message_box(kIdAskToSave).answer(prompt::kAnswerYes);
  prompts().expect_file_save().pick_file(path);
  EXPECT_TRUE(doc->save_modified());
  EXPECT_EQ(doc->saved, std::vector<std::string>{path});
  EXPECT_EQ(doc->path_name(), path);
  EXPECT_FALSE(doc->is_modified());
  EXPECT_EQ(app_->recent_files().size(), 0u);  // no profile key: no list

  // A save that fails keeps the document open and modified: nothing is lost.
  doc->fail_write = true;
  prompts().expect_message_box(kIdAskToSave).answer(prompt::kAnswerYes);
  doc->set_modified();
  ui::send_message(child, ui::msg::kClose, 0, 0);
  EXPECT_TRUE(ui::is_window(child));
  EXPECT_TRUE(doc->is_modified());
  doc->fail_write = false;

  // No drops the changes.
  doc->set_modified();
  prompts().expect_message_box(kIdAskToSave).answer(prompt::kAnswerNo);
  ui::send_message(child, ui::msg::kClose, 0, 0);
  EXPECT_TRUE(reports().documents().empty());
}

TEST_F(FwDocumentTest, ClosingTheMainFrameAsksEveryModifiedDocumentFirst) {
  start_app();
  Document* doc = app_->open_document_file(home().path() + "/walk.vrf");
  doc->set_modified();
  prompts().expect_message_box(kIdAskToSave).answer(prompt::kAnswerCancel);
  ui::send_message(main().handle(), ui::msg::kClose, 0, 0);
  EXPECT_TRUE(main().has_window());
  EXPECT_EQ(reports().documents().size(), 1u);

  prompts().expect_message_box(kIdAskToSave).answer(prompt::kAnswerNo);
  menu_command(main().handle(), cmd::kAppExit);
  EXPECT_FALSE(main().has_window());
  EXPECT_TRUE(reports().documents().empty());
  ui::Message m;
  ASSERT_TRUE(ui::peek_message(m));
  EXPECT_EQ(m.message, ui::msg::kQuit);
}

TEST_F(FwDocumentTest, AFailedOpenLeavesNoDocumentOrFrame) {
  start_app();
  Document* ok = app_->open_document_file(home().path() + "/a.vrf");
  ASSERT_NE(ok, nullptr);
  // A template whose view class cannot be made, and a document that fails to read.
  DocTemplate* no_view = app_->add_doc_template(
      std::make_unique<DocTemplate>(0, FailingDocument::kClass, MdiChild::kClass, View::kClass));
  no_view->set_file_type("Other (*.oth)", "oth");
  EXPECT_EQ(app_->open_document_file(home().path() + "/b.oth"), nullptr);
  EXPECT_TRUE(no_view->documents().empty());
  DocTemplate* bad_file = app_->add_doc_template(std::make_unique<DocTemplate>(
      0, FailingDocument::kClass, MdiChild::kClass, TestView::kClass));
  bad_file->set_file_type("Bad (*.bad)", "bad");
  EXPECT_EQ(app_->open_document_file(home().path() + "/c.bad"), nullptr);
  EXPECT_TRUE(bad_file->documents().empty());
  EXPECT_EQ(main().children().size(), 1u);
  EXPECT_EQ(main().active_document(), ok);
  EXPECT_EQ(ui::window_text(main().handle()), "Korvath - a.vrf");

  // A reader that throws leaves nothing half-made behind, and its caller gets the exception.
  DocTemplate* damaged = app_->add_doc_template(std::make_unique<DocTemplate>(
      0, ThrowingDocument::kClass, MdiChild::kClass, TestView::kClass));
  damaged->set_file_type("Damaged (*.dmg)", "dmg");
  EXPECT_THROW(app_->open_document_file(home().path() + "/d.dmg"), std::runtime_error);
  EXPECT_TRUE(damaged->documents().empty());
  EXPECT_EQ(main().children().size(), 1u);
  EXPECT_EQ(main().active_document(), ok);
}

TEST_F(FwDocumentTest, ViewMadeByClassNameGetsItsInitialUpdateAndDocumentUpdates) {
  start_app();
  Document* doc = app_->open_document_file(home().path() + "/walk.vrf");
  MdiChild* frame = main().active_child();
  ASSERT_EQ(frame->views().size(), 1u);
  auto* first = static_cast<TestView*>(frame->views().front().get());
  EXPECT_EQ(first->initial_updates(), 1);
  EXPECT_EQ(first->activations, 1);
  EXPECT_EQ(frame->active_view(), first);

  // A second view, as a layout record names it.
  CreateContext context{doc, RuntimeClass::find("TestView"), &reports()};
  View* made = frame->create_view(context, kIdPaneFirst + 1);
  ASSERT_NE(made, nullptr);
  EXPECT_TRUE(made->is_kind_of(TestView::kClass));
  EXPECT_EQ(made->document(), doc);
  EXPECT_EQ(ui::parent_of(made->handle()), frame->handle());
  made->send(fwmsg::kInitialUpdate);
  EXPECT_EQ(made->initial_updates(), 1);
  EXPECT_EQ(doc->views().size(), 2u);

  // update_all_views skips the sender.
  int first_before = first->updates;
  int made_before = static_cast<TestView*>(made)->updates;
  doc->update_all_views(first, 7);
  EXPECT_EQ(first->updates, first_before);
  EXPECT_EQ(static_cast<TestView*>(made)->updates, made_before + 1);

  // Unknown names and classes that are no views make nothing.
  CreateContext unknown{doc, RuntimeClass::find("NoSuchView"), &reports()};
  EXPECT_EQ(frame->create_view(unknown), nullptr);
  CreateContext not_view{doc, &TestDocument::kClass, &reports()};
  EXPECT_EQ(frame->create_view(not_view), nullptr);
  EXPECT_EQ(doc->views().size(), 2u);
}

}  // namespace
}  // namespace plat::fw::test

namespace plat::fw::test {
namespace {

// A view that paints its client area in one colour.
class PaintView : public View {
  FW_DECLARE_CLASS()

 public:
  void on_draw(gfx::DeviceContext& dc) override {
    ++draws;
    dc.fill_rect(client_rect(), gfx::Brush::solid(0x0000FF));
  }
  int draws = 0;
};
FW_DEFINE_CREATABLE(PaintView, View);

TEST_F(FwDocumentTest, ViewsPaintThroughOnDrawAndRepaintOnUpdate) {
  start_app();
  Document* doc = app_->open_document_file(home().path() + "/walk.vrf");
  MdiChild* frame = main().active_child();
  CreateContext context{doc, &PaintView::kClass, &reports()};
  auto* view = static_cast<PaintView*>(frame->create_view(context, kIdPaneFirst + 1));
  ASSERT_NE(view, nullptr);
  ui::move_window(view->handle(), {0, 0, 20, 10});
  ui::update_window(view->handle());
  EXPECT_EQ(view->draws, 1);
  EXPECT_EQ(ui::window_surface(view->handle())->pixel(5, 5), 0x0000FFu);
  ui::update_window(view->handle());
  EXPECT_EQ(view->draws, 1);  // nothing to paint
  doc->update_all_views(nullptr);
  ui::update_window(view->handle());
  EXPECT_EQ(view->draws, 2);
}

}  // namespace
}  // namespace plat::fw::test
