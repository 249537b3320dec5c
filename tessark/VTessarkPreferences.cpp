/*
 * Keeps the list of opened databases in memory and reconciles it with a stored list that other
 * programs may change meanwhile. Load takes the stored list; SetCurrentPath and RemovePath then
 * change the copy and note each change in m_added or m_removed. Refresh and Save read the store
 * again and apply those notes to it, and Save alone writes the result and clears them. The current
 * database is held as an index into the list, so it is carried as a path across each replacement
 * of the list.
 */
#include "tessark/VTessarkPreferences.h"

#include <algorithm>

#include "platform/prompt/Prompt.h"
#include "platform/res/MessageFormat.h"
#include "platform/res/ResourceModule.h"
#include "platform/store/AppProfile.h"
#include "platform/store/Registry.h"
#include "resources/control/ControlResources.h"
#include "resources/control/ControlStrings.h"

namespace ids = resources::control_ids;

namespace {

std::unique_ptr<VTessarkPreferences>& Instance() {
  static std::unique_ptr<VTessarkPreferences> instance;
  return instance;
}

// The name comes from a format in the string resources, so the control's resource module must be
// in force; Load, Refresh and Save see to that before they touch the list.
std::string PathValueName(size_t n) {
  const plat::res::FormatArg args[] = {static_cast<int32_t>(n)};
  return plat::res::format_message(plat::res::load_string(ids::kNodePathFormat), args);
}

}  // namespace

VTessarkPreferences& VTessarkPreferences::Get() {
  auto& instance = Instance();
  if (!instance) {
    instance = std::make_unique<VTessarkPreferences>();
    instance->Load();
  }
  return *instance;
}

void VTessarkPreferences::Release() {
  auto& instance = Instance();
  if (!instance) return;
  // Save must come before the reset, as changes not yet written live only in the object.
  instance->Save();
  instance.reset();
}

plat::store::AppProfile& VTessarkPreferences::Profile() {
  static plat::store::AppProfile profile(kCompanyKey, kProgram);
  return profile;
}

std::string VTessarkPreferences::CurrentPath() const {
  if (m_currentIndex < 0 || static_cast<size_t>(m_currentIndex) >= m_paths.size()) return {};
  return m_paths[static_cast<size_t>(m_currentIndex)];
}

void VTessarkPreferences::SetCurrentPath(std::string_view path) {
  const auto found = std::find(m_paths.begin(), m_paths.end(), path);
  if (found != m_paths.end()) {
    m_currentIndex = static_cast<int32_t>(found - m_paths.begin());
    return;
  }
  m_paths.emplace_back(path);
  m_currentIndex = static_cast<int32_t>(m_paths.size() - 1);
  // A path is kept in one of the two change lists at most: adding it again takes back an earlier
  // removal, and RemovePath does the reverse.
  std::erase(m_removed, m_paths.back());
  m_added.push_back(m_paths.back());
}

bool VTessarkPreferences::RemovePath(std::string_view path) {
  const auto found = std::find(m_paths.begin(), m_paths.end(), path);
  if (found == m_paths.end()) return false;
  const int answer = plat::prompt::message_box(
      ids::kConfirmRemoveDatabase, {std::string(path)}, plat::prompt::kYesNo,
      plat::prompt::kIconQuestion, plat::res::load_string(ids::kConfirmRemoveDatabaseTitle));
  if (answer != plat::prompt::kAnswerYes) return false;
  std::erase(m_added, *found);
  // The path is noted before it is erased from the list, because found refers to the entry itself.
  m_removed.emplace_back(*found);
  m_paths.erase(found);
  m_currentIndex = 0;
  return true;
}

std::vector<std::string> VTessarkPreferences::StoredPaths() const {
  plat::store::AppProfile& profile = Profile();
  std::vector<std::string> paths;
  for (size_t n = 0;; ++n) {
    std::string path = profile.get_string(kSection, PathValueName(n));
    // The first empty value ends the list, so the stored paths must be numbered from 0 without a
    // gap.
    if (path.empty()) break;
    paths.push_back(std::move(path));
  }
  return paths;
}

void VTessarkPreferences::Load() {
  // The value names are the control's own texts, whoever calls.
  plat::res::ScopedResourceModule resources(resources::control_module());
  plat::store::AppProfile& profile = Profile();
  m_paths = StoredPaths();
  m_added.clear();
  m_removed.clear();
  m_currentIndex = profile.get_int(kSection, plat::res::load_string(ids::kLastTniPath), 0);
  m_fenwrightIni = profile.get_string(kSection, plat::res::load_string(ids::kFenwrightIniFile));
  // Remembered as a path and not as an index, since positions shift when another program changes
  // the list.
  m_currentAsStored = CurrentPath();
  m_fenwrightIniAsStored = m_fenwrightIni;
}

