/*
 * Gives a test its own program folder and a store that starts from known static settings. SetUp
 * points VPreferences at the folder before the test body first calls prefs(), and TearDown undoes
 * the static state, which would otherwise outlive the fixture object and reach the next test. The
 * helpers go through the store's own static accessors, so they hold no copy that could go stale.
 */
#pragma once
// The fixture of the store's tests: the common fixture (temporary home and registry, scripted
// prompts), a temporary program folder, and the store and unit manager released after each test.

#include <string>
#include <string_view>

#include "platform/files/FileSystem.h"
#include "platform/store/AppProfile.h"
#include "platform/store/IniFile.h"
#include "platform/store/Registry.h"
#include "platform/testkit/Fixture.h"
#include "platform/testkit/TempDir.h"
#include "prefstore/SPreference.h"
#include "prefstore/VPreferenceStorage.h"
#include "prefstore/VPreferences.h"
#include "units/VUnitManager.h"

class PrefsFixture : public plat::testkit::Fixture {
 protected:
  void SetUp() override {
    Fixture::SetUp();
    VPreferences::SetProgramFolder(program_.path());
    VPreferences::SetRole(VPreferences::Role::kAuthoring);
  }
  void TearDown() override {
    // The store goes first, while the folders, the role and the units are still as the test had
    // them; the common fixture, set up first, is torn down last.
    VPreferences::DeleteInstance();
    VPreferences::SetProgramFolder({});
    // SetUp sets no user folder, but a test may have done so.
    VPreferences::SetUserFolder({});
    VPreferences::SetRole(VPreferences::Role::kAuthoring);
    VUnitManager::Release();
    Fixture::TearDown();
  }

  VPreferences& prefs() { return VPreferences::Instance(); }
  const plat::testkit::TempDir& program() const { return program_; }
  plat::store::AppProfile& profile() { return VPreferenceStorage::Profile(); }
  std::string section() { return SPreference::SectionName(); }

  std::string ProgramFile(std::string_view name) const { return program_.file(name); }
  std::string WriteProgramFile(std::string_view name, std::string_view bytes) const {
    return program_.write_file(name, bytes);
  }
  std::string ReadFile(const std::string& path) const;

  // The text an item shows, by key.
  std::string ItemText(int32_t key) {
    // An unknown key gives a readable text, so a comparison fails with a message instead of a null
    // dereference.
    SPreference* item = prefs().FindItem(key);
    return item ? item->GetText() : "<no item>";
  }

 private:
  // As a member it exists before SetUp and is destroyed only after TearDown has released the
  // store.
  plat::testkit::TempDir program_{"korvath-program"};
};

// Binary mode keeps line ends and zero bytes as they are on disk. A file that can't be opened
// gives an empty string, the same as an empty file.
inline std::string PrefsFixture::ReadFile(const std::string& path) const {
  std::string bytes;
  if (FILE* f = fopen(path.c_str(), "rb")) {
    char buffer[4096];
    size_t n;
    while ((n = fread(buffer, 1, sizeof buffer, f)) > 0) bytes.append(buffer, n);
    fclose(f);
  }
  return bytes;
}
