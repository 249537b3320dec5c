// The authoring program's real-time and About commands as the menu sends them: the hardware
// unit's address, Connect Analogue with its CAR file, and the About dialogs with their buttons.

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <optional>
#include <string>
#include <thread>

#include "datamodel/IDataManagementControl.h"
#include "datamodel/VDataMesh.h"
#include "datamodel/VTreeNode.h"
#include "platform/ctl/Static.h"
#include "platform/dlg/Dialog.h"
#include "platform/dlg/DialogDriver.h"
#include "platform/fw/CommandState.h"
#include "platform/gfx/Bitmap.h"
#include "platform/gfx/ImageFile.h"
#include "platform/prompt/Prompt.h"
#include "platform/res/ResourceModule.h"
#include "platform/testkit/LoopbackPeer.h"
#include "platform/ui/Focus.h"
#include "platform/ui/Keys.h"
#include "platform/ui/MessageQueue.h"
#include "platform/ui/Window.h"
#include "prefstore/VPreferences.h"
#include "realtime/VCGStreamClient.h"
#include "realtime/VRTManagerCGStream.h"
#include "realtime/tests/CGStreamBytes.h"
#include "resources/strings/ShellStrings.h"
#include "shell/VDlgAbout.h"
#include "shell/VDlgAboutXerces.h"
#include "shell/VDlgRealTime.h"
#include "shell/VDlgSplashScreen.h"
#include "shell/VMainFrame.h"
#include "shell/tests/ShellTest.h"

