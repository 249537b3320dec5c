#pragma once
// The registry: keys holding typed values, in three hives (the current user's, the machine's and
// the classes), kept as text files under $XDG_CONFIG_HOME/korvath/registry (else
// ~/.config/korvath/registry): "user.reg", "machine.reg" and "classes.reg". Each is readable and
// can be edited by hand while no program runs.
//
// Key paths are names separated by "\" ("Software\Company\Program\Preferences"); key and value
// names keep the case they were made with and are found ignoring case; "" names a key's default
// value and "" as a path the hive's root. Subkeys enumerate in case-insensitive order, values in
// the order they were made.
//
// Every change is written through at once: the hive file is rewritten whole (to a temporary that
// is renamed over it) under a lock on the registry folder, after taking in what another process
// may have written since the last look, with this store's changes made again on top of it. A read
// takes in such changes too. Several changes can be written at once through a Batch.
//
// The folder's lock is held only for the rewrite, never while a batch is open, so another
// program's store never waits on a batch that spans a dialog. A rewrite waits for the lock at
// most lock_wait(); when another holder keeps it longer, the changes stay with this store (it
// reads them back) and go with its next write, and the write reports false.
//
// The folder is made private to the user (0700) and the hive files too (0600).
//
// Any thread may call; calls are serialised. Use one Registry per folder in a process (current()
// does): two on one folder write each other's hives as two programs do.

#include <array>
#include <chrono>
#include <cstdint>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/store/RegValue.h"

namespace plat::store {

enum class Hive : uint8_t {
  CurrentUser = 0,
  LocalMachine = 1,
  ClassesRoot = 2,
};

class Registry {
 public:
  // The registry of the environment, by the folder that $XDG_CONFIG_HOME (or $HOME) names at the
  // time of the call. References stay valid for the life of the process.
  static Registry& current();
  static std::string default_folder();

  static constexpr std::chrono::milliseconds kLockWait{5000};

  explicit Registry(std::string folder, std::chrono::milliseconds lock_wait = kLockWait);
  ~Registry();
  Registry(const Registry&) = delete;
  Registry& operator=(const Registry&) = delete;

  const std::string& folder() const { return folder_; }
  std::chrono::milliseconds lock_wait() const { return lock_wait_; }
  std::string hive_file(Hive hive) const;

  // Creates the key and any missing key above it. True when it exists afterwards.
  bool create_key(Hive hive, std::string_view path);
  bool key_exists(Hive hive, std::string_view path);
  // Removes a key that has no subkeys, with its values.
  bool delete_key(Hive hive, std::string_view path);
  // Removes a key with everything below it.
  bool delete_tree(Hive hive, std::string_view path);

  std::vector<std::string> subkey_names(Hive hive, std::string_view path);
  std::vector<std::string> value_names(Hive hive, std::string_view path);

  std::optional<RegValue> get_value(Hive hive, std::string_view path, std::string_view name);
  // Sets a value, creating the key (and the keys above it) when missing.
  bool set_value(Hive hive, std::string_view path, std::string_view name, const RegValue& value);
  bool delete_value(Hive hive, std::string_view path, std::string_view name);

  // Writes what this store changed so far at once, also while a batch is open (the batch then
  // writes what changes after): for a change a person made that the person's other programs
  // must find now, such as a database added in a dialog while the program's start holds its
  // settings. False as for a batch's commit.
  bool write_now();

  // Holds this store for a run of changes and writes each changed hive once, at commit() or
  // when it ends. Other threads of the process wait while a batch is open; other processes do
  // not.
  class Batch {
   public:
    explicit Batch(Registry& registry);
    ~Batch();
    Batch(const Batch&) = delete;
    Batch& operator=(const Batch&) = delete;
    // Writes what changed; false when a hive could not be written (its changes are then dropped
    // and the hive reads as it is on disk) or the folder stayed locked (they are kept for the
    // next write).
    bool commit();

   private:
    Registry& registry_;
    bool done_ = false;
  };

 private:
  struct Node;
  struct HiveState;
  enum class Change { None, Changed, Failed };

  bool make_folder();
  HiveState& refreshed(Hive hive);
  bool load(Hive hive);
  bool save(Hive hive);
  template <typename Edit>
  bool modify(Hive hive, Edit edit);
  bool end_batch();
  bool write_pending();

  std::string folder_;
  std::recursive_mutex mutex_;
  std::array<std::unique_ptr<HiveState>, 3> hives_;
  int batch_depth_ = 0;
  std::chrono::milliseconds lock_wait_;
};

}  // namespace plat::store