std::vector<std::string> VTessarkPreferences::MergedPaths(const std::string& current) const {
  std::vector<std::string> merged = StoredPaths();
  // With A and B stored, A removed and C added here, the result is B, C.
  for (const std::string& removed : m_removed) std::erase(merged, removed);
  for (const std::string& added : m_added) {
    if (std::find(merged.begin(), merged.end(), added) == merged.end()) merged.push_back(added);
  }
  // The database this program has open stays listed.
  if (!current.empty() && std::find(merged.begin(), merged.end(), current) == merged.end())
    merged.push_back(current);
  return merged;
}

void VTessarkPreferences::MakeCurrent(const std::string& current) {
  if (current.empty()) return;
  // The path must be in the list, or the index would lie one past its end; MergedPaths ensures
  // this by keeping the current path listed.
  m_currentIndex =
      static_cast<int32_t>(std::find(m_paths.begin(), m_paths.end(), current) - m_paths.begin());
}

void VTessarkPreferences::Refresh() {
  plat::res::ScopedResourceModule resources(resources::control_module());
  // Taken before the list is replaced, because afterwards the old index may point at another path.
  // The change notes stay, as nothing has been written yet.
  const std::string current = CurrentPath();
  m_paths = MergedPaths(current);
  MakeCurrent(current);
}

void VTessarkPreferences::Save() {
  plat::res::ScopedResourceModule resources(resources::control_module());
  plat::store::AppProfile& profile = Profile();
  const std::string index_name = plat::res::load_string(ids::kLastTniPath);
  const std::string ini_name = plat::res::load_string(ids::kFenwrightIniFile);
  // One rewrite of the registry for the whole list.
  plat::store::Registry::Batch batch(profile.registry());
  // The database current in the store now: another program may have opened another since.
  std::string stored_current;
  {
    // Read before anything is written below; an index outside the stored list leaves the text
    // empty.
    const std::vector<std::string> stored = StoredPaths();
    const int32_t index = profile.get_int(kSection, index_name, 0);
    if (index >= 0 && static_cast<size_t>(index) < stored.size())
      stored_current = stored[static_cast<size_t>(index)];
  }
  const std::string current = CurrentPath();
  m_paths = MergedPaths(current);
  m_added.clear();
  m_removed.clear();
  MakeCurrent(current);
  // The database this program has open is the one stored as current only where this program
  // chose it since it last read or wrote the store.
  std::string written_current = current;
  // If this program read A as current and still has A, while another has since stored B, then B is
  // written as current and this program goes on with A. m_currentAsStored stays A, so the next
  // Save gives way in the same manner.
  if (current == m_currentAsStored && !stored_current.empty() &&
      std::find(m_paths.begin(), m_paths.end(), stored_current) != m_paths.end()) {
    written_current = stored_current;
  } else {
    m_currentAsStored = current;
  }
  const auto written_index = std::find(m_paths.begin(), m_paths.end(), written_current);
  profile.write_int(kSection, index_name,
                    written_index != m_paths.end()
                        ? static_cast<int32_t>(written_index - m_paths.begin())
                        : m_currentIndex);
  size_t n = 0;
  for (; n < m_paths.size(); ++n) profile.write_string(kSection, PathValueName(n), m_paths[n]);
  // Stored paths beyond the list are emptied, so that the next Load stops after it.
  for (;; ++n) {
    const std::string name = PathValueName(n);
    if (profile.get_string(kSection, name).empty()) break;
    profile.write_string(kSection, name, std::string_view());
  }
  // The value stands in the section as it always did, written once when missing.
  const bool ini_stored =
      profile.registry()
          .get_value(plat::store::Hive::CurrentUser, profile.section_path(kSection), ini_name)
          .has_value();
  if (m_fenwrightIni != m_fenwrightIniAsStored || !ini_stored) {
    profile.write_string(kSection, ini_name, m_fenwrightIni);
    m_fenwrightIniAsStored = m_fenwrightIni;
  }
}

void VTessarkPreferences::SaveNow() {
  // The batch inside Save ends when Save returns, so the direct write comes after the whole list
  // has been handed over.
  Save();
  Profile().registry().write_now();
}
