#pragma once
// The control's own settings, per user, in the registry profile of the control module (section
// "Preferences"): the hierarchies (root files) opened so far, which of them is current, and the
// capture application's INI file. One object serves the process; it is created and loaded on
// first use and saved when released.
//
// User-interface thread only.

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace plat::store {
class AppProfile;
}

class VTessarkPreferences {
 public:
  // The module's registry key (the profile lives under "Software\Quelm\Tessark").
  static constexpr const char* kCompanyKey = "Quelm";
  static constexpr const char* kProgram = "Tessark";
  static constexpr const char* kSection = "Preferences";
  // Profile sections: the program that opens each node type, and the node keys that running
  // programs hold open (by process id).
  static constexpr const char* kHostApplications = "Host Applications";
  static constexpr const char* kOpenNodeKeys = "Open Node Keys";

  // The object, created and loaded on first use.
  static VTessarkPreferences& Get();
  // Saves and deletes the object; the next Get creates it again.
  static void Release();
  // The control module's registry profile.
  static plat::store::AppProfile& Profile();

  // The root file at the current index; empty when the index lies outside the list.
  std::string CurrentPath() const;
  // An equal path (exact comparison) becomes current; another is appended and becomes current.
  void SetCurrentPath(std::string_view path);
  // Asks the user first; on Yes the path leaves the list and the current index becomes 0.
  // True when it was removed.
  bool RemovePath(std::string_view path);

  const std::vector<std::string>& GetPaths() const { return m_paths; }
  int32_t GetCurrentIndex() const { return m_currentIndex; }
  void SetCurrentIndex(int32_t index) { m_currentIndex = index; }
  const std::string& GetFenwrightIniFile() const { return m_fenwrightIni; }
  void SetFenwrightIniFile(std::string path) { m_fenwrightIni = std::move(path); }

  void Load();
  // Writes the list over the one stored now, which the person's other programs may have
  // changed since this one read it: the databases this program added are added to it and those
  // it removed taken out of it; the others stay as stored. The current database and the capture
  // application's INI file are written as this program has them only where it changed them since
  // it last read or wrote them; otherwise they stay as stored (a database another program
  // opened meanwhile stays the one the next start opens).
  void Save();
  // Saves, and the list reaches the disk at once even while the program holds its settings for
  // one write (as its start does around the first Open Database dialog): for the person's own
  // changes to the list, which the person's other programs show the next time they show it.
  void SaveNow();
  // Takes up what the person's other programs stored since this one last read or wrote the
  // list (their databases added, those they removed gone), keeping this program's own changes
  // and its current database.
  void Refresh();

 private:
  std::vector<std::string> StoredPaths() const;
  // The stored list with this program's changes; `current` stays listed.
  std::vector<std::string> MergedPaths(const std::string& current) const;
  void MakeCurrent(const std::string& current);

  int32_t m_currentIndex = 0;
  std::vector<std::string> m_paths;
  // What this program changed in the list since it was last read or written.
  std::vector<std::string> m_added;
  std::vector<std::string> m_removed;
  std::string m_fenwrightIni;
  // The current database and the INI file as this program last read or wrote them.
  std::string m_currentAsStored;
  std::string m_fenwrightIniAsStored;
};
