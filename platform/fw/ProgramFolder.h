#pragma once
// Where a program keeps the files it reads and writes by bare name (its "program folder").
//
// Run from its build folder, the program's folder is the folder of its binary, as it always was.
// Installed (the binary in <prefix>/bin beside a data folder <prefix>/share/<name>), the
// installation is read-only: the program's folder is the user's own, $XDG_DATA_HOME/<name>
// (~/.local/share/<name> when unset or not absolute), made on the first start and given a copy
// of each installed data file it lacks. A file the user already has there is never replaced, so
// a new installation keeps the user's changes; settings live under $XDG_CONFIG_HOME as before.
//
// Called once at start-up, before the preferences read the folder.

#include <optional>
#include <string>

namespace plat::fw {

struct ProgramFolder {
  std::string folder;          // where bare names resolve and written files go
  std::string installed_data;  // <prefix>/share/<name>; empty when not installed
};

// The program folder of the program `name` whose binary is at program_path. Nothing, with the
// reason in *error, when the user's folder cannot be made.
std::optional<ProgramFolder> map_program_folder(const std::string& name,
                                                const std::string& program_path,
                                                std::string* error);

// The program folder chosen at start-up, for files read by bare name before anything else
// knows it; in_program_folder gives the name unchanged while none is set.
void set_program_folder(std::string folder);
std::string in_program_folder(const std::string& name);

}  // namespace plat::fw
