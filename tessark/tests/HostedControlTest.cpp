// The control hosted as the authoring program hosts it: made through the module's class factory,
// its window made through the embedding face, and the program's resources current everywhere
// else. Keys, commands and the watcher's message reach the control through its window; what it
// writes into node files and settings must still be its own names.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "platform/res/ResourceModule.h"
#include "platform/store/AppProfile.h"
#include "platform/store/IniFile.h"
#include "platform/store/Registry.h"
#include "platform/testkit/MenuChoice.h"
#include "platform/ui/Keys.h"
#include "platform/ui/Message.h"
#include "resources/control/ControlStrings.h"
#include "tessark/CTessarkApp.h"
#include "tessark/VDirectoryTreeWatcher.h"
#include "tessark/tests/HostedControlFixture.h"

namespace {

namespace ctl = plat::ctl;
namespace msg = plat::ui::msg;

class HostedControl : public HostedControlFixture {
 protected:
  void SetUp() override {
    LeaveControlResources();
    ControlFixture::SetUp();
    WriteHierarchy();
  }
  void TearDown() override {
    Unhost();
    ControlFixture::TearDown();
  }

  // Opens a row as a click on its box does: the tree tells its frame.
  void Expand(Item item) {
    HostedTree().expand(item, ctl::tve::kExpand, true);
    plat::ui::pump_pending();
  }
  // A click on the item's name, which gives the tree the keyboard; a key pressed there.
  void Click(Item item) {
    const auto at = plat::testkit::TreeItemPoint(hosted_->GetWindow(), item);
    ASSERT_TRUE(at.has_value());
    Input().click(hosted_->GetWindow(), *at);
  }
  void Key(uint32_t key) { Input().key(key); }
  std::string LockUser(const std::string& relative) {
    return plat::store::IniFile(folder_ + relative).get_string("LOCK_INFO", "CURR_USER", "");
  }
};

const char* const kAnnNodes[] = {"Ann/Ann.Patient 1.tnf", "Ann/Gait1/Gait1.Session 1.tnf",
                                 "Ann/Gait1/Walk1.Trial 1.tnf", "Ann/Gait1/Walk2.Trial 2.tnf",
                                 "Ann/Gait1/Summary.Report 1.tnf"};

TEST_F(HostedControl, MarkingThroughTheWindowWritesTheControlsOwnNamesIntoNodeFiles) {
  ASSERT_NE(plat::res::current_module().find_string(resources::control_ids::kSectionLockInfo),
            std::nullopt)
      << "the program's module must hold the overlapping ids for this test to mean anything";
  ASSERT_NE(&plat::res::current_module(), &resources::control_module());
  Host();
  const Item ann = HostedChild(ctl::tvi::kRoot, "Ann");
  ASSERT_NE(ann, 0u);
  Expand(ann);
  Click(ann);
  // The watcher's change message and F5 read the level again from its files.
  plat::ui::post_message(hosted_->GetWindow(), VDirectoryTreeWatcher::kChangeMessage, 0, 0);
  plat::ui::pump_pending();
  Key(plat::ui::vk::kF1 + 4);
  ASSERT_EQ(HostedTree().selected(), ann);

  // Space marks the patient and everything below it.
  Key(plat::ui::vk::kSpace);
  for (const char* node : kAnnNodes) {
    SCOPED_TRACE(node);
    const std::string bytes = ReadBytes(folder_ + node);
    EXPECT_NE(bytes.find("[LOCK_INFO]"), std::string::npos) << bytes;
    EXPECT_FALSE(LockUser(node).empty());
    EXPECT_EQ(bytes.find("Text Data Object"), std::string::npos) << bytes;
    EXPECT_EQ(bytes.find("Text Background Color"), std::string::npos) << bytes;
  }
  EXPECT_EQ(&plat::res::current_module(), &plat::res::program_module())
      << "the host's resources are current again after the control's message";

  // Mark Node(s) again, from the shortcut menu: the marks go and with them the lock keys.
  ChooseOn(hosted_->GetWindow(), ann, VTessarkCtrl::kCmdMark);
  for (const char* node : kAnnNodes) EXPECT_EQ(LockUser(node), "") << node;

  // Marks left at the end are cleared by the window's going, in the same section.
  Key(plat::ui::vk::kSpace);
  EXPECT_FALSE(LockUser(kAnnNodes[2]).empty());
  Unhost();
  for (const char* node : kAnnNodes) {
    SCOPED_TRACE(node);
    EXPECT_EQ(LockUser(node), "");
    EXPECT_EQ(ReadBytes(folder_ + node).find("Text Data Object"), std::string::npos);
  }
}

TEST_F(HostedControl, TheSettingsAreSavedUnderTheControlsOwnNamesWhenTheHostLetsItGo) {
  Host();
  Unhost();
  VTessarkPreferences::Release();
  plat::store::AppProfile& profile = VTessarkPreferences::Profile();
  const std::string section = profile.key_path() + "\\" + VTessarkPreferences::kSection;
  std::vector<std::string> names =
      profile.registry().value_names(plat::store::Hive::CurrentUser, section);
  std::sort(names.begin(), names.end());
  EXPECT_EQ(names, (std::vector<std::string>{"Fenwright INI filename", "Last TNI Path",
                                             "Tessark Node Path 0"}));
  EXPECT_EQ(profile.get_string(VTessarkPreferences::kSection, "Tessark Node Path 0"), root_file_);
}

TEST_F(HostedControl, TheModuleStartedByTheHostNamesUnknownTypesInItsOwnWords) {
  // A host loads the module with its own resources current.
  ASSERT_EQ(&plat::res::current_module(), &plat::res::program_module());
  CTessarkApp::Get().ExitInstance();
  ASSERT_TRUE(CTessarkApp::Get().InitInstance());
  EXPECT_EQ(CTessarkApp::Get().Database().GetDefaultNodeType()->GetType(), "Unknown");
}

}  // namespace
