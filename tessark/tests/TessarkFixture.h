#pragma once
// The fixture of the control's tests: the common fixture (temporary home and registry, scripted
// prompts) with the control's resource module current, a database folder in the temporary home,
// and the control's preferences released after each test. A fixture that hosts the control as a
// program does gives the program's resources back (LeaveControlResources).

#include <filesystem>
#include <fstream>
#include <optional>
#include <sstream>
#include <string>
#include <string_view>

#include "platform/res/ResourceModule.h"
#include "platform/testkit/Fixture.h"
#include "resources/control/ControlResources.h"
#include "tessark/VTessarkPreferences.h"

class TessarkFixture : public plat::testkit::Fixture {
 protected:
  void TearDown() override {
    VTessarkPreferences::Release();
    Fixture::TearDown();
  }

  // A file below the temporary home, written as the bytes given.
  std::string Write(std::string_view relative, std::string_view bytes) const {
    return home().write_file(relative, bytes);
  }
  static std::string ReadBytes(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream out;
    out << in.rdbuf();
    return out.str();
  }
  static bool Exists(const std::string& path) { return std::filesystem::exists(path); }

  // From here on the program's resources are current, as they are in a program hosting the
  // control: only the control's own entry points make its resources current.
  void LeaveControlResources() { resources_.reset(); }

 private:
  std::optional<plat::res::ScopedResourceModule> resources_{std::in_place,
                                                            resources::control_module()};
};
