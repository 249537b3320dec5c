#pragma once
// The framework tests' fixture: the test kit's fixture with the loop's virtual time, and a
// small program made of the framework's pieces: a report-like document that records its saves,
// a view that records its updates and handles one command, a child frame and an application
// whose main frame is a multi-document frame.

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "platform/fw/Application.h"
#include "platform/fw/DocTemplate.h"
#include "platform/fw/Document.h"
#include "platform/fw/MdiChild.h"
#include "platform/fw/MdiFrame.h"
#include "platform/fw/View.h"
#include "platform/testkit/Fixture.h"
#include "platform/ui/VirtualTime.h"

namespace plat::fw::test {

// Commands the test program knows.
constexpr uint32_t kCmdBoth = 40001;      // the view and the frame both handle it
constexpr uint32_t kCmdAppOnly = 40002;   // only the application does
constexpr uint32_t kCmdDisabled = 40003;  // handled, but its update handler disables it
constexpr uint32_t kCmdNobody = 40004;
constexpr uint32_t kCmdDocument = 40005;  // the document handles it

class TestDocument : public Document {
  FW_DECLARE_CLASS()

 public:
  TestDocument();
  std::vector<std::string> saved;   // paths written
  std::vector<std::string> opened;  // paths read
  int document_commands = 0;
  bool fail_read = false;
  bool fail_write = false;
  bool throw_on_read = false;

 protected:
  bool read(const std::string& path) override;
  bool write(const std::string& path) override;
};

// A document whose files never read.
class FailingDocument : public TestDocument {
  FW_DECLARE_CLASS()

 public:
  FailingDocument() { fail_read = true; }
};

// A document whose reading throws, as a damaged file makes the readers do.
class ThrowingDocument : public TestDocument {
  FW_DECLARE_CLASS()

 public:
  ThrowingDocument() { throw_on_read = true; }
};

class TestView : public View {
  FW_DECLARE_CLASS()

 public:
  TestView();
  int updates = 0;
  int activations = 0;
  int both_commands = 0;
  void on_update(View* sender, intptr_t hint, Object* hint_object) override;
  void on_activate_view(bool activate, View* activated, View* deactivated) override;
};

class TestMainFrame : public MdiFrame {
  FW_DECLARE_CLASS()

 public:
  TestMainFrame();
  int both_commands = 0;
  int disabled_commands = 0;
};

class TestApp : public Application {
 public:
  TestApp();
  int app_commands = 0;
  int both_commands = 0;
};

class FwTest : public testkit::Fixture {
 protected:
  void SetUp() override;
  void TearDown() override;

  // Makes the application with one report template and a visible main frame "Korvath".
  void start_app();
  TestMainFrame& main() { return *main_; }
  DocTemplate& reports() { return *template_; }
  // Sends a command as a menu would.
  void menu_command(Handle window, uint32_t id);

  std::unique_ptr<TestApp> app_;
  TestMainFrame* main_ = nullptr;
  DocTemplate* template_ = nullptr;

 private:
  std::unique_ptr<ui::VirtualTime> time_;
};

}  // namespace plat::fw::test
