#pragma once
// The fixture of the control's tests: the common fixture (temporary home and registry, scripted
// prompts) with the control's resource module current, a database folder in the temporary home,
// and the control's preferences released after each test.

#include <filesystem>
#include <fstream>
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

 private:
  plat::res::ScopedResourceModule resources_{resources::control_module()};
};
