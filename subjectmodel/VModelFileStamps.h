#pragma once
// What a subject's model file held when the subject's model was last read from it or written to
// it in this program. A file that holds other bytes now was written since by another report or
// by another program of the person, and Save Subject Model asks before it writes over that work
// (MayReplace).
//
// A subject is known by its node and its place in its report's tree; the notes live as long as
// the program. User-interface thread only.

#include <string>

class VTreeNode;

namespace model_file_stamps {

// The subject's model was read from, or written to, the file that held these bytes.
void Note(const VTreeNode& subject, const std::string& path, const std::string& bytes);
// The same with the bytes the file holds now (nothing is noted when it cannot be read).
void NoteFile(const VTreeNode& subject, const std::string& path);
// True when the subject's model was read from or written to the file in this program and the
// file now holds other bytes. A file that is gone, or a subject never read from the file, is not
// counted as changed.
bool ChangedSince(const VTreeNode& subject, const std::string& path);
// True when the file may be written with the subject's model: it has not changed since, or the
// person answers Yes to the question that it has.
bool MayReplace(const VTreeNode& subject, const std::string& path);

}  // namespace model_file_stamps
