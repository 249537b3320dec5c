/*
 * Builds a text from a file's size, hash and path and keeps it as an attribute of the subject.
 * Note and NoteFile store it; ChangedSince reads it back, checks its path first, then rebuilds the
 * text from the disk and compares the two whole. MayReplace puts its question only when that
 * comparison finds a difference.
 */
#include "subjectmodel/VModelFileStamps.h"

#include <cstdint>
#include <cstdio>
#include <optional>
#include <sstream>

#include "datamodel/VTreeNode.h"
#include "platform/files/FileSystem.h"
#include "platform/files/WholeFile.h"
#include "platform/prompt/Prompt.h"
#include "resources/strings/SubjectModelStrings.h"

namespace model_file_stamps {
namespace {

// The same for the same bytes in every program and build that reads the report.
uint64_t Fnv1a(const std::string& bytes) {
  uint64_t hash = 14695981039346656037ull;
  for (const char c : bytes) {
    // A plain char may be signed; without the cast a byte such as 0xE9 would sign-extend and flip
    // the upper 56 bits of the hash too.
    hash ^= static_cast<unsigned char>(c);
    hash *= 1099511628211ull;
  }
  return hash;
}

std::string StampOf(const std::string& path, const std::string& bytes) {
  char text[48];
  // With a 64-bit size this needs at most 20 + 1 + 16 + 1 characters and the terminator, 39 bytes.
  std::snprintf(text, sizeof text, "%zu %016llx ", bytes.size(),
                static_cast<unsigned long long>(Fnv1a(bytes)));
  return text + path;
}

std::optional<std::string> Bytes(const std::string& path) {
  return plat::files::read_whole_file(plat::files::native_path(path),
                                      plat::files::whole_file_limit::kModel);
}

// The path a stamp is of: what follows its count and hash.
std::optional<std::string> StampedPath(const std::string& stamp) {
  std::istringstream in(stamp);
  std::string size;
  std::string hash;
  // get() takes exactly one space, so blanks at the start of the path or inside it survive.
  if (!(in >> size >> hash) || in.get() != ' ') return std::nullopt;
  std::string path;
  std::getline(in, path, '\0');
  return path;
}

}  // namespace

void Note(VTreeNode& subject, const std::string& path, const std::string& bytes) {
  subject.SetAttribute(kProperty, StampOf(path, bytes));
}

void NoteFile(VTreeNode& subject, const std::string& path) {
  if (const std::optional<std::string> bytes = Bytes(path)) Note(subject, path, *bytes);
}

bool ChangedSince(const VTreeNode& subject, const std::string& path) {
  const std::string stamp = subject.GetAttribute(kProperty);
  // Without a note StampedPath gives nullopt, which equals no path, so the file is not even read.
  if (StampedPath(stamp) != path) return false;
  const std::optional<std::string> bytes = Bytes(path);
  if (!bytes) return false;
  return StampOf(path, *bytes) != stamp;
}

bool MayReplace(const VTreeNode& subject, const std::string& path) {
  if (!ChangedSince(subject, path)) return true;
  return plat::prompt::message_box(resources::ids::kModelFileChangedSinceLoad, {path},
                                   plat::prompt::kYesNo,
                                   plat::prompt::kIconWarning) == plat::prompt::kAnswerYes;
}

}  // namespace model_file_stamps
