#include "subjectmodel/VModelFileStamps.h"

#include <functional>
#include <map>
#include <optional>
#include <utility>

#include "datamodel/VTreeNode.h"
#include "platform/files/FileSystem.h"
#include "platform/files/WholeFile.h"
#include "platform/prompt/Prompt.h"
#include "resources/strings/SubjectModelStrings.h"

namespace model_file_stamps {
namespace {

struct SStamp {
  std::string subject_path;  // the subject's place in its tree when noted
  size_t hash = 0;
  size_t size = 0;
};

using Key = std::pair<const VTreeNode*, std::string>;

std::map<Key, SStamp>& Stamps() {
  static std::map<Key, SStamp> stamps;
  return stamps;
}

std::string SubjectPath(const VTreeNode& subject) { return subject.GetPath(true, 0); }

std::optional<std::string> Bytes(const std::string& path) {
  return plat::files::read_whole_file(plat::files::native_path(path),
                                      plat::files::whole_file_limit::kModel);
}

}  // namespace

void Note(const VTreeNode& subject, const std::string& path, const std::string& bytes) {
  Stamps()[{&subject, path}] =
      SStamp{SubjectPath(subject), std::hash<std::string>{}(bytes), bytes.size()};
}

void NoteFile(const VTreeNode& subject, const std::string& path) {
  if (const std::optional<std::string> bytes = Bytes(path)) Note(subject, path, *bytes);
}

bool ChangedSince(const VTreeNode& subject, const std::string& path) {
  const auto found = Stamps().find({&subject, path});
  if (found == Stamps().end() || found->second.subject_path != SubjectPath(subject)) return false;
  const std::optional<std::string> bytes = Bytes(path);
  if (!bytes) return false;
  return bytes->size() != found->second.size ||
         std::hash<std::string>{}(*bytes) != found->second.hash;
}

bool MayReplace(const VTreeNode& subject, const std::string& path) {
  if (!ChangedSince(subject, path)) return true;
  return plat::prompt::message_box(resources::ids::kModelFileChangedSinceLoad, {path},
                                   plat::prompt::kYesNo,
                                   plat::prompt::kIconWarning) == plat::prompt::kAnswerYes;
}

}  // namespace model_file_stamps
