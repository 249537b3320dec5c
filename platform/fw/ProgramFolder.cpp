/*
 * Works out which folder a program should use and, for an installed program, fills the user's
 * folder with the data files it lacks. Mapping only returns the result; bare names resolve against
 * it after the caller passes the folder to set_program_folder, which keeps it for the whole
 * process.
 */
#include "platform/fw/ProgramFolder.h"

#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <system_error>

namespace plat::fw {

namespace {

namespace fs = std::filesystem;

// The string is never deleted, so it can still be used while other static objects are being
// destroyed.
std::string& chosen_folder() {
  static std::string* folder = new std::string();
  return *folder;
}

// A relative value counts as unset, so XDG_DATA_HOME=data falls through to HOME.
std::string absolute_variable(const char* name) {
  const char* value = std::getenv(name);
  if (value == nullptr || value[0] != '/') return {};
  return value;
}

// The user's data folder of the desktop's conventions.
std::string user_data_home() {
  std::string data = absolute_variable("XDG_DATA_HOME");
  if (!data.empty()) return data;
  std::string home = absolute_variable("HOME");
  return home.empty() ? std::string() : home + "/.local/share";
}

// Copies the file in without ever replacing one that is there: written beside it first, then
// linked under its name, which fails when the name is taken meanwhile.
bool copy_if_absent(const fs::path& from, const fs::path& to, std::string* error) {
  std::error_code ec;
  // The link itself is examined, not its target, so even a dangling link counts as present and is
  // left alone.
  if (fs::exists(fs::symlink_status(to, ec))) return true;
  fs::path partial = to;
  // The process number keeps two programs starting together from writing the same partial file.
  partial += ".part" + std::to_string(::getpid());
  fs::copy_file(from, partial, fs::copy_options::overwrite_existing, ec);
  if (ec) {
    *error = "cannot copy " + from.string() + ": " + ec.message();
    fs::remove(partial, ec);
    return false;
  }
  bool linked = ::link(partial.c_str(), to.c_str()) == 0 || errno == EEXIST;
  // errno is saved at once because the removal below may change it.
  int link_error = errno;
  fs::remove(partial, ec);
  if (!linked) {
    *error = "cannot place " + to.string() + ": " + std::strerror(link_error);
    return false;
  }
  return true;
}

}  // namespace

std::optional<ProgramFolder> map_program_folder(const std::string& name,
                                                const std::string& program_path,
                                                std::string* error) {
  std::string why;
  if (!error) error = &why;
  fs::path binary_folder = fs::path(program_path).parent_path();
  ProgramFolder out;
  out.folder = binary_folder.string();
  fs::path data = binary_folder.parent_path() / "share" / name;
  std::error_code ec;
  // For name "tool", /opt/app/bin/tool looks for /opt/app/share/tool. Without that layout the
  // binary's folder is the answer and nothing is created.
  if (binary_folder.filename() != "bin" || !fs::is_directory(data, ec)) return out;
  out.installed_data = data.string();

  std::string home = user_data_home();
  if (home.empty()) {
    *error = "neither XDG_DATA_HOME nor HOME names the user's folder";
    return std::nullopt;
  }
  fs::path folder = fs::path(home) / name;
  fs::create_directories(folder, ec);
  if (ec || !fs::is_directory(folder)) {
    *error = "cannot make " + folder.string() + ": " + (ec ? ec.message() : "not a folder");
    return std::nullopt;
  }
  out.folder = folder.string();
  for (auto it = fs::recursive_directory_iterator(data, ec);
       !ec && it != fs::recursive_directory_iterator(); it.increment(ec)) {
    // The path below the data folder is kept, so maps/a.txt lands in maps/a.txt under the user's
    // folder. The walk meets a folder before its contents, so the target folder is made first.
    fs::path relative = it->path().lexically_relative(data);
    fs::path target = folder / relative;
    if (it->is_directory(ec)) {
      fs::create_directories(target, ec);
      ec.clear();
      continue;
    }
    if (!it->is_regular_file(ec)) continue;
    // A file that cannot be copied leaves the rest to be copied; the caller hears of it.
    copy_if_absent(it->path(), target, error);
  }
  // A result can come with a text in *error, which then names the last file that failed to copy.
  return out;
}

void set_program_folder(std::string folder) { chosen_folder() = std::move(folder); }

std::string in_program_folder(const std::string& name) {
  const std::string& folder = chosen_folder();
  // Absolute names pass through unchanged; with the folder /data/tool, a.txt becomes
  // /data/tool/a.txt.
  if (folder.empty() || name.empty() || name.front() == '/') return name;
  return folder + "/" + name;
}

}  // namespace plat::fw
