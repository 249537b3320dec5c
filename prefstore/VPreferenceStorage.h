#pragma once
// Where preference values live: the application's registry profile, or an INI file named by its
// path (private-profile rules). An empty INI path means the profile. Reads give the default for
// a missing value; writes report failure by their result, which the store's callers ignore.
//
// The profile is the application's ("Local AppWizard-Generated Applications" and the program's
// profile name); the application installs its own at start-up, and tests may install another.
//
// User-interface thread only.

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

namespace plat::store {
class AppProfile;
}

class VPreferenceStorage {
 public:
  static constexpr const char* kCompanyKey = "Local AppWizard-Generated Applications";

  // The profile in use: the installed one, else the authoring program's.
  static plat::store::AppProfile& Profile();
  // Installs a profile (null: back to the default). The caller keeps it alive while installed.
  static void SetProfile(plat::store::AppProfile* profile);

  // From an INI file the value is cut to `ini_limit` characters (0: no limit), as a fixed read
  // buffer would; the registry keeps whole texts.
  static std::string ReadString(std::string_view ini_path, std::string_view section,
                                std::string_view name, std::string_view default_value,
                                size_t ini_limit = 0);
  static int32_t ReadInt(std::string_view ini_path, std::string_view section, std::string_view name,
                         int32_t default_value);
  static bool WriteString(std::string_view ini_path, std::string_view section,
                          std::string_view name, std::string_view value);
  // A decimal text in an INI file, a 32-bit number in the registry.
  static bool WriteInt(std::string_view ini_path, std::string_view section, std::string_view name,
                       int32_t value);

  // The first `count` characters of a UTF-8 text.
  static std::string FirstCharacters(std::string_view text, size_t count);
};
