/*
 * Registers a version block for the common controls before the program starts, by way of a
 * namespace-scope constant whose initializer runs during loading.
 */
#include "platform/ctl/CommonControls.h"

#include <array>
#include <cstdint>

#include "platform/res/LibraryVersions.h"

namespace plat::ctl {

namespace {

// A compile-time constant, so it holds its value before the registration below runs; both versions
// and both strings come from it.
constexpr std::array<uint16_t, 4> kControlsLevel = {6, 0, 0, 0};

// Registered while the platform loads, before any program asks.
[[maybe_unused]] const bool g_controls_version_registered = [] {
  res::set_library_version(kCommonControlsFile, common_controls_version_block());
  return true;
}();

}  // namespace

res::VersionInfo common_controls_version_block() {
  res::VersionInfo block;
  block.file_version = kControlsLevel;
  block.product_version = kControlsLevel;
  block.strings = {
      {"FileDescription", "Common controls"},
      {"FileVersion", res::format_version(kControlsLevel)},
      {"InternalName", "comctl"},
      {"ProductVersion", res::format_version(kControlsLevel)},
  };
  return block;
}

}  // namespace plat::ctl
