#pragma once
// The authoring program started headless for a test: its program folder in the test's own home
// (the current folder while it runs), the clock stood in, the view classes' stream services
// installed; ended, and its preferences forgotten, after the test.

#include <filesystem>
#include <memory>
#include <string>

#include "foundation/VStreamServices.h"
#include "platform/testkit/Fixture.h"
#include "platform/ui/MessageQueue.h"
#include "platform/ui/VirtualTime.h"
#include "prefstore/VPreferences.h"
#include "shell/VActiveFrameResource.h"
#include "shell/VMainFrame.h"
#include "shell/VValdrinAuthorApp.h"
#include "shell/VValdrinViewerDoc.h"
#include "views/VViewStreamServices.h"

namespace fileio::test {

class AuthoringAppFixture : public plat::testkit::Fixture {
 protected:
  void SetUp() override {
    Fixture::SetUp();
    time_ = std::make_unique<plat::ui::VirtualTime>(clock());
    saved_folder_ = std::filesystem::current_path();
    const std::string program = home().path() + "/program";
    std::filesystem::create_directories(program);
    std::filesystem::current_path(program);
    VPreferences::SetProgramFolder(program);
    app_ = std::make_unique<VValdrinAuthorApp>();
    ASSERT_TRUE(app_->init_instance());
  }
  void TearDown() override {
    app_->close_all_documents();
    if (app_->main_frame() && app_->main_frame()->has_window()) app_->main_frame()->destroy();
    plat::ui::pump_pending();
    app_->exit_instance();
    app_.reset();
    plat::ui::pump_pending();
    VPreferences::DeleteInstance();
    VPreferences::SetProgramFolder(std::string());
    std::filesystem::current_path(saved_folder_);
    time_.reset();
    Fixture::TearDown();
  }

  static VValdrinViewerDoc* ActiveReport() { return GetActiveFrameResource().GetActiveDocument(); }

  VViewStreamServices view_services_;
  ScopedStreamServices view_scope_{view_services_};
  std::unique_ptr<plat::ui::VirtualTime> time_;
  std::unique_ptr<VValdrinAuthorApp> app_;
  std::filesystem::path saved_folder_;
};

}  // namespace fileio::test
