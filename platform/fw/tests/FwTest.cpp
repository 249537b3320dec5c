/*
 * Builds the small program that the framework tests drive and records what reaches it: command
 * handlers and overrides raise public counters or append paths, which the tests then compare.
 * SetUp puts the loop on virtual time but makes no application, so main() and reports() have
 * nothing to refer to until a start method has run.
 */
#include "platform/fw/tests/FwTest.h"

#include <stdexcept>

#include "platform/ui/MessageQueue.h"
#include "platform/ui/Styles.h"

namespace plat::fw::test {

FW_DEFINE_CREATABLE(TestDocument, Document);
FW_DEFINE_CREATABLE(FailingDocument, TestDocument);
FW_DEFINE_CREATABLE(ThrowingDocument, TestDocument);
FW_DEFINE_CREATABLE(TestView, View);
FW_DEFINE_CREATABLE(TestMainFrame, MdiFrame);

TestDocument::TestDocument() {
  on_command(kCmdDocument, [this](uint32_t) { ++document_commands; });
}

bool TestDocument::read(const std::string& path) {
  // The path is recorded before either kind of failure, so opened lists attempts, whereas write
  // records a path only when it succeeds.
  opened.push_back(path);
  if (throw_on_read) throw std::runtime_error("damaged file");
  return !fail_read;
}

bool TestDocument::write(const std::string& path) {
  if (fail_write) return false;
  saved.push_back(path);
  return true;
}

TestView::TestView() {
  on_command(kCmdBoth, [this](uint32_t) { ++both_commands; });
}

void TestView::on_update(View* sender, intptr_t hint, Object* hint_object) {
  ++updates;
  View::on_update(sender, hint, hint_object);
}

void TestView::on_activate_view(bool activate, View*, View*) {
  if (activate) ++activations;
}

TestMainFrame::TestMainFrame() {
  on_command(kCmdBoth, [this](uint32_t) { ++both_commands; });
  on_command(kCmdDisabled, [this](uint32_t) { ++disabled_commands; });
  // The command keeps its handler above; this update handler is what stops a menu command from
  // reaching it.
  on_update(kCmdDisabled, [](CommandState& state) { state.enable(false); });
}

TestApp::TestApp() : Application("Korvath") {
  on_command(kCmdAppOnly, [this](uint32_t) { ++app_commands; });
  on_command(kCmdBoth, [this](uint32_t) { ++both_commands; });
}

void FwTest::SetUp() {
  testkit::Fixture::SetUp();
  time_ = std::make_unique<ui::VirtualTime>(clock());
}

void FwTest::TearDown() {
  // The application goes first, so that what its end leaves queued is pumped while virtual time
  // still exists.
  app_.reset();
  ui::pump_pending();
  time_.reset();
  testkit::Fixture::TearDown();
}

void FwTest::start_app() {
  app_ = std::make_unique<TestApp>();
  template_ = app_->add_doc_template(
      std::make_unique<DocTemplate>(0, TestDocument::kClass, MdiChild::kClass, TestView::kClass));
  template_->set_file_type("Reports (*.vrf)", "vrf");
  auto frame = std::make_unique<TestMainFrame>();
  ASSERT_TRUE(frame->load_frame("Korvath", ui::ws::kOverlappedWindow | ui::ws::kVisible,
                                {0, 0, 800, 600}, 0));
  // The application takes over the frame in the next line, so main_ is copied first and owns
  // nothing.
  main_ = frame.get();
  app_->set_main_frame(std::move(frame));
}

void FwTest::menu_command(Handle window, uint32_t id) {
  ui::send_message(window, ui::msg::kCommand, ui::make_wparam(id, 0), 0);
}

}  // namespace plat::fw::test
