#pragma once
// The shared libraries that travel with a program: those its own run path finds. A program of
// this system names its libraries (the platform library, ...) in its dynamic section and finds
// them through a run path relative to itself ($ORIGIN), in a build and in an installation alike;
// the system's libraries are found in the system's folders and stay there. The files are read,
// never loaded or run.

#include <string>
#include <vector>

namespace shell {

// The libraries the program at `path` loads through its run path (DT_RUNPATH, else DT_RPATH,
// with $ORIGIN the folder of the file that names it), and those theirs find in turn: each path
// once, in the order found. Empty for a file that is not a 64-bit little-endian ELF file or
// whose dynamic section cannot be read whole.
std::vector<std::string> LibrariesFoundThroughRunPath(const std::string& path);

}  // namespace shell
