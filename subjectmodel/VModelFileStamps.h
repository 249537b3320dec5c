#pragma once
// What a subject's model file held when the subject's model was last read from it or written to
// it. A file that holds other bytes now was written since by another report or by another
// program of the person (or an editor), and Save Subject Model asks before it writes over that
// work (MayReplace).
//
// The note is a property of the subject's folder ("SubjectModelFileStamp": the byte count, a
// 64-bit FNV-1a hash of the bytes in hexadecimal and the file's path, separated by single
// spaces), so it goes into the report's file with the folder and holds in a later program that
// opens the report as well. A subject keeps one note: that of the file it last met. User-interface
// thread only.

#include <string>

class VTreeNode;

namespace model_file_stamps {

inline constexpr const char* kProperty = "SubjectModelFileStamp";

// The subject's model was read from, or written to, the file that held these bytes.
void Note(VTreeNode& subject, const std::string& path, const std::string& bytes);
// The same with the bytes the file holds now (nothing is noted when it cannot be read).
void NoteFile(VTreeNode& subject, const std::string& path);
// True when the subject's model was last read from or written to this file and the file now
// holds other bytes. A file that is gone, or a subject whose note is of another file or that has
// none, is not counted as changed.
bool ChangedSince(const VTreeNode& subject, const std::string& path);
// True when the file may be written with the subject's model: it has not changed since, or the
// person answers Yes to the question that it has.
bool MayReplace(const VTreeNode& subject, const std::string& path);

}  // namespace model_file_stamps
