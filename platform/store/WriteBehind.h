#pragma once
// Changes to many small INI files that the caller need not wait for: closing a large database
// hands the keys it learnt (counts, states) for hundreds of node files to a writer thread of the
// process (which runs while it has something to write) and goes on. The writer changes each file as
// IniFile::update_strings does (under its folder's lock, replaced whole by a rename, a file that
// has gone left gone, a file whose keys already hold the values left untouched), in the order the
// changes were handed over. What is handed over is a record the program can rebuild, so a file is
// not flushed to disk as it is replaced: a crash may lose a change, never leave a file
// half-written.
//
// A reader meanwhile finds each file whole, before or after its change, so nothing need wait for
// the writer to read them. Whoever must find the changes in place waits with
// wait_until_written(). The process waits for the writer before it ends, so that nothing handed
// over is lost when a program quits right after a close.

#include <string>
#include <vector>

#include "platform/store/IniFile.h"

namespace plat::store {

// Hands over the keys to write into an existing INI file.
void update_ini_later(std::string path, std::vector<IniFile::Write> writes);

// Hands over the keys of many files at once, in order: the writer starts on them only when the
// caller is done collecting them, not while it is still at work.
struct IniChange {
  std::string path;
  std::vector<IniFile::Write> writes;
  // The file is changed only when the path itself is a plain file of a settings file's size when
  // the writer comes to it: a link (not written through), a pipe, a device or a file that is gone
  // is left as it is.
  bool plain_file_only = false;
};
void update_inis_later(std::vector<IniChange> changes);

// Returns once every change handed over so far is in its file.
void wait_until_written();

}  // namespace plat::store
