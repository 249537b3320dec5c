// What the tests that work the programs only through a real (virtual) display share: a fresh
// X server with the test extension, a fresh user (an empty home, configuration, data and
// temporary folders), the program started there, and the usual looks at the screen:
// windows by title, the main window, the keyboard, pop-up menus, a settled picture. Keys and
// clicks go through the X test extension; the tests reach into no object of the program.
//
// With KORVATH_PICTURES naming a folder, the pictures a test keeps are written there.
// Skipped when Xvfb or the X test extension is missing.

#pragma once

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/gfx/Bitmap.h"
#include "platform/present/testsupport/DesktopDriver.h"

namespace korvath::desktop_test {

namespace fs = std::filesystem;
namespace ts = plat::present::testsupport;

class DesktopSession : public ::testing::Test {
 protected:
  // `name` names the test's scratch folder; `picture_prefix` starts each kept picture's name.
  DesktopSession(std::string name, std::string picture_prefix)
      : name_(std::move(name)), picture_prefix_(std::move(picture_prefix)) {}

  void SetUp() override;
  void TearDown() override;
  // The virtual screen's size.
  virtual plat::Size screen_size() const { return {1920, 1080}; }

  fs::path home() const { return root_ / "home"; }
  fs::path temp() const { return root_ / "tmp"; }
  // The user's Report Root Directory as the program first sets it: "Reports" in its folder of
  // the user's data, outside the home.
  fs::path reports() const { return root_ / "data" / "korvath" / "Reports"; }
  // The C3D trial the sessions import.
  static fs::path test_trial();

  // Starts the program on the fresh user.
  void start(const std::string& path, std::vector<std::string> args = {});
  // Starts the authoring program: it asks which database the data manager opens (this user has
  // none) and the question is cancelled; the data manager then stands over the frame (whose
  // title ends with `ending`) and is put away.
  void start_korvath(std::vector<std::string> args = {}, const std::string& ending = {});
  // F2 hides the data manager, whether it or the frame has the keyboard; the frame then has it.
  void put_the_data_manager_away();

  // Keeps a picture of the whole screen, or the one given, for the step.
  void keep_picture(const std::string& step);
  void keep_picture(const std::string& step, const plat::gfx::Bitmap& picture);

  // The window with exactly this title once it shows; with the keyboard, once it has it too.
  std::optional<ts::Place> wait_for_window(const std::string& title);
  std::optional<ts::Place> wait_for_window_with_keyboard(const std::string& title);
  bool wait_until_gone(const std::string& title);
  // Waits until the window has the keyboard, so that keys sent next reach it.
  bool wait_for_keyboard(const ts::Place& window);
  // The program's main window: the largest shown window whose title starts so.
  std::optional<ts::Place> main_window(const std::string& prefix);

  // File > New with a folder of that name under "Reports" (the question whether to make it
  // answered Yes): true once the report is open and the frame has the keyboard. `dialog` gets
  // where the folder dialog stood.
  bool make_report(const std::string& name, std::optional<ts::Place>* dialog = nullptr);
  // Import File (Ctrl+Q) with the trial's path typed into the file chooser: true once the trial
  // shows in the data bar.
  bool import_trial(const ts::Place& main, const fs::path& trial);
  // Opens the imported trial's first row and its trajectories in the data bar's list: true once
  // the list shows them.
  bool show_trajectories(const ts::Place& main);

  // The shown pop-up menus, left to right: untitled windows other than the main one, smaller
  // than `largest`.
  std::vector<ts::Place> open_menus(const ts::Place& main, plat::Size largest = {600, 800});
  // Waits until the part of the screen has stayed the same for the quiet time, looked at as
  // often as a wait looks (every look in that time the same), while the programs the test
  // started did next to no work. A program busy repainting leaves the screen as it was for a
  // while although keys wait for it: the longer the quiet time, the surer it is that what shows
  // has settled.
  std::shared_ptr<plat::gfx::Bitmap> wait_until_still(
      const ts::Place& part, std::chrono::milliseconds quiet = std::chrono::milliseconds(300));
  // Lets the programs work for a moment while the display is watched.
  void pause(std::chrono::milliseconds time) { screen_.pause(time); }

  ts::VirtualDisplay display_;
  ts::Screen screen_{nullptr};
  fs::path root_;
  fs::path pictures_;
  std::unique_ptr<ts::Program> program_;

 private:
  std::string name_;
  std::string picture_prefix_;
};

}  // namespace korvath::desktop_test