namespace shell::test {
namespace {

// The control's host: counts the About boxes it was asked for.
class AboutCounter : public IDataManagementControl {
 public:
  std::optional<std::string> GetDiscreteDataFromPath(const std::string&, const std::string&,
                                                     const std::string&) override {
    return std::nullopt;
  }
  void ShowAboutBox() override { ++abouts; }
  int abouts = 0;
};

class RealTimeCommandsTest : public ShellTest {
 protected:
  // Lets the program handle its messages until `done` holds; false after 10 s without it.
  static bool WaitUntil(const std::function<bool()>& done) {
    for (int i = 0; i < 1000 && !done(); ++i) {
      plat::ui::pump_pending();
      std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    return done();
  }
};

// File > Real Time as the menu shows it: Connect carries its tick while the server's frames are
// shown live, not while they are paused; Frequency, with no rate of the program's own to set,
// is greyed.
TEST_F(RealTimeCommandsTest, ConnectIsTickedWhileStreamingAndFrequencyIsGreyed) {
  start_app();
  EXPECT_FALSE(app_->query_state(VValdrinAuthorApp::kCmdRealTimeFrequency).enabled());
  EXPECT_FALSE(app_->query_state(VValdrinApp::kCmdRealTimeConnect).check().value_or(0));

  // A server on this machine takes the connection and offers its objects.
  plat::testkit::LoopbackPeer server;
  VRTManagerCGStream* live = app_->GetRealTimeManager();
  ASSERT_NE(live, nullptr);
  ASSERT_NE(live->GetClient(), nullptr);
  live->GetClient()->SetPort(server.port());
  app_->SetRealTimeAddress("127.0.0.1");
  ASSERT_TRUE(choose(VValdrinApp::kCmdRealTimeConnect));
  ASSERT_TRUE(server.accept());
  ASSERT_TRUE(server.send(cgbytes::Packet({cgbytes::ObjectEnums({1, 2, 5, 6, 9, 100})})));
  ASSERT_TRUE(server.receive(cgbytes::kFirstRequestSize));
  ASSERT_TRUE(WaitUntil([&] { return live->IsConnected(); }));

  struct Step {
    const char* state;
    bool streaming;
  };
  const Step steps[] = {{"connected", true}, {"paused", false}, {"resumed", true}};
  for (size_t i = 0; i < std::size(steps); ++i) {
    const Step& step = steps[i];
    SCOPED_TRACE(step.state);
    if (i > 0) {
      ASSERT_TRUE(choose(VValdrinApp::kCmdRealTimeConnect));
    }
    EXPECT_EQ(live->IsStreaming(), step.streaming);
    EXPECT_EQ(app_->query_state(VValdrinApp::kCmdRealTimeConnect).check().value_or(0),
              step.streaming ? 1 : 0);
  }
  // The person's own disconnection says nothing.
  live->Disconnect();
  server.close_client();
  WaitUntil([&] { return !live->IsConnected(); });
}

// File > Real Time > IP Address while the stream runs: the connection to the old address ends
// without a message and one to the new address is made, streaming as before.
TEST_F(RealTimeCommandsTest, ANewEngineAddressWhileConnectedConnectsThere) {
  start_app();
  plat::testkit::LoopbackPeer server;
  VRTManagerCGStream* live = app_->GetRealTimeManager();
  ASSERT_NE(live, nullptr);
  live->GetClient()->SetPort(server.port());
  app_->SetRealTimeAddress("127.0.0.1");
  const auto serve = [&] {
    return server.accept() &&
           server.send(cgbytes::Packet({cgbytes::ObjectEnums({1, 2, 5, 6, 9})})) &&
           server.receive(cgbytes::kFirstRequestSize).has_value();
  };
  ASSERT_TRUE(choose(VValdrinApp::kCmdRealTimeConnect));
  ASSERT_TRUE(serve());
  ASSERT_TRUE(WaitUntil([&] { return live->IsConnected(); }));

  // The same machine under its name: another address as the program sees it.
  prompts()
      .expect_dialog(VDlgRealTime::kTemplateId)
      .set_field(std::to_string(VDlgRealTime::kAddressControl), "localhost")
      .answer(plat::dlg::kIdOk);
  ASSERT_TRUE(choose(VValdrinAuthorApp::kCmdRealTimeAddress));
  EXPECT_EQ(app_->GetRealTimeAddress(), "localhost");
  ASSERT_TRUE(serve()) << "no connection was made to the new address";
  ASSERT_TRUE(WaitUntil([&] {
    return live->IsConnected() &&
           app_->query_state(VValdrinApp::kCmdRealTimeConnect).check().value_or(0) == 1;
  }));
  EXPECT_EQ(live->GetAddress(), "localhost");
  EXPECT_TRUE(live->IsStreaming());
  EXPECT_EQ(app_->query_state(VValdrinApp::kCmdRealTimeConnect).check().value_or(0), 1);

  live->Disconnect();
  server.close_client();
  WaitUntil([&] { return !live->IsConnected(); });
}

TEST_F(RealTimeCommandsTest, HardwareAddressDialogKeepsAChangedAddress) {
  start_app();
  prompts()
      .expect_dialog(VDlgRealTime::kTemplateId)
      .with_caption("Set Real Time Engine IP Address")
      .set_field("1026", "10.0.0.9")
      .answer(plat::dlg::kIdOk);
  ASSERT_TRUE(choose(VValdrinAuthorApp::kCmdHardwareAddress));
  EXPECT_EQ(app_->GetHardwareAddress(), "10.0.0.9");
  EXPECT_EQ(VPreferences::Instance().kernwick_ip_address, "10.0.0.9");
  // The engine's address is another one.
  EXPECT_NE(app_->GetRealTimeAddress(), "10.0.0.9");

  prompts().expect_dialog(VDlgRealTime::kTemplateId).set_field("1026", "1.1.1.1").answer(2);
  ASSERT_TRUE(choose(VValdrinAuthorApp::kCmdHardwareAddress));
  EXPECT_EQ(app_->GetHardwareAddress(), "10.0.0.9");
}

TEST_F(RealTimeCommandsTest, ConnectAnalogueNeedsACarFileAndLeavesTheItemClearWhenTheUnitIsAway) {
  start_app();
  // Cancelled: nothing more is said and nothing is made.
  prompts().expect_file_open().with_filter("CAR Files (*.CAR)|*.CAR||").cancel();
  ASSERT_TRUE(choose(VValdrinAuthorApp::kCmdConnectAnalogue));
  EXPECT_EQ(app_->GetAnalogueLink(), nullptr);

  // A name typed for a file that is not there: the message names it.
  const std::string missing = home().path() + "/absent.CAR";
  prompts().expect_file_open().pick_file(missing);
  prompts()
      .expect_message_box(resources::ids::kShellCarFileMissing)
      .with_text("CAR file named\n\n" + missing + "\n\nnot found.");
  ASSERT_TRUE(choose(VValdrinAuthorApp::kCmdConnectAnalogue));
  EXPECT_EQ(app_->GetAnalogueLink(), nullptr);

  // A CAR file, but nothing answers at the hardware unit's address: the analogue objects are
  // made and the item stays unchecked.
  const std::string car = home().path() + "/unit.CAR";
  std::ofstream(car) << "channels\n";
  VPreferences::Instance().kernwick_ip_address = "127.0.0.1";
  prompts()
      .expect_dialog(VDlgRealTime::kTemplateId)
      .set_field("1026", "127.0.0.1")
      .answer(plat::dlg::kIdOk);
  choose(VValdrinAuthorApp::kCmdHardwareAddress);
  prompts().expect_file_open().pick_file(car);
  ASSERT_TRUE(choose(VValdrinAuthorApp::kCmdConnectAnalogue));
  EXPECT_NE(app_->GetAnalogueLink(), nullptr);
  EXPECT_FALSE(app_->IsAnalogueConnected());
  EXPECT_FALSE(app_->query_state(VValdrinAuthorApp::kCmdConnectAnalogue).check().value_or(0));
}

// Connect Analogue carries its tick while the hardware unit streams. When the unit goes away the
// tick goes with it, and choosing the item again connects again; chosen while connected, it
// disconnects.
TEST_F(RealTimeCommandsTest, ConnectAnalogueShowsALostUnitAndConnectsAgain) {
  start_app();
  plat::testkit::LoopbackPeer unit;
  app_->SetHardwarePort(unit.port());
  prompts()
      .expect_dialog(VDlgRealTime::kTemplateId)
      .set_field(std::to_string(VDlgRealTime::kAddressControl), "127.0.0.1")
      .answer(plat::dlg::kIdOk);
  ASSERT_TRUE(choose(VValdrinAuthorApp::kCmdHardwareAddress));
  const std::string car = home().path() + "/unit.CAR";
  std::ofstream(car) << "channels\n";
  const auto ticked = [&] {
    return app_->query_state(VValdrinAuthorApp::kCmdConnectAnalogue).check().value_or(0) == 1;
  };

  prompts().expect_file_open().pick_file(car);
  ASSERT_TRUE(choose(VValdrinAuthorApp::kCmdConnectAnalogue));
  ASSERT_TRUE(unit.accept());
  EXPECT_TRUE(ticked());
  EXPECT_TRUE(app_->IsAnalogueConnected());

  unit.close_client();
  ASSERT_TRUE(WaitUntil([&] { return !ticked(); })) << "a lost unit is shown as connected";
  EXPECT_FALSE(app_->IsAnalogueConnected());

  prompts().expect_file_open().pick_file(car);
  ASSERT_TRUE(choose(VValdrinAuthorApp::kCmdConnectAnalogue));
  ASSERT_TRUE(unit.accept()) << "choosing Connect Analogue again did not connect";
  EXPECT_TRUE(ticked());

  ASSERT_TRUE(choose(VValdrinAuthorApp::kCmdConnectAnalogue));
  EXPECT_TRUE(unit.wait_closed());
  EXPECT_FALSE(ticked());
  EXPECT_TRUE(prompts().verify());
}

TEST_F(RealTimeCommandsTest, AboutDialogsShowTheVersionTextsAndOpenEachOther) {
  start_app();
  AboutCounter control;
  ScopedDataManagementControl installed(control);
  prompts()
      .expect_dialog(VDlgAbout::kTemplateId)
      .with_caption("About Valdrin")
      .drive([&control](plat::dlg::DialogDriver& dialog) {
        EXPECT_EQ(dialog.text(VDlgAbout::kProductNameControl), "Korvath");
        EXPECT_EQ(dialog.text(VDlgAbout::kBuildControl), "Revision 65151");
        EXPECT_EQ(dialog.text(VDlgAbout::kGraphicsControl), "Uses Direct 3D for 3D graphics");
        EXPECT_TRUE(dialog.click(VDlgAbout::kTessarkAboutButton));
        EXPECT_EQ(control.abouts, 1);
        EXPECT_TRUE(dialog.click(VDlgAbout::kParserAboutButton));
        EXPECT_TRUE(dialog.is_open());
      })
      .answer(plat::dlg::kIdOk);
  prompts()
      .expect_dialog(VDlgAboutXerces::kTemplateId)
      .with_caption("Apache Software")
      .drive([](plat::dlg::DialogDriver& dialog) {
        EXPECT_EQ(dialog.text(VDlgAboutXerces::kNameControl), "Xerces-C++");
        EXPECT_EQ(dialog.text(VDlgAboutXerces::kVersionControl),
                  "Version " + VDlgAboutXerces::ParserVersion());
        // The picture static shows bitmap 262.
        auto* picture = dynamic_cast<plat::ctl::Static*>(
            plat::ctl::Control::from_handle(dialog.control(VDlgAboutXerces::kPictureControl)));
        ASSERT_NE(picture, nullptr);
        ASSERT_NE(picture->bitmap(), nullptr);
        EXPECT_EQ(picture->bitmap()->size(), (plat::Size{40, 40}));
      })
      .answer(plat::dlg::kIdOk);
  EXPECT_EQ(VDlgAbout(app_->GetMainFrame()->handle()).do_modal(), plat::dlg::kIdOk);
}

TEST_F(RealTimeCommandsTest, SplashAboutButtonsOpenTheParsersDialogAndTheControlsAboutBox) {
  start_app();
  AboutCounter control;
  ScopedDataManagementControl installed(control);
  ASSERT_TRUE(choose(VValdrinApp::kCmdAbout));
  ASSERT_EQ(OpenAboutWindowCount(), 1);
  // The About box is the focused window the command opened.
  const plat::Handle about = plat::ui::focus_window();
  ASSERT_NE(about, plat::kNullHandle);
  const auto click_button = [&](uint32_t id) {
    const plat::Handle button = plat::ui::child_by_id(about, id);
    ASSERT_NE(button, plat::kNullHandle);
    input().click(button, plat::ui::client_rect(button).center());
  };
  click_button(VDlgSplashScreen::kTessarkAboutButton);
  EXPECT_EQ(control.abouts, 1);
  // A click focuses the button first: the box stays while the parser's dialog is open.
  prompts().expect_dialog(VDlgAboutXerces::kTemplateId).answer(plat::dlg::kIdOk);
  click_button(VDlgSplashScreen::kParserAboutButton);
  EXPECT_EQ(OpenAboutWindowCount(), 1);
  input().key(plat::ui::vk::kEscape);
  EXPECT_EQ(OpenAboutWindowCount(), 0);
}

}  // namespace
}  // namespace shell::test

namespace shell::test {
namespace {

TEST(ProgramSplashBitmap, TheProgramsSplashPictureIsReadable) {
  plat::gfx::ImageError error{};
  const auto picture =
      plat::gfx::decode_bmp(plat::res::load_bitmap(VDlgSplashScreen::kSplashBitmap), &error);
  ASSERT_NE(picture, nullptr) << static_cast<int>(error);
  EXPECT_EQ(picture->width(), 480);
  EXPECT_EQ(picture->height(), 320);
}

}  // namespace
}  // namespace shell::test

namespace shell::test {
namespace {

class MeshLoadingTest : public ShellTest {};

TEST_F(MeshLoadingTest, MeshesLoadOnceFromTheMeshFolder) {
  start_app();
  const std::string folder = home().path() + "/meshes";
  std::filesystem::create_directories(folder);
  std::ofstream(folder + "/Femur.obj") << "v 0 0 0\nv 1 0 0\nv 0 1 0\nf 1 2 3\n";
  VPreferences::Instance().mesh_directory = folder;

  // A name whose file is missing: nothing, and the folder is not searched for another.
  EXPECT_EQ(app_->GetMeshNode("Tibia.obj"), nullptr);
  EXPECT_EQ(app_->GetMeshCount(), 0u);

  VTreeNode* femur = app_->GetMeshNode("Femur.obj");
  ASSERT_NE(femur, nullptr);
  EXPECT_EQ(femur->GetName(false), "Femur.obj");
  ASSERT_EQ(femur->GetDataCount(), 1);
  EXPECT_NE(dynamic_cast<VDataMesh*>(femur->GetData(0)), nullptr);
  EXPECT_EQ(app_->GetMeshNode("Femur.obj"), femur);

  // Without a name the first readable file comes, named in lower case, once.
  VTreeNode* first = app_->GetMeshNode("");
  ASSERT_NE(first, nullptr);
  EXPECT_EQ(first->GetName(false), "femur.obj");
  EXPECT_EQ(app_->GetMeshNode(""), first);
  EXPECT_EQ(app_->GetMeshCount(), 2u);
}

}  // namespace
}  // namespace shell::test
