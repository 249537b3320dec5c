#pragma once
// Changes to many small INI files that the caller need not wait for: closing a large database
// hands the keys it learnt (counts, states) for hundreds of node files to a writer thread of the
// process (which runs while it has something to write) and goes on. The writer changes each file as
// IniFile::update_strings does (under its folder's lock, replaced whole by a rename and flushed to
// disk with its folder, a file that has gone left gone), in the order the changes were handed over.
//
// Whoever reads or writes those files next and must find the changes there waits first with
// wait_until_written(). The process waits for the writer before it ends, so that nothing handed
// over is lost when a program quits right after a close.

#include <string>
#include <vector>

#include "platform/store/IniFile.h"

namespace plat::store {

// Hands over the keys to write into an existing INI file.
void update_ini_later(std::string path, std::vector<IniFile::Write> writes);

// Returns once every change handed over so far is in its file and flushed to disk.
void wait_until_written();

}  // namespace plat::store
