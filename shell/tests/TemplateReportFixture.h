#pragma once
// Report templates in the authoring program as a person works them: a folder of templates for each
// test, "Save As Template..." with a trial ticked as the placeholder, and "New (Template)..." with
// the new report named, both from the main frame's menu bar.

#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <string>

#include "datamodel/VTreeNode.h"
#include "platform/fw/Application.h"
#include "platform/ui/MessageQueue.h"
#include "prefstore/VPreferences.h"
#include "shell/VValdrinAuthorApp.h"
#include "shell/VValdrinViewerDoc.h"
#include "shell/testing/NewReportAnswers.h"
#include "shell/testing/TemplateAnswers.h"
#include "shell/tests/BothProgramsFixture.h"

namespace shell::test {

class TemplateReportFixture : public BothProgramsFixture {
 protected:
  void SetUp() override {
    BothProgramsFixture::SetUp();
    templates_ = home().path() + "/templates";
    std::filesystem::create_directories(templates_);
  }
  // The authoring program started with the templates' folder and the reports' root set.
  void StartAuthoringHere() {
    StartAuthoring();
    VPreferences::Instance().template_directory = templates_;
    VPreferences::Instance().report_root_directory = home().path() + "/reports";
  }

  // File > New with the report named, its frame shown, and the walking sample imported through
  // Data > Import File...; the walk's trial, or null.
  VTreeNode* NewReportWithWalk(const std::string& name) {
    shell::testing::AnswerNewReport(prompts(), name);
    EXPECT_TRUE(Command(plat::fw::cmd::kFileNew));
    VValdrinViewerDoc* report = ActiveReport();
    if (report == nullptr || report->GetFrame() == nullptr) return nullptr;
    ShowUpwards(report->GetFrame()->handle());
    VTreeNode* trial = ImportTrialAt();
    if (trial == nullptr) return nullptr;
    plat::ui::pump_pending();
    return trial;
  }

  // "Save As Template..." with the trial the person marks as the placeholder.
  void SaveAsTemplate(const std::string& path, VTreeNode& trial) {
    shell::testing::AnswerSaveAsTemplate(prompts(), path, trial);
    ASSERT_TRUE(Command(VValdrinViewerDoc::kCmdSaveAsTemplate));
    ASSERT_TRUE(std::filesystem::exists(path));
  }

  // "New (Template)..." with the template picked and the report's name typed, then the prompts
  // the template brings, if any; the new report.
  VValdrinViewerDoc* NewFromTemplate(const std::string& path, const std::string& name,
                                     const std::function<void()>& then = {}) {
    shell::testing::AnswerNewFromTemplate(prompts(), path, name);
    if (then) then();
    EXPECT_TRUE(Command(VValdrinAuthorApp::kCmdNewFromTemplate));
    plat::ui::pump_pending();
    return ActiveReport();
  }

  std::string templates_;
};

}  // namespace shell::test
