/*
 * Holds the list in memory and exchanges it with the profile only in read() and write(). add() and
 * remove() change just the memory, so a caller has to call write() to keep what they did.
 */
#include "platform/store/RecentFileList.h"

#include "platform/files/FileSystem.h"
#include "platform/store/AppProfile.h"
#include "platform/store/Registry.h"

namespace plat::store {

namespace {

// Indexes count from 0, entry names from 1: index 0 gives "File1".
std::string entry_name(size_t index) {
  return std::string(RecentFileList::kEntryPrefix) + std::to_string(index + 1);
}

}  // namespace

RecentFileList::RecentFileList(AppProfile& profile, size_t capacity)
    : profile_(profile), capacity_(capacity) {}

void RecentFileList::read() {
  paths_.clear();
  for (size_t i = 0; i < capacity_; ++i) {
    std::string path = profile_.get_string(kSection, entry_name(i));
    if (!path.empty()) paths_.push_back(std::move(path));
  }
}

bool RecentFileList::write() const {
  // Holds registry writes back until commit(), so the cleared section does not reach the disk
  // ahead of its new entries.
  Registry::Batch batch(profile_.registry());
  bool ok = profile_.write_string(kSection, std::nullopt, std::nullopt);
  for (size_t i = 0; i < paths_.size(); ++i) {
    // The call stands left of && so that it still runs after an earlier entry failed.
    ok = profile_.write_string(kSection, entry_name(i), paths_[i]) && ok;
  }
  return batch.commit() && ok;
}

void RecentFileList::add(std::string_view path) {
  if (path.empty() || capacity_ == 0) return;
  // Paths are compared in native form, but the list stores the path as the caller gave it.
  const std::string wanted = files::native_path(path);
  for (size_t i = 0; i < paths_.size(); ++i) {
    if (files::native_path(paths_[i]) == wanted) {
      paths_.erase(paths_.begin() + static_cast<std::ptrdiff_t>(i));
      break;
    }
  }
  paths_.insert(paths_.begin(), std::string(path));
  if (paths_.size() > capacity_) paths_.resize(capacity_);
}

void RecentFileList::remove(size_t index) {
  if (index < paths_.size()) paths_.erase(paths_.begin() + static_cast<std::ptrdiff_t>(index));
}

}  // namespace plat::store
