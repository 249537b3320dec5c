#pragma once
// The system's program files by the names it knows them by (an ".exe" or ".dll") and the names
// they are installed under on Linux. Every place that names a program file goes through this one
// table, so that a renamed program changes in one line.

#include <span>
#include <string_view>

struct VProgramFile {
  std::string_view system_name;  // as the system names it: "Korvath.exe"
  std::string_view linux_name;   // as installed: "korvath"
};

// Every program file the system knows.
std::span<const VProgramFile> VProgramFiles();

// The installed name of a program file given by its system name, case ignored ("korvath.EXE"
// finds "korvath"); empty when the table has no such program.
std::string_view VLinuxProgramName(std::string_view system_name);
